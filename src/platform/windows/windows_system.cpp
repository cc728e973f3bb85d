#include "platform/windows/windows_system.h"

#include <algorithm>
#include <atomic>

#include "platform/hosted/buffer_sizes.h"
#include "platform/trap.h"
#include "platform/windows/command_line_arguments.h"
#include "platform/windows/directory_lock.h"
#include "platform/windows/entry_search.h"
#include "platform/windows/handle.h"
#include "platform/windows/wide_text.h"
#include "platform/windows/windows_api.h"
#include "platform/windows/windows_failure.h"
#include "platform/windows/windows_file.h"
#include "rules/command_tail.h"
#include "rules/dos_names.h"

namespace kvl {

namespace {

constexpr char kOutsideCp437 = '\x1A';

HANDLE standard_handle(int descriptor) {
  switch (descriptor) {
    case 0: return ::GetStdHandle(STD_INPUT_HANDLE);
    case 1: return ::GetStdHandle(STD_OUTPUT_HANDLE);
    case 2: return ::GetStdHandle(STD_ERROR_HANDLE);
    default: return INVALID_HANDLE_VALUE;
  }
}

std::optional<CONSOLE_SCREEN_BUFFER_INFO> console_info() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!::GetConsoleScreenBufferInfo(::GetStdHandle(STD_OUTPUT_HANDLE), &info)) return std::nullopt;
  return info;
}

// A long name or one without a short form stays as it is: it serves for
// display and for the length limit only.
std::wstring short_form(const std::wstring& path) {
  std::wstring short_path(MAX_PATH, L'\0');
  for (;;) {
    DWORD length =
        ::GetShortPathNameW(path.c_str(), short_path.data(), static_cast<DWORD>(short_path.size()));
    if (length == 0) return path;
    if (length < short_path.size()) {
      short_path.resize(length);
      return short_path;
    }
    short_path.resize(length);
  }
}

}  // namespace

std::vector<std::string> WindowsSystem::arguments() {
  std::vector<std::string> arguments;
  for (const std::wstring& argument : command_line_arguments(::GetCommandLineW()))
    arguments.push_back(cp437_from_wide(argument, kOutsideCp437));
  return arguments;
}

std::string WindowsSystem::command_tail() { return kvl::command_tail(arguments()); }

std::vector<std::string> WindowsSystem::environment() {
  std::vector<std::string> entries;
  wchar_t* block = ::GetEnvironmentStringsW();
  if (block == nullptr) return entries;
  for (const wchar_t* entry = block; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
    entries.push_back(utf8_from_wide(entry));
  }
  ::FreeEnvironmentStringsW(block);
  return entries;
}

std::string WindowsSystem::own_directory() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return ".";
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  std::size_t last = path.find_last_of(L"\\/");
  if (last == std::wstring::npos) return ".";
  // "C:\kvl.exe" lives in "C:\", not in the drive's current directory "C:".
  path.resize(last == 2 && path[1] == L':' ? last + 1 : last);
  return utf8_from_wide(path);
}

char WindowsSystem::current_drive() {
  wchar_t buffer[MAX_PATH + 1];
  DWORD length = ::GetCurrentDirectoryW(MAX_PATH + 1, buffer);
  // A working directory without a drive letter (a UNC path) is on no drive
  // DOS could name: every drive-relative path then fails as a missing drive.
  if (length < 2 || buffer[1] != L':') return '?';
  return upper_ascii(static_cast<char>(buffer[0]));
}

std::optional<std::string> WindowsSystem::current_directory(char drive) {
  std::optional<std::wstring> directory = drive_directory(drive);
  if (!directory) return std::nullopt;
  // The DOS form: short names, upper case, without "X:\" and a closing "\".
  std::string dos = upper_ascii(cp437_from_wide(short_form(*directory), '_'));
  if (dos.size() < 3) return std::string();
  dos.erase(0, 3);
  if (!dos.empty() && dos.back() == '\\') dos.pop_back();
  std::replace(dos.begin(), dos.end(), '/', '\\');
  return dos;
}

void WindowsSystem::find_entries(const SearchPath& path, EntryVisitor& visitor) {
  for (const DosEntry& entry : find_windows_entries(path)) visitor.visit(entry);
}

std::uint64_t WindowsSystem::free_space(const SearchPath& path) { return windows_free_space(path); }

std::optional<std::string> WindowsSystem::volume_label(char drive) {
  drive = upper_ascii(drive);
  if (drive < 'A' || drive > 'Z') return std::nullopt;
  const wchar_t root[] = {static_cast<wchar_t>(drive), L':', L'\\', L'\0'};
  // Through a handle of the root: GetVolumeInformationW, under wine, tells
  // standard error when it can't read a drive's device (Z:, the Unix "/").
  Handle directory(::CreateFileW(root, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  wchar_t label[MAX_PATH + 1] = {};
  if (!directory.valid() ||
      !::GetVolumeInformationByHandleW(directory.get(), label, MAX_PATH + 1, nullptr, nullptr,
                                       nullptr, nullptr, 0) ||
      label[0] == L'\0') {
    return std::nullopt;
  }
  return cp437_from_wide(label, '_');
}

std::unique_ptr<File> WindowsSystem::open_for_reading(std::string_view name) {
  return open_windows_file_for_reading(name);
}

std::unique_ptr<File> WindowsSystem::open_for_writing(std::string_view name) {
  return open_windows_file_for_writing(name);
}

std::optional<Failure> WindowsSystem::try_delete_file(std::string_view name) {
  return failure_of([&] { delete_windows_file(name); }, RaisePosition::DeleteError);
}

bool WindowsSystem::run_file_exists(std::string_view name) {
  if (::GetFileAttributesW(wide_from_cp437(name).c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  const DWORD error = ::GetLastError();
  return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
}

std::optional<DriveSpace> WindowsSystem::current_drive_space() {
  ULARGE_INTEGER available{};
  DWORD sectors_per_cluster = 0;
  DWORD bytes_per_sector = 0;
  DWORD free_clusters = 0;
  DWORD clusters = 0;
  if (!::GetDiskFreeSpaceExW(nullptr, &available, nullptr, nullptr) ||
      !::GetDiskFreeSpaceW(nullptr, &sectors_per_cluster, &bytes_per_sector, &free_clusters,
                           &clusters)) {
    raise_last_error(RaisePosition::DriveSpaceError);
  }
  // A drive of no size is never full.
  if (clusters == 0 || sectors_per_cluster == 0 || bytes_per_sector == 0) return std::nullopt;
  return DriveSpace{available.QuadPart, std::uint64_t{sectors_per_cluster} * bytes_per_sector};
}

BufferSizes WindowsSystem::buffer_sizes() { return kHostedBufferSizes; }

// The file system compares names without case: a typed name is any name.
std::unique_ptr<File> WindowsSystem::open_typed_for_writing(std::string_view name) {
  return open_windows_typed_file_for_writing(name);
}

std::unique_ptr<Lock> WindowsSystem::lock_current_directory() { return lock_directory(L"."); }

bool WindowsSystem::is_terminal(int descriptor) {
  DWORD mode = 0;
  return ::GetConsoleMode(standard_handle(descriptor), &mode) != 0;
}

namespace {

void write_all(DWORD standard_handle, std::string_view bytes) {
  HANDLE output = ::GetStdHandle(standard_handle);
  while (!bytes.empty()) {
    DWORD put = 0;
    const auto piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 20));
    // Lost when it fails, as a write to a closed pipe is lost; the run goes on.
    if (!::WriteFile(output, bytes.data(), piece, &put, nullptr) || put == 0) return;
    bytes.remove_prefix(put);
  }
}

}  // namespace

void WindowsSystem::write_output(std::string_view bytes) { write_all(STD_OUTPUT_HANDLE, bytes); }

void WindowsSystem::write_error(std::string_view bytes) { write_all(STD_ERROR_HANDLE, bytes); }

void WindowsSystem::write_error_line(std::string_view line) {
  write_all(STD_ERROR_HANDLE, line);
  write_all(STD_ERROR_HANDLE, "\r\n");
}

std::optional<TerminalSize> WindowsSystem::terminal_size() {
  std::optional<CONSOLE_SCREEN_BUFFER_INFO> info = console_info();
  if (!info) return std::nullopt;
  return TerminalSize{info->srWindow.Bottom - info->srWindow.Top + 1,
                      info->srWindow.Right - info->srWindow.Left + 1};
}

std::optional<CursorPosition> WindowsSystem::query_cursor_position(std::string_view) {
  std::optional<CONSOLE_SCREEN_BUFFER_INFO> info = console_info();
  if (!info) return std::nullopt;
  return CursorPosition{std::clamp(info->dwCursorPosition.Y - info->srWindow.Top + 1, 1, 25),
                        std::clamp(info->dwCursorPosition.X - info->srWindow.Left + 1, 1, 80)};
}

namespace {

// Processed input off while the key prompt waits: Ctrl-C is then a key like
// any other, which answers the prompt, rather than an event that ends the
// program without its line end and with the wrong exit code.
class UnprocessedInput {
 public:
  explicit UnprocessedInput(HANDLE input) : input_(input) {
    if (!::GetConsoleMode(input, &mode_)) return;
    changed_ = ::SetConsoleMode(input, mode_ & ~static_cast<DWORD>(ENABLE_PROCESSED_INPUT)) != 0;
  }
  ~UnprocessedInput() {
    if (changed_) ::SetConsoleMode(input_, mode_);
  }
  UnprocessedInput(const UnprocessedInput&) = delete;
  UnprocessedInput& operator=(const UnprocessedInput&) = delete;

 private:
  HANDLE input_;
  DWORD mode_ = 0;
  bool changed_ = false;
};

// Set by the handler, on a thread of its own: the prompt's Ctrl-C event.
HANDLE g_key_event = nullptr;
std::atomic<bool> g_taking_keys{false};

// A Ctrl-C or Ctrl-Break that still comes as an event (Ctrl-Break always;
// under wine, Ctrl-C typed at its terminal) answers the prompt too, once
// keys typed ahead are no longer discarded; before, it is one of them.
BOOL WINAPI answer_on_interrupt(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  if (g_taking_keys) ::SetEvent(g_key_event);
  return TRUE;
}

// The handler in place, first in line, for as long as the prompt waits.
class PromptInterrupts {
 public:
  PromptInterrupts() : event_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    g_key_event = event_.get();
    installed_ = event_.valid() && ::SetConsoleCtrlHandler(answer_on_interrupt, TRUE);
  }
  ~PromptInterrupts() {
    g_taking_keys = false;
    if (installed_) ::SetConsoleCtrlHandler(answer_on_interrupt, FALSE);
  }
  PromptInterrupts(const PromptInterrupts&) = delete;
  PromptInterrupts& operator=(const PromptInterrupts&) = delete;

  HANDLE event() const { return event_.get(); }

 private:
  Handle event_;
  bool installed_ = false;
};

}  // namespace

void WindowsSystem::wait_for_key(std::string_view prompt) {
  HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  // Before the prompt and the pause, so that a Ctrl-C typed during them is
  // a key typed ahead, and discarded.
  UnprocessedInput unprocessed(input);
  PromptInterrupts interrupts;
  write_output(prompt);  // ReadConsoleInputW does not echo: nothing to turn off first
  ::Sleep(500);
  // Keys typed ahead are discarded; the console does not echo what
  // ReadConsoleInputW reads.
  ::FlushConsoleInputBuffer(input);
  g_taking_keys = true;
  const HANDLE waited[] = {input, interrupts.event()};
  const DWORD count = interrupts.event() != nullptr ? 2 : 1;
  for (;;) {
    if (::WaitForMultipleObjects(count, waited, FALSE, INFINITE) != WAIT_OBJECT_0) return;
    INPUT_RECORD record;
    DWORD got = 0;
    if (!::ReadConsoleInputW(input, &record, 1, &got) || got != 1) return;
    if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) return;
  }
}

}  // namespace kvl
