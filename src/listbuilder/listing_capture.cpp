#include "listbuilder/listing_capture.h"

#include "listbuilder/run_files.h"
#include "platform/environment.h"
#include "platform/failure.h"
#include "platform/trap.h"
#include "rules/dos_names.h"

namespace kvl {

std::string listing_command(std::string_view target_path) {
  std::string command = "DIR ";
  command += target_path;
  command += " >";
  command += kListingFileName;
  return command;
}

namespace {

// The interpreter's switch: run the one command that follows, then end.
constexpr std::string_view kRunOneCommand = "/C";

// The file name of a path: what follows its last "\", "/" or ":".
std::string_view file_name_of(std::string_view path) {
  std::size_t last = path.find_last_of("\\/:");
  return last == std::string_view::npos ? path : path.substr(last + 1);
}

// A listing kept by an earlier, failed run must never be read as this
// run's, whatever the interpreter then writes; none there is no failure.
// One the delete leaves (hidden, system: DOS's delete skips those) would
// be read as this run's when the interpreter can't replace it.
void delete_earlier_listing(System& system) {
  std::optional<Failure> failure = system.try_delete_file(kListingFileName);
  if (failure && failure->kind() != FailureKind::FileNotFound) raise_failure(*failure);
  if (system.run_file_exists(kListingFileName))
    raise_failure(FailureKind::PermissionDenied, RaisePosition::ListingLeftOver);
}

// A listing cut at the drive's last unit is no whole one, and nothing in
// it need tell: DOS's interpreters cut a redirected DIR there, some
// without a word.
void check_room_left(System& system) {
  const std::optional<DriveSpace> space = system.current_drive_space();
  if (space && space->free_bytes < space->unit)
    raise_failure(FailureKind::DiskFull, RaisePosition::ListingDriveFull);
}

// Whether "/C <command>" and its CR fit where the host puts the tail.
bool fits(const InterpreterRule& rule, const std::string& command) {
  if (command.size() > kMaxListingCommand) return false;
  const std::size_t tail = kRunOneCommand.size() + 1 + command.size() + 1;
  return rule.command_tail_room == 0 || tail <= rule.command_tail_room;
}

}  // namespace

std::string interpreter_path(const std::vector<std::string>& environment,
                             const std::string& own_directory, const InterpreterRule& rule) {
  std::optional<std::string> named = environment_value(environment, "COMSPEC");
  if (named && !(rule.replace_cmd_exe && equal_without_case(file_name_of(*named), "cmd.exe"))) {
    return *named;
  }
  std::string program = own_directory;
  program += rule.separator;
  program += rule.default_program;
  return program;
}

void listing_capture(System& system, Console& console, std::string_view target_path) {
  std::string command = listing_command(target_path);
  const InterpreterRule rule = system.interpreter_rule();
  if (!fits(rule, command))
    raise_failure(FailureKind::CommandTooLong, RaisePosition::ListingCommandTooLong);
  const std::string own_directory = system.own_directory();
  std::string interpreter = interpreter_path(system.environment(), own_directory, rule);
  // kvlcmd writes only to the listing; any other interpreter may have
  // written to the terminal and moved its cursor.
  const Console::ChildOutput output =
      rule.default_stays_off_screen && interpreter == interpreter_path({}, own_directory, rule)
          ? Console::ChildOutput::NotOnTerminal
          : Console::ChildOutput::MaybeOnTerminal;
  delete_earlier_listing(system);

  // Never through a shell: the target path can only name what DIR lists.
  console.release_for_child();
  // The console is taken back whether or not the interpreter started.
  volatile ProgramEnd end = ProgramEnd::Exited;
  const std::optional<Failure> not_started = failure_of(
      [&] {
        end = system.run_program(interpreter, {interpreter, std::string(kRunOneCommand), command});
      },
      RaisePosition::ListingCaptureOther);
  console.resume_after_child(output);
  if (not_started) raise_failure(*not_started);
  // Stopped part-way (Ctrl-C, a kill), its listing may be cut: never read
  // as a whole one.
  if (end == ProgramEnd::EndedBySignal)
    raise_failure(FailureKind::PathFileAccess, RaisePosition::ListingInterpreterKilled);
  // A key that should have stopped it, or something it started that was
  // still writing: its listing is no more a whole one.
  if (end == ProgramEnd::Interrupted)
    raise_failure(FailureKind::PathFileAccess, RaisePosition::ListingInterpreterInterrupted);
  if (end == ProgramEnd::LeftRunning)
    raise_failure(FailureKind::PathFileAccess, RaisePosition::ListingInterpreterLeftRunning);
  // A full drive first: it tells more than the status it gave the
  // interpreter.
  check_room_left(system);
  if (end == ProgramEnd::ExitedWithError)
    raise_failure(FailureKind::ListingCommandFailed, RaisePosition::ListingInterpreterFailed);
}

}  // namespace kvl
