#pragma once
// QEMU's machine protocol (QMP) on a Unix socket, as far as the tests use
// it: the human monitor's commands (sendkey) and copies of guest memory.

#include <cstdint>
#include <string>

#include "platform/posix/descriptor.h"

namespace kvl {

class QemuMonitor {
 public:
  // Connects to the socket QEMU listens on, waiting for it to appear; an
  // unconnected monitor ignores every command.
  bool connect(const std::string& socket_path, double wait_seconds);
  bool connected() const { return socket_.valid(); }

  // A human-monitor line ("sendkey ctrl-c"); false when QEMU answered with
  // an error or went away.
  bool human(const std::string& command_line);
  // `size` bytes of guest memory from physical `address`, empty when QEMU
  // could not give them.
  std::string memory(std::uint32_t address, std::uint32_t size, const std::string& scratch_file);

 private:
  // Sends one command and reads up to its answer, skipping events.
  std::string execute(const std::string& json);
  std::string read_line();

  Descriptor socket_;
  std::string pending_;
};

}  // namespace kvl
