#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zarn {

// Mod-patches and game files are 8-bit text in the ANSI code page of the Windows system they were
// made on. The bytes travel unchanged; these functions only turn them into Unicode where they meet
// the screen (and back where typed text becomes 8-bit text).

// The ANSI code page that Windows, and Wine, pick for a locale named as in LC_ALL / LC_CTYPE / LANG
// ("ru_RU.UTF-8", "sr_RS@latin", "zh_TW"): 1250 for Central European languages, 1251 for Cyrillic
// ones, 1253 Greek, 1254 Turkish, 1255 Hebrew, 1256 Arabic, 1257 Baltic, 874 Thai, 932 Japanese,
// 936 Simplified and 950 Traditional Chinese, 949 Korean, 1258 Vietnamese; 1252 for every other
// language and for a name that says nothing ("", "C", "POSIX").
int AnsiCodePageOfLocale(std::string_view locale);

// The 8-bit code page of this system: on Windows its ANSI code page; elsewhere that of the locale
// named by the first of LC_ALL, LC_CTYPE and LANG that is set and not empty, read at every call.
int SystemCodePage();

// 8-bit text in the code page as UTF-8. A byte (or byte sequence) that the code page does not
// define becomes U+FFFD, so the result is always valid UTF-8.
std::string Local8ToUtf8(std::string_view text, int codePage);

// UTF-8 text in the code page. Nothing is ever replaced: a character that the code page cannot
// hold makes the conversion fail, and the result says which one it was.
struct Local8Result {
    bool ok = true;
    std::string bytes;        // the converted text when ok
    char32_t codePoint = 0;   // otherwise the first character refused,
    std::size_t position = 0; // its position among the characters of the text, from 1,
    std::string message;      // and a sentence naming both, in ASCII
    explicit operator bool() const { return ok; }
};
Local8Result Utf8ToLocal8(std::string_view utf8, int codePage);

} // namespace zarn
