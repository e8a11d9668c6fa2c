#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace zarn {

// The profile (INI) reader and writer. They give the results of the platform's
// GetPrivateProfileStringA / WritePrivateProfileStringA for mod-patches:
// - a UTF-8 byte-order mark at the start of the text is passed over (and kept by the writer); the
//   bytes after it are taken as they are;
// - a line ends at CR LF, at a lone CR or at a lone LF;
// - a section line starts (after blanks) with "[" and holds a "]"; the name runs to the last "]"
//   of the line and is trimmed; text after that "]" is ignored; a line without "]" is no section line;
// - section and key names compare ignoring the letter case of ASCII letters, and the names asked for
//   are trimmed of blanks as those in the text are;
// - a key line is the name, "=" and the value; blanks (space, TAB, the other ASCII white-space
//   controls and Ctrl-Z) around the name and at both ends of the value are dropped, and one pair
//   of matching quotes (single or double) enclosing the whole value is removed; a NUL byte ends the
//   value; neither ";" nor "#" starts a comment;
// - only the first section of a name is searched, and the first occurrence of a key in it counts;
// - the lines before the first section line form a part without a name, found by the empty name;
//   a blank line is no key line;
// - a value is returned with at most kMaxProfileValue characters.

inline constexpr std::size_t kMaxProfileValue = 9999;

// The blanks that the profile functions drop around names and values: space, TAB, VT, FF, and
// Ctrl-Z (26), the old end-of-file mark.
constexpr bool IsProfileBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\x1a';
}

// The text without profile blanks at either end.
constexpr std::string_view TrimProfileBlanks(std::string_view s) {
    while (!s.empty() && IsProfileBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsProfileBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// The value of a key in a profile text; empty when the section or the key is missing.
std::string ProfileGetString(std::string_view text, std::string_view section, std::string_view key);

// All keys of the first section of a name, read once: lookups cost no rescan of the text. The text
// must outlive the section, whose values are taken from it when asked for.
class ProfileSection {
public:
    ProfileSection(std::string_view text, std::string_view section);
    // The value as ProfileGetString gives it.
    std::string Get(std::string_view key) const;
    // The same as a part of the text (the value is always one).
    std::string_view GetView(std::string_view key) const;

private:
    struct NoCaseHash {
        std::size_t operator()(std::string_view s) const;
    };
    struct NoCaseEqual {
        bool operator()(std::string_view a, std::string_view b) const;
    };
    std::unordered_map<std::string_view, std::string_view, NoCaseHash, NoCaseEqual>
        values_; // name -> raw value
};

// Sets a key in a profile text as the platform's writer does: a missing section is added at the end
// (after a line break when the text does not end with one), a new key is added after the last
// non-empty line of its section, an existing key's line is replaced in place by the key in the
// spelling it has there, "=" and the value; the empty section name writes into the part before the
// first section line. Lines are written with CR LF. The value is written as given less its leading
// blanks and line breaks, a new section or key under its name less its leading blanks.
void ProfileSetString(std::string& text, std::string_view section, std::string_view key,
                      std::string_view value);

// ReadINI and WriteINI work on the profile file named by modFileName (the program's ModFileName).
// ReadINI is silent: a missing file, section or key and an empty value all read as "".
std::string ReadINI(const std::string& modFileName, std::string_view section, std::string_view key);
// Creates the file and the section when missing. Returns non-zero when written, 0 when the write
// failed; failures are silent.
int16_t WriteINI(const std::string& modFileName, std::string_view section, std::string_view key,
                 std::string_view value);

// Turns a key's value into a 16-bit number as the platform's text-to-number conversion does:
// "" gives 0; otherwise blanks around, an optional sign, digits with an optional fraction ("." as
// the decimal separator), rounded toward minus infinity. Throws NotANumber for anything else
// (including a text of blanks) and Overflow outside -32768..32767.
struct NotANumber {};
struct Overflow {};
int16_t INIValueToInt(std::string_view text);

} // namespace zarn
