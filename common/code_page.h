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

// 8-bit text in the code page as UTF-8, as Windows decodes it (MultiByteToWideChar): in the
// single-byte code pages a byte that the code page leaves undefined still stands for a character of
// its own (0x81 of 1252 for U+0081, 0xAA of 1253 for U+F8F9), so no byte is lost; in the others a
// byte sequence that the code page does not define becomes U+FFFD. The result is valid UTF-8.
std::string Local8ToUtf8(std::string_view text, int codePage);

// UTF-8 text in the code page, the way back of Local8ToUtf8 (U+0081 is 0x81 in 1252). Nothing is
// ever replaced: a character that the code page cannot hold makes the conversion fail, and the
// result says which one it was.
struct Local8Result {
    bool ok = true;
    std::string bytes;        // the converted text when ok
    char32_t codePoint = 0;   // otherwise the first character refused,
    std::size_t position = 0; // its position among the characters of the text, from 1,
    std::string message;      // and a sentence naming both, in ASCII
    explicit operator bool() const { return ok; }
};
Local8Result Utf8ToLocal8(std::string_view utf8, int codePage);

// Native text: the encoding in which this system spells its file names and words its own messages
// (the descriptions of failures): the ANSI code page on Windows, UTF-8 elsewhere (as on Linux and in
// the Wine prefixes there). Paths are native text as they come; the programs' messages are native
// text, with every mod-patch text in them turned into it by NativeFromPatch. Each text is decoded
// once, by what it is: a mod-patch text from the code page, a path or message from native text.

// Mod-patch text (8-bit, in SystemCodePage) as native text: unchanged on Windows; elsewhere UTF-8,
// by Local8ToUtf8. Also how a name from a mod-patch is spelt on a file system of UTF-8 names.
std::string NativeFromPatch(std::string_view text);

// Native text as UTF-8, for the windows and JSON: on Windows from its ANSI code page; elsewhere
// valid UTF-8 stays as it is and each byte of a sequence that is not valid UTF-8 (a name written
// in some 8-bit code page) becomes U+FFFD.
std::string Utf8FromNative(std::string_view text);

// True when the text holds a byte from 128 up.
bool HasNonAscii(std::string_view text);

// Native text as a terminal shows it: in the encoding of the user's locale (LC_ALL, LC_CTYPE, LANG)
// elsewhere, where the C locale counts as UTF-8; on Windows in the console's output code page when
// the stream is a console, else as it is. Characters that the encoding cannot hold are written as
// near as it gets ("e" for "é") or as "?". Made once for a stream: 1 for the standard output, 2 for
// the standard error.
class TerminalEncoder {
public:
    explicit TerminalEncoder(int stream);
#ifndef _WIN32
    // An encoder to the encoding named as iconv names it ("KOI8-R"); "" for none.
    static TerminalEncoder To(std::string encoding);
#endif
    std::string operator()(std::string_view native) const;
    // The encoding written to; empty when native text goes out as it is.
    const std::string& Encoding() const {
        return encoding_;
    }

private:
    TerminalEncoder() = default;
    std::string encoding_;
#ifdef _WIN32
    unsigned codePage_ = 0;
#endif
};

} // namespace zarn
