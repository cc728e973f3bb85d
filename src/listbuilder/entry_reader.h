#pragma once
// Takes the listing apart into listing entries. An entry may be of any
// length, but only its first 12 characters (the entry head) are ever used,
// so the reader keeps just those and runs in constant memory.

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "platform/system.h"
#include "rules/listing_layout.h"

namespace kvl {

class ListingEntry {
 public:
  static constexpr std::size_t kHeadSize = listing_layout::kHeadWidth;

  // The head: the first 12 characters, or the whole entry when it is shorter.
  std::string_view head() const { return {head_.data(), size_}; }
  // The extension columns: the last 3 characters of the head (the whole head when shorter).
  std::string_view extension_columns() const;
  // The name columns without trailing blanks.
  std::string_view name_part() const;
  // The blank before the extension columns and those columns (the last 4
  // characters of the head), without leading blanks.
  std::string_view extension_part() const;

  void clear() { size_ = 0; }
  void append(char c) {
    if (size_ < kHeadSize) head_[size_++] = c;
  }
  // The head made of the first `size` bytes (at most the head's size) at once.
  void assign(const char* bytes, std::size_t size) {
    size_ = size < kHeadSize ? size : kHeadSize;
    std::memcpy(head_.data(), bytes, size_);
  }
  void resize(std::size_t size) { size_ = size < size_ ? size : size_; }
  std::size_t size() const { return size_; }

 private:
  std::array<char, kHeadSize> head_{};
  std::size_t size_ = 0;
};

class EntryReader {
 public:
  // What a pass's first read asks for at most; each refill after it asks
  // for twice as much, up to the buffer's size. A pass stops after 1,000
  // entries, about 40 KB of DIR lines: reading (and faulting in) the whole
  // buffer in every pass copied six times that from a large listing.
  static constexpr std::size_t kFirstRead = 64 * 1024;

  // Reads `file` through a buffer of `buffer_size` bytes (the host's).
  EntryReader(File& file, std::size_t buffer_size);

  // Reads `file` from its start, through the same buffer: the passes share
  // one, rather than each allocating, faulting in and freeing its own.
  void start_over(File& file);

  // Reads the next entry; raises when nothing but blanks is left before the
  // end of data.
  ListingEntry read_entry();
  // The same, false where read_entry would raise.
  bool read_entry_if_any(ListingEntry& entry);
  // True when no byte is left before the end of data; consumes nothing.
  bool at_end() { return peek() < 0; }

 private:
  // The next byte before the end of data (a 1Ah byte or the end of the
  // file), or -1. Once the end of data is met it stays met.
  int peek() {
    if (position_ < length_) {
      unsigned char c = static_cast<unsigned char>(buffer_[position_]);
      if (c != 0x1A) return c;
      ended_ = true;
    }
    return refill();
  }
  int refill();
  void advance() { ++position_; }
  // Moves past bytes that neither end an entry nor the data; true if any.
  bool skip_unremarkable();

  void read_quoted(ListingEntry& entry);
  void read_unquoted(ListingEntry& entry);
  // The common entry, read straight from the buffer: no quote, TAB, LF, NUL
  // or end of data before the comma or CR that ends it, all within the
  // buffer. False, with nothing consumed, for any other entry.
  bool read_plain(ListingEntry& entry);

  // The bytes besides LF that stop skip_unremarkable.
  static constexpr std::array<char, 3> kEntryEnds = {'\r', ',', '\x1A'};

  File* file_;
  std::size_t buffer_size_;
  // How much the next refill asks for: a pass starts with a small read and
  // doubles it up to the buffer's size (see refill()).
  std::size_t read_size_;
  std::unique_ptr<char[]> buffer_;
  std::size_t position_ = 0;
  std::size_t length_ = 0;
  bool ended_ = false;
  // Where each of kEntryEnds comes next in the buffer at or after the
  // position (length_ for none), once searched for since the last refill.
  std::array<std::size_t, kEntryEnds.size()> next_end_{};
  bool next_known_ = false;
};

}  // namespace kvl
