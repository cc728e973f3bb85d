#include "platform/dos/dos_file.h"

#include <array>

#include "platform/dos/dos_api.h"
#include "platform/dos/dos_error.h"

namespace kvl::dos {

namespace {

// A DOS name as the calls take it: closed by a NUL, in the program's
// segment. Names here are the run's own ("DIRS.LST").
struct DosName {
  explicit DosName(std::string_view name) {
    std::size_t size = name.size() < text.size() - 1 ? name.size() : text.size() - 1;
    for (std::size_t i = 0; i < size; ++i) text[i] = name[i];
    text[size] = '\0';
  }
  std::array<char, 80> text{};
};

// Closes a handle (3Eh); the registers say how it went.
Registers close_handle(std::uint16_t handle) {
  Registers r = registers(0x3E00);
  r.bx = handle;
  dos_call(r);
  return r;
}

// The bytes one read or write moves at most: FFF0h.
std::uint16_t piece_of(std::size_t size) {
  return static_cast<std::uint16_t>(size > 0xFFF0 ? 0xFFF0 : size);
}

// One read (3Fh) or write (40h) of `count` bytes through a handle; the
// registers say how it went and how many bytes moved.
Registers transfer(std::uint16_t function, std::uint16_t handle, const char* data,
                   std::uint16_t count) {
  Registers r = registers(function);
  r.bx = handle;
  r.cx = count;
  r.dx = offset_of(data);
  dos_call(r);
  return r;
}

void try_close_after_disk_error(std::uint16_t handle, RaisePosition position) {
  if (!disk_error_kept()) return;
  close_handle(handle);
  raise_kept_disk_error(position);
}

class DosFile final : public File {
 public:
  explicit DosFile(std::uint16_t handle) : handle_(handle) {}
  ~DosFile() override {
    if (open_) close_handle(handle_);
  }

  std::size_t read(char* data, std::size_t size) override {
    forget_disk_error();
    const Registers r = transfer(0x3F00, handle_, data, piece_of(size));
    if (r.carry()) raise_dos_error(r.ax, RaisePosition::FileRead);
    raise_kept_disk_error(RaisePosition::FileRead);
    return r.ax;
  }

  void write(const char* data, std::size_t size) override {
    while (size > 0) {
      forget_disk_error();
      const std::uint16_t asked = piece_of(size);
      const Registers r = transfer(0x4000, handle_, data, asked);
      if (r.carry()) raise_dos_error(r.ax, RaisePosition::FileWrite);
      raise_kept_disk_error(RaisePosition::FileWrite);
      // DOS writes what fits: fewer bytes than asked is a full disk. What
      // DOS leaves in CX is not the count asked.
      if (r.ax < asked) raise_failure(FailureKind::DiskFull, RaisePosition::FileWrite);
      data += r.ax;
      size -= r.ax;
    }
  }

  void close() override {
    if (!open_) return;
    open_ = false;
    forget_disk_error();
    const Registers r = close_handle(handle_);
    if (r.carry()) raise_dos_error(r.ax, RaisePosition::FileClose);
    raise_kept_disk_error(RaisePosition::FileClose);
  }

 private:
  std::uint16_t handle_;
  bool open_ = true;
};

// A handle opened during a disk error that DOS 2 ignored: closed, and the
// error raised.
std::unique_ptr<File> opened(std::uint16_t handle, RaisePosition position) {
  try_close_after_disk_error(handle, position);
  return std::make_unique<DosFile>(handle);
}

}  // namespace

std::unique_ptr<File> open_file_for_reading(std::string_view name) {
  DosName dos_name(name);
  forget_disk_error();
  Registers r = registers(0x3D00);  // read only, compatibility mode
  r.dx = offset_of(dos_name.text.data());
  dos_call(r);
  if (r.carry()) {
    raise_dos_error(r.ax,
                    r.ax == 0x02 ? RaisePosition::ReadNotFound : RaisePosition::ReadOpenError);
  }
  return opened(r.ax, RaisePosition::ReadOpenError);
}

std::unique_ptr<File> open_file_for_writing(std::string_view name) {
  DosName dos_name(name);
  forget_disk_error();
  Registers r = registers(0x3C00);  // created, or emptied; normal attributes
  r.cx = 0;
  r.dx = offset_of(dos_name.text.data());
  dos_call(r);
  if (r.carry()) raise_dos_error(r.ax, RaisePosition::WriteOpenError);
  return opened(r.ax, RaisePosition::WriteOpenError);
}

std::optional<Failure> delete_file(std::string_view name) {
  DosName dos_name(name);
  forget_disk_error();
  Registers r = registers(0x4100);
  r.dx = offset_of(dos_name.text.data());
  dos_call(r);
  if (!r.carry()) return std::nullopt;
  return Failure(failure_kind_of(r.ax),
                 r.ax == 0x02 ? RaisePosition::DeleteNotFound : RaisePosition::DeleteError);
}

bool file_exists(std::string_view name) {
  DosName dos_name(name);
  forget_disk_error();
  Registers r = registers(0x4300);
  r.dx = offset_of(dos_name.text.data());
  dos_call(r);
  // Only "no such file" or "no such path" says it is gone; a disk error
  // tells nothing.
  return !r.carry() || (r.ax != 0x02 && r.ax != 0x03);
}

void write_handle(std::uint16_t handle, std::string_view bytes) {
  while (!bytes.empty()) {
    const Registers r = transfer(0x4000, handle, bytes.data(), piece_of(bytes.size()));
    if (r.carry() || r.ax == 0) return;
    bytes.remove_prefix(r.ax);
  }
}

}  // namespace kvl::dos
