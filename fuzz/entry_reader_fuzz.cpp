// Differential fuzzing of the entry reader: the streaming reader, which
// keeps only the entry head, must give the same heads, the same failures
// and the same ends as the reading rules applied literally to whole entries.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/memory_file.h"
#include "listbuilder/entry_reader.h"
#include "listbuilder/type_pass.h"
#include "platform/failure.h"
#include "platform/hosted/buffer_sizes.h"

namespace {

// The reading rules, literally: whole entries in memory.
class LiteralReader {
 public:
  explicit LiteralReader(std::string data) : data_(std::move(data)) {
    std::size_t eof = data_.find('\x1A');
    if (eof != std::string::npos) data_.resize(eof);
  }
  bool at_end() const { return pos_ >= data_.size(); }
  // False when only blanks are left.
  bool read(std::string& entry) {
    entry.clear();
    while (pos_ < data_.size() && data_[pos_] == ' ') ++pos_;
    if (pos_ >= data_.size()) return false;
    if (data_[pos_] == '"') {
      ++pos_;
      while (pos_ < data_.size() && data_[pos_] != '"') {
        if (data_[pos_] != '\0') entry += data_[pos_];
        ++pos_;
      }
      if (pos_ < data_.size()) ++pos_;
      while (pos_ < data_.size() && data_[pos_] == ' ') ++pos_;
      if (pos_ < data_.size() && data_[pos_] == ',') {
        ++pos_;
      } else if (pos_ < data_.size() && data_[pos_] == '\r') {
        ++pos_;
        if (pos_ < data_.size() && data_[pos_] == '\n') ++pos_;
      }
      return true;
    }
    std::string collected;
    bool after_lf = false;
    while (pos_ < data_.size()) {
      char c = data_[pos_++];
      if (c == ',') break;
      if (c == '\r') {
        if (after_lf) {
          after_lf = false;
          continue;
        }
        if (pos_ < data_.size() && data_[pos_] == '\n') ++pos_;
        break;
      }
      if (c == '\n') {
        after_lf = true;
        continue;
      }
      after_lf = false;
      if (c != '\0') collected += c;
    }
    std::size_t start = collected.find_first_not_of(" \t");
    std::string rest = start == std::string::npos ? "" : collected.substr(start);
    if (!rest.empty() && rest[0] == '"') {
      std::size_t close = rest.find('"', 1);
      entry = rest.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    } else {
      std::size_t last = rest.find_last_not_of(' ');
      entry = last == std::string::npos ? "" : rest.substr(0, last + 1);
    }
    return true;
  }

 private:
  std::string data_;
  std::size_t pos_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks how the file hands out its bytes, so entries cross
  // buffer refills at every offset; from F0h on, it hands out all it can, so
  // entries are also read straight from a full buffer.
  std::size_t chunk = data[0] >= 0xF0 ? size : 1 + data[0] % 16;
  const char* bytes = reinterpret_cast<const char*>(data + 1);
  std::size_t length = size - 1;

  kvl::MemoryFile file(bytes, length, chunk);
  // A hosted reader's buffer, or one as small as a DOS host's would be at
  // its smallest, so that entries cross its end at every offset too.
  kvl::EntryReader reader(file, data[0] & 1 ? kvl::kHostedBufferSizes.listing_read : 64);
  LiteralReader literal(std::string(bytes, length));
  std::string expected;
  std::string line;
  for (int count = 0; count < 5000; ++count) {
    bool literal_ok = literal.read(expected);
    kvl::ListingEntry entry;
    try {
      entry = reader.read_entry();
    } catch (const kvl::Failure&) {
      if (literal_ok) std::abort();
      return 0;
    }
    if (!literal_ok) std::abort();
    if (entry.head() != std::string_view(expected).substr(0, kvl::ListingEntry::kHeadSize))
      std::abort();
    kvl::form_path_line(line, "C:\\T", entry);
    if (line.size() > 4 + 1 + 8 + 1 + 4 + 2) std::abort();
    if (reader.at_end() != literal.at_end()) std::abort();
    if (reader.at_end()) return 0;
  }
  return 0;
}
