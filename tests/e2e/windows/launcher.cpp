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
// input record whenever the input is empty, until the program ends. With
// KVL_LAUNCHER_TWO_KEYS_AT=<text>: the same with the keys A and B, two
// records written at once; the keys left in the input once the program
// has ended go to KEYS.TXT.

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

INPUT_RECORD key_down(wchar_t character, WORD key, DWORD state) {
  INPUT_RECORD record{};
  record.EventType = KEY_EVENT;
  record.Event.KeyEvent.bKeyDown = TRUE;
  record.Event.KeyEvent.wRepeatCount = 1;
  record.Event.KeyEvent.wVirtualKeyCode = key;
  record.Event.KeyEvent.uChar.UnicodeChar = character;
  record.Event.KeyEvent.dwControlKeyState = state;
  return record;
}

// Once the console shows `text`, `count` records written into the
// console's input at once whenever it is empty, until the program ends.
void type_at(const std::wstring& text, HANDLE program, const INPUT_RECORD* keys, DWORD count) {
  HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  bool shown = false;
  while (::WaitForSingleObject(program, 20) == WAIT_TIMEOUT) {
    shown = shown || console_shows(text);
    DWORD waiting = 0;
    DWORD written = 0;
    if (shown && ::GetNumberOfConsoleInputEvents(input, &waiting) && waiting == 0)
      ::WriteConsoleInputW(input, keys, count, &written);
  }
}

// The characters of the key records left in the console's input, to
// KEYS.TXT.
void save_keys_left() {
  HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  INPUT_RECORD records[16];
  DWORD got = 0;
  std::string keys;
  if (::PeekConsoleInputW(input, records, 16, &got)) {
    for (DWORD i = 0; i < got; ++i) {
      if (records[i].EventType == KEY_EVENT && records[i].Event.KeyEvent.bKeyDown)
        keys += static_cast<char>(records[i].Event.KeyEvent.uChar.UnicodeChar);
    }
  }
  if (HANDLE file =
          ::CreateFileW(L"KEYS.TXT", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
      file != INVALID_HANDLE_VALUE) {
    DWORD put = 0;
    ::WriteFile(file, keys.data(), static_cast<DWORD>(keys.size()), &put, nullptr);
    ::CloseHandle(file);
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
  DWORD length = ::GetEnvironmentVariableW(L"KVL_LAUNCHER_CTRL_C_AT", text, 256);
  const INPUT_RECORD ctrl_c = key_down(3, 'C', LEFT_CTRL_PRESSED);
  if (length > 0 && length < 256) type_at(std::wstring(text, length), process.hProcess, &ctrl_c, 1);
  length = ::GetEnvironmentVariableW(L"KVL_LAUNCHER_TWO_KEYS_AT", text, 256);
  const INPUT_RECORD two[] = {key_down(L'A', 'A', 0), key_down(L'B', 'B', 0)};
  if (length > 0 && length < 256) type_at(std::wstring(text, length), process.hProcess, two, 2);
  ::WaitForSingleObject(process.hProcess, INFINITE);
  if (length > 0 && length < 256) save_keys_left();
  DWORD status = 123;
  ::GetExitCodeProcess(process.hProcess, &status);
  ::CloseHandle(process.hProcess);
  ::CloseHandle(process.hThread);
  return static_cast<int>(status);
}
