// The DOS package, kvl-<version>-dos.zip: the FreeDOS layout with 8.3
// names, its texts CP437 with CR LF, and BIN\KVL.COM run from it in DOSBox.

#include <gtest/gtest.h>

#include <filesystem>

#include "dosbox_session.h"
#include "support/spawn.h"

namespace kvl {
namespace {

// The version of the build's one kvl-<version>-dos.zip, "" without one.
std::string package_version() {
  std::string version;
  for (const auto& entry : std::filesystem::directory_iterator(DosboxSession::build_file("."))) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("kvl-") && name.ends_with("-dos.zip")) {
      // Cuts off "kvl-" (4 characters) and "-dos.zip" (8): "kvl-1.2-dos.zip" has 15, which leaves
      // the 3 of "1.2".
      version = name.substr(4, name.size() - 4 - 8);
    }
  }
  return version;
}

// The package is unpacked into a folder of drive C:, so the host's checks and the DOS run at the
// end see the same files. install() is not called: the KVL.COM that runs is the package's own.
TEST(Package, UnzippedItRunsFromBin) {
  if (!DosboxSession::available()) GTEST_SKIP() << "KVL_DOS_BUILD not set";
  const std::string version = package_version();
  ASSERT_FALSE(version.empty()) << "no kvl-<version>-dos.zip in the DOS build";
  DosboxSession session;
  session.mkdir("PKG");
  const Outcome unzipped = run_captured(
      {"/usr/bin/unzip", "-q", DosboxSession::build_file("kvl-" + version + "-dos.zip"), "-d",
       session.host_path("PKG")},
      ".");
  ASSERT_EQ(unzipped.status, 0);

  std::vector<std::string> names;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(session.host_path("PKG"))) {
    if (entry.is_regular_file()) {
      names.push_back(std::filesystem::relative(entry.path(), session.host_path("PKG")).string());
    }
  }
  // The directory iterator gives no fixed order. Once sorted, the names compare as a whole, so an
  // extra file fails the test just as a missing one does.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"APPINFO/KVL.LSM", "BIN/KVL.COM",
                                             "DOC/KVL/CHANGES.TXT", "DOC/KVL/KVL.TXT",
                                             "DOC/KVL/LICENSE.TXT", "DOC/KVL/README.TXT"}));
  for (const char* text : {"APPINFO\\KVL.LSM", "DOC\\KVL\\KVL.TXT", "DOC\\KVL\\README.TXT",
                           "DOC\\KVL\\LICENSE.TXT", "DOC\\KVL\\CHANGES.TXT"}) {
    SCOPED_TRACE(text);
    const std::string content = session.read(std::string("PKG\\") + text);
    ASSERT_FALSE(content.empty());
    // Looks at the byte before each LF. The test for at > 0 comes first, so that an LF opening the
    // file fails instead of reading before the start.
    for (std::size_t at = content.find('\n'); at != std::string::npos;
         at = content.find('\n', at + 1)) {
      ASSERT_TRUE(at > 0 && content[at - 1] == '\r') << "a line ended by LF alone at " << at;
    }
    // The loop variable is unsigned so that CP437's characters from 80h up count as large values;
    // as a signed char they would be negative and fail. Tabs and other control characters do fail.
    for (unsigned char c : content) ASSERT_TRUE(c >= 0x20 || c == '\r' || c == '\n') << int(c);
  }
  const std::string lsm = session.read("PKG\\APPINFO\\KVL.LSM");
  // Searching backwards from position 0 can only match at the very start, so this asks whether the
  // text begins with the line.
  EXPECT_EQ(lsm.rfind("Begin3\r\n", 0), 0u);
  // The CR LF on both sides ties the match to a whole line: version 1.2 does not match a line that
  // says 1.20.
  EXPECT_NE(lsm.find("\r\nVersion:        " + version + "\r\n"), std::string::npos) << lsm;
  EXPECT_TRUE(lsm.ends_with("\r\nEnd\r\n")) << lsm;
  EXPECT_NE(lsm.find("\r\nCopying-policy: MIT\r\n"), std::string::npos) << lsm;
  EXPECT_NE(session.read("PKG\\DOC\\KVL\\LICENSE.TXT").find("Permission is hereby granted"),
            std::string::npos);
  // The README and the changelog are a DOS user's: at most 80 columns, no
  // Markdown, nothing of the repository's set-up.
  const std::string readme = session.read("PKG\\DOC\\KVL\\README.TXT");
  const std::string changes = session.read("PKG\\DOC\\KVL\\CHANGES.TXT");
  for (const std::string* text : {&readme, &changes}) {
    std::size_t start = 0;
    // Measures each line from its start to its CR LF, which is not counted itself. CP437 has one
    // byte to a character, so bytes are columns. Text after the last CR LF is not measured.
    for (std::size_t end = text->find("\r\n"); end != std::string::npos;
         start = end + 2, end = text->find("\r\n", start)) {
      EXPECT_LE(end - start, 80u) << text->substr(start, end - start);
    }
  }
  // The changelog's newest entry is this version's.
  EXPECT_NE(changes.find("\r\n" + version + " ("), std::string::npos) << changes;
  // Two number signs and a blank would be a Markdown heading left in the text.
  EXPECT_EQ(changes.find("## "), std::string::npos) << "CHANGES.TXT holds Markdown";
  for (const char* text : {"```", "try.sh", "apt-get", "--help"}) {
    EXPECT_EQ(readme.find(text), std::string::npos) << "README.TXT tells of " << text;
  }
  for (const char* text : {"BIN\\KVL.COM", "IF ERRORLEVEL 1", "a 386", "109 characters"}) {
    EXPECT_NE(readme.find(text), std::string::npos) << "README.TXT does not tell of " << text;
  }
  // The manual page is the DOS one: its interpreter, drives, screen and
  // package, none of the POSIX page's paths, locks, terminals or signals,
  // nor Windows' cmd.exe.
  const std::string page = session.read("PKG\\DOC\\KVL\\KVL.TXT");
  for (const char* text : {"\\COMMAND.COM of the", "Paths on DOS", "B800:0000", "NUL", "Ctrl-Break",
                           "8.3 names", "MEMORY AND MACHINE", "BIN\\KVL.COM"}) {
    EXPECT_NE(page.find(text), std::string::npos) << "KVL.TXT does not tell of: " << text;
  }
  // The search is case-sensitive and finds parts of words too, so "SIG" forbids signal names in
  // capitals and "signal" the word in running text.
  for (const char* text : {"/srv", "flock", "TERM", "SIG", "signal", "process group", "kvlcmd(",
                           "cmd.exe", "terminal"}) {
    EXPECT_EQ(page.find(text), std::string::npos) << "KVL.TXT tells of " << text;
  }

  session.write("PCB\\NEWS.TXT", "news");
  session.write("PCB\\PICS.GIF", "gif");
  // The run gets an empty folder of its own, as KVL.COM leaves DIRS.KVL in the current directory.
  session.mkdir("RUN");
  session.run("@echo off\ncd \\RUN\n" +
              with_status("C:\\PKG\\BIN\\KVL.COM C:\\PCB >OUT.TXT", "C:\\PKG.ST") + "cd \\\n");
  EXPECT_EQ(status_in(session, "PKG.ST"), "0");
  // PICS.GIF comes first although NEWS.TXT was written earlier and sorts before it by name: the
  // list is ordered by type.
  EXPECT_EQ(session.read("RUN\\DIRS.KVL"), "C:\\PCB\\PICS.GIF\r\nC:\\PCB\\NEWS.TXT\r\n");
}

}  // namespace
}  // namespace kvl
