/*
 * Turns an InstallRecord into line-based text and back, and loads it from the game's record
 * directory. FormatRecord writes a header, the next number, the file states and then each
 * mod-patch as a block from "patch" to "end". ParseRecord cuts the text into lines and hands them
 * to a LineReader, which switches between the record's own lines and those of the open block. A
 * failed parse or load leaves the record empty, not half filled. Writer and reader must change
 * together, since an unknown key or a wrong field count makes the whole record unreadable.
 */
#include "core/install_record.h"

#include "common/hash64.h"
#include "common/platform_file.h"
#include "common/text_file.h"
#include "core/record_dir.h"

#include <charconv>
#include <ctime>
#include <functional>
#include <map>

namespace zarn {
namespace {

// ParseRecord compares the whole first line with this, so a changed text here makes it refuse
// records written before.
constexpr std::string_view kHeader = "zarnmod install record 1";
constexpr const char* kFileName = "record.txt";

// Every field is one line's part between tabs: controls, "%" and DEL are written as %XX.
std::string Escaped(std::string_view s) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        // Through unsigned char, bytes from 0x80 up do not turn negative and pass for controls;
        // UTF-8 text stays as it is. A tab becomes "%09" and "%" becomes "%25".
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || c == '%') {
            out += '%';
            out += kDigits[u >> 4];
            out += kDigits[u & 15];
        } else {
            out += c;
        }
    }
    return out;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Reverses Escaped. On false, `out` holds the part decoded so far, so callers must not use it.
bool Unescaped(std::string_view s, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        // Both digits must be there: "%41" has size 3 and passes at i = 0, while "%4" has size 2
        // and fails.
        if (i + 2 >= s.size())
            return false;
        const int hi = HexDigit(s[i + 1]), lo = HexDigit(s[i + 2]);
        if (hi < 0 || lo < 0)
            return false;
        out += static_cast<char>(hi * 16 + lo);
        // Skips the two digits; the loop's own step passes the "%".
        i += 2;
    }
    return true;
}

std::string Number(std::uint64_t n) {
    return std::to_string(n);
}

bool ParseNumber(std::string_view s, std::uint64_t& n) {
    if (s.empty())
        return false;
    // from_chars takes no sign for an unsigned type and reports overflow in `ec`. Comparing `end`
    // refuses trailing characters, so "12x" fails.
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    return ec == std::errc() && end == s.data() + s.size();
}

// Reads a number from 0 to 0x7fffffff, which fits a 32-bit long, or "-1" as the one negative text
// allowed.
bool ParseId(std::string_view s, long& id) {
    if (s == "-1") {
        id = kChangedOtherwise;
        return true;
    }
    std::uint64_t n = 0;
    if (!ParseNumber(s, n) || n > 0x7fffffff)
        return false;
    id = static_cast<long>(n);
    return true;
}

bool ParseSigned(std::string_view s, std::int64_t& n) {
    if (s.empty())
        return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    // Both bounds are exclusive, which keeps the value well inside 64 bits.
    return ec == std::errc() && end == s.data() + s.size() && n > -(std::int64_t(1) << 62) &&
           n < (std::int64_t(1) << 62);
}

// Returns at least one field: an empty string gives one empty field, and "a\t" gives "a" and an
// empty one. Callers rely on this when they test the count before reading f[0]. The views point
// into the caller's text.
std::vector<std::string_view> Fields(std::string_view s) {
    std::vector<std::string_view> fields;
    for (std::size_t start = 0;;) {
        const std::size_t tab = s.find('\t', start);
        fields.push_back(
            s.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos)
            return fields;
        start = tab + 1;
    }
}

// A tab and the number.
void AppendNumber(std::string& out, std::int64_t n) {
    // The longest 64-bit value takes 20 characters with its sign, so it fits behind the tab.
    char digits[24];
    digits[0] = '\t';
    const auto end = std::to_chars(digits + 1, digits + sizeof digits, n).ptr;
    out.append(digits, static_cast<std::size_t>(end - digits));
}

void AppendHash(std::string& out, std::uint64_t hash) {
    static constexpr char kDigits[] = "0123456789abcdef";
    char text[16];
    // Fills from the last digit back, so small values keep their leading zeros: 0x1f ends in "1f"
    // after fourteen zeros.
    for (int i = 15; i >= 0; --i, hash >>= 4)
        text[i] = kDigits[hash & 15];
    out.append(text, sizeof text);
}

// Appends one block. The order of the fields within a line is fixed, because LineReader::InPatch
// reads them by position.
void FormatPatch(const RecordedPatch& p, std::string& out) {
    out += "patch " + Number(static_cast<std::uint64_t>(p.id)) + "\n";
    out += "title " + Escaped(p.title) + "\n";
    out += "source " + Escaped(p.source) + "\n";
    out += "time " + Escaped(p.time) + "\n";
    out += std::string("installed ") + (p.installed ? "1" : "0") + "\n";
    for (long d : p.dependsOn)
        out += "depends " + Number(static_cast<std::uint64_t>(d)) + "\n";
    // One line per splice, of which a record may hold tens of thousands: appended in place.
    std::string file, escaped;
    for (const RecordedSplice& s : p.splices) {
        // Neighbouring splices of the same file reuse its escaped name. The test for an empty
        // `escaped` makes the first splice fill it.
        if (s.file != file || escaped.empty()) {
            file = s.file;
            escaped = Escaped(s.file);
        }
        out += "splice ";
        out += escaped;
        for (const std::int64_t n : {std::int64_t(s.op), std::int64_t(s.place), std::int64_t(s.length)})
            AppendNumber(out, n);
        out += '\t';
        AppendHash(out, s.beforeHash);
        out += '\t';
        AppendHash(out, s.afterHash);
        for (const std::int64_t n : {std::int64_t(s.changedBy), std::int64_t(s.changedOp), s.offset})
            AppendNumber(out, n);
        out += '\n';
    }
    for (const RecordedFile& f : p.files)
        out += std::string(f.kind == RecordedFile::Kind::Created ? "created " : "copied ") + Escaped(f.file) +
               "\t" + (f.existed ? "1" : "0") + "\t" + HashText(f.hash) + "\t" + Escaped(f.backup) + "\n";
    for (const std::string& f : p.folders)
        out += "folder " + Escaped(f) + "\n";
    for (const std::string& b : p.backups)
        out += "backup " + Escaped(b) + "\n";
    for (const RecordedPatch::Edited& e : p.edited)
        out += "edited " + Escaped(e.file) + "\t" + HashText(e.hash) + "\n";
    // Closes the block. Without this line ParseRecord refuses the record, which is how a text cut
    // off inside an entry is noticed.
    out += "end\n";
}

// One line of the record, read into the entry being read (or the record's own lines outside one).
class LineReader {
public:
    // Keeps a reference, so the record must outlive the reader.
    explicit LineReader(InstallRecord& record) : record_(record) {}
    // False with the problem of the line.
    bool Read(std::string_view key, std::string_view rest, std::string& problem);
    bool Open() const { return patch_ != nullptr; }

private:
    bool Top(std::string_view key, const std::vector<std::string_view>& f, std::string& problem);
    bool InPatch(std::string_view key, const std::vector<std::string_view>& f, std::string& problem);
    InstallRecord& record_;
    // The entry being read, or null between entries. It points into record_.patches, which grows
    // only in Top, and Top runs only while this is null.
    RecordedPatch* patch_ = nullptr;
};

bool LineReader::Read(std::string_view key, std::string_view rest, std::string& problem) {
    const std::vector<std::string_view> f = Fields(rest);
    // The open entry decides which keys are known: "state" inside a block or "title" outside one
    // is refused.
    return patch_ ? InPatch(key, f, problem) : Top(key, f, problem);
}

bool LineReader::Top(std::string_view key, const std::vector<std::string_view>& f, std::string& problem) {
    std::uint64_t a = 0, b = 0;
    if (key == "next" && f.size() == 1 && ParseNumber(f[0], a) && a > 0 && a < 0x7fffffff) {
        record_.nextId = static_cast<long>(a);
        return true;
    }
    std::string file;
    if (key == "state" && f.size() == 3 && Unescaped(f[0], file) && ParseNumber(f[1], a) &&
        ParseHashText(f[2], b)) {
        record_.states.push_back({file, a, b});
        return true;
    }
    long id = 0;
    if (key == "patch" && f.size() == 1 && ParseId(f[0], id) && id > 0) {
        // Find stops at the first match, so a second entry with the same number could not be
        // reached by it.
        if (record_.Find(id)) {
            problem = "the mod-patch number " + std::to_string(id) + " is there twice";
            return false;
        }
        record_.patches.emplace_back();
        patch_ = &record_.patches.back();
        patch_->id = id;
        return true;
    }
    problem = "this line is not understood";
    return false;
}

bool LineReader::InPatch(std::string_view key, const std::vector<std::string_view>& f, std::string& problem) {
    RecordedPatch& p = *patch_;
    std::uint64_t n[4] = {};
    std::string text;
    bool ok = false;
    // The line "end" has no space, so its rest is empty and arrives as a single empty field.
    if (key == "end" && f.size() == 1 && f[0].empty()) {
        patch_ = nullptr;
        return true;
    } else if (key == "title" || key == "source" || key == "time") {
        ok = f.size() == 1 && Unescaped(f[0], key == "title" ? p.title : key == "source" ? p.source : p.time);
    } else if (key == "installed") {
        ok = f.size() == 1 && (f[0] == "0" || f[0] == "1");
        // Testing `ok` first keeps f[0] from deciding the value when the line is malformed.
        p.installed = ok && f[0] == "1";
    } else if (key == "depends") {
        long id = 0;
        ok = f.size() == 1 && ParseId(f[0], id) && id > 0;
        // Here and in the branches below the item is added even when the line was bad; ParseRecord
        // then empties the whole record.
        p.dependsOn.push_back(id);
    } else if (key == "splice") {
        RecordedSplice s;
        // The operation number runs from 1 to 32767. Place and length must each stay below 2^62
        // and their sum must not wrap, so later arithmetic and the signed form used in FormatPatch
        // hold them exactly.
        ok = f.size() == 9 && Unescaped(f[0], s.file) && ParseNumber(f[1], n[0]) && n[0] > 0 &&
             n[0] < 0x8000 && ParseNumber(f[2], s.place) && ParseNumber(f[3], s.length) &&
             ParseHashText(f[4], s.beforeHash) && ParseHashText(f[5], s.afterHash) &&
             ParseId(f[6], s.changedBy) && ParseId(f[7], s.changedOp) && ParseSigned(f[8], s.offset) &&
             s.place + s.length >= s.place && s.place < (std::uint64_t(1) << 62) &&
             s.length < (std::uint64_t(1) << 62);
        s.op = static_cast<long>(n[0]);
        p.splices.push_back(std::move(s));
    } else if (key == "created" || key == "copied") {
        RecordedFile r;
        r.kind = key == "created" ? RecordedFile::Kind::Created : RecordedFile::Kind::Copied;
        ok = f.size() == 4 && Unescaped(f[0], r.file) && (f[1] == "0" || f[1] == "1") &&
             ParseHashText(f[2], r.hash) && Unescaped(f[3], r.backup);
        // The size is checked again because a line with too few fields also gets here.
        r.existed = f.size() > 1 && f[1] == "1";
        p.files.push_back(std::move(r));
    } else if (key == "folder" || key == "backup") {
        // An empty folder or backup name is refused, while the backup field of a "created" or
        // "copied" line may be empty.
        ok = f.size() == 1 && Unescaped(f[0], text) && !text.empty();
        (key == "folder" ? p.folders : p.backups).push_back(text);
    } else if (key == "edited") {
        RecordedPatch::Edited e;
        ok = f.size() == 2 && Unescaped(f[0], e.file) && ParseHashText(f[1], e.hash);
        p.edited.push_back(std::move(e));
    }
    // A key that matched no branch left `ok` false and ends here too.
    if (!ok)
        problem = "this line is not understood";
    return ok;
}

} // namespace

RecordedPatch* InstallRecord::Find(long id) {
    for (RecordedPatch& p : patches)
        if (p.id == id)
            return &p;
    return nullptr;
}

const RecordedPatch* InstallRecord::Find(long id) const {
    // The non-const Find only reads, so casting const away lets one loop serve both forms.
    return const_cast<InstallRecord*>(this)->Find(id);
}

// Compares the source exactly, case included, and returns the earliest match or null.
RecordedPatch* InstallRecord::BySource(const std::string& source) {
    for (RecordedPatch& p : patches)
        if (p.source == source)
            return &p;
    return nullptr;
}

const RecordedState* InstallRecord::StateOf(const std::string& file) const {
    for (const RecordedState& s : states)
        if (s.file == file)
            return &s;
    return nullptr;
}

// Overwrites the state of a known file in place, so repeated calls do not pile up entries for it.
void InstallRecord::SetState(const std::string& file, std::uint64_t size, std::uint64_t hash) {
    for (RecordedState& s : states)
        if (s.file == file) {
            s.size = size;
            s.hash = hash;
            return;
        }
    states.push_back({file, size, hash});
}

std::string RecordFilePath(const std::string& gamePath) {
    return RecordDirPath(gamePath) + platform::kSeparator + kFileName;
}

std::string FormatRecord(const InstallRecord& record) {
    std::string out(kHeader);
    out += "\nnext " + Number(static_cast<std::uint64_t>(record.nextId)) + "\n";
    for (const RecordedState& s : record.states)
        out += "state " + Escaped(s.file) + "\t" + Number(s.size) + "\t" + HashText(s.hash) + "\n";
    for (const RecordedPatch& p : record.patches)
        FormatPatch(p, out);
    return out;
}

// Strict by design of its checks: one line that is not understood fails the whole text, and
// `problem` then says why.
bool ParseRecord(std::string_view text, InstallRecord& record, std::string& problem) {
    record = {};
    LineReader reader(record);
    std::size_t lineNumber = 0;
    for (std::size_t start = 0; start < text.size();) {
        // The last line may lack its newline; it then runs to the end of the text.
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        // Accepts CRLF line ends. No field loses a character by it, because Escaped writes a
        // carriage return as "%0D".
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (lineNumber == 1) {
            if (line != kHeader) {
                problem = "it is not an install record of this version";
                record = {};
                return false;
            }
            continue;
        }
        // Only the first space separates key from rest, so titles and paths may contain spaces. A
        // blank line gives an empty key and is refused.
        const std::size_t space = line.find(' ');
        const std::string_view key = line.substr(0, space);
        const std::string_view rest = space == std::string_view::npos ? "" : line.substr(space + 1);
        if (!reader.Read(key, rest, problem)) {
            problem = "line " + std::to_string(lineNumber) + ": " + problem;
            record = {};
            return false;
        }
    }
    std::string missing;
    if (lineNumber == 0)
        missing = "it is empty";
    else if (reader.Open())
        missing = "it ends inside the entry of a mod-patch";
    // Checked after the last line, so it does not matter where "next" stood. With "next 3",
    // entries 1 and 2 pass and entry 3 fails, as its number would be given out again.
    for (const RecordedPatch& p : record.patches)
        if (p.id >= record.nextId)
            missing = "the mod-patch number " + std::to_string(p.id) + " is not below the next number";
    if (!missing.empty()) {
        problem = missing;
        record = {};
        return false;
    }
    return true;
}

// A missing file is a success with an empty record and `exists` false. `damaged`, which may be
// null, is set only when the file was read but did not parse, so callers can tell that from a
// failed read.
bool LoadRecord(const std::string& gamePath, InstallRecord& record, bool& exists, std::string& problem,
                bool* damaged) {
    if (damaged)
        *damaged = false;
    record = {};
    const std::string path = RecordFilePath(gamePath);
    exists = platform::KindOf(path) != platform::PathKind::Missing;
    if (!exists)
        return true;
    std::string text;
    if (FileResult read = TryReadFile(path, text); !read) {
        problem = "The install record \"" + path + "\" cannot be read: " + read.error;
        return false;
    }
    if (!ParseRecord(text, record, problem)) {
        if (damaged)
            *damaged = true;
        problem = "The install record \"" + path + "\" is damaged (" + problem + ").";
        return false;
    }
    return true;
}

std::string RecordTimeNow() {
    const std::time_t now = std::time(nullptr);
    // The two calls take their arguments in opposite order. Both fill this local struct instead of
    // a shared buffer.
    std::tm tm{};
#ifdef _WIN32
    gmtime_s(&tm, &now);
#else
    gmtime_r(&now, &tm);
#endif
    char text[32];
    // UTC, as the closing "Z" says, in a form such as 2001-02-03T04:05:06Z: 20 characters, within
    // the buffer. Such texts sort by time.
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

} // namespace zarn
