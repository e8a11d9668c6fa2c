#pragma once

#include <string>
#include <string_view>

namespace zarn {

// A JSON string literal, in ASCII, for 8-bit text in the system's code page (SystemCodePage): every
// character beyond ASCII is written as its \u escape; a byte the code page does not define as U+FFFD.
std::string JsonString(std::string_view text);

} // namespace zarn
