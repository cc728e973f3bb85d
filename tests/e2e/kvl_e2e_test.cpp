// The built kvl and kvlcmd, run in temporary directories with standard
// output redirected: DIRS.KVL byte for byte, the transcript, exit statuses.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <regex>

#include "rules/dos_names.h"
#include "support/expected_text.h"
#include "support/spawn.h"
#include "support/temp_dir.h"

namespace kvl::e2e {
namespace {

const std::string kKvl = KVL_BINARY;

// "C:\TMP\KVL-TEST-X" for a host directory.
std::string dos_directory(const std::string& host) {
  std::string dos = "C:" + upper_ascii(host);
  for (char& c : dos) {
    if (c == '/') c = '\\';
  }
  return dos;
}

struct Fixture : ::testing::Test {
  TempDir data;  // the directory listed
  TempDir work;  // the current directory of the run

  void SetUp() override {
    for (const char* name :
         {"news.txt", "README.TXT", "Pack.Zip", "OLD.ARJ", "docs.lzh", "LOGO.GIF", "photo.Gif",
          ".hidden.txt", "long-file-name.txt", "toolong12.zip", "A.B.TXT", "KVL.DOC", "twin.txt",
          "TWIN.TXT", "lower.arj.bak"}) {
      data.write(name, "x");
    }
    data.mkdir("ARCHIVE.ZIP");
    data.mkdir(".git.zip");
    std::filesystem::create_symlink(data / "LOGO.GIF", data / "LINK.GIF");
    // Links in a loop lead nowhere, as a dangling one: not listed.
    std::filesystem::create_symlink("LOOP.ZIP", data / "LOOP.ZIP");
    std::filesystem::create_symlink("B2.ZIP", data / "B1.ZIP");
    std::filesystem::create_symlink("B1.ZIP", data / "B2.ZIP");
    std::filesystem::create_symlink("GONE.TXT", data / "DANGLING.TXT");
    mkfifo((data / "PIPE.TXT").c_str(), 0644);
  }

  std::string target() const { return upper_ascii(data.path()); }
  Outcome kvl(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    std::vector<std::string> argv = {kKvl};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_captured(argv, work.path(), env);
  }
};

TEST_F(Fixture, WorkingRunWritesTheListFile) {
  Outcome out = kvl({data.path()});
  EXPECT_EQ(out.status, 0) << out.output;
  const std::string t = target();
  EXPECT_EQ(work.read("DIRS.KVL"), t + "\\OLD.ARJ\r\n" + t + "\\DOCS.LZH\r\n" + t +
                                       "\\ARCHIVE.ZIP\r\n" + t + "\\PACK.ZIP\r\n" + t +
                                       "\\LINK.GIF\r\n" + t + "\\LOGO.GIF\r\n" + t +
                                       "\\PHOTO.GIF\r\n" + t + "\\NEWS.TXT\r\n" + t +
                                       "\\README.TXT\r\n" + t + "\\TWIN.TXT\r\n");
  EXPECT_FALSE(work.exists("DIRS.LST"));
  EXPECT_TRUE(out.output.ends_with(banner() + kProgress + kDone)) << out.output;
}

TEST_F(Fixture, LowerCaseArgumentAndRelativePath) {
  std::filesystem::create_directory(work / "Sub");
  work.write("Sub/a.zip", "x");
  Outcome out = kvl({"sub"});
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(work.read("DIRS.KVL"), "SUB\\A.ZIP\r\n");
}

TEST_F(Fixture, ArgumentsJoinIntoOneTargetPath) {
  // The shell split "two words" in two: kvl joins them with one blank.
  data.mkdir("two words");
  data.write("two words/A.ZIP", "x");
  Outcome out = kvl({data / "two", "words"});
  EXPECT_EQ(out.status, 0) << out.output;
  EXPECT_EQ(work.read("DIRS.KVL"), target() + "/TWO WORDS\\A.ZIP\r\n");
}

TEST_F(Fixture, TranscriptOfTheRedirectedRun) {
  Outcome out = kvl({data.path()});
  std::string name = upper_ascii(std::filesystem::path(data.path()).filename().string());
  std::regex expected(std::regex_replace(dos_directory(work.path()),
                                         std::regex(R"([\\^$.|?*+()\[\]{}])"), R"(\$&)") +
                      "\r\n" + name + "    <DIR> \r\n [0-9]+ Bytes free\r\n");
  std::string head = out.output.substr(0, out.output.find("\xDA"));
  EXPECT_TRUE(std::regex_match(head, expected)) << head;
}

TEST_F(Fixture, UsageScreens) {
  struct Case {
    std::vector<std::string> args;
    std::string error_line;
  };
  const Case cases[] = {
      {{}, " You must enter a valid drive and path."},
      {{"", " "}, " You must enter a valid drive and path."},
      {{data.path() + "\\"}, " You do not need to add the trailing backslash."},
  };
  work.write("DIRS.KVL", "earlier");
  for (const Case& c : cases) {
    Outcome out = kvl(c.args);
    EXPECT_EQ(out.status, 2);
    EXPECT_TRUE(out.output.ends_with(banner() + usage_lines() + "KVL Error --> \r\n" +
                                     c.error_line + "\r\n"))
        << out.output;
    EXPECT_EQ(work.read("DIRS.KVL"), "earlier");
    EXPECT_FALSE(work.exists("DIRS.LST"));
  }
}

// "/?" and "--help" ask for the usage screen: no error row, status 0, no
// file touched.
TEST_F(Fixture, HelpScreen) {
  work.write("DIRS.KVL", "earlier");
  for (const char* option : {"/?", "--help"}) {
    Outcome out = kvl({option});
    EXPECT_EQ(out.status, 0) << option;
    EXPECT_EQ(out.output, help_screen()) << option;
    EXPECT_EQ(work.read("DIRS.KVL"), "earlier");
    EXPECT_FALSE(work.exists("DIRS.LST"));
  }
}

// A drive alone lists its current directory, and the lines name the files
// there: "C:A.ZIP", not "C:\A.ZIP" in the root.
TEST_F(Fixture, BareDriveNamesItsCurrentDirectory) {
  work.write("a.zip", "x");
  Outcome out = kvl({"c:"});
  EXPECT_EQ(out.status, 0) << out.output;
  EXPECT_EQ(work.read("DIRS.KVL"), "C:A.ZIP\r\n");
}

// Blanks (and then a dot) at the end of a component name the directory
// that the path check found, in kvlcmd's DIR as well: its entries are
// listed, not "File not found".
TEST_F(Fixture, TrailingBlanksNameOneDirectoryInTheCheckAndTheListing) {
  data.mkdir("Sub");
  data.write("Sub/b.zip", "x");
  for (const char* tail : {"/Sub ", "/Sub. ", " /Sub", "  /sub  "}) {
    const std::string typed = data.path() + tail;
    Outcome out = kvl({typed});
    EXPECT_EQ(out.status, 0) << typed << out.output;
    EXPECT_EQ(work.read("DIRS.KVL"), upper_ascii(typed) + "\\B.ZIP\r\n") << typed;
  }
}

TEST_F(Fixture, FailureScreenFromThePathCheck) {
  // The current directory's line is written once the full path is formed,
  // before the search; a malformed path or unknown drive fails before it.
  const std::string cwd_line = dos_directory(work.path()) + "\r\n";
  struct Case {
    std::string arg;
    bool formed;
  };
  const Case cases[] = {
      {data / "missing", true},  {data / "missing/x", true}, {data / ".hidden.txt", false},
      {"D:\\X", false},          {data / "a;b", false},      {"\tC:\\", false},
      {data / "PIPE.TXT", true},
  };
  for (const Case& c : cases) {
    Outcome out = kvl({c.arg});
    EXPECT_EQ(out.status, 1) << c.arg;
    EXPECT_EQ(out.output, (c.formed ? cwd_line : "") + failure_screen(upper_ascii(c.arg))) << c.arg;
    EXPECT_FALSE(work.exists("DIRS.KVL"));
    EXPECT_FALSE(work.exists("DIRS.LST"));
  }
}

TEST_F(Fixture, TargetPathLimitOf110Characters) {
  // A directory whose path is exactly 110 characters runs; 111 fails before
  // any interpreter starts.
  std::string base = data.path() + "/";
  std::string dir110 = base + std::string(110 - base.size(), 'D');
  std::filesystem::create_directory(dir110);
  std::string dir111 = base + std::string(111 - base.size(), 'E');
  std::filesystem::create_directory(dir111);
  work.write("DIRS.LST", "untouched");

  EXPECT_EQ(kvl({dir111}).status, 1);
  EXPECT_EQ(work.read("DIRS.LST"), "untouched");
  EXPECT_EQ(kvl({dir110}).status, 0);
  EXPECT_EQ(work.read("DIRS.KVL"), "");
}

// An interpreter named by COMSPEC that writes a crafted listing drives the
// type passes end to end.
TEST_F(Fixture, InterpreterFromComspec) {
  work.write_executable(
      "lister",
      "#!/bin/sh\n"
      "[ \"$1\" = /C ] || exit 3\n"
      "printf '%s' \"$2\" > args\n"
      "printf 'NEWS     TXT    12,288 05-17-94\\r\\n\"Q Z,IP\"\\r\\nABC ZIP\\r\\n"
      "ABCDEFGHITXT\\r\\nlow      zip\\r\\nA\\nB\\nC      GIF\\r\\nE        ARJ\\032X       "
      " ARJ\\r\\n'"
      " > DIRS.LST\n");
  Outcome out = kvl({data.path()}, {"PATH=/usr/bin:/bin", "COMSPEC=" + (work / "lister")});
  EXPECT_EQ(out.status, 0) << out.output;
  EXPECT_EQ(work.read("args"), "DIR " + target() + " >DIRS.LST");
  const std::string t = target();
  EXPECT_EQ(work.read("DIRS.KVL"), t + "\\E.ARJ\r\n" + t + "\\ABC ZIP.ZIP\r\n" + t +
                                       "\\ABC.GIF\r\n" + t + "\\NEWS.TXT\r\n" + t +
                                       "\\ABCDEFGH.ITXT\r\n");
  EXPECT_FALSE(work.exists("DIRS.LST"));
}

TEST_F(Fixture, FailedRunLeavesTheListing) {
  work.write_executable("lister", "#!/bin/sh\nprintf 'A        ZIP\\r\\n   ' > DIRS.LST\n");
  Outcome out = kvl({data.path()}, {"COMSPEC=" + (work / "lister")});
  EXPECT_EQ(out.status, 1);
  EXPECT_TRUE(out.output.ends_with(failure_screen(target()))) << out.output;
  EXPECT_TRUE(work.exists("DIRS.LST"));
  EXPECT_EQ(work.read("DIRS.KVL"), "");
}

TEST_F(Fixture, InterpreterThatCannotStart) {
  // Empty, missing, a directory, not executable, and an executable without
  // an interpreter line, which no shell may run in its place.
  work.write_executable("commands", "touch PWNED\n");
  for (const std::string& comspec :
       {std::string("COMSPEC="), "COMSPEC=" + (work / "none"), "COMSPEC=" + work.path(),
        "COMSPEC=" + (data / "KVL.DOC"), "COMSPEC=" + (work / "commands")}) {
    Outcome out = kvl({data.path()}, {"PATH=/usr/bin:/bin", comspec});
    EXPECT_EQ(out.status, 1) << comspec;
    EXPECT_TRUE(out.output.ends_with(failure_screen(target()))) << comspec;
    EXPECT_FALSE(work.exists("DIRS.KVL"));
    EXPECT_FALSE(work.exists("DIRS.LST"));
    EXPECT_FALSE(work.exists("PWNED"));
  }
}

TEST_F(Fixture, PathsCanRunNothing) {
  // Whatever the target path holds, only the interpreter runs, and it is
  // never a shell: no PWNED file appears anywhere.
  data.mkdir("$(touch PWNED)");
  data.mkdir("`touch PWNED`");
  for (const std::string& arg :
       {std::string("a;touch PWNED"), std::string("$(touch PWNED)"), data / "$(touch PWNED)",
        data / "`touch PWNED`", data / "x & touch PWNED", data / "*", std::string("x\ntouch PWNED"),
        std::string("'a' > PWNED")}) {
    kvl({arg});
    EXPECT_FALSE(work.exists("PWNED")) << arg;
    EXPECT_FALSE(data.exists("PWNED")) << arg;
    EXPECT_FALSE(data.exists("$(touch PWNED)/PWNED")) << arg;
  }
}

// kvlcmd's listing on standard output, a pipe whose reader has gone, with
// SIGPIPE at its default: the listing is lost, as kvl's own lines would be,
// and kvlcmd ends as it does when it has listed something, not by the signal.
TEST_F(Fixture, KvlcmdIntoAPipeWithoutReaderEndsByItself) {
  const std::string kvlcmd = std::filesystem::path(kKvl).parent_path() / "kvlcmd";
  EXPECT_EQ(run_into_closed_pipe({kvlcmd, "/C", "DIR " + data.path()}, work.path()), 0);
}

TEST_F(Fixture, ListFileThatIsADirectory) {
  work.mkdir("DIRS.KVL");
  Outcome out = kvl({data.path()});
  EXPECT_EQ(out.status, 1);
  EXPECT_TRUE(out.output.ends_with(failure_screen(target())));
  EXPECT_TRUE(work.exists("DIRS.LST"));
}

TEST_F(Fixture, ListFileThatTakesNoByte) {
  const std::string kvlcmd = std::filesystem::path(kKvl).parent_path() / "kvlcmd";
  work.write_executable("lister",
                        "#!/bin/sh\n" + kListFileTakesNoByte + "exec '" + kvlcmd + "' \"$@\"\n");
  std::vector<std::string> argv = kFileSizeSignalIgnoredPiped;
  argv.insert(argv.end(), {kKvl, data.path()});
  Outcome out =
      run_captured(argv, work.path(), {"PATH=/usr/bin:/bin", "COMSPEC=" + (work / "lister")});
  EXPECT_EQ(out.status, 1);
  EXPECT_TRUE(out.output.ends_with(failure_screen(target()))) << out.output;
  EXPECT_TRUE(work.exists("DIRS.LST"));
}

}  // namespace
}  // namespace kvl::e2e

namespace kvl::e2e {
namespace {

// A listing that is one line of 1 GiB without CR, read with the address
// space limited to 256 MiB: the reader keeps only the entry head. Not in a
// sanitized build, whose shadow memory needs a large address space.
#if !defined(__SANITIZE_ADDRESS__)
TEST_F(Fixture, GigabyteLineInBoundedMemory) {
  work.write_executable("lister",
                        "#!/bin/sh\n"
                        "printf 'A        ZIP' > DIRS.LST\n"
                        "truncate -s 1073741836 DIRS.LST\n");
  Outcome out = run_captured({"/usr/bin/prlimit", "--as=268435456", "--", kKvl, data.path()},
                             work.path(), {"PATH=/usr/bin:/bin", "COMSPEC=" + (work / "lister")});
  EXPECT_EQ(out.status, 0) << out.output;
  EXPECT_EQ(work.read("DIRS.KVL"), target() + "\\A.ZIP\r\n");
}
#endif

}  // namespace
}  // namespace kvl::e2e
