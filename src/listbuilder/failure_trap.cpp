#include "listbuilder/failure_trap.h"

#include <cstdio>

namespace kvl {

std::string last_resort_message(const Failure& failure) {
  char address[16];
  std::snprintf(address, sizeof address, "0000:%04X", static_cast<unsigned>(failure.position()));
  std::string message(failure_text(failure.kind()));
  message += " in line 400 of module KVL      at address ";
  message += address;
  return message;
}

namespace {

void write_last_resort(System& system, const Failure& failure) {
  system.write_output("\r\n" + last_resort_message(failure) + "\r\n");
}

// Closing a file that can't be closed is a failure in the spent trap.
template <typename Close>
bool close_spent(System& system, Close close) {
  try {
    close();
    return true;
  } catch (...) {
    write_last_resort(system, current_failure(RaisePosition::SpentTrapOther));
  }
  return false;
}

}  // namespace

int end_step(System& system, Console& console, RunFiles& files, int status) {
  console.finish();
  bool clean = true;
  if (files.listing) {
    std::unique_ptr<File> listing = std::move(files.listing);
    clean &= close_spent(system, [&] { listing->close(); });
  }
  if (files.list && files.list->is_open()) {
    clean &= close_spent(system, [&] { files.list->close(); });
  }
  if (clean) return status;
  if (system.is_terminal(0) && system.is_terminal(1)) {
    system.wait_for_key("\r\nHit any key to return to system");
    system.write_output("\r\n");
  }
  return kExitFailed;
}

}  // namespace kvl
