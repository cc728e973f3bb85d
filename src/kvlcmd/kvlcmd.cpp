#include "kvlcmd/kvlcmd.h"

#include <memory>

#include "kvlcmd/command_line.h"
#include "kvlcmd/command_output.h"
#include "kvlcmd/dir_command.h"
#include "platform/exit_status.h"
#include "platform/failure.h"
#include "platform/trap.h"
#include "rules/run_file_names.h"

namespace kvl {

namespace {

int fail(System& system, std::string_view message) {
  system.write_output(message);
  system.write_output("\r\n");
  return kExitFailed;
}

// Opens the redirection's file for writing; false when it can't be. kvl's
// own listing is the host file of exactly its name, never a user's case
// twin of it; any other name is matched without case, as typed.
bool open_redirection(System& system, std::string_view name, std::unique_ptr<File>& file) {
  return !failure_of(
      [&] {
        file = name == kListingFileName ? system.open_for_writing(name)
                                        : system.open_typed_for_writing(name);
      },
      RaisePosition::KvlcmdRedirection);
}

}  // namespace

int run_kvlcmd(System& system, const std::vector<std::string>& arguments) {
  std::optional<std::string> line = command_line_of(arguments);
  if (!line) return fail(system, "Usage: kvlcmd /C <command line>");
  ParsedCommand parsed = parse_command_line(*line);
  if (parsed.command.empty()) return kExitFailed;  // nothing to run
  if (!is_command(parsed.command, "DIR")) return fail(system, "Bad command or file name");

  // Set inside the trap, read after it; the file outlives the trap's body.
  volatile int status = kExitFailed;
  std::unique_ptr<File> file;
  Failure failure;
  const bool ran = run_trapped(
      [&] {
        if (parsed.redirection) {
          if (parsed.redirection->empty() || !open_redirection(system, *parsed.redirection, file)) {
            status = fail(system, "File creation error");
            return;
          }
        }
        CommandOutput output(system, file.get());
        status = run_dir(system, parsed.argument, output);
        output.flush();
        if (file) file->close();
      },
      RaisePosition::KvlcmdOther, failure);
  if (ran) return status;
  // A listing cut short (a full disk, a directory that can't be read) could
  // pass for a whole one: the file is emptied, so that its reader fails.
  system.write_error(failure_text(failure.kind()));
  system.write_error("\r\n");
  if (file) {
    file.reset();  // dropped unflushed; opening it again empties it
    std::unique_ptr<File> emptied;
    if (open_redirection(system, *parsed.redirection, emptied))
      failure_of([&] { emptied->close(); }, RaisePosition::KvlcmdRedirection);
  }
  return kExitFailed;
}

}  // namespace kvl
