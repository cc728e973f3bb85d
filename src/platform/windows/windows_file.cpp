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
  // A directory of that name can't be opened this way (no backup
  // semantics): it is refused, as DOS refuses to open one.
  Handle file(::CreateFileW(wide_from_cp437(name).c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) raise_last_error(RaisePosition::ReadOpenError);
  return std::make_unique<WindowsFile>(std::move(file));
}

std::unique_ptr<File> open_windows_file_for_writing(std::string_view name) {
  const std::wstring wide = wide_from_cp437(name);
  // Created when missing, emptied when present; a read-only file refuses,
  // as on DOS (and under wine run by root, which would empty it).
  if (is_read_only(wide)) {
    raise_failure(FailureKind::PermissionDenied, RaisePosition::WriteOpenError);
  }
  Handle file(::CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) raise_last_error(RaisePosition::WriteOpenError);
  // A pipe of that name (under wine, a Unix FIFO) takes every write and
  // keeps nothing when no one reads it: the list would be reported as
  // saved and be gone. It is refused like a FIFO without a reader on POSIX.
  if (::GetFileType(file.get()) == FILE_TYPE_PIPE) {
    raise_failure(FailureKind::DeviceUnavailable, RaisePosition::WriteOpenError);
  }
  return std::make_unique<WindowsFile>(std::move(file));
}

void delete_windows_file(std::string_view name) {
  const std::wstring wide = wide_from_cp437(name);
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  // Only an ordinary file is deleted: a directory, or a hidden or system
  // file, of that name is "not found", as DOS finds no ordinary file there.
  constexpr DWORD kNotOrdinary =
      FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & kNotOrdinary) != 0) {
    raise_failure(FailureKind::FileNotFound, RaisePosition::DeleteNotFound);
  }
  // A read-only file refuses, as on DOS (and under wine run by root,
  // which would delete it).
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    raise_failure(FailureKind::PermissionDenied, RaisePosition::DeleteError);
  }
  if (!::DeleteFileW(wide.c_str())) raise_last_error(RaisePosition::DeleteError);
}

}  // namespace kvl
