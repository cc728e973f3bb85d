// The program side of the real System on Windows: drives and per-drive
// current directories, environment, own directory, the child process.

#include "platform/windows/windows_system.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/failure.h"
#include "scratch_directory.h"

namespace kvl {
namespace {

using WindowsSystemTest = ScratchDirectory;

TEST_F(WindowsSystemTest, CurrentDirectoryOfEachDriveInItsDosForm) {
  directory(L"Long Directory Name\\sub");
  std::filesystem::current_path(path(L"Long Directory Name\\sub"));
  WindowsSystem system;
  wchar_t current[MAX_PATH];
  ::GetCurrentDirectoryW(MAX_PATH, current);
  const char drive = static_cast<char>(std::toupper(current[0]));
  EXPECT_EQ(system.current_drive(), drive);

  // Short names, upper case, no drive and no "\" at either end.
  wchar_t short_path[MAX_PATH];
  DWORD length = ::GetShortPathNameW(current, short_path, MAX_PATH);
  ASSERT_GT(length, 3u);
  std::string expected = std::filesystem::path(std::wstring(short_path + 3, length - 3)).string();
  for (char& c : expected) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(system.current_directory(drive), expected);
  EXPECT_EQ(expected.substr(expected.size() - 4), "\\SUB");

  // Another drive has its own current directory: the "=X:" entry of the
  // environment, as cmd.exe keeps it.
  const char other = drive == 'Z' ? 'C' : 'Z';
  const wchar_t variable[] = {L'=', static_cast<wchar_t>(other), L':', L'\0'};
  const std::wstring other_directory = std::wstring(1, other) + L":\\windows";
  ASSERT_TRUE(::SetEnvironmentVariableW(variable, other_directory.c_str()));
  EXPECT_EQ(system.current_directory(other), "WINDOWS");
  ASSERT_TRUE(::SetEnvironmentVariableW(variable, nullptr));
  EXPECT_EQ(system.current_directory(other), "");  // its root
}

TEST(WindowsSystemProgram, EnvironmentEntriesAsUtf8) {
  ASSERT_TRUE(::SetEnvironmentVariableW(L"KVL_PLATFORM_TEXT", L"Gr\u00FC\u00DFe \u263A=1"));
  WindowsSystem system;
  std::vector<std::string> entries = system.environment();
  EXPECT_NE(std::find(entries.begin(), entries.end(),
                      "KVL_PLATFORM_TEXT=Gr\xC3\xBC\xC3\x9F"
                      "e \xE2\x98\xBA=1"),
            entries.end());
  ::SetEnvironmentVariableW(L"KVL_PLATFORM_TEXT", nullptr);
}

// The label kvlcmd's DIR names in its header: K: is the build's wine
// prefix's drive with a label; a letter that names no drive has none.
TEST(WindowsSystemProgram, VolumeLabelOfADrive) {
  const DWORD drives = ::GetLogicalDrives();
  if ((drives & (1u << ('K' - 'A'))) == 0) {
    GTEST_SKIP() << "no drive K: (the build's own wine prefix has one, with a label)";
  }
  WindowsSystem system;
  const std::optional<std::string> label = "KVL TEST";
  EXPECT_EQ(system.volume_label('K'), label);
  EXPECT_EQ(system.volume_label('k'), label);
  char none = 'D';
  while (none < 'Z' && (drives & (1u << (none - 'A'))) != 0) ++none;
  EXPECT_EQ(system.volume_label(none), std::nullopt) << none;
  EXPECT_EQ(system.volume_label('1'), std::nullopt);
}

TEST(WindowsSystemProgram, OwnDirectoryHoldsTheRunningProgram) {
  WindowsSystem system;
  const std::string directory = system.own_directory();
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(directory) / "platform_tests.exe"))
      << directory;
  EXPECT_NE(directory.back(), '\\');
}

TEST_F(WindowsSystemTest, TheChildGetsTheTailAsItIsAndTheWorkingDirectory) {
  wchar_t cmd[MAX_PATH];
  ASSERT_GT(::GetSystemDirectoryW(cmd, MAX_PATH), 0u);
  const std::string interpreter = std::filesystem::path(std::wstring(cmd) + L"\\cmd.exe").string();
  WindowsSystem system;
  // The listing command's bytes are CP437: 81h is "u" with two dots,
  // which cmd.exe writes in the ANSI code page.
  system.run_program(interpreter, {interpreter, "/C", "echo one  \"two\" \x81>OUT.TXT"});
  char ansi[4] = {};
  ASSERT_EQ(::WideCharToMultiByte(CP_ACP, 0, L"\u00FC", 1, ansi, sizeof ansi, nullptr, nullptr), 1);
  EXPECT_EQ(content(L"OUT.TXT"), std::string("one  \"two\" ") + ansi + "\r\n");
}

TEST_F(WindowsSystemTest, AProgramThatIsNotThereCannotBeStarted) {
  WindowsSystem system;
  const std::string missing = (root_ / "NOSUCH.EXE").string();
  try {
    system.run_program(missing, {missing, "/C", "DIR"});
    ADD_FAILURE() << "started";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.kind(), FailureKind::FileNotFound);
  }
}

}  // namespace
}  // namespace kvl
