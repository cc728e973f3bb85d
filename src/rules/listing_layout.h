#pragma once
// The columns of a listing line that both sides agree on: kvlcmd's DIR
// writes the name blank-padded in columns 1-8, a blank in column 9 and the
// extension in columns 10-12; kvl's entry reader keeps exactly those 12
// columns of each entry (the entry head) and reads name and extension back
// from them.

#include <cstddef>

namespace kvl::listing_layout {

inline constexpr std::size_t kNameWidth = 8;       // columns 1-8
inline constexpr std::size_t kExtensionWidth = 3;  // columns 10-12
inline constexpr std::size_t kHeadWidth = kNameWidth + 1 + kExtensionWidth;

}  // namespace kvl::listing_layout
