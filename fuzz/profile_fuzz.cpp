// The profile reader and writer on any text, any section and any key.
// Input: section LF key LF other-name LF value LF, then the profile text (all bytes allowed).
#include "common/ascii.h"
#include "common/profile.h"
#include "fuzz_support.h"

#include <cstdint>

using namespace zarn;
using zarn::fuzz::SplitFields;

namespace {

// The blanks that the profile reader drops around names and values (Ctrl-Z, 26, among them).
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\x1a';
}

std::string Without(std::string s, std::string_view drop) {
    std::erase_if(s, [&](char c) { return drop.find(c) != std::string_view::npos; });
    return s;
}

std::string Trimmed(std::string s) {
    while (!s.empty() && IsBlank(s.back()))
        s.pop_back();
    std::size_t start = 0;
    while (start < s.size() && IsBlank(s[start]))
        ++start;
    return s.substr(start);
}

std::string UpperAscii(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// A value the writer stores and the reader gives back unchanged: one line, no NUL, no blanks at its
// ends, not wrapped in quotes, not longer than the reader returns.
std::string StorableValue(const std::string& raw) {
    std::string v = Without(raw, std::string("\r\n\0", 3));
    if (v.size() > kMaxProfileValue)
        v.resize(kMaxProfileValue);
    for (;;) {
        v = Trimmed(v);
        if (v.size() < 2 || (v.front() != '"' && v.front() != '\'') || v.back() != v.front())
            return v;
        v.pop_back();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text;
    auto fields = SplitFields({reinterpret_cast<const char*>(data), size}, 4, text);
    const std::string& section = fields[0];
    const std::string& key = fields[1];
    const std::string& other = fields[2];

    // Reading: the one-key reader and the whole-section reader agree, ignore the case of the names,
    // and give one line of at most kMaxProfileValue characters.
    const std::string value = ProfileGetString(text, section, key);
    ZARN_CHECK(ProfileSection(text, section).Get(key) == value);
    ZARN_CHECK(ProfileGetString(text, UpperAscii(section), ToLowerAscii(key)) == value);
    ZARN_CHECK(value.size() <= kMaxProfileValue);
    ZARN_CHECK(value.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos);
    try {
        (void)INIValueToInt(value);
        (void)INIValueToInt(fields[3]);
    } catch (const NotANumber&) {
    } catch (const Overflow&) {
    }

    // Writing: a key of one line without "=" or brackets, in a section of one line, is read back as
    // written, and no other key of the text changes.
    const std::string wSection = Trimmed(Without(section, "\r\n"));
    const std::string wKey = Trimmed(Without(key, std::string("\r\n=[]\0", 6)));
    if (wKey.empty())
        return 0;
    const std::string wValue = StorableValue(fields[3]);
    const std::string otherBefore = ProfileGetString(text, wSection, other);
    const std::string otherSectionBefore = ProfileGetString(text, other, wKey);
    std::string written = text;
    ProfileSetString(written, wSection, wKey, wValue);
    ZARN_CHECK(ProfileGetString(written, wSection, wKey) == wValue);
    if (!EqualsIgnoreCase(Trimmed(other), wKey))
        ZARN_CHECK(ProfileGetString(written, wSection, other) == otherBefore);
    if (!EqualsIgnoreCase(Trimmed(other), wSection))
        ZARN_CHECK(ProfileGetString(written, other, wKey) == otherSectionBefore);
    // Writing the same key again changes nothing more.
    std::string again = written;
    ProfileSetString(again, wSection, wKey, wValue);
    ZARN_CHECK(again == written);
    return 0;
}
