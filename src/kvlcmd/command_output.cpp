#include "kvlcmd/command_output.h"

namespace kvl {

CommandOutput::CommandOutput(System& system, File* file) : system_(system), file_(file) {
  buffer_.reserve(kCapacity);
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
