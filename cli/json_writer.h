#pragma once

#include <string>
#include <string_view>

namespace zarn {

// A JSON string literal for 8-bit text. Bytes from 128 up are taken as the system's 8-bit code page.
std::string JsonString(std::string_view text);

} // namespace zarn
