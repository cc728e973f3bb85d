// The entry search against real host directories.

#include "platform/posix/entry_search.h"

#include <dirent.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <set>
#include <string>

#include "platform/failure.h"
#include "platform/posix/posix_system.h"
#include "support/entries.h"
#include "support/scratch_directory.h"

// The C library's readdir, made to fail on demand: no file system a test
// can set up fails part way through a directory. Calls from kvl's code and
// from the C++ library alike come here, so it fails only while a test asks.
namespace {
std::atomic<int> g_readdir_entries_before_error{-1};  // -1: never fails
}  // namespace

extern "C" dirent* readdir(DIR* stream) {
  using Readdir = dirent* (*)(DIR*);
  static const auto next = reinterpret_cast<Readdir>(::dlsym(RTLD_NEXT, "readdir"));
  if (g_readdir_entries_before_error == 0) {
    errno = EIO;
    return nullptr;
  }
  if (g_readdir_entries_before_error > 0) --g_readdir_entries_before_error;
  return next(stream);
}

namespace kvl {
namespace {

using Strings = std::vector<std::string>;

class EntrySearch : public ScratchDirectory {
 protected:
  PosixSystem system;
};

TEST_F(EntrySearch, ListsEightThreeNamesInSearchOrder) {
  file("NEWS.TXT", "x");
  file("news.txt", "a case twin, longer");
  file("readme", "12345");
  file("Zeta.c");
  file("A.B");
  file("A-B");  // sorts after A.B: the name is padded before it is compared
  file("!X");
  file("caf\xC3\xA9");
  directory("sub");
  link("NEWS.TXT", "link.txt");
  link("sub", "dirlink");
  // Never listed: hidden, not 8.3, system entries, a dangling link and
  // links in a loop, which lead nowhere either.
  file(".hidden");
  file("LongFileName.txt");
  file("two.dots.x");
  file("with space");
  file("A.TOOLONG");
  fifo("fifo");
  link("fifo", "pipelink");
  link("missing", "dangling");
  link("LOOP.ZIP", "LOOP.ZIP");
  link("B2.ZIP", "B1.ZIP");
  link("B1.ZIP", "B2.ZIP");

  std::vector<DosEntry> entries = find_all_entries(system, relative({"*.*"}));
  EXPECT_EQ(names_of(entries), (Strings{".", "..", "!X", "A.B", "A-B", "CAF\xC3\xA9", "DIRLINK",
                                        "LINK.TXT", "NEWS.TXT", "README", "SUB", "ZETA.C"}));
  ASSERT_EQ(entries.size(), 12u);
  EXPECT_TRUE(entries[0].is_directory);
  EXPECT_TRUE(entries[1].is_directory);
  EXPECT_TRUE(entries[6].is_directory);  // the link to a directory is followed
  EXPECT_EQ(entries[7].size, 1u);        // the link to a file has its target's size
  EXPECT_FALSE(entries[7].is_directory);
  EXPECT_EQ(entries[8].size, 1u);  // the twin first in byte order: NEWS.TXT, not news.txt
  EXPECT_EQ(entries[9].size, 5u);
  EXPECT_TRUE(entries[10].is_directory);
  EXPECT_EQ(entries[10].size, 0u);

  struct stat status {};
  ASSERT_EQ(::stat(path("readme").c_str(), &status), 0);
  EXPECT_EQ(entries[9].mtime, status.st_mtim.tv_sec);
  // Named by itself, a link in a loop is not there, as a dangling one.
  for (const char* name : {"LOOP.ZIP", "loop.zip", "B1.ZIP", "DANGLING"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(find_all_entries(system, relative({name})).empty());
  }
}

TEST_F(EntrySearch, WildcardsSelectAndDotsFollowThePattern) {
  file("news.txt");
  file("a.txt");
  file("readme");
  file("notes.tx");
  directory("docs");
  EXPECT_EQ(names_of(find_all_entries(system, relative({"*.TXT"}))),
            (Strings{"A.TXT", "NEWS.TXT"}));
  EXPECT_EQ(names_of(find_all_entries(system, relative({"*"}))),
            (Strings{".", "..", "DOCS", "README"}));
  EXPECT_EQ(names_of(find_all_entries(system, relative({"N*.TX?"}))),
            (Strings{"NEWS.TXT", "NOTES.TX"}));
  EXPECT_TRUE(find_all_entries(system, relative({"*.ZIP"})).empty());
}

TEST_F(EntrySearch, TheRootHasNoDotEntries) {
  std::vector<DosEntry> entries = find_all_entries(system, SearchPath{true, 0, {"*.*"}});
  ASSERT_FALSE(entries.empty());
  EXPECT_NE(entries[0].name, ".");
  for (const DosEntry& entry : entries) EXPECT_NE(entry.name, "..");
  // Climbing to the root from the working directory is the root too.
  unsigned depth = 0;
  for (char c : root()) depth += c == '/';
  EXPECT_EQ(names_of(find_all_entries(system, relative({"*.*"}, depth))), names_of(entries));
}

TEST_F(EntrySearch, ComponentsResolveWithoutCase) {
  // Case twins on the way, every spelling of "mixed" but the upper-case
  // one: the first in byte order counts, whatever order the directory reads in.
  for (int variant = 0; variant < 31; ++variant) {
    std::string name = "mixed";
    for (int i = 0; i < 5; ++i) {
      if (variant & (1 << (4 - i))) name[i] = static_cast<char>(name[i] - 32);
    }
    directory(name);
    file(name + "/v" + std::to_string(variant) + ".txt");
  }
  directory("Deep/Er");
  file("Deep/Er/LongName.Text", "abc");

  EXPECT_EQ(names_of(find_all_entries(system, relative({"MIXED", "*.TXT"}))),
            (Strings{"V30.TXT"}));  // "MIXEd"
  EXPECT_TRUE(find_all_entries(system, relative({"MIXED", "V0.TXT"})).empty());
  EXPECT_EQ(names_of(find_all_entries(system, relative({"MIXED", "V30.TXT"}))),
            (Strings{"V30.TXT"}));

  // Few letters or many (the directory read through), a spelling that comes
  // first but is no file or directory is passed over.
  fifo("Ab");
  for (const char* name : {"aB", "ab", "Longer", "longer"}) directory(name);
  for (const char* name : {"aB/one.txt", "ab/two.txt", "Longer/one.txt", "longer/two.txt"}) {
    file(name);
  }
  fifo("LONGEr");
  EXPECT_EQ(names_of(find_all_entries(system, relative({"AB", "*.TXT"}))), (Strings{"ONE.TXT"}));
  EXPECT_EQ(names_of(find_all_entries(system, relative({"LONGER", "*.TXT"}))),
            (Strings{"ONE.TXT"}));

  // A name that is not 8.3 is never listed but can be named.
  std::vector<DosEntry> named = find_all_entries(system, relative({"DEEP", "ER", "LONGNAME.TEXT"}));
  ASSERT_EQ(named.size(), 1u);
  EXPECT_EQ(named[0].name, "LONGNAME.TEXT");
  EXPECT_EQ(named[0].size, 3u);
  EXPECT_EQ(names_of(find_all_entries(system, relative({"DEEP", "ER", "*.*"}))),
            (Strings{".", ".."}));

  // A directory named without wildcards gives its own entry.
  std::vector<DosEntry> own = find_all_entries(system, relative({"DEEP"}));
  ASSERT_EQ(own.size(), 1u);
  EXPECT_TRUE(own[0].is_directory);
}

TEST_F(EntrySearch, HiddenAndSystemEntriesCannotBeNamed) {
  file(".profile");
  fifo("PIPE");
  directory("ok");
  EXPECT_TRUE(find_all_entries(system, relative({".PROFILE"})).empty());
  EXPECT_TRUE(find_all_entries(system, relative({"PIPE"})).empty());
  EXPECT_TRUE(find_all_entries(system, relative({"PIPE", "*.*"})).empty());
  EXPECT_EQ(find_all_entries(system, relative({"OK"})).size(), 1u);
}

TEST_F(EntrySearch, MissingOrFileOnTheWayGivesNothing) {
  file("plain.txt");
  EXPECT_TRUE(find_all_entries(system, relative({"NOPE", "*.*"})).empty());
  EXPECT_TRUE(find_all_entries(system, relative({"NOPE", "X", "Y"})).empty());
  EXPECT_TRUE(find_all_entries(system, relative({"PLAIN.TXT", "*.*"})).empty());
  EXPECT_TRUE(find_all_entries(system, relative({"NOPE"})).empty());
  EXPECT_TRUE(
      find_all_entries(system, relative({"*", "PLAIN.TXT"})).empty());  // no wildcards on the way
  EXPECT_TRUE(find_all_entries(system, relative({})).empty());
}

TEST_F(EntrySearch, TrailingBlanksCountOnlyWhenAnEntryHasThem) {
  directory("trail");
  file("trail/a.txt");
  directory("both");
  file("both/plain.txt");
  directory("both ");
  file("both /blank.txt");
  file("note.txt", "n");
  EXPECT_EQ(names_of(find_all_entries(system, relative({"TRAIL  ", "*.TXT"}))), (Strings{"A.TXT"}));
  EXPECT_EQ(names_of(find_all_entries(system, relative({"BOTH ", "*.TXT"}))),
            (Strings{"BLANK.TXT"}));
  EXPECT_EQ(names_of(find_all_entries(system, relative({"BOTH", "*.TXT"}))),
            (Strings{"PLAIN.TXT"}));
  EXPECT_EQ(names_of(find_all_entries(system, relative({"NOTE.TXT "}))), (Strings{"NOTE.TXT"}));
  // A closing "." is an empty extension, as on DOS.
  EXPECT_EQ(names_of(find_all_entries(system, relative({"TRAIL.", "*.TXT"}))), (Strings{"A.TXT"}));
  EXPECT_TRUE(find_all_entries(system, relative({"   ", "*.TXT"})).empty());
}

TEST_F(EntrySearch, RelativePathsStartAtTheWorkingDirectory) {
  directory("PCB/UTIL");
  file("PCB/top.txt");
  std::filesystem::current_path(path("PCB/UTIL"));
  EXPECT_EQ(names_of(find_all_entries(system, relative({"*.TXT"}, 1))), (Strings{"TOP.TXT"}));
  EXPECT_EQ(names_of(find_all_entries(system, relative({"UTIL"}, 1))), (Strings{"UTIL"}));
}

// One System walks many paths: each search sees the directory its own
// components lead to, whatever the walk or the entry before it shared with it.
TEST_F(EntrySearch, EachSearchWalksItsOwnComponents) {
  // Each B spelled its own way: a host name kept for one directory names
  // nothing in another.
  for (const char* name : {"a/b", "a/c/B", "d/Bb"}) directory(name);
  file("a/b/one.txt");
  file("a/c/two.txt");
  file("a/c/B/deep.txt");
  file("d/three.txt");
  file("d/Bb/four.txt");
  const struct {
    std::vector<std::string> components;
    Strings names;
  } searches[] = {
      {{"A", "B", "*.TXT"}, {"ONE.TXT"}},
      {{"A", "C", "*.TXT"}, {"TWO.TXT"}},
      {{"A", "C", "B", "*.TXT"}, {"DEEP.TXT"}},
      {{"A", "B", "*.TXT"}, {"ONE.TXT"}},
      {{"A", "*"}, {".", "..", "B", "C"}},
      {{"D", "*.TXT"}, {"THREE.TXT"}},
      {{"A", "NOPE", "*.TXT"}, {}},
      {{"A", "B", "ONE.TXT"}, {"ONE.TXT"}},
      {{"A", "B", "*.TXT"}, {"ONE.TXT"}},
      // An entry found, then searched in: the same one, at the same depth
      // and under the same directories only.
      {{"A", "B"}, {"B"}},
      {{"A", "B", "*.TXT"}, {"ONE.TXT"}},
      {{"A", "B"}, {"B"}},
      {{"A", "C", "B", "*.TXT"}, {"DEEP.TXT"}},
      {{"A", "BB"}, {}},
      {{"D", "BB", "*.TXT"}, {"FOUR.TXT"}},
      {{"A", "TWO.TXT"}, {}},
      {{"A", "C", "TWO.TXT"}, {"TWO.TXT"}},
      {{"A", "NOPE"}, {}},
      {{"A", "NOPE", "*.TXT"}, {}},
      {{"A", "B", "ONE.TXT"}, {"ONE.TXT"}},
      {{"A", "B", "ONE.TXT", "*.*"}, {}},
  };
  for (const auto& search : searches) {
    EXPECT_EQ(names_of(find_all_entries(system, relative(search.components))), search.names)
        << search.components.size() << " components, first " << search.components[0];
  }
}

std::size_t open_descriptors() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    ++count;
  return count;
}

// A walk that fails (no descriptor left on the way) lets go of the
// directories it holds: what follows the failure, a file opened, may need
// a descriptor.
TEST_F(EntrySearch, AFailedWalkLetsGoOfItsDirectories) {
  std::string deep;
  std::vector<std::string> components;
  for (int i = 0; i < 12; ++i) {
    components.push_back("D" + std::to_string(i));
    deep += components.back() + "/";
  }
  directory(deep);
  components.push_back("*.*");
  const std::size_t before = open_descriptors();
  // Room for three descriptors more: the walk runs out on the way.
  std::set<int> open;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    open.insert(std::stoi(entry.path().filename().string()));
  int limit = 0;
  for (int free = 0; free < 3; ++limit) free += open.count(limit) == 0 ? 1 : 0;
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit low = saved;
  low.rlim_cur = static_cast<rlim_t>(limit);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
  bool walk_failed = false;
  bool opened_after = false;
  try {
    find_all_entries(system, relative(components));
  } catch (const Failure&) {
    walk_failed = true;
  }
  try {
    system.open_for_writing("AFTER.TXT")->close();
    opened_after = true;
  } catch (const Failure&) {
  }
  ::setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_TRUE(walk_failed);
  EXPECT_TRUE(opened_after);
  EXPECT_EQ(open_descriptors(), before);
}

// A directory read that fails part way is no listing, not a short one;
// nor, where a long name is looked for by reading the directory, is it a
// name that isn't there.
TEST_F(EntrySearch, AReadErrorInADirectoryFailsTheSearch) {
  for (const char* name : {"ONE.TXT", "TWO.TXT", "THREE.TXT", "FOUR.TXT"}) file(name);
  directory("LongerName");
  for (const std::vector<std::string>& components :
       {std::vector<std::string>{"*.*"}, std::vector<std::string>{"LONGERNAME", "*.*"}}) {
    SCOPED_TRACE(components[0]);
    g_readdir_entries_before_error = 3;
    FailureKind kind = FailureKind::PathFileAccess;
    bool failed = false;
    try {
      find_all_entries(system, relative(components));
    } catch (const Failure& failure) {
      failed = true;
      kind = failure.kind();
    }
    g_readdir_entries_before_error = -1;
    EXPECT_TRUE(failed);
    EXPECT_EQ(kind, FailureKind::DeviceIoError);
  }
}

// A relative path starts at the working directory of the moment.
TEST_F(EntrySearch, ANewWorkingDirectoryIsWalkedAfresh) {
  directory("one/sub");
  directory("two/Sub");
  file("one/sub/first.txt");
  file("two/Sub/second.txt");
  std::filesystem::current_path(path("one"));
  EXPECT_EQ(names_of(find_all_entries(system, relative({"SUB"}))), (Strings{"SUB"}));
  EXPECT_EQ(names_of(find_all_entries(system, relative({"SUB", "*.TXT"}))), (Strings{"FIRST.TXT"}));
  std::filesystem::current_path(path("two"));
  EXPECT_EQ(names_of(find_all_entries(system, relative({"SUB", "*.TXT"}))),
            (Strings{"SECOND.TXT"}));
}

TEST_F(EntrySearch, FreeSpaceOfTheDirectorySearched) {
  directory("sub");
  EXPECT_GT(system.free_space(relative({"*.*"})), 0u);
  EXPECT_GT(system.free_space(relative({"SUB", "*.*"})), 0u);
  EXPECT_GT(system.free_space(SearchPath{true, 0, {"*.*"}}), 0u);
  EXPECT_EQ(system.free_space(relative({"NOPE", "*.*"})), 0u);
}

TEST(FreeSpace, BlocksAvailableToTheUserInFragments) {
  struct statvfs status {};
  status.f_bsize = 8192;
  status.f_frsize = 4096;
  status.f_blocks = 1u << 30;
  status.f_bfree = 3000000;
  status.f_bavail = 2000000;  // past 4 GiB in bytes: 64 bits
  EXPECT_EQ(available_bytes(status), 2000000ull * 4096);
}

TEST_F(EntrySearch, CurrentDirectoryInDosForm) {
  directory("Mixed Case/sub");
  std::filesystem::current_path(path("Mixed Case/sub"));
  std::optional<std::string> dos = system.current_directory('C');
  ASSERT_TRUE(dos);
  std::string expected = root().substr(1) + "\\MIXED CASE\\SUB";
  for (char& c : expected)
    c = c == '/' ? '\\' : (c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c);
  EXPECT_EQ(*dos, expected);
  EXPECT_EQ(system.current_drive(), 'C');
  EXPECT_FALSE(system.current_directory('D'));
  std::filesystem::current_path("/");
  EXPECT_EQ(system.current_directory('C'), std::string());
}

}  // namespace
}  // namespace kvl
