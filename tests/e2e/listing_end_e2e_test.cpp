// A run on the real host reads only a listing its interpreter finished,
// and tells when the 1000 entries a pass reads left a match out: every
// failure here comes before the passes, the earlier DIRS.KVL byte for byte
// as it was; a left-out match ends with the completion message and
// status 3. Standard error goes to a file, for the reason line.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "rules/dos_names.h"
#include "support/expected_text.h"
#include "support/spawn.h"
#include "support/temp_dir.h"

namespace kvl::e2e {
namespace {

const std::string kKvl = KVL_BINARY;
const std::string kPrecious = "precious\r\n";

// Standard error into ERR, the rest of argv run as it is.
const std::vector<std::string> kErrorToFile = {"/bin/sh", "-c", "exec 2>ERR; exec \"$0\" \"$@\""};

bool can_mount() {
  TempDir probe;
  return run_captured({"/usr/bin/unshare", "-m", "--", "/bin/sh", "-c", "mount -t tmpfs tmpfs ."},
                      probe.path())
             .status == 0;
}

struct ListingEnd : ::testing::Test {
  TempDir data;
  TempDir work;

  void SetUp() override {
    data.write("NEWS.TXT", "x");
    work.write("listing", "NEWS     TXT         1 05-17-94   9:03a\r\n");
  }
  std::string target() const { return upper_ascii(data.path()); }

  // kvl on `data` with `script` as the interpreter, from `before`.
  Outcome kvl(const std::string& script, std::vector<std::string> before = kErrorToFile) {
    work.write_executable("interp", "#!/bin/sh\n" + script);
    before.push_back(kKvl);
    before.push_back(data.path());
    return run_captured(before, work.path(),
                        {"PATH=/usr/bin:/bin", "COMSPEC=" + (work / "interp")});
  }

  void expect_failed_before_the_passes(const Outcome& out, const std::string& reason) {
    EXPECT_EQ(out.status, 1);
    EXPECT_TRUE(out.output.ends_with(failure_screen(target()))) << out.output;
    EXPECT_EQ(progress_lines_in(out.output), 0);
    EXPECT_EQ(work.read("ERR"), reason);
  }
};

// The interpreter said by its status that it did not finish: whatever it
// left in DIRS.LST, a whole listing included, is not read.
TEST_F(ListingEnd, AnInterpreterStatusOtherThan0FailsTheRun) {
  for (const char* status : {"1", "2", "255"}) {
    SCOPED_TRACE(status);
    work.write("DIRS.KVL", kPrecious);
    Outcome out = kvl("cat listing >DIRS.LST; exit " + std::string(status) + "\n");
    expect_failed_before_the_passes(out, "kvl: Listing command failed (0000:0151)\n");
    EXPECT_EQ(work.read("DIRS.KVL"), kPrecious);
    EXPECT_TRUE(work.exists("DIRS.LST")) << "the listing stays after a failure";
  }
}

// kvlcmd refused the directory ("Permission denied" on standard error, as
// for any failure, and status 1): the run fails before the passes. Root
// reads any directory, so the run is made as nobody.
TEST_F(ListingEnd, KvlcmdThatCannotListTheTargetFailsTheRun) {
  std::vector<std::string> as = kErrorToFile;
  if (::geteuid() == 0) {
    const std::string setpriv = "/usr/bin/setpriv";
    if (!std::filesystem::exists(setpriv)) GTEST_SKIP() << "no setpriv to run as nobody";
    as.insert(as.end(), {setpriv, "--reuid=65534", "--regid=65534", "--clear-groups", "--"});
  }
  // Searchable but unreadable (0311): the path check finds the directory
  // itself, kvlcmd can't list what is in it.
  std::filesystem::permissions(data.path(), std::filesystem::perms(0311));
  std::filesystem::permissions(work.path(), std::filesystem::perms(0777));
  work.write("DIRS.KVL", kPrecious);
  std::filesystem::permissions(work / "DIRS.KVL", std::filesystem::perms(0666));
  as.push_back(kKvl);
  as.push_back(data.path());
  Outcome out = run_captured(as, work.path(), {"PATH=/usr/bin:/bin"});
  std::filesystem::permissions(data.path(), std::filesystem::perms(0755));
  expect_failed_before_the_passes(out,
                                  "Permission denied\r\nkvl: Listing command failed (0000:0151)\n");
  EXPECT_EQ(work.read("DIRS.KVL"), kPrecious);
  EXPECT_EQ(work.read("DIRS.LST"), "") << "kvlcmd leaves no listing that could pass for one";
}

// An interpreter that finds the disk full partway through its listing and
// says nothing, as DOS's interpreters do: the drive it leaves without a
// free unit tells, and the run fails before the passes, so the earlier
// DIRS.KVL is not emptied for a cut list. In a 64 KiB tmpfs of a mount
// namespace of the test's own: a 32 KiB DIRS.KVL, and a listing of 1,200
// lines (47 KB) cut where the disk is full.
TEST_F(ListingEnd, AListingThatLeftItsDriveFullIsNotRead) {
  if (!can_mount()) GTEST_SKIP() << "no mount namespace here (needs root and unshare -m)";
  std::string many;
  for (int i = 0; i < 1200; ++i)
    many += "F" + std::to_string(1000 + i) + "    TXT         1 05-17-94   9:03a\r\n";
  work.write("many", many);
  TempDir disk;
  const std::string kept(32768, 'K');
  work.write("kept", kept);
  work.write_executable("interp",
                        "#!/bin/sh\ncat '" + (work / "many") + "' >DIRS.LST 2>/dev/null\nexit 0\n");
  const std::string script =
      "mount -t tmpfs -o size=64k tmpfs \"$1\" && cd \"$1\" || exit 99\n"
      "cp \"$4/kept\" DIRS.KVL\n"
      "\"$2\" \"$3\" 2>\"$4/ERR\"; status=$?\n"
      "cp DIRS.KVL \"$4/kept.kvl\"; cp DIRS.LST \"$4/kept.lst\"\n"
      "exit $status\n";
  Outcome out = run_captured({"/usr/bin/unshare", "-m", "--", "/bin/sh", "-c", script, "sh",
                              disk.path(), kKvl, data.path(), work.path()},
                             work.path(), {"PATH=/usr/bin:/bin", "COMSPEC=" + (work / "interp")});
  expect_failed_before_the_passes(out, "kvl: Disk full (0000:0152)\n");
  EXPECT_TRUE(work.read("kept.kvl") == kept) << "the earlier list changed";
  const std::string listing = work.read("kept.lst");
  EXPECT_GT(listing.size(), 0u);
  EXPECT_LT(listing.size(), many.size()) << "the listing was not cut";
}

// A file system that gives no size at all (ramfs: no blocks, none free)
// is never full: the run goes through.
TEST_F(ListingEnd, AFileSystemOfNoSizeIsNeverFull) {
  if (!can_mount()) GTEST_SKIP() << "no mount namespace here (needs root and unshare -m)";
  TempDir disk;
  const std::string script =
      "mount -t ramfs ramfs \"$1\" && cd \"$1\" || exit 99\n"
      "\"$2\" \"$3\" 2>\"$4/ERR\"; status=$?\n"
      "cp DIRS.KVL \"$4/kept.kvl\"\n"
      "exit $status\n";
  Outcome out = run_captured({"/usr/bin/unshare", "-m", "--", "/bin/sh", "-c", script, "sh",
                              disk.path(), kKvl, data.path(), work.path()},
                             work.path());
  EXPECT_EQ(out.status, 0) << out.output;
  EXPECT_TRUE(out.output.ends_with(kProgress + kDone)) << out.output;
  EXPECT_EQ(work.read("ERR"), "");
  EXPECT_EQ(work.read("kept.kvl"), target() + "\\NEWS.TXT\r\n");
}

// 1,200 files listed by kvlcmd: each pass takes the first 1,000 entries,
// the listing's 4 heading lines and "." and ".." among them; the matches
// after them make status 3, with the completion message and a reason line.
// With the matches all within the 1,000 it is status 0.
TEST_F(ListingEnd, AMatchPastTheLimitEndsWithStatus3) {
  struct Case {
    const char* name;
    int files;
    int status;
    std::string errors;
  };
  const Case cases[] = {
      {"1200_files", 1200, 3, "kvl: the list holds the first 1000 entries of the listing\n"},
      // 994 files end at the 1,000th entry; the totals after it are no
      // match.
      {"994_files", 994, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir many;
    for (int i = 0; i < c.files; ++i) many.write("F" + std::to_string(1000 + i) + ".ZIP", "x");
    work.write("DIRS.KVL", kPrecious);
    std::vector<std::string> argv = kErrorToFile;
    argv.push_back(kKvl);
    argv.push_back(many.path());
    Outcome out = run_captured(argv, work.path());
    EXPECT_EQ(out.status, c.status);
    EXPECT_TRUE(out.output.ends_with(kProgress + kDone)) << out.output;
    std::string expected;
    for (int i = 0; i < 994; ++i) {
      expected += upper_ascii(many.path()) + "\\F" + std::to_string(1000 + i) + ".ZIP\r\n";
    }
    EXPECT_TRUE(work.read("DIRS.KVL") == expected) << "not the first 994 files";
    EXPECT_EQ(work.read("ERR"), c.errors);
    EXPECT_FALSE(work.exists("DIRS.LST"));
  }
}

}  // namespace
}  // namespace kvl::e2e
