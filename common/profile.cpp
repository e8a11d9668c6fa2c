#include "common/profile.h"

#include "common/ascii.h"
#include "common/platform_file.h"
#include "common/text_file.h"

#include <charconv>
#include <cmath>

namespace zarn {
namespace {

bool IsBlank(char c) {
    return IsProfileBlank(c);
}
std::string_view Trim(std::string_view s) {
    return TrimProfileBlanks(s);
}

// A UTF-8 byte-order mark at the very start stands before the first line, as the platform's reader
// (in Wine) takes it: the text begins after it.
std::size_t TextStart(std::string_view text) {
    return text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
}

// One line of a profile text: [begin, end) without its line end, next = start of the next line.
struct Line {
    std::size_t begin, end, next;
};

// Lines end at CR, at LF, or at CR LF together.
bool NextLine(std::string_view text, std::size_t pos, Line& line) {
    if (pos >= text.size())
        return false;
    // A plain loop: find_first_of looks each byte up in the set of two, which costs far more.
    std::size_t end = pos;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n')
        ++end;
    if (end == text.size()) {
        line = {pos, text.size(), text.size()};
        return true;
    }
    std::size_t next = end + 1;
    if (text[end] == '\r' && next < text.size() && text[next] == '\n')
        ++next;
    line = {pos, end, next};
    return true;
}

// The name of a section line, or false when the line is no section line.
bool SectionName(std::string_view line, std::string_view& name) {
    std::string_view t = Trim(line);
    if (t.empty() || t.front() != '[')
        return false;
    std::size_t close = t.rfind(']');
    if (close == std::string_view::npos)
        return false;
    name = Trim(t.substr(1, close - 1));
    return true;
}

void SplitKeyLine(std::string_view line, std::string_view& name, std::string_view& value) {
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
        name = Trim(line);
        value = {};
        return;
    }
    name = Trim(line.substr(0, eq));
    value = line.substr(eq + 1);
}

// The value as the profile functions give it: always a part of the raw value.
std::string_view CleanValue(std::string_view value) {
    if (auto nul = value.find('\0'); nul != std::string_view::npos)
        value = value.substr(0, nul);
    value = Trim(value);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    if (value.size() > kMaxProfileValue)
        value = value.substr(0, kMaxProfileValue);
    return value;
}

// Calls visit(name, value) for every key line of the first section named `section`, in order,
// until visit returns false.
template <typename Visit> void ForEachKey(std::string_view text, std::string_view section, Visit visit) {
    section = Trim(section);
    // The keys before the first section line form a part without a name: the empty name finds it.
    bool inSection = section.empty();
    Line line{};
    for (std::size_t pos = TextStart(text); NextLine(text, pos, line); pos = line.next) {
        std::string_view content = text.substr(line.begin, line.end - line.begin);
        std::string_view name;
        if (SectionName(content, name)) {
            if (inSection)
                return; // only the first section of that name is searched
            inSection = EqualsIgnoreCase(name, section);
            continue;
        }
        if (!inSection || Trim(content).empty())
            continue; // a blank line holds no key, not even one of the empty name
        std::string_view value;
        SplitKeyLine(content, name, value);
        if (!visit(name, value))
            return;
    }
}

} // namespace

std::string ProfileGetString(std::string_view text, std::string_view section, std::string_view key) {
    std::string result;
    key = Trim(key);
    ForEachKey(text, section, [&](std::string_view name, std::string_view value) {
        if (!EqualsIgnoreCase(name, key))
            return true;
        result = std::string(CleanValue(value));
        return false;
    });
    return result;
}

ProfileSection::ProfileSection(std::string_view text, std::string_view section) {
    ForEachKey(text, section, [&](std::string_view name, std::string_view value) {
        values_.try_emplace(name, value); // the first occurrence wins
        return true;
    });
}

std::size_t ProfileSection::NoCaseHash::operator()(std::string_view s) const {
    std::size_t h = 14695981039346656037ull;
    for (char c : s)
        h = (h ^ static_cast<unsigned char>(ToLowerAscii(c))) * 1099511628211ull;
    return h;
}

bool ProfileSection::NoCaseEqual::operator()(std::string_view a, std::string_view b) const {
    return EqualsIgnoreCase(a, b);
}

std::string ProfileSection::Get(std::string_view key) const {
    return std::string(GetView(key));
}

std::string_view ProfileSection::GetView(std::string_view key) const {
    auto it = values_.find(Trim(key));
    return it == values_.end() ? std::string_view() : CleanValue(it->second);
}

void ProfileSetString(std::string& text, std::string_view section, std::string_view key,
                      std::string_view value) {
    // As the system's writer does: new names lose their leading blanks (not their trailing ones),
    // the value its leading blanks and line breaks, none of which would read back.
    while (!section.empty() && IsBlank(section.front()))
        section.remove_prefix(1);
    while (!key.empty() && IsBlank(key.front()))
        key.remove_prefix(1);
    while (!value.empty() && (IsBlank(value.front()) || value.front() == '\r' || value.front() == '\n'))
        value.remove_prefix(1);
    const std::string_view sectionName = Trim(section), keyName = Trim(key);
    std::string_view view = text;
    Line line{};
    bool inSection = sectionName.empty(); // the part before the first section line
    // After the header or the last non-empty line of the section.
    const std::size_t start = TextStart(view);
    std::size_t insertAt = inSection ? start : std::string::npos;
    bool insertNeedsBreak = false;
    for (std::size_t pos = start; NextLine(view, pos, line); pos = line.next) {
        std::string_view content = view.substr(line.begin, line.end - line.begin);
        std::string_view name;
        if (SectionName(content, name)) {
            if (inSection)
                break;
            if (insertAt == std::string::npos && EqualsIgnoreCase(name, sectionName)) {
                inSection = true;
                insertAt = line.next;
                insertNeedsBreak = line.next == line.end;
            }
            continue;
        }
        if (!inSection)
            continue;
        const bool blank = Trim(content).empty();
        std::string_view lineKey, oldValue;
        SplitKeyLine(content, lineKey, oldValue);
        if (!blank && EqualsIgnoreCase(lineKey, keyName)) {
            // The key keeps the spelling it has in the text.
            text.replace(line.begin, line.end - line.begin, std::string(lineKey) + "=" + std::string(value));
            return;
        }
        if (!blank) {
            insertAt = line.next;
            insertNeedsBreak = line.next == line.end;
        }
    }
    const std::string keyLine = std::string(key) + "=" + std::string(value);
    if (insertAt == std::string::npos) {
        if (text.size() > start && text.back() != '\n' && text.back() != '\r')
            text += "\r\n";
        text += "[" + std::string(section) + "]\r\n" + keyLine + "\r\n";
        return;
    }
    // A key line that would open the text with the bytes of a UTF-8 mark goes on a line of its own
    // after an empty one, or the reader would take those bytes for the mark and miss the key.
    if (insertAt == 0 && TextStart(keyLine) > 0)
        insertNeedsBreak = true;
    text.insert(insertAt, (insertNeedsBreak ? "\r\n" : "") + keyLine + "\r\n");
}

std::string ReadINI(const std::string& modFileName, std::string_view section, std::string_view key) {
    std::string text;
    if (!TryReadFile(modFileName, text))
        return {};
    return ProfileGetString(text, section, key);
}

int16_t WriteINI(const std::string& modFileName, std::string_view section, std::string_view key,
                 std::string_view value) {
    std::string text;
    bool exists = platform::KindOf(modFileName) != platform::PathKind::Missing;
    if (exists && !TryReadFile(modFileName, text))
        return 0;
    ProfileSetString(text, section, key, value);
    if (!exists) {
        platform::OutputFile created;
        platform::ErrorCode err = 0;
        if (!created.CreateNew(modFileName, err))
            return 0;
        created.Close(err);
    }
    return TryReplaceFile(modFileName, text) ? 1 : 0;
}

int16_t INIValueToInt(std::string_view text) {
    if (text.empty())
        return 0;
    std::string_view t = text;
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t'))
        t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t'))
        t.remove_suffix(1);
    bool negative = false;
    if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
        negative = t.front() == '-';
        t.remove_prefix(1);
    }
    std::size_t digits = 0, i = 0;
    while (i < t.size() && IsAsciiDigit(t[i]))
        ++i, ++digits;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && IsAsciiDigit(t[i]))
            ++i, ++digits;
    }
    if (digits == 0 || i != t.size())
        throw NotANumber{};
    double number = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), number, std::chars_format::fixed);
    if (ec == std::errc::result_out_of_range)
        throw Overflow{};
    if (ec != std::errc() || end != t.data() + t.size())
        throw NotANumber{};
    double whole = std::floor(negative ? -number : number);
    if (whole < -32768.0 || whole > 32767.0)
        throw Overflow{};
    return static_cast<int16_t>(whole);
}

} // namespace zarn
