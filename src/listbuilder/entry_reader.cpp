#include "listbuilder/entry_reader.h"

#include <algorithm>
#include <cstring>

#include "listbuilder/unfilled_bytes.h"
#include "platform/failure.h"

namespace kvl {

namespace {

constexpr int kBlank = 0x20;
constexpr int kTab = 0x09;
constexpr int kQuote = 0x22;
constexpr int kComma = 0x2C;
constexpr int kCr = 0x0D;
constexpr int kLf = 0x0A;
constexpr int kNul = 0x00;
// How far read_plain looks for the end of an entry: past it, a long line
// is left to the bulk skip of read_unquoted.
constexpr std::size_t kPlainScanLimit = 256;

}  // namespace

// Each part is formed from the head's bytes directly, not through substr:
// the type passes ask for it on every entry, and substr's range check is a
// call of its own in the DOS build.
std::string_view ListingEntry::extension_columns() const {
  constexpr std::size_t width = listing_layout::kExtensionWidth;
  return size_ < width ? head() : std::string_view(head_.data() + size_ - width, width);
}

std::string_view ListingEntry::name_part() const {
  std::size_t size = size_ < listing_layout::kNameWidth ? size_ : listing_layout::kNameWidth;
  while (size > 0 && head_[size - 1] == ' ') --size;
  return {head_.data(), size};
}

std::string_view ListingEntry::extension_part() const {
  constexpr std::size_t width = listing_layout::kExtensionWidth + 1;
  std::size_t start = size_ < width ? 0 : size_ - width;
  while (start < size_ && head_[start] == ' ') ++start;
  return {head_.data() + start, size_ - start};
}

// Not zero-filled: read() fills what is used. One byte more for the NUL
// that ends the data in the buffer.
EntryReader::EntryReader(File& file, std::size_t buffer_size)
    : file_(&file),
      buffer_size_(buffer_size),
      read_size_(std::min(buffer_size, kFirstRead)),
      buffer_(unfilled_bytes(buffer_size + 1)) {}

void EntryReader::start_over(File& file) {
  file_ = &file;
  read_size_ = std::min(buffer_size_, kFirstRead);
  position_ = 0;
  length_ = 0;
  ended_ = false;
  next_end_ = {};
  next_known_ = false;
}

bool EntryReader::skip_unremarkable() {
  // One memchr per byte that matters, so that a 1 GiB line is skipped at
  // memory speed, not byte by byte. The skip stops at every LF, which ends
  // no entry: where each of the other bytes comes next is kept for the rest
  // of the buffer and searched again only once passed, so that a listing
  // of LF-ended lines is not searched through for a CR at every line.
  const char* start = buffer_.get() + position_;
  const char* end = buffer_.get() + length_;
  const char* stop = end;
  for (std::size_t i = 0; i < kEntryEnds.size(); ++i) {
    if (!next_known_ || next_end_[i] < position_) {
      const void* found = std::memchr(start, kEntryEnds[i], static_cast<std::size_t>(end - start));
      next_end_[i] = found
                         ? static_cast<std::size_t>(static_cast<const char*>(found) - buffer_.get())
                         : length_;
    }
    const char* next = buffer_.get() + next_end_[i];
    if (next < stop) stop = next;
  }
  next_known_ = true;
  // An LF is dropped, and so is a CR right after it: an LF that another
  // unremarkable byte follows is passed here, any other is left to the
  // caller.
  const char* p = start;
  while (const void* found = std::memchr(p, '\n', static_cast<std::size_t>(stop - p))) {
    const char* lf = static_cast<const char*>(found);
    if (lf + 1 == stop) {
      stop = lf;
      break;
    }
    p = lf + 1;
  }
  position_ = static_cast<std::size_t>(stop - buffer_.get());
  return stop != start;
}

int EntryReader::refill() {
  if (ended_) return -1;
  length_ = file_->read(buffer_.get(), read_size_);
  read_size_ = std::min(buffer_size_, 2 * read_size_);
  buffer_[length_] = '\0';  // where read_plain's search stops at the latest
  position_ = 0;
  next_known_ = false;
  if (length_ == 0) {
    ended_ = true;
    return -1;
  }
  return peek();
}

ListingEntry EntryReader::read_entry() {
  ListingEntry entry;
  if (!read_entry_if_any(entry))
    raise_failure(FailureKind::ReadPastEnd, RaisePosition::EntryReadPastEnd);
  return entry;
}

bool EntryReader::read_entry_if_any(ListingEntry& entry) {
  while (peek() == kBlank) advance();
  int first = peek();
  if (first < 0) return false;
  entry.clear();
  if (first == kQuote) {
    advance();
    read_quoted(entry);
  } else if (!read_plain(entry)) {
    read_unquoted(entry);
  }
  return true;
}

bool EntryReader::read_plain(ListingEntry& entry) {
  const char* const start = buffer_.get() + position_;
  const char* const buffer_end = buffer_.get() + length_;
  const char* const end =
      length_ - position_ > kPlainScanLimit ? start + kPlainScanLimit : buffer_end;
  if (start == end || *start == kTab || *start == kQuote) return false;
  // The first of the bytes that end a plain entry or make it one for
  // read_unquoted, NUL among them: one search in the whole run of bytes,
  // which the NUL after the data ends at the latest.
  const char* const p = start + std::strcspn(start, "\r,\n\x1A");
  // The CR's LF must be in the buffer too, to be told from a refill.
  if (p >= end || !(*p == kComma || (*p == kCr && p + 1 != buffer_end))) return false;

  // The head, less the trailing blanks that nothing but blanks follow.
  const char* head_end = p - start > static_cast<std::ptrdiff_t>(ListingEntry::kHeadSize)
                             ? start + ListingEntry::kHeadSize
                             : p;
  const char* kept = head_end;
  if (std::find_if(head_end, p, [](char c) { return c != kBlank; }) == p) {
    while (kept != start && kept[-1] == kBlank) --kept;
  }
  entry.assign(start, static_cast<std::size_t>(kept - start));

  const char* next = p + 1;
  if (*p == kCr && *next == kLf) ++next;
  position_ = static_cast<std::size_t>(next - buffer_.get());
  return true;
}

void EntryReader::read_quoted(ListingEntry& entry) {
  for (int c = peek(); c >= 0 && c != kQuote; c = peek()) {
    if (c != kNul) entry.append(static_cast<char>(c));
    advance();
  }
  if (peek() == kQuote) advance();
  while (peek() == kBlank) advance();
  int c = peek();
  if (c == kComma) {
    advance();
  } else if (c == kCr) {
    advance();
    if (peek() == kLf) advance();
  }
}

// The entry is made from the collected bytes as they come: leading blanks
// and TABs are skipped; a leading double quote makes the entry the bytes up
// to the next quote; otherwise trailing blanks are removed, which only
// shortens the head when no other byte follows them within it or after it.
void EntryReader::read_unquoted(ListingEntry& entry) {
  enum class Shape { Leading, Quoted, QuotedDone, Plain } shape = Shape::Leading;
  std::size_t kept = 0;  // the head's length up to its last non-blank byte
  bool after_dropped_lf = false;
  auto collect = [&](int c) {
    switch (shape) {
      case Shape::Leading:
        if (c == kBlank || c == kTab) return;
        if (c == kQuote) {
          shape = Shape::Quoted;
          return;
        }
        shape = Shape::Plain;
        [[fallthrough]];
      case Shape::Plain:
        if (entry.size() < ListingEntry::kHeadSize) {
          entry.append(static_cast<char>(c));
          if (c != kBlank) kept = entry.size();
        } else if (c != kBlank) {
          kept = ListingEntry::kHeadSize;
        }
        return;
      case Shape::Quoted:
        if (c == kQuote) {
          shape = Shape::QuotedDone;
        } else {
          entry.append(static_cast<char>(c));
        }
        return;
      case Shape::QuotedDone: return;
    }
  };

  for (int c = peek(); c >= 0; c = peek()) {
    // Once the head is settled only the bytes that end the entry matter:
    // skip the rest of a long line at buffer speed.
    bool settled =
        shape == Shape::QuotedDone || (shape == Shape::Plain && kept == ListingEntry::kHeadSize);
    if (settled && skip_unremarkable()) {
      after_dropped_lf = false;
      continue;
    }
    advance();
    if (c == kComma) break;
    if (c == kCr) {
      if (after_dropped_lf) {
        after_dropped_lf = false;
        continue;
      }
      if (peek() == kLf) advance();
      break;
    }
    if (c == kLf) {
      after_dropped_lf = true;
      continue;
    }
    after_dropped_lf = false;
    if (c != kNul) collect(c);
  }
  if (shape == Shape::Plain) entry.resize(kept);
}

}  // namespace kvl
