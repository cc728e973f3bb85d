#include "platform/windows/windows_file.h"

#include <algorithm>
#include <limits>
#include <string>

#include "platform/windows/wide_text.h"
#include "platform/windows/windows_failure.h"

namespace kvl {

namespace {

constexpr DWORD kLargestPiece = std::numeric_limits<DWORD>::max() / 2;

bool is_read_only(const std::wstring& name) {
  const DWORD attributes = ::GetFileAttributesW(name.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0 &&
         (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// A run's own file is never a reparse point (a symbolic link, a junction):
// in a directory others can write, one would make the run read, write,
// empty or delete wherever it leads. Nor is it a directory or a device.
void check_run_file_attributes(DWORD attributes, RaisePosition link, RaisePosition other) {
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
    raise_failure(FailureKind::PathFileAccess, link);
  if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0)
    raise_failure(FailureKind::PathFileAccess, other);
}

// Its attributes before it is opened, when there is one: wine shows a Unix
// link to a directory as a reparse point only here, not on the handle.
void check_run_file_name(const std::wstring& name, RaisePosition link, RaisePosition other) {
  const DWORD attributes = ::GetFileAttributesW(name.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) check_run_file_attributes(attributes, link, other);
}

// The full path of what `handle` is, as the file system names it; empty
// when it can't tell.
std::wstring final_path(HANDLE handle) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD size =
        ::GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()), 0);
    if (size == 0) return {};
    if (size < path.size()) {
      path.resize(size);
      return path;
    }
    path.resize(size);
  }
}

// Whether opening `name` reached a file of another name: through a link
// that was followed. wine shows a Unix symbolic link to a file as the file
// it names, no reparse point, and follows it (deleting through it deletes
// the file it names); its final path, the file's own, gives it away. (On
// Windows the reparse point itself is opened, under its own name.)
bool reached_elsewhere(HANDLE file, const std::wstring& name) {
  const std::size_t cut = name.find_last_of(L"\\/:");
  const std::wstring last = cut == std::wstring::npos ? name : name.substr(cut + 1);
  const std::wstring parent =
      (cut == std::wstring::npos ? std::wstring() : name.substr(0, cut + 1)) + L".";
  Handle directory(::CreateFileW(parent.c_str(), 0,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  std::wstring expected = directory.valid() ? final_path(directory.get()) : std::wstring();
  const std::wstring reached = final_path(file);
  if (expected.empty() || reached.empty()) return false;  // nothing to tell by
  if (expected.back() != L'\\') expected += L'\\';
  expected += last;
  return ::CompareStringOrdinal(reached.c_str(), -1, expected.c_str(), -1, TRUE) != CSTR_EQUAL;
}

// The kind of an open run file: a file on a disk, not a pipe (under wine, a
// Unix FIFO) or a device; what was opened (the reparse point itself, never
// what it leads to), under the name it was opened by.
void check_opened_run_file(HANDLE file, const std::wstring& name, RaisePosition link,
                           RaisePosition other) {
  if (::GetFileType(file) != FILE_TYPE_DISK) raise_failure(FailureKind::DeviceUnavailable, other);
  BY_HANDLE_FILE_INFORMATION information{};
  if (!::GetFileInformationByHandle(file, &information)) raise_last_error(other);
  check_run_file_attributes(information.dwFileAttributes, link, other);
  if (reached_elsewhere(file, name)) raise_failure(FailureKind::PathFileAccess, link);
}

}  // namespace

std::size_t WindowsFile::read(char* data, std::size_t size) {
  DWORD got = 0;
  const auto piece = static_cast<DWORD>(std::min<std::size_t>(size, kLargestPiece));
  if (!::ReadFile(handle_.get(), data, piece, &got, nullptr)) {
    // A pipe whose writer has gone is the end of the data.
    if (::GetLastError() == ERROR_BROKEN_PIPE) return 0;
    raise_last_error(RaisePosition::FileRead);
  }
  return got;
}

void WindowsFile::write(const char* data, std::size_t size) {
  while (size > 0) {
    DWORD put = 0;
    const auto piece = static_cast<DWORD>(std::min<std::size_t>(size, kLargestPiece));
    if (!::WriteFile(handle_.get(), data, piece, &put, nullptr))
      raise_last_error(RaisePosition::FileWrite);
    // Nothing taken and no error: the disk has no room left.
    if (put == 0) raise_failure(FailureKind::DiskFull, RaisePosition::FileWrite);
    data += put;
    size -= put;
  }
}

void WindowsFile::close() {
  if (!handle_.valid()) return;
  if (!::CloseHandle(handle_.release())) raise_last_error(RaisePosition::FileClose);
}

std::unique_ptr<File> open_windows_file_for_reading(std::string_view name) {
  const std::wstring wide = wide_from_cp437(name);
  check_run_file_name(wide, RaisePosition::ReadIsLink, RaisePosition::ReadIsDevice);
  // A directory of that name can't be opened this way (no backup
  // semantics): it is refused, as DOS refuses to open one.
  Handle file(::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                            nullptr));
  if (!file.valid()) raise_last_error(RaisePosition::ReadOpenError);
  check_opened_run_file(file.get(), wide, RaisePosition::ReadIsLink, RaisePosition::ReadIsDevice);
  return std::make_unique<WindowsFile>(std::move(file));
}

std::unique_ptr<File> open_windows_file_for_writing(std::string_view name) {
  const std::wstring wide = wide_from_cp437(name);
  // Its attributes before it is opened, when there is one (see
  // check_run_file_name): no link, directory or device; a read-only file
  // refuses, as on DOS (and under wine run by root, which would empty it);
  // a hidden or system one too, as creating over it does.
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    check_run_file_attributes(attributes, RaisePosition::WriteIsLink,
                              RaisePosition::WriteNotRegular);
    constexpr DWORD kRefusing =
        FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    if ((attributes & kRefusing) != 0)
      raise_failure(FailureKind::PermissionDenied, RaisePosition::WriteRefusedByAttributes);
  }
  // The file there is opened as it is (the reparse point itself, if it is
  // one) and emptied only once it is known to be the run's; else a new one
  // is made, never through a link that leads nowhere (a name that can't be
  // opened but is taken).
  constexpr DWORD kFlags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT;
  Handle file(::CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            kFlags, nullptr));
  if (!file.valid()) {
    if (::GetLastError() != ERROR_FILE_NOT_FOUND) raise_last_error(RaisePosition::WriteOpenError);
    file = Handle(::CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                kFlags, nullptr));
    if (!file.valid()) {
      if (::GetLastError() == ERROR_FILE_EXISTS)
        raise_failure(FailureKind::PathFileAccess, RaisePosition::WriteIsLink);
      raise_last_error(RaisePosition::WriteCreateError);
    }
  }
  check_opened_run_file(file.get(), wide, RaisePosition::WriteIsLink,
                        RaisePosition::WriteNotRegular);
  if (!::SetEndOfFile(file.get())) raise_last_error(RaisePosition::WriteEmptyError);
  return std::make_unique<WindowsFile>(std::move(file));
}

std::unique_ptr<File> open_windows_typed_file_for_writing(std::string_view name) {
  const std::wstring wide = wide_from_cp437(name);
  // Created when missing, emptied when present; a read-only file refuses,
  // as on DOS (and under wine run by root, which would empty it).
  if (is_read_only(wide)) {
    raise_failure(FailureKind::PermissionDenied, RaisePosition::TypedWriteReadOnly);
  }
  Handle file(::CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) raise_last_error(RaisePosition::TypedWriteOpenError);
  // A pipe of that name (under wine, a Unix FIFO) takes every write and
  // keeps nothing when no one reads it: the list would be reported as
  // saved and be gone. It is refused like a FIFO without a reader on POSIX.
  if (::GetFileType(file.get()) == FILE_TYPE_PIPE) {
    raise_failure(FailureKind::DeviceUnavailable, RaisePosition::TypedWriteIsPipe);
  }
  return std::make_unique<WindowsFile>(std::move(file));
}

// Whether a name whose attributes can't be read is simply not there.
bool is_missing(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
         error == ERROR_INVALID_NAME;
}

void delete_windows_file(std::string_view name) {
  const std::wstring wide = wide_from_cp437(name);
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  // Something there that has no attributes (under wine, a Unix FIFO) is
  // no missing listing: left there, it would stand in the listing's place.
  if (attributes == INVALID_FILE_ATTRIBUTES && is_missing(::GetLastError()))
    raise_failure(FailureKind::FileNotFound, RaisePosition::DeleteNotFound);
  // A reparse point is refused, as where the file is written.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    raise_failure(FailureKind::PathFileAccess, RaisePosition::DeleteIsLink);
  }
  // Only an ordinary file is deleted: a directory, or a hidden or system
  // file, of that name is "not found", as DOS finds no ordinary file there.
  constexpr DWORD kNotOrdinary =
      FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & kNotOrdinary) != 0) {
    raise_failure(FailureKind::FileNotFound, RaisePosition::DeleteNotFound);
  }
  // A read-only file refuses, as on DOS (and under wine run by root,
  // which would delete it).
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    raise_failure(FailureKind::PermissionDenied, RaisePosition::DeleteError);
  }
  // Deleted through a handle that was checked: the file of that name, not
  // what a link there (under wine, a Unix one) leads to.
  Handle file(::CreateFileW(wide.c_str(), DELETE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file.valid()) {
    if (is_missing(::GetLastError()))
      raise_failure(FailureKind::FileNotFound, RaisePosition::DeleteNotFound);
    raise_last_error(RaisePosition::DeleteError);
  }
  // wine deletes no Unix FIFO (each way is refused as an invalid handle
  // or parameter): the run fails here, before the interpreter starts.
  if (::GetFileType(file.get()) != FILE_TYPE_DISK)
    raise_failure(FailureKind::DeviceUnavailable, RaisePosition::DeleteNotAFile);
  if (reached_elsewhere(file.get(), wide))
    raise_failure(FailureKind::PathFileAccess, RaisePosition::DeleteIsLink);
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  if (!::SetFileInformationByHandle(file.get(), FileDispositionInfo, &disposition,
                                    sizeof disposition))
    raise_last_error(RaisePosition::DeleteError);
  if (!::CloseHandle(file.release())) raise_last_error(RaisePosition::DeleteError);
}

}  // namespace kvl
