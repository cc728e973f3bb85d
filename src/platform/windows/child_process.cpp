// WindowsSystem::run_program: the command interpreter as a child process,
// started with CreateProcessW and waited for without a time limit.

#include <atomic>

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

}  // namespace

void WindowsSystem::run_program(const std::string& program,
                                const std::vector<std::string>& arguments) {
  const std::wstring application = wide_from_utf8(program);
  // The command tail as DOS passes it: the arguments after the quoted
  // program, each after one blank, never quoted or split.
  std::wstring command_line =
      L"\"" + wide_from_utf8(arguments.empty() ? program : arguments[0]) + L"\"";
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    command_line += L' ';
    command_line += wide_from_cp437(arguments[i]);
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
}

}  // namespace kvl
