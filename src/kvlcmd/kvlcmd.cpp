#include "kvlcmd/kvlcmd.h"

#include <memory>

#include "kvlcmd/command_line.h"
#include "kvlcmd/command_output.h"
#include "kvlcmd/dir_command.h"
#include "platform/exit_status.h"
#include "platform/failure.h"

namespace kvl {

namespace {

int fail(System& system, std::string_view message) {
  system.write_output(message);
  system.write_output("\r\n");
  return kExitFailed;
}

}  // namespace

int run_kvlcmd(System& system, const std::vector<std::string>& arguments) {
  std::optional<std::string> line = command_line_of(arguments);
  if (!line) return fail(system, "Usage: kvlcmd /C <command line>");
  ParsedCommand parsed = parse_command_line(*line);
  if (parsed.command.empty()) return kExitFailed;  // nothing to run
  if (!is_command(parsed.command, "DIR")) return fail(system, "Bad command or file name");

  try {
    std::unique_ptr<File> file;
    if (parsed.redirection) {
      if (parsed.redirection->empty()) return fail(system, "File creation error");
      try {
        file = system.open_for_writing(*parsed.redirection);
      } catch (const Failure&) {
        return fail(system, "File creation error");
      }
    }
    CommandOutput output(system, file.get());
    int status = run_dir(system, parsed.argument, output);
    output.flush();
    if (file) file->close();
    return status;
  } catch (...) {
    return fail(system, failure_text(current_failure(RaisePosition::KvlcmdOther).kind()));
  }
}

}  // namespace kvl
