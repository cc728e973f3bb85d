#pragma once
// A File over a block of memory, for the fuzz targets.

#include <algorithm>
#include <cstring>

#include "platform/system.h"

namespace kvl {

class MemoryFile : public File {
 public:
  MemoryFile(const char* data, std::size_t size, std::size_t chunk)
      : data_(data), size_(size), chunk_(chunk) {}
  std::size_t read(char* out, std::size_t n) override {
    std::size_t take = std::min({n, size_ - position_, chunk_});
    std::memcpy(out, data_ + position_, take);
    position_ += take;
    return take;
  }
  void write(const char*, std::size_t) override {}
  void close() override {}

 private:
  const char* data_;
  std::size_t size_;
  std::size_t chunk_;
  std::size_t position_ = 0;
};

}  // namespace kvl
