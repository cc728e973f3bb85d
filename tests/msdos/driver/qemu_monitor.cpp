/*
 * Speaks QEMU's monitor protocol, JSON objects one to a line, over a Unix socket. connect() comes
 * first; human() and memory() then build commands for execute(), which sends one and reads up to
 * its answer. A failed send or read closes the socket, and later commands come back empty or false
 * at once.
 */
#include "qemu_monitor.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace kvl {

namespace {

// A JSON string literal of `text` (the monitor's commands are plain ASCII).
std::string quoted(const std::string& text) {
  std::string json = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') json += '\\';
    json += c;
  }
  return json + "\"";
}

}  // namespace

bool QemuMonitor::connect(const std::string& socket_path, double wait_seconds) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::duration<double>(wait_seconds);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path and its closing zero must both fit.
  if (socket_path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, socket_path.c_str(), socket_path.size() + 1);
  while (std::chrono::steady_clock::now() < deadline) {
    // QEMU may not be listening yet, so each try takes a fresh socket.
    Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (::connect(socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
      socket_ = std::move(socket);
      read_line();  // the greeting
      // QEMU refuses other commands until this one has been accepted.
      execute(R"({"execute":"qmp_capabilities"})");
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

std::string QemuMonitor::read_line() {
  while (socket_.valid()) {
    // One read may bring a line and a half: the rest stays in pending_ for the next call.
    const std::size_t end = pending_.find('\n');
    if (end != std::string::npos) {
      std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      return line;
    }
    pollfd ready{socket_.get(), POLLIN, 0};
    // Ten seconds of silence end the connection, so a late answer can't pass for the next
    // command's.
    if (::poll(&ready, 1, 10000) <= 0) break;
    char buffer[4096];
    const ssize_t got = ::read(socket_.get(), buffer, sizeof buffer);
    if (got <= 0) break;
    pending_.append(buffer, static_cast<std::size_t>(got));
  }
  socket_.reset();
  return {};
}

std::string QemuMonitor::execute(const std::string& json) {
  if (!socket_.valid()) return {};
  const std::string line = json + "\n";
  // MSG_NOSIGNAL: if QEMU has gone, send() fails instead of raising SIGPIPE.
  if (::send(socket_.get(), line.data(), line.size(), MSG_NOSIGNAL) !=
      static_cast<ssize_t>(line.size())) {
    socket_.reset();
    return {};
  }
  for (;;) {
    std::string answer = read_line();
    // Lines with neither key are events QEMU sends on its own, and are skipped.
    if (answer.empty() || answer.find("\"return\"") != std::string::npos ||
        answer.find("\"error\"") != std::string::npos) {
      return answer;
    }
  }
}

bool QemuMonitor::human(const std::string& command_line) {
  const std::string answer =
      execute(R"({"execute":"human-monitor-command","arguments":{"command-line":)" +
              quoted(command_line) + "}}");
  // True means QEMU ran the line; the monitor's own complaints also arrive as "return" text.
  return answer.find("\"return\"") != std::string::npos;
}

std::string QemuMonitor::memory(std::uint32_t address, std::uint32_t size,
                                const std::string& scratch_file) {
  const std::string answer =
      execute(R"({"execute":"pmemsave","arguments":{"val":)" + std::to_string(address) +
              ",\"size\":" + std::to_string(size) + ",\"filename\":" + quoted(scratch_file) + "}}");
  // QEMU writes the file itself and answers afterwards, so it is complete when read here.
  if (answer.find("\"return\"") == std::string::npos) return {};
  std::ifstream in(scratch_file, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

}  // namespace kvl
