#pragma once

#include <string>
#include <string_view>

namespace zarn {

// A JSON string literal, in ASCII, for a text of a mod-patch: 8-bit text in the system's code page
// (SystemCodePage), read as Local8ToUtf8 reads it; every character beyond ASCII is written as its \u
// escape.
std::string JsonString(std::string_view text);
// The same for native text (code_page.h): paths and messages, read as Utf8FromNative reads them.
std::string JsonNativeString(std::string_view text);

} // namespace zarn
