// WindowsSystem::run_program: the command interpreter as a child process,
// started with CreateProcessW and waited for without a time limit.

#include <atomic>

#include "platform/windows/command_line_arguments.h"
#include "platform/windows/handle.h"
#include "platform/windows/wide_text.h"
#include "platform/windows/windows_api.h"
#include "platform/windows/windows_failure.h"
#include "platform/windows/windows_system.h"

namespace kvl {

namespace {

std::atomic<bool> waiting{false};
std::atomic<ULONGLONG> wait_ended{0};

// Ctrl-C reaches every program of the console, each on a thread of its
// own: the one that stopped the interpreter can reach kvl only after the
// wait has ended (under wine, seen often). It is ignored too.
constexpr ULONGLONG kLateInterruptMs = 500;

// STATUS_CONTROL_C_EXIT: the exit code of a process ended by Ctrl-C or
// Ctrl-Break.
constexpr DWORD kControlCExit = 0xC000013AUL;

BOOL WINAPI ignore_interrupt(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  const bool ignored = waiting || ::GetTickCount64() - wait_ended < kLateInterruptMs;
  return ignored ? TRUE : FALSE;
}

// Ctrl-C and Ctrl-Break reach the child, which shares the console, and
// stop it; kvl itself ignores them while it waits. A handler, not
// SetConsoleCtrlHandler(nullptr, TRUE): that flag would be inherited. It
// stays installed (first in line, before the console's), so that a late
// Ctrl-C finds it.
class IgnoredInterrupts {
 public:
  IgnoredInterrupts() {
    static const bool installed = ::SetConsoleCtrlHandler(ignore_interrupt, TRUE) != 0;
    (void)installed;
    waiting = true;
  }
  ~IgnoredInterrupts() {
    wait_ended = ::GetTickCount64();
    waiting = false;
  }
  IgnoredInterrupts(const IgnoredInterrupts&) = delete;
  IgnoredInterrupts& operator=(const IgnoredInterrupts&) = delete;
};

bool is_kvlcmd(const std::wstring& program) {
  const std::size_t name = program.find_last_of(L"\\/:");
  const std::wstring_view file =
      std::wstring_view(program).substr(name == std::wstring::npos ? 0 : name + 1);
  return ::CompareStringOrdinal(file.data(), static_cast<int>(file.size()), L"kvlcmd.exe", -1,
                                TRUE) == CSTR_EQUAL;
}

}  // namespace

ProgramEnd WindowsSystem::run_program(const std::string& program,
                                      const std::vector<std::string>& arguments) {
  const std::wstring application = wide_from_utf8(program);
  std::wstring command_line =
      L"\"" + wide_from_utf8(arguments.empty() ? program : arguments[0]) + L"\"";
  std::vector<std::wstring> tail;
  for (std::size_t i = 1; i < arguments.size(); ++i) tail.push_back(wide_from_cp437(arguments[i]));
  if (is_kvlcmd(application)) {
    // kvlcmd.exe splits its command line as the C run-time does: quoted, the
    // listing command reaches it whole, two blanks in a row included.
    command_line += quoted_arguments(tail);
  } else {
    // The command tail as DOS passes it: the arguments after the quoted
    // program, each after one blank, never quoted.
    for (const std::wstring& argument : tail) command_line += L' ' + argument;
  }

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  IgnoredInterrupts ignored;
  // Inheritance passes the standard handles; every file kvl opens is
  // opened without it. The environment and the working directory are
  // the program's own.
  if (!::CreateProcessW(application.c_str(), command_line.data(), nullptr, nullptr, TRUE, 0,
                        nullptr, nullptr, &startup, &process)) {
    raise_last_error(RaisePosition::SpawnFailed);
  }
  Handle child(process.hProcess);
  Handle thread(process.hThread);
  ::WaitForSingleObject(child.get(), INFINITE);
  // What a signal's end is on POSIX: the console's Ctrl-C or Ctrl-Break
  // ended it. Any other code but 0 says it did not finish; so does a code
  // that can't be read.
  DWORD code = 0;
  if (!::GetExitCodeProcess(child.get(), &code)) return ProgramEnd::ExitedWithError;
  if (code == kControlCExit) return ProgramEnd::EndedBySignal;
  return code == 0 ? ProgramEnd::Exited : ProgramEnd::ExitedWithError;
}

}  // namespace kvl
