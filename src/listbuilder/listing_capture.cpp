#include "listbuilder/listing_capture.h"

#include "listbuilder/run_files.h"
#include "platform/environment.h"
#include "platform/failure.h"

namespace kvl {

std::string listing_command(std::string_view target_path) {
  std::string command = "DIR ";
  command += target_path;
  command += " >";
  command += kListingFileName;
  return command;
}

std::string interpreter_path(const std::vector<std::string>& environment,
                             const std::string& own_directory) {
  return environment_value(environment, "COMSPEC").value_or(own_directory + "/kvlcmd");
}

void listing_capture(System& system, Console& console, std::string_view target_path) {
  std::string command = listing_command(target_path);
  if (command.size() > kMaxListingCommand) throw Failure(FailureKind::CommandTooLong, RaisePosition::ListingCommandTooLong);
  std::string interpreter = interpreter_path(system.environment(), system.own_directory());

  // Never through a shell: the target path can only name what DIR lists.
  console.release_for_child();
  try {
    system.run_program(interpreter, {interpreter, "/C", command});
  } catch (...) {
    console.resume_after_child();
    throw;
  }
  console.resume_after_child();
}

}  // namespace kvl
