// Starts a Windows program with one environment entry set, sharing this
// program's console, and ends with its exit status: under wine, COMSPEC
// can only be set from inside (wine sets it to cmd.exe for every program
// it starts from Unix).
//
//   launcher.exe NAME=value PROGRAM [WORD...]
//
// PROGRAM gets the command line "PROGRAM" WORD..., each word after one
// blank.

#include <windows.h>

#include <string>

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return 120;
  const std::wstring entry = argv[1];
  const std::size_t equals = entry.find(L'=');
  if (equals == std::wstring::npos) return 121;
  ::SetEnvironmentVariableW(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str());

  std::wstring line = L"\"" + std::wstring(argv[2]) + L"\"";
  for (int i = 3; i < argc; ++i) line += L" " + std::wstring(argv[i]);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(argv[2], line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &process)) {
    return 122;
  }
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 123;
  ::GetExitCodeProcess(process.hProcess, &status);
  ::CloseHandle(process.hProcess);
  ::CloseHandle(process.hThread);
  return static_cast<int>(status);
}
