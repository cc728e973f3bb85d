#pragma once
// A buffer of bytes left as they are, not zero-filled, for the reader of
// the listing and the list file: each uses only what it has filled, and a
// fill would touch every page of a buffer that a short run hardly uses.
// What std::make_unique_for_overwrite<char[]> does, which libc++ 14 lacks.

#include <cstddef>
#include <memory>

namespace kvl {

inline std::unique_ptr<char[]> unfilled_bytes(std::size_t size) {
  return std::unique_ptr<char[]>(new char[size]);
}

}  // namespace kvl
