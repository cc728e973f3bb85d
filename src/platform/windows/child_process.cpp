// WindowsSystem::run_program: the command interpreter as a child process,
// started with CreateProcessW in a job of its own and waited for without a
// time limit.

#include <atomic>
#include <vector>

#include "platform/windows/command_line_arguments.h"
#include "platform/windows/handle.h"
#include "platform/windows/wide_text.h"
#include "platform/windows/windows_api.h"
#include "platform/windows/windows_failure.h"
#include "platform/windows/windows_system.h"

namespace kvl {

namespace {

std::atomic<bool> waiting{false};
std::atomic<bool> interrupted{false};
std::atomic<ULONGLONG> wait_ended{0};

// Ctrl-C reaches every program of the console, each on a thread of its
// own: the one that stopped the interpreter can reach kvl only after the
// wait has ended (under wine, seen often). It is ignored too.
constexpr ULONGLONG kLateInterruptMs = 500;

// STATUS_CONTROL_C_EXIT: the exit code of a process ended by Ctrl-C or
// Ctrl-Break.
constexpr DWORD kControlCExit = 0xC000013AUL;

// While kvl waits, a Ctrl-C or Ctrl-Break is noted: the run fails whatever
// the interpreter did with it.
BOOL WINAPI ignore_interrupt(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  if (waiting) interrupted = true;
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
    interrupted = false;
    waiting = true;
  }
  ~IgnoredInterrupts() {
    wait_ended = ::GetTickCount64();
    waiting = false;
  }
  IgnoredInterrupts(const IgnoredInterrupts&) = delete;
  IgnoredInterrupts& operator=(const IgnoredInterrupts&) = delete;
};

// The job that holds the interpreter and everything it starts: closed (kvl
// ended, however), it ends them all, so that nothing goes on writing the
// listing after kvl is gone.
Handle interpreter_job() {
  Handle job(::CreateJobObjectW(nullptr, nullptr));
  if (!job.valid()) raise_last_error(RaisePosition::SpawnJobError);
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!::SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits,
                                 sizeof limits))
    raise_last_error(RaisePosition::SpawnJobError);
  return job;
}

// The processes of `job` that are still running, the interpreter (which
// has ended) left out. By their ids: the job's count of active processes
// is always 0 under wine.
std::vector<Handle> running_members(HANDLE job) {
  std::vector<Handle> running;
  struct {
    JOBOBJECT_BASIC_PROCESS_ID_LIST list;
    ULONG_PTR more[255];
  } ids{};
  if (!::QueryInformationJobObject(job, JobObjectBasicProcessIdList, &ids, sizeof ids, nullptr)) {
    // More than the list holds: some are running, whichever they are.
    if (::GetLastError() == ERROR_MORE_DATA) running.emplace_back();
    return running;
  }
  for (DWORD i = 0; i < ids.list.NumberOfProcessIdsInList; ++i) {
    Handle member(::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(ids.list.ProcessIdList[i])));
    // One that has already ended is not running, nor is one gone.
    if (member.valid() && ::WaitForSingleObject(member.get(), 0) == WAIT_TIMEOUT)
      running.push_back(std::move(member));
  }
  return running;
}

// Ends every process of `job`, and waits until they have ended.
void end_members(HANDLE job) {
  for (;;) {
    std::vector<Handle> running = running_members(job);
    if (running.empty()) return;
    ::TerminateJobObject(job, kControlCExit);
    for (const Handle& member : running) {
      if (member.valid()) ::WaitForSingleObject(member.get(), INFINITE);
    }
  }
}

// Ends a child still held suspended, then raises the error that stopped
// its start.
[[noreturn]] void end_held_and_raise(HANDLE child, RaisePosition position) {
  const DWORD error = ::GetLastError();
  ::TerminateProcess(child, kControlCExit);
  ::SetLastError(error);
  raise_last_error(position);
}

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
  Handle job = interpreter_job();
  IgnoredInterrupts ignored;
  // Inheritance passes the standard handles; every file kvl opens is
  // opened without it. The environment and the working directory are
  // the program's own. Held until it is in the job, so that nothing it
  // starts is outside it.
  if (!::CreateProcessW(application.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                        CREATE_SUSPENDED, nullptr, nullptr, &startup, &process)) {
    raise_last_error(RaisePosition::SpawnFailed);
  }
  Handle child(process.hProcess);
  Handle thread(process.hThread);
  if (!::AssignProcessToJobObject(job.get(), child.get()))
    end_held_and_raise(child.get(), RaisePosition::SpawnJobError);
  if (::ResumeThread(thread.get()) == static_cast<DWORD>(-1))
    end_held_and_raise(child.get(), RaisePosition::SpawnResumeError);
  ::WaitForSingleObject(child.get(), INFINITE);
  // What it started and left running may still be writing the listing.
  const bool left_running = !running_members(job.get()).empty();
  if (left_running) end_members(job.get());
  // What a signal's end is on POSIX: the console's Ctrl-C or Ctrl-Break
  // ended it. Any other code but 0 says it did not finish; so does a code
  // that can't be read.
  DWORD code = 0;
  if (!::GetExitCodeProcess(child.get(), &code)) return ProgramEnd::ExitedWithError;
  if (code == kControlCExit) return ProgramEnd::EndedBySignal;
  if (interrupted) return ProgramEnd::Interrupted;
  if (left_running) return ProgramEnd::LeftRunning;
  return code == 0 ? ProgramEnd::Exited : ProgramEnd::ExitedWithError;
}

}  // namespace kvl
