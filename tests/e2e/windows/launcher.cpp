// Starts a Windows program with environment entries set, sharing this
// program's console, and ends with its exit status: under wine, COMSPEC
// can only be set from inside (wine sets it to cmd.exe for every program
// it starts from Unix).
//
//   launcher.exe NAME=value... PROGRAM [WORD...]
//
// PROGRAM gets the command line "PROGRAM" WORD..., each word after one
// blank. Ctrl-C and Ctrl-Break go to the program; the launcher waits on.

#include <windows.h>

#include <string>

namespace {

// A handler rather than SetConsoleCtrlHandler(nullptr, TRUE), whose
// ignoring the program would inherit.
BOOL WINAPI keep_waiting(DWORD) { return TRUE; }

}  // namespace

int wmain(int argc, wchar_t** argv) {
  ::SetConsoleCtrlHandler(keep_waiting, TRUE);
  int first = 1;
  for (; first < argc; ++first) {
    const std::wstring entry = argv[first];
    const std::size_t equals = entry.find(L'=');
    if (equals == std::wstring::npos || equals == 0) break;
    ::SetEnvironmentVariableW(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str());
  }
  if (first >= argc) return 120;

  std::wstring line = L"\"" + std::wstring(argv[first]) + L"\"";
  for (int i = first + 1; i < argc; ++i) line += L" " + std::wstring(argv[i]);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(argv[first], line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process)) {
    return 122;
  }
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 123;
  ::GetExitCodeProcess(process.hProcess, &status);
  ::CloseHandle(process.hProcess);
  ::CloseHandle(process.hThread);
  return static_cast<int>(status);
}
