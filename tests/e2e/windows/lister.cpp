// A stand-in interpreter for the end-to-end tests: started as COMSPEC, it
// writes lines to standard output (and, with KVL_LISTER_CTRL_C set, sends
// Ctrl-C and waits for it; with KVL_LISTER_WINDOW, moves the console's
// window), records the command line it got in
// ARGS.TXT, writes a crafted listing to DIRS.LST in its working directory
// (a cut one with KVL_LISTER_CUT) and ends with status 0 (or
// KVL_LISTER_EXIT).

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main() {
  const wchar_t* line = ::GetCommandLineW();
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, line, -1, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, line, -1, utf8.data(), size, nullptr, nullptr);
  // On a console the hand-over shows: printing goes on below this line.
  std::printf("lister ran\n");
  // With KVL_LISTER_LINES=N: N lines more, "line 1" to "line N".
  if (const char* lines = std::getenv("KVL_LISTER_LINES")) {
    for (int i = 1, n = std::atoi(lines); i <= n; ++i) std::printf("line %d\n", i);
  }
  std::fflush(stdout);
  // With KVL_LISTER_WINDOW=N: the console made N rows taller than its
  // window and the window moved down N rows, as a console whose buffer
  // holds more rows than it shows does once output passes its bottom;
  // "window moved" on the window's first row.
  if (const char* rows = std::getenv("KVL_LISTER_WINDOW")) {
    const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (::GetConsoleScreenBufferInfo(out, &info)) {
      const SHORT n = static_cast<SHORT>(std::atoi(rows));
      const SHORT height = static_cast<SHORT>(info.srWindow.Bottom - info.srWindow.Top + 1);
      ::SetConsoleScreenBufferSize(out, COORD{info.dwSize.X, static_cast<SHORT>(height + n)});
      SMALL_RECT window{info.srWindow.Left, n, info.srWindow.Right,
                        static_cast<SHORT>(n + height - 1)};
      ::SetConsoleWindowInfo(out, TRUE, &window);
      ::SetConsoleCursorPosition(out, COORD{0, n});
      std::printf("window moved\n");
      std::fflush(stdout);
    }
  }
  // With KVL_LISTER_SLEEP=ms: "start" and, that long after, "end" appended
  // to LOG.TXT, so that runs side by side show whether they overlapped.
  if (const char* sleep = std::getenv("KVL_LISTER_SLEEP")) {
    auto log = [](const char* line) {
      if (std::FILE* file = std::fopen("LOG.TXT", "ab")) {
        std::fputs(line, file);
        std::fclose(file);
      }
    };
    log("start\n");
    ::Sleep(static_cast<DWORD>(std::atoi(sleep)));
    log("end\n");
  }
  // With KVL_LISTER_CTRL_C set: Ctrl-C for every program of the console,
  // as if typed, then hung until it ends this one.
  if (std::getenv("KVL_LISTER_CTRL_C") != nullptr) {
    ::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
    ::Sleep(INFINITE);
  }
  // With KVL_LISTER_NESTED=<kvl.exe>: that program is run on DATA here, at
  // most 10 s, without this variable (and with KVL_LISTER_UNMARKED set,
  // without the run's mark, KVL_RUN_LOCK); its exit status, or "timeout",
  // goes to NESTED.TXT.
  if (const char* nested = std::getenv("KVL_LISTER_NESTED")) {
    std::string program(nested);
    ::SetEnvironmentVariableA("KVL_LISTER_NESTED", nullptr);
    if (std::getenv("KVL_LISTER_UNMARKED") != nullptr)
      ::SetEnvironmentVariableA("KVL_RUN_LOCK", nullptr);
    std::string command = "\"" + program + "\" DATA";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    std::string result = "not started";
    if (::CreateProcessA(program.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                         nullptr, &startup, &process)) {
      if (::WaitForSingleObject(process.hProcess, 10000) == WAIT_TIMEOUT) {
        ::TerminateProcess(process.hProcess, 99);
        result = "timeout";
      } else {
        DWORD code = 0;
        ::GetExitCodeProcess(process.hProcess, &code);
        result = std::to_string(code);
      }
      ::CloseHandle(process.hProcess);
      ::CloseHandle(process.hThread);
    }
    if (std::FILE* file = std::fopen("NESTED.TXT", "wb")) {
      std::fputs(result.c_str(), file);
      std::fclose(file);
    }
  }
  if (std::FILE* args = std::fopen("ARGS.TXT", "wb")) {
    std::fwrite(utf8.data(), 1, utf8.size(), args);
    std::fclose(args);
  }
  const char listing[] =
      "NEWS     TXT    12,288 05-17-94\r\n"
      "\"Q Z,IP\"\r\n"
      "ABC ZIP\r\n"
      "low      zip\r\n"
      "A\nB\nC      GIF\r\n"
      "E        ARJ\x1AX        ARJ\r\n";
  // With KVL_LISTER_CUT set: one entry and a rest of blanks only, which
  // the first pass can't read.
  const char cut[] = "A        ARJ\r\n   ";
  const bool cut_short = std::getenv("KVL_LISTER_CUT") != nullptr;
  if (std::FILE* out = std::fopen("DIRS.LST", "wb")) {
    if (cut_short) {
      std::fwrite(cut, 1, sizeof cut - 1, out);
    } else {
      std::fwrite(listing, 1, sizeof listing - 1, out);
    }
    std::fclose(out);
  }
  // With KVL_LISTER_EXIT=N: that exit code, after the listing.
  if (const char* code = std::getenv("KVL_LISTER_EXIT"))
    return static_cast<int>(std::strtoul(code, nullptr, 10));
  return 0;
}
