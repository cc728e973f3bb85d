#include "platform/dos/dos_system.h"

#include "platform/dos/break_keys.h"
#include "platform/dos/dos_api.h"
#include "platform/dos/dos_error.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/entry_search.h"
#include "platform/dos/machine_state.h"
#include "platform/dos/program_start.h"
#include "platform/dos/runtime.h"

namespace kvl {

using namespace dos;

DosSystem::DosSystem() { take_machine(); }

std::vector<std::string> DosSystem::environment() {
  // The segment at PSP:2Ch: NUL-closed entries, an empty one at the end.
  std::vector<std::string> entries;
  const std::uint16_t segment = peek_word(psp_segment(), 0x2C);
  if (segment == 0) return entries;
  std::uint16_t offset = 0;
  while (peek(segment, offset) != 0) {
    std::string entry;
    for (std::uint8_t c; (c = peek(segment, offset)) != 0; ++offset) entry += static_cast<char>(c);
    ++offset;
    entries.push_back(std::move(entry));
    if (offset >= 0x8000) break;  // no closing entry: a damaged environment
  }
  return entries;
}

// The default interpreter is \COMMAND.COM of the current drive.
std::string DosSystem::own_directory() { return {}; }
InterpreterRule DosSystem::interpreter_rule() {
  InterpreterRule rule;
  rule.default_program = "COMMAND.COM";
  rule.separator = '\\';
  rule.default_stays_off_screen = false;
  rule.command_tail_room = kCommandTailRoom;
  return rule;
}

// DOS has no signals: an interpreter that Ctrl-C or Ctrl-Break ended, or
// the answer Abort to DOS's disk-error question, has not finished its
// listing, as one a signal ended elsewhere. Genuine COMMAND.COM ends
// normally when Ctrl-C stops its DIR, and under BREAK OFF its DIR never
// stops: a Ctrl-C or Ctrl-Break pressed while the run waits for the
// listing ends it the same way. One pressed before is not left for the
// interpreter's start (or for DOS's own handling at EXEC, which would end
// this program there): the interpreter is not started.
ProgramEnd DosSystem::run_program(const std::string& program,
                                  const std::vector<std::string>& arguments) {
  if (take_break_keys()) return ProgramEnd::EndedBySignal;
  // The interpreter tail: the arguments after the program's own name,
  // joined with blanks ("/C DIR ... >DIRS.LST").
  std::string tail;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    if (i > 1) tail += ' ';
    tail += arguments[i];
  }
  const std::uint8_t ended = start_program(program, tail);
  const bool break_pressed = take_break_keys();
  if (break_pressed || ended == kEndedByControlC || ended == kEndedByDiskError)
    return ProgramEnd::EndedBySignal;
  return ProgramEnd::Exited;
}

char DosSystem::current_drive() {
  Registers r = registers(0x1900);
  dos_call(r);
  return static_cast<char>('A' + (r.ax & 0xFF));
}

std::optional<std::string> DosSystem::current_directory(char drive) {
  char buffer[68] = {};
  Registers r = registers(0x4700);
  r.dx = static_cast<std::uint16_t>(drive - 'A' + 1);
  r.si = offset_of(buffer);
  dos_call(r);
  if (r.carry()) return std::nullopt;
  return std::string(buffer);
}

void DosSystem::find_entries(const SearchPath& path, EntryVisitor& visitor) {
  dos::find_entries(path, visitor);
}

namespace {

// AH=36h for `drive` (0 the current one, 1 A:): nothing for no such drive.
std::optional<DriveSpace> drive_space(std::uint16_t drive) {
  Registers r = registers(0x3600);
  r.dx = drive;
  dos_call(r);
  if (r.ax == 0xFFFF) return std::nullopt;
  const std::uint32_t cluster = std::uint32_t{r.ax} * r.cx;
  return DriveSpace{std::uint64_t{cluster} * r.bx, cluster};
}

}  // namespace

std::uint64_t DosSystem::free_space(const SearchPath& path) {
  const std::optional<DriveSpace> space =
      drive_space(static_cast<std::uint16_t>(path.drive - 'A' + 1));
  return space ? space->free_bytes : 0;
}

std::optional<DriveSpace> DosSystem::current_drive_space() {
  forget_disk_error();
  const std::optional<DriveSpace> space = drive_space(0);
  if (!space) {
    raise_kept_disk_error(RaisePosition::DriveSpaceError);
    raise_dos_error(0x0F, RaisePosition::DriveSpaceError);  // no such drive
  }
  return space;
}

std::unique_ptr<File> DosSystem::open_for_reading(std::string_view name) {
  return open_file_for_reading(name);
}
std::unique_ptr<File> DosSystem::open_for_writing(std::string_view name) {
  return open_file_for_writing(name);
}
std::optional<Failure> DosSystem::try_delete_file(std::string_view name) {
  return dos::delete_file(name);
}
bool DosSystem::run_file_exists(std::string_view name) { return file_exists(name); }
// DOS matches every name without case itself.
std::unique_ptr<File> DosSystem::open_typed_for_writing(std::string_view name) {
  return open_file_for_writing(name);
}

// One program runs at a time: nothing to guard.
std::unique_ptr<Lock> DosSystem::lock_current_directory() { return nullptr; }

// The heap is what the segment leaves over, about 12 KiB, of which a run
// on 1,200 entries used at most 5.2 KiB with these sizes. The listing is
// read five times: each DOS call costs more than the bytes it moves, so
// its buffer is the largest (120 reads at 1,200 entries with 1 KiB, 30).
BufferSizes DosSystem::buffer_sizes() {
  return {.listing_read = 4096, .list_file = 1024, .command_output = 512};
}

bool DosSystem::is_terminal(int descriptor) {
  // IOCTL: a character device (bit 7) that is the console's input (bit 0)
  // or output (bit 1).
  Registers r = registers(0x4400);
  r.bx = static_cast<std::uint16_t>(descriptor);
  dos_call(r);
  if (r.carry() || (r.dx & 0x80) == 0) return false;
  return descriptor == 0 ? (r.dx & 0x01) != 0 : (r.dx & 0x02) != 0;
}

void DosSystem::write_output(std::string_view bytes) { write_handle(1, bytes); }
void DosSystem::write_error(std::string_view bytes) { write_handle(2, bytes); }

void DosSystem::write_error_line(std::string_view line) {
  write_handle(2, line);
  write_handle(2, "\r\n");
}

std::optional<TerminalSize> DosSystem::terminal_size() { return TerminalSize{25, 80}; }

std::optional<CursorPosition> DosSystem::query_cursor_position(std::string_view) {
  Registers r = registers(0x0300);  // BIOS: the cursor of page 0
  r.bx = 0;
  video_call(r);
  int row = (r.dx >> 8) + 1;
  int column = (r.dx & 0xFF) + 1;
  if (row > 25) row = 25;
  if (column > 80) column = 80;
  return CursorPosition{row, column};
}

void DosSystem::wait_for_key(std::string_view prompt) {
  write_handle(1, prompt);
  // Half a second on the BIOS clock (18.2 ticks a second).
  const std::uint16_t start = peek_word(0x40, 0x6C);
  while (static_cast<std::uint16_t>(peek_word(0x40, 0x6C) - start) < 10) {
  }
  // The keyboard flushed, then one key read without echo and without DOS's
  // Ctrl-C check (function 07h, not 08h): with the program's INT 23h
  // ignoring Ctrl-C, 08h would swallow it, and Ctrl-C must answer the
  // prompt as any key does. An extended key comes as 0 and its scan code.
  Registers r = registers(0x0C07);
  dos_call(r);
  if ((r.ax & 0xFF) == 0) {
    r = registers(0x0700);
    dos_call(r);
  }
}

std::string dos_command_tail() {
  const std::uint16_t psp = psp_segment();
  const std::uint8_t length = peek(psp, 0x80);
  std::string tail;
  for (std::uint16_t i = 0; i < length && i < 127; ++i) {
    tail += static_cast<char>(peek(psp, static_cast<std::uint16_t>(0x81 + i)));
  }
  return tail;
}

}  // namespace kvl
