// Starts a Windows program with environment entries set, sharing this
// program's console, and ends with its exit status: under wine, COMSPEC
// can only be set from inside (wine sets it to cmd.exe for every program
// it starts from Unix).
//
//   launcher.exe NAME=value... PROGRAM [WORD...]
//
// PROGRAM gets the command line "PROGRAM" WORD..., each word after one
// blank. Ctrl-C and Ctrl-Break go to the program; the launcher waits on.
// With KVL_LAUNCHER_CTRL_C_AT=<text> among the entries: once the console
// shows that text, a Ctrl-C key is written into the console's input as an
// input record whenever the input is empty, until the program ends.

#include <windows.h>

#include <string>
#include <thread>

namespace {

// A handler rather than SetConsoleCtrlHandler(nullptr, TRUE), whose
// ignoring the program would inherit.
BOOL WINAPI keep_waiting(DWORD) { return TRUE; }

bool console_shows(const std::wstring& text) {
  HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!::GetConsoleScreenBufferInfo(output, &info)) return false;
  std::wstring row(static_cast<std::size_t>(info.dwSize.X), L' ');
  for (SHORT y = 0; y < info.dwSize.Y; ++y) {
    DWORD got = 0;
    if (::ReadConsoleOutputCharacterW(output, row.data(), static_cast<DWORD>(row.size()),
                                      COORD{0, y}, &got) &&
        row.find(text) != std::wstring::npos)
      return true;
  }
  return false;
}

void type_ctrl_c_at(const std::wstring& text, HANDLE program) {
  HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  INPUT_RECORD key{};
  key.EventType = KEY_EVENT;
  key.Event.KeyEvent.bKeyDown = TRUE;
  key.Event.KeyEvent.wRepeatCount = 1;
  key.Event.KeyEvent.wVirtualKeyCode = 'C';
  key.Event.KeyEvent.uChar.UnicodeChar = 3;
  key.Event.KeyEvent.dwControlKeyState = LEFT_CTRL_PRESSED;
  bool shown = false;
  while (::WaitForSingleObject(program, 20) == WAIT_TIMEOUT) {
    shown = shown || console_shows(text);
    DWORD waiting = 0;
    DWORD written = 0;
    if (shown && ::GetNumberOfConsoleInputEvents(input, &waiting) && waiting == 0)
      ::WriteConsoleInputW(input, &key, 1, &written);
  }
}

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
  wchar_t text[256];
  const DWORD length = ::GetEnvironmentVariableW(L"KVL_LAUNCHER_CTRL_C_AT", text, 256);
  if (length > 0 && length < 256) type_ctrl_c_at(std::wstring(text, length), process.hProcess);
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 123;
  ::GetExitCodeProcess(process.hProcess, &status);
  ::CloseHandle(process.hProcess);
  ::CloseHandle(process.hThread);
  return static_cast<int>(status);
}
