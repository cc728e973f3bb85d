// kvl.exe and kvlcmd.exe, run by this test program as a Windows parent
// would start them: in a scratch directory on a drive of the host, with
// standard output a pipe, and COMSPEC set in the environment block handed
// to the child. DIRS.KVL and the redirected screens byte for byte.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "platform/windows/windows_api.h"
#include "rules/dos_names.h"
#include "support/expected_text.h"

namespace kvl {
namespace {

// A path of the build tree in Windows form: under wine, "/" is drive Z:.
std::wstring windows_path(std::string path) {
  if (!path.empty() && path[0] == '/') path = "Z:" + path;
  std::replace(path.begin(), path.end(), '/', '\\');
  return std::filesystem::path(path).wstring();
}

const std::wstring kKvl = windows_path(KVL_BINARY);
const std::wstring kLister = windows_path(LISTER_BINARY);

std::string narrow(const std::wstring& text) { return std::filesystem::path(text).string(); }

std::string upper(std::string text) {
  for (char& c : text) c = upper_ascii(c);
  return text;
}

std::string short_path(const std::filesystem::path& path) {
  wchar_t buffer[MAX_PATH];
  DWORD length = ::GetShortPathNameW(path.c_str(), buffer, MAX_PATH);
  EXPECT_GT(length, 0u) << path;
  return upper(narrow(std::wstring(buffer, length)));
}

struct Outcome {
  DWORD status = 0xFFFF;
  std::string output;
  std::string errors;  // standard error, a pipe of its own
};

std::string read_all(HANDLE pipe) {
  std::string text;
  char buffer[4096];
  DWORD got = 0;
  while (::ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0)
    text.append(buffer, got);
  ::CloseHandle(pipe);
  return text;
}

// The environment block of this process with `set` entries in place of
// those of the same name.
std::wstring environment_with(const std::vector<std::wstring>& set) {
  std::wstring block;
  wchar_t* own = ::GetEnvironmentStringsW();
  for (const wchar_t* entry = own; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
    std::wstring text(entry);
    const std::wstring name = text.substr(0, text.find(L'=', 1) + 1);
    bool replaced = std::any_of(set.begin(), set.end(), [&](const std::wstring& s) {
      return ::CompareStringOrdinal(s.c_str(), static_cast<int>(name.size()), name.c_str(),
                                    static_cast<int>(name.size()), TRUE) == CSTR_EQUAL;
    });
    if (!replaced) block += text + L'\0';
  }
  ::FreeEnvironmentStringsW(own);
  for (const std::wstring& entry : set) block += entry + L'\0';
  return block + L'\0';
}

// Starts `program` with the command line `tail` after its quoted name, in
// `directory`; standard input empty, standard output and standard error
// each a pipe.
Outcome run(const std::wstring& program, const std::wstring& tail,
            const std::filesystem::path& directory,
            const std::vector<std::wstring>& environment = {}) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  EXPECT_TRUE(::CreatePipe(&read_end, &write_end, &inherit, 0));
  ::SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  HANDLE error_read_end = nullptr;
  HANDLE error_write_end = nullptr;
  EXPECT_TRUE(::CreatePipe(&error_read_end, &error_write_end, &inherit, 0));
  ::SetHandleInformation(error_read_end, HANDLE_FLAG_INHERIT, 0);
  HANDLE input = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                               OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = write_end;
  startup.hStdError = error_write_end;
  PROCESS_INFORMATION process{};
  std::wstring line = L"\"" + program + L"\"" + tail;
  std::wstring block = environment_with(environment);
  Outcome outcome;
  if (!::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE,
                        CREATE_UNICODE_ENVIRONMENT, block.data(), directory.c_str(), &startup,
                        &process)) {
    ADD_FAILURE() << "can't start " << narrow(program) << ": " << ::GetLastError();
    for (HANDLE h : {read_end, write_end, error_read_end, error_write_end, input}) ::CloseHandle(h);
    return outcome;
  }
  ::CloseHandle(write_end);
  ::CloseHandle(error_write_end);
  ::CloseHandle(input);
  // What kvl writes to standard error is one short line: it fits the pipe
  // while standard output is read to its end.
  outcome.output = read_all(read_end);
  outcome.errors = read_all(error_read_end);
  ::WaitForSingleObject(process.hProcess, INFINITE);
  ::GetExitCodeProcess(process.hProcess, &outcome.status);
  ::CloseHandle(process.hProcess);
  ::CloseHandle(process.hThread);
  return outcome;
}

std::string read(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void write(const std::filesystem::path& file, const std::string& content = "x") {
  std::ofstream(file, std::ios::binary) << content;
}

struct KvlExe : ::testing::Test {
  std::filesystem::path work;  // the run's current directory
  std::filesystem::path data;  // WORK\DATA, the directory listed

  void SetUp() override {
    work = std::filesystem::temp_directory_path() /
           ("KE" + std::to_string(::GetCurrentProcessId() % 100000) +
            std::to_string(::GetTickCount64() % 1000));
    data = work / "DATA";
    std::filesystem::create_directories(data / "SUB.ZIP");
    for (const char* name : {"A.ARJ", "b.lzh", "Pack.Zip", "LOGO.GIF", "news.txt", "KVL.DOC",
                             "Long Name File.zip", "HIDDEN.TXT", "SYSTEM.GIF"}) {
      write(data / name);
    }
    ::SetFileAttributesW((data / "HIDDEN.TXT").c_str(), FILE_ATTRIBUTE_HIDDEN);
    ::SetFileAttributesW((data / "SYSTEM.GIF").c_str(), FILE_ATTRIBUTE_SYSTEM);
  }
  void TearDown() override {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(work)) {
      ::SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    std::filesystem::remove_all(work);
  }

  Outcome kvl(const std::wstring& tail, const std::vector<std::wstring>& environment = {}) {
    return run(kKvl, tail, work, environment);
  }

  // The list file of a run on `target`: the ZIP pass in the listing's
  // order, which is DOS search order of the DOS names.
  std::string expected_list(const std::string& target) const {
    std::vector<std::string> zips = {
        std::filesystem::path(short_path(data / "Long Name File.zip")).filename().string(),
        "PACK.ZIP", "SUB.ZIP"};
    std::sort(zips.begin(), zips.end(),
              [](const std::string& a, const std::string& b) { return name_key(a) < name_key(b); });
    std::string list = target + "\\A.ARJ\r\n" + target + "\\B.LZH\r\n";
    for (const std::string& zip : zips) list += target + "\\" + zip + "\r\n";
    return list + target + "\\LOGO.GIF\r\n" + target + "\\NEWS.TXT\r\n";
  }
};

TEST_F(KvlExe, WorkingRunWritesTheListFile) {
  Outcome out = kvl(L" DATA");
  EXPECT_EQ(out.status, 0u) << out.output;
  EXPECT_EQ(out.errors, "");
  EXPECT_EQ(read(work / "DIRS.KVL"), expected_list("DATA"));
  EXPECT_FALSE(std::filesystem::exists(work / "DIRS.LST"));
  EXPECT_TRUE(out.output.ends_with(banner() + kProgress + kDone)) << out.output;

  // A whole path with its drive, typed in lower case.
  const std::string full = short_path(data);
  std::string typed = full;
  for (char& c : typed) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  out = kvl(L" " + std::filesystem::path(typed).wstring());
  EXPECT_EQ(out.status, 0u) << out.output;
  EXPECT_EQ(read(work / "DIRS.KVL"), expected_list(full));
}

// The redirected screens: the path check's lines (the current directory,
// the cells of what it found, the free space), then the screen.
TEST_F(KvlExe, UsageScreensByteForByte) {
  const std::string cwd_line = short_path(work) + "\r\n";
  // Four cells fill a row: its line end, then the check's own.
  const std::string cells =
      "        .   <DIR>         ..  <DIR> DATA        <DIR> DIRS    .KVL      \r\n\r\n";
  struct Case {
    std::wstring tail;
    std::string checked;  // what the path check lists
    std::string error_line;
  };
  const Case cases[] = {
      {L"", cells, " You must enter a valid drive and path."},
      {L"    ", cells, " You must enter a valid drive and path."},
      {L" DATA\\", "", " You do not need to add the trailing backslash."},
  };
  write(work / "DIRS.KVL", "earlier");
  for (const Case& c : cases) {
    Outcome out = kvl(c.tail);
    EXPECT_EQ(out.status, 2u);
    const std::string screen =
        banner() + usage_lines() + "KVL Error --> \r\n" + c.error_line + "\r\n";
    std::smatch free;
    ASSERT_TRUE(std::regex_search(out.output, free, std::regex(" ([0-9]+) Bytes free\r\n")))
        << out.output;
    if (!c.checked.empty()) {
      EXPECT_EQ(out.output,
                cwd_line + c.checked + " " + free[1].str() + " Bytes free\r\n" + screen);
    } else {
      EXPECT_TRUE(out.output.starts_with(cwd_line)) << out.output;
      EXPECT_TRUE(out.output.ends_with(" " + free[1].str() + " Bytes free\r\n" + screen))
          << out.output;
    }
    EXPECT_EQ(read(work / "DIRS.KVL"), "earlier");
    EXPECT_FALSE(std::filesystem::exists(work / "DIRS.LST"));
  }
}

TEST_F(KvlExe, FailureScreenByteForByte) {
  const std::string cwd_line = short_path(work) + "\r\n";
  DWORD drives = ::GetLogicalDrives();
  wchar_t missing = L'Y';
  while (missing > L'A' && (drives & (1u << (missing - L'A')))) --missing;
  struct Case {
    std::wstring tail;
    std::string output;
  };
  const Case cases[] = {
      {L" data\\missing", cwd_line + failure_screen("DATA\\MISSING")},
      {L" DATA\\HIDDEN.TXT", cwd_line + failure_screen("DATA\\HIDDEN.TXT")},
      // No such drive, and a character outside code page 437: before the
      // current directory's line.
      {std::wstring(L" ") + missing + L":\\X",
       failure_screen(std::string(1, static_cast<char>(missing)) + ":\\X")},
      {L" DATA\\\u20AC", failure_screen("DATA\\\x1A")},
      // A tab separates arguments; in quotes it stays, and fails.
      {L" \"\tDATA\"", failure_screen("\tDATA")},
  };
  for (const Case& c : cases) {
    Outcome out = kvl(c.tail);
    EXPECT_EQ(out.status, 1u) << narrow(c.tail);
    EXPECT_EQ(out.output, c.output) << narrow(c.tail);
    // Standard error is no console here: it learns why, in one line.
    EXPECT_TRUE(out.errors.starts_with("kvl: ") && out.errors.ends_with(")\r\n")) << out.errors;
    EXPECT_FALSE(std::filesystem::exists(work / "DIRS.KVL"));
    EXPECT_FALSE(std::filesystem::exists(work / "DIRS.LST"));
  }
}

// COMSPEC naming another interpreter is honoured: it gets the quoted
// program and "/C", then the listing command, and its listing is read.
TEST_F(KvlExe, InterpreterFromComspec) {
  Outcome out = kvl(L" DATA", {L"COMSPEC=" + kLister});
  EXPECT_EQ(out.status, 0u) << out.output;
  EXPECT_EQ(read(work / "ARGS.TXT"), "\"" + narrow(kLister) + "\" /C DIR DATA >DIRS.LST");
  EXPECT_EQ(read(work / "DIRS.KVL"),
            "DATA\\E.ARJ\r\nDATA\\ABC ZIP.ZIP\r\nDATA\\ABC.GIF\r\nDATA\\NEWS.TXT\r\n");
  EXPECT_FALSE(std::filesystem::exists(work / "DIRS.LST"));
}

// COMSPEC naming cmd.exe, whose DIR layout the passes can't read, gives
// kvlcmd.exe's listing; one naming nothing fails.
TEST_F(KvlExe, CmdExeGivesKvlcmdAndAMissingInterpreterFails) {
  wchar_t system[MAX_PATH];
  ::GetSystemDirectoryW(system, MAX_PATH);
  for (const std::wstring& cmd :
       {std::wstring(system) + L"\\cmd.exe", std::wstring(L"C:\\ANY\\CMD.EXE")}) {
    Outcome out = kvl(L" DATA", {L"COMSPEC=" + cmd});
    EXPECT_EQ(out.status, 0u) << out.output;
    EXPECT_EQ(read(work / "DIRS.KVL"), expected_list("DATA"));
    std::filesystem::remove(work / "DIRS.KVL");
  }
  Outcome out = kvl(L" DATA", {L"COMSPEC=" + (work / "NOSUCH.EXE").wstring()});
  EXPECT_EQ(out.status, 1u);
  EXPECT_TRUE(out.output.ends_with(failure_screen("DATA"))) << out.output;
  EXPECT_EQ(out.errors, "kvl: File not found (0000:0113)\r\n");
  EXPECT_FALSE(std::filesystem::exists(work / "DIRS.KVL"));
}

// Two runs in one directory take turns: the second one's interpreter starts
// only once the first run has ended.
TEST_F(KvlExe, RunsInOneDirectoryTakeTurns) {
  const std::vector<std::wstring> environment = {L"COMSPEC=" + kLister, L"KVL_LISTER_SLEEP=700"};
  Outcome first;
  std::thread running([&] { first = kvl(L" DATA", environment); });
  ::Sleep(200);
  Outcome second = kvl(L" DATA", environment);
  running.join();
  EXPECT_EQ(first.status, 0u) << first.output;
  EXPECT_EQ(second.status, 0u) << second.output;
  EXPECT_EQ(read(work / "LOG.TXT"), "start\nend\nstart\nend\n");
}

// A run started by the interpreter of a run in the same directory fails at
// once instead of waiting for ever for the outer run's lock; the outer run
// ends as it would have.
TEST_F(KvlExe, ANestedRunInTheSameDirectoryFailsAtOnce) {
  // With the run's mark in its environment or without it: the outer run is
  // found among the processes the nested one runs under.
  for (const wchar_t* unmarked : {L"KVL_LISTER_KEEP=1", L"KVL_LISTER_UNMARKED=1"}) {
    SCOPED_TRACE(unmarked);
    std::filesystem::remove(work / "NESTED.TXT");
    Outcome out = kvl(L" DATA", {L"COMSPEC=" + kLister, L"KVL_LISTER_NESTED=" + kKvl, unmarked});
    EXPECT_EQ(out.status, 0u) << out.output;
    EXPECT_EQ(read(work / "NESTED.TXT"), "1");
    EXPECT_EQ(read(work / "DIRS.KVL"),
              "DATA\\E.ARJ\r\nDATA\\ABC ZIP.ZIP\r\nDATA\\ABC.GIF\r\nDATA\\NEWS.TXT\r\n");
  }
}

// An interpreter ended by Ctrl-C (its exit code says so) may have cut its
// listing short: the run fails.
TEST_F(KvlExe, AnInterpreterEndedByCtrlCFailsTheRun) {
  Outcome out = kvl(L" DATA", {L"COMSPEC=" + kLister, L"KVL_LISTER_EXIT=3221225786"});
  EXPECT_EQ(out.status, 1u) << out.output;
  EXPECT_TRUE(out.output.ends_with(failure_screen("DATA"))) << out.output;
  EXPECT_TRUE(std::filesystem::exists(work / "DIRS.LST"));
  EXPECT_FALSE(std::filesystem::exists(work / "DIRS.KVL"));
}

// A listing that is not this run's finished one is never read: an exit
// code other than 0 says the interpreter did not finish it, and a hidden
// DIRS.LST of an earlier run, which the delete skips as DOS's does, fails
// the run before the interpreter starts (it could not write its own
// there). Either way the passes never run, and the earlier DIRS.KVL stays.
TEST_F(KvlExe, OnlyAFinishedListingOfThisRunIsRead) {
  const std::string stale = "OTHER    ZIP         1 05-17-94   9:03a\r\n";
  const struct {
    const char* name;
    std::vector<std::wstring> environment;
    bool hidden_listing;
    std::string errors;
    bool interpreter_started;
  } cases[] = {
      {"exit_code_1",
       {L"COMSPEC=" + kLister, L"KVL_LISTER_EXIT=1"},
       false,
       "kvl: Listing command failed (0000:0151)\r\n",
       true},
      {"hidden_listing_of_an_earlier_run",
       {L"COMSPEC=" + kLister},
       true,
       "kvl: Permission denied (0000:0150)\r\n",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(work / "ARGS.TXT");
    write(work / "DIRS.KVL", "precious");
    if (c.hidden_listing) {
      write(work / "DIRS.LST", stale);
      ::SetFileAttributesW((work / "DIRS.LST").c_str(), FILE_ATTRIBUTE_HIDDEN);
    }
    Outcome out = kvl(L" DATA", c.environment);
    EXPECT_EQ(out.status, 1u) << out.output;
    EXPECT_TRUE(out.output.ends_with(failure_screen("DATA"))) << out.output;
    EXPECT_EQ(progress_lines_in(out.output), 0);
    EXPECT_EQ(out.errors, c.errors);
    EXPECT_EQ(read(work / "DIRS.KVL"), "precious");
    EXPECT_EQ(std::filesystem::exists(work / "ARGS.TXT"), c.interpreter_started);
    if (c.hidden_listing) {
      EXPECT_EQ(read(work / "DIRS.LST"), stale);
      ::SetFileAttributesW((work / "DIRS.LST").c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    std::filesystem::remove(work / "DIRS.LST");
  }
}

// A read-only DIRS.KVL refuses the list file, as on DOS.
TEST_F(KvlExe, ReadOnlyListFileFails) {
  write(work / "DIRS.KVL", "kept");
  ::SetFileAttributesW((work / "DIRS.KVL").c_str(), FILE_ATTRIBUTE_READONLY);
  Outcome out = kvl(L" DATA");
  EXPECT_EQ(out.status, 1u);
  EXPECT_TRUE(out.output.ends_with(failure_screen("DATA"))) << out.output;
  EXPECT_EQ(read(work / "DIRS.KVL"), "kept");
  EXPECT_TRUE(std::filesystem::exists(work / "DIRS.LST"));
}

const std::wstring kKvlcmd = kKvl.substr(0, kKvl.rfind(L'\\')) + L"\\kvlcmd.exe";

// kvlcmd.exe takes its arguments as the C run-time splits them: the
// synopsis kvlcmd /C "DIR path >file" works, and so does the unquoted form.
TEST_F(KvlExe, KvlcmdSplitsItsCommandLine) {
  for (const std::wstring& tail : {std::wstring(L" /C \"DIR DATA\\*.ZIP >OUT.LST\""),
                                   std::wstring(L" /C DIR DATA\\*.ZIP >OUT.LST"),
                                   std::wstring(L" /C DIR \"DATA\"\\*.ZIP >OUT.LST")}) {
    std::filesystem::remove(work / "OUT.LST");
    Outcome out = run(kKvlcmd, tail, work);
    EXPECT_EQ(out.status, 0u) << narrow(tail) << out.output;
    const std::string listing = read(work / "OUT.LST");
    EXPECT_NE(listing.find("\r\nPACK     ZIP"), std::string::npos) << listing;
    EXPECT_NE(listing.find("\r\nSUB      ZIP <DIR>"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("NEWS"), std::string::npos) << listing;
  }
}

// A path in quotes, as tab completion, PowerShell and "%~1" write it, is
// the target path without its quotes; "" alone is an empty one.
TEST_F(KvlExe, QuotedPaths) {
  std::filesystem::create_directories(work / "My Dir");
  write(work / "My Dir" / "a.zip");
  Outcome out = kvl(L" \"my dir\"");
  EXPECT_EQ(out.status, 0u) << out.output;
  EXPECT_EQ(read(work / "DIRS.KVL"), "MY DIR\\A.ZIP\r\n");

  // A whole path, as drag and drop writes it: the lines carry it as typed.
  const std::wstring typed = (work / "My Dir").wstring();
  out = kvl(L" \"" + typed + L"\"");
  EXPECT_EQ(out.status, 0u) << out.output;
  EXPECT_EQ(read(work / "DIRS.KVL"), upper(narrow(typed)) + "\\A.ZIP\r\n");

  out = kvl(L" \"\"");
  EXPECT_EQ(out.status, 2u) << out.output;
  EXPECT_TRUE(out.output.ends_with(banner() + usage_lines() + "KVL Error --> \r\n" +
                                   " You must enter a valid drive and path.\r\n"))
      << out.output;
}

// The blank cmd.exe leaves before a redirection (kvl DATA >LOG.TXT) is no
// part of the path; a blank at its end that the user quoted names the same
// directory in the path check and in kvlcmd's DIR; two blanks in a row
// reach kvlcmd.exe as typed.
TEST_F(KvlExe, BlanksInAndAfterThePath) {
  Outcome out = kvl(L" DATA ");
  EXPECT_EQ(out.status, 0u) << out.output;
  EXPECT_EQ(read(work / "DIRS.KVL"), expected_list("DATA"));

  out = kvl(L" \"DATA \"");
  EXPECT_EQ(out.status, 0u) << out.output;
  EXPECT_EQ(read(work / "DIRS.KVL"), expected_list("DATA "));

  std::filesystem::create_directories(work / "TWO  BLANKS");
  std::filesystem::create_directories(work / "TWO BLANKS");
  write(work / "TWO  BLANKS" / "TWO.ZIP");
  write(work / "TWO BLANKS" / "ONE.ZIP");
  out = kvl(L" \"two  blanks\"");
  EXPECT_EQ(out.status, 0u) << out.output;
  EXPECT_EQ(read(work / "DIRS.KVL"), "TWO  BLANKS\\TWO.ZIP\r\n");
}

// Names with bytes 80h-FFh come after every ASCII name: bytes compare
// unsigned.
TEST_F(KvlExe, NamesWithHighBytesComeLast) {
  std::filesystem::create_directories(work / "SORT");
  for (const wchar_t* name : {L"\u00F1.zip", L"Z.ZIP", L"A.ZIP"}) write(work / "SORT" / name);
  Outcome out = kvl(L" SORT");
  EXPECT_EQ(out.status, 0u) << out.output;
  EXPECT_EQ(read(work / "DIRS.KVL"), "SORT\\A.ZIP\r\nSORT\\Z.ZIP\r\nSORT\\\xA4.ZIP\r\n");
}

// "/?" asks for the usage screen: no error row, status 0, no file touched.
// "--help" is a path here, as any other name.
TEST_F(KvlExe, HelpScreen) {
  write(work / "DIRS.KVL", "earlier");
  Outcome out = kvl(L" /?");
  EXPECT_EQ(out.status, 0u) << out.output;
  EXPECT_EQ(out.output, help_screen());
  EXPECT_EQ(read(work / "DIRS.KVL"), "earlier");
  EXPECT_FALSE(std::filesystem::exists(work / "DIRS.LST"));

  out = kvl(L" --help");
  EXPECT_EQ(out.status, 1u) << out.output;
  EXPECT_TRUE(out.output.ends_with(failure_screen("--HELP"))) << out.output;
}

// A drive alone lists its current directory: the lines name the files
// there, "C:NEWS.TXT", not the drive's root.
TEST_F(KvlExe, BareDriveNamesItsCurrentDirectory) {
  const std::wstring drive = data.wstring().substr(0, 2);
  Outcome out = run(kKvl, L" " + drive, data);
  EXPECT_EQ(out.status, 0u) << out.output;
  std::string expected = expected_list("DATA");
  const std::string letter = upper(narrow(drive));
  expected = std::regex_replace(expected, std::regex(R"(DATA\\)"), letter);
  EXPECT_EQ(read(data / "DIRS.KVL"), expected);
}

}  // namespace
}  // namespace kvl
