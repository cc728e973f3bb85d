#include "platform/dos/entry_search.h"

#include <array>

#include "platform/dos/dos_api.h"
#include "platform/dos/dos_error.h"

namespace kvl::dos {

namespace {

constexpr std::uint16_t kDirectoryAttribute = 0x10;

#pragma pack(push, 1)
struct TransferArea {
  std::uint8_t reserved[21];
  std::uint8_t attribute;
  std::uint16_t time;
  std::uint16_t date;
  std::uint32_t size;
  char name[13];
  std::uint8_t spare[85];
};
#pragma pack(pop)
static_assert(sizeof(TransferArea) == 128);

struct FarPointer {
  std::uint16_t offset;
  std::uint16_t segment;
};

FarPointer current_dta() {
  Registers r = registers(0x2F00);
  dos_call(r);
  return {r.bx, r.es};
}

void set_dta(FarPointer dta) {
  Registers r = registers(0x1A00);
  r.ds = dta.segment;
  r.dx = dta.offset;
  dos_call(r);
}

// One call of AH=4Eh or 4Fh with the program's DTA in place, the caller's
// put back after it.
Registers search_call(Registers r, TransferArea& area) {
  const FarPointer callers = current_dta();
  set_dta({offset_of(&area), own_segment()});
  forget_disk_error();
  dos_call(r);
  set_dta(callers);
  return r;
}

// Seconds since 1970 of a DOS date and time, as local time taken for UTC.
std::int64_t seconds_of(std::uint16_t date, std::uint16_t time) {
  static constexpr std::array<int, 12> kDaysBefore = {0,   31,  59,  90,  120, 151,
                                                      181, 212, 243, 273, 304, 334};
  const int year = 1980 + (date >> 9);
  const int month = ((date >> 5) & 0x0F);
  const int day = date & 0x1F;
  std::int64_t days = (year - 1970) * 365 + (year - 1969) / 4;
  if (month >= 1 && month <= 12) days += kDaysBefore[month - 1];
  if (month > 2 && year % 4 == 0) ++days;
  days += day > 0 ? day - 1 : 0;
  return days * 86400 + (time >> 11) * 3600 + ((time >> 5) & 0x3F) * 60 + (time & 0x1F) * 2;
}

bool nothing_there(std::uint16_t error) {
  // No file, no path, no more entries, no such drive.
  return error == 0x02 || error == 0x03 || error == 0x12 || error == 0x0F;
}

}  // namespace

std::string dos_path_of(const SearchPath& path) {
  std::string text;
  text += path.drive;
  text += ':';
  if (path.from_root) text += '\\';
  for (unsigned i = 0; i < path.parents; ++i) text += "..\\";
  for (std::size_t i = 0; i < path.components.size(); ++i) {
    if (i > 0) text += '\\';
    text += path.components[i];
  }
  return text;
}

void find_entries(const SearchPath& path, EntryVisitor& visitor) {
  std::string name = dos_path_of(path);
  TransferArea area{};
  Registers r = registers(0x4E00);
  r.cx = kDirectoryAttribute;  // files and directories; no hidden or system entries
  r.dx = offset_of(name.c_str());
  for (;;) {
    Registers result = search_call(r, area);
    if (result.carry() && !disk_error_kept()) {
      if (nothing_there(result.ax)) return;
      raise_dos_error(result.ax, RaisePosition::ListDirectoryUnreadable);
    }
    // A disk error, failed or (DOS 2) ignored by the program's handler.
    raise_kept_disk_error(RaisePosition::ListDirectoryReadError);
    DosEntry entry;
    entry.name = area.name;
    // A bit among others: a read-only or archived directory is one too.
    entry.is_directory = (area.attribute & kDirectoryAttribute) != 0;
    entry.size = area.size;
    entry.mtime = seconds_of(area.date, area.time);
    visitor.visit(entry);
    r = registers(0x4F00);
  }
}

}  // namespace kvl::dos
