#pragma once
// Plain lines: each printed text on a line of its own, ended by CR LF, with
// no colours, no wrapping and no cursor placing.

#include <memory>

#include "console/console.h"

namespace kvl {

enum class PlainForm {
  Cp437Bytes,   // redirected output: the text's own bytes, everything printed
  Utf8Glyphs,   // a terminal that can't be addressed: glyphs, hidden text left out
  AsciiGlyphs,  // the same where the character set is not UTF-8
};

std::unique_ptr<Display> make_plain_display(System& system, PlainForm form);

}  // namespace kvl
