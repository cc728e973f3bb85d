#include <gtest/gtest.h>

#include "platform/full_path_of.h"
#include "support/fake_system.h"

namespace kvl {
namespace {

struct FullPathCase {
  std::string target;
  FullPathError error;
  std::string text;    // when formed
  std::string search;  // FakeSystem::key_of the search path
};

TEST(FullPath, FormsTheDosFullPath) {
  const std::string long_name(127, 'A');
  const FullPathCase cases[] = {
      {"C:\\PCB\\PCBUTIL", FullPathError::None, "C:\\PCB\\PCBUTIL", "/\\PCB\\PCBUTIL"},
      {"c:\\pcb\\pcbutil", FullPathError::None, "C:\\PCB\\PCBUTIL", "/\\PCB\\PCBUTIL"},
      {"C:/PCB/x", FullPathError::None, "C:/PCB/X", "/\\PCB\\X"},
      {"", FullPathError::None, "C:\\PCB\\", "^0"},
      {"C:", FullPathError::None, "C:\\PCB\\", "^0"},
      {"UTIL", FullPathError::None, "C:\\PCB\\UTIL", "^0\\UTIL"},
      {"C:UTIL\\A", FullPathError::None, "C:\\PCB\\UTIL\\A", "^0\\UTIL\\A"},
      {"..", FullPathError::None, "C:\\", "^1"},
      {"..\\X", FullPathError::None, "C:\\X", "^1\\X"},
      {"\\", FullPathError::None, "C:\\", "/"},
      {"C:\\PCB\\", FullPathError::None, "C:\\PCB\\", "/\\PCB"},
      {"C:\\PCB\\.", FullPathError::None, "C:\\PCB\\", "/\\PCB"},
      {"C:\\PCB\\..", FullPathError::None, "C:\\", "/"},
      {"C:\\A\\.\\B\\..\\C", FullPathError::None, "C:\\A\\C", "/\\A\\C"},
      {"C:\\PCB\\*.ZIP", FullPathError::None, "C:\\PCB\\*.ZIP", "/\\PCB\\*.ZIP"},
      {"C:\\A B \\C", FullPathError::None, "C:\\A B \\C", "/\\A B \\C"},
      {"C:\\..", FullPathError::Malformed, "", ""},
      {"...", FullPathError::Malformed, "", ""},
      {"C:\\...X", FullPathError::Malformed, "", ""},
      {"C:\\A.B.C", FullPathError::Malformed, "", ""},
      {"C:\\A..B", FullPathError::Malformed, "", ""},
      {"C:\\.HIDDEN", FullPathError::Malformed, "", ""},
      {"C:\\..X", FullPathError::Malformed, "", ""},
      // An empty component is kept; it names nothing, so the search fails.
      {"C:\\A\\\\B", FullPathError::None, "C:\\A\\\\B", "/\\A\\\\B"},
      {"SUB//", FullPathError::None, "C:\\PCB\\SUB//", "^0\\SUB\\"},
      {"//", FullPathError::None, "C://", "/\\"},
      {"SUB//..", FullPathError::None, "C:\\PCB\\SUB/", "^0\\SUB"},
      {"\tC:\\A", FullPathError::Malformed, "", ""},
      {"C:\\A;B", FullPathError::Malformed, "", ""},
      {"C:\\A\"B", FullPathError::Malformed, "", ""},
      {"C:\\A>B", FullPathError::Malformed, "", ""},
      {"C:\\A|B", FullPathError::Malformed, "", ""},
      {"C:\\A[1]", FullPathError::Malformed, "", ""},
      {"C:\\A+B", FullPathError::Malformed, "", ""},
      {"C:\\A=B", FullPathError::Malformed, "", ""},
      {"C:\\A,B", FullPathError::Malformed, "", ""},
      {"C:\\A:B", FullPathError::Malformed, "", ""},
      {"C:\\A\nB", FullPathError::Malformed, "", ""},
      {"C:\\A\x1F"
       "B",
       FullPathError::Malformed, "", ""},  // the last control byte
      {"C:\\A\x7F"
       "B",
       FullPathError::None,
       "C:\\A\x7F"
       "B",
       "/\\A\x7F"
       "B"},
      {"C:\\" + long_name, FullPathError::Malformed, "", ""},
      {"D:\\PCB", FullPathError::NoSuchDrive, "", ""},
      {"1:", FullPathError::NoSuchDrive, "", ""},
  };
  FakeSystem system;
  for (const FullPathCase& c : cases) {
    FullPath full = form_full_path(system, c.target);
    EXPECT_EQ(full.error, c.error) << c.target;
    if (c.error != FullPathError::None) continue;
    EXPECT_EQ(full.text, c.text) << c.target;
    EXPECT_EQ(FakeSystem::key_of(full.search), c.search) << c.target;
  }
}

TEST(FullPath, LengthLimitIs129Characters) {
  FakeSystem system;
  // "C:\" and a name of 126 characters: 129 in all.
  std::string fits = "C:\\" + std::string(126, 'A');
  EXPECT_EQ(form_full_path(system, fits).error, FullPathError::None);
  EXPECT_EQ(form_full_path(system, fits + "A").error, FullPathError::Malformed);
  // The limit holds while the path grows, not only at its end: the closing
  // "\" makes 130 before ".." takes the name away again; with the ".."
  // itself typed, 123 characters of name are the most.
  EXPECT_EQ(form_full_path(system, "C:\\" + std::string(126, 'A') + "\\..").error,
            FullPathError::Malformed);
  EXPECT_EQ(form_full_path(system, "C:\\" + std::string(124, 'A') + "\\..").error,
            FullPathError::Malformed);
  EXPECT_EQ(form_full_path(system, "C:\\" + std::string(123, 'A') + "\\..").text, "C:\\");
  // What ".." takes away no longer counts.
  EXPECT_EQ(
      form_full_path(system, "C:\\" + std::string(60, 'A') + "\\..\\" + std::string(100, 'B')).text,
      "C:\\" + std::string(100, 'B'));
  // A tail far past the limit ends where the limit is passed (it was
  // formed anew at every separator: 98 s for 512 KB).
  EXPECT_EQ(form_full_path(system, "C:\\X" + std::string(512 * 1024, '/')).error,
            FullPathError::Malformed);
  // The current directory counts for a relative path.
  system.cwd = std::string(120, 'D');
  EXPECT_EQ(form_full_path(system, "ABCDE").error, FullPathError::None);
  EXPECT_EQ(form_full_path(system, "ABCDEF").error, FullPathError::Malformed);
}

TEST(FullPath, RootAsCurrentDirectory) {
  FakeSystem system;
  system.cwd = "";
  FullPath full = form_full_path(system, "");
  EXPECT_EQ(full.text, "C:\\");
  EXPECT_EQ(form_full_path(system, "..").error, FullPathError::Malformed);
}

}  // namespace
}  // namespace kvl
