#include "kvlcmd/command_output.h"

namespace kvl {

namespace {

// The longest line a listing holds is far shorter.
constexpr std::size_t kLineRoom = 512;

}  // namespace

CommandOutput::CommandOutput(System& system, File* file) : system_(system), file_(file) {
  const std::size_t size = system.buffer_sizes().command_output;
  flush_at_ = size > 2 * kLineRoom ? size - kLineRoom : size / 2;
  buffer_.reserve(size);
}

void CommandOutput::flush() {
  if (buffer_.empty()) return;
  if (file_ != nullptr) {
    file_->write(buffer_.data(), buffer_.size());
  } else {
    system_.write_output(buffer_);
  }
  buffer_.clear();
}

}  // namespace kvl
