#include "common/code_page.h"

#include "common/ascii.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#endif

namespace zarn {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD"; // U+FFFD in UTF-8

// The length of the UTF-8 sequence that starts with this byte (1 for a stray byte).
std::size_t SequenceLength(unsigned char lead) {
    if (lead >= 0xF0 && lead < 0xF8)
        return 4;
    if (lead >= 0xE0)
        return lead < 0xF0 ? 3 : 1;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

char32_t DecodeAt(std::string_view s, std::size_t i) {
    const std::size_t n = SequenceLength(static_cast<unsigned char>(s[i]));
    if (n == 1 || i + n > s.size())
        return static_cast<unsigned char>(s[i]);
    char32_t c = static_cast<unsigned char>(s[i]) & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k)
        c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    return c;
}

std::size_t CharactersBefore(std::string_view s, std::size_t offset) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < offset; i += SequenceLength(static_cast<unsigned char>(s[i])))
        ++count;
    return count;
}

Local8Result Refused(std::string_view utf8, std::size_t offset, int codePage) {
    Local8Result r;
    r.ok = false;
    r.codePoint = DecodeAt(utf8, offset);
    r.position = CharactersBefore(utf8, offset) + 1;
    char number[16];
    std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(r.codePoint));
    r.message = "The character " + std::string(number) + " at position " + std::to_string(r.position) +
                " cannot be written in code page " + std::to_string(codePage) +
                ", the 8-bit code page of mod-patches on this system.";
    return r;
}

#ifndef _WIN32

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The length of the well-formed UTF-8 sequence at i (no overlong forms, no surrogates, nothing
// beyond U+10FFFF); 0 when the bytes there form none.
std::size_t WellFormedAt(std::string_view s, std::size_t i) {
    const auto at = [&](std::size_t k) {
        return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0u;
    };
    const unsigned lead = at(0);
    const auto tail = [&](std::size_t k) { return at(k) >= 0x80 && at(k) <= 0xBF; };
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return tail(1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        const unsigned low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
        return at(1) >= low && at(1) <= high && tail(2) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const unsigned low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
        return at(1) >= low && at(1) <= high && tail(2) && tail(3) ? 4 : 0;
    }
    return 0;
}

// What Windows makes of the bytes that the C library's tables of its single-byte code pages leave
// out (measured with MultiByteToWideChar under Wine, whose tables are Windows' own): an undefined
// byte from 0x80 to 0x9F stands for the control character of its number, the other undefined bytes
// for characters of the private use area; 0xCA of 1255 is a Hebrew point missing from the C
// library's table. Every other byte the two decode alike.
constexpr std::pair<int, std::string_view> kControlBytes[] = {
    {874, "\x81\x82\x83\x84\x86\x87\x88\x89\x8A\x8B\x8C\x8D\x8E\x8F\x90\x98\x99\x9A\x9B\x9C\x9D\x9E\x9F"},
    {1250, "\x81\x83\x88\x90\x98"},
    {1251, "\x98"},
    {1252, "\x81\x8D\x8F\x90\x9D"},
    {1253, "\x81\x88\x8A\x8C\x8D\x8E\x8F\x90\x98\x9A\x9C\x9D\x9E\x9F"},
    {1254, "\x81\x8D\x8E\x8F\x90\x9D\x9E"},
    {1255, "\x81\x8A\x8C\x8D\x8E\x8F\x90\x9A\x9C\x9D\x9E\x9F"},
    {1257, "\x81\x83\x88\x8A\x8C\x90\x98\x9A\x9C\x9F"},
    {1258, "\x81\x8A\x8D\x8E\x8F\x90\x9A\x9D\x9E"},
};
struct OtherByte {
    int codePage;
    unsigned char byte;
    char32_t character;
};
constexpr OtherByte kOtherBytes[] = {
    {874, 0xDB, 0xF8C1},  {874, 0xDC, 0xF8C2},  {874, 0xDD, 0xF8C3},  {874, 0xDE, 0xF8C4},
    {874, 0xFC, 0xF8C5},  {874, 0xFD, 0xF8C6},  {874, 0xFE, 0xF8C7},  {874, 0xFF, 0xF8C8},
    {1253, 0xAA, 0xF8F9}, {1253, 0xD2, 0xF8FA}, {1253, 0xFF, 0xF8FB}, {1255, 0xCA, 0x05BA},
    {1255, 0xD9, 0xF88D}, {1255, 0xDA, 0xF88E}, {1255, 0xDB, 0xF88F}, {1255, 0xDC, 0xF890},
    {1255, 0xDD, 0xF891}, {1255, 0xDE, 0xF892}, {1255, 0xDF, 0xF893}, {1255, 0xFB, 0xF894},
    {1255, 0xFC, 0xF895}, {1255, 0xFF, 0xF896}, {1257, 0xA1, 0xF8FC}, {1257, 0xA5, 0xF8FD},
};

// The character of such a byte; 0 when the byte is none of them.
char32_t WindowsOnlyCharacter(int codePage, unsigned char byte) {
    for (const auto& [page, bytes] : kControlBytes)
        if (page == codePage && bytes.find(static_cast<char>(byte)) != std::string_view::npos)
            return byte;
    for (const OtherByte& other : kOtherBytes)
        if (other.codePage == codePage && other.byte == byte)
            return other.character;
    return 0;
}

class Converter {
public:
    Converter(const std::string& to, const std::string& from) : cd_(::iconv_open(to.c_str(), from.c_str())) {}
    ~Converter() {
        if (ok())
            ::iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts from `in` on; returns the offset at which a sequence was refused, or npos when all went.
    std::size_t Run(std::string_view in, std::size_t start, std::string& out) {
        char* src = const_cast<char*>(in.data()) + start;
        std::size_t srcLeft = in.size() - start;
        char buffer[4096];
        for (;;) {
            char* dst = buffer;
            std::size_t dstLeft = sizeof buffer;
            // With all input taken, one call without input hands out what a stateful code page holds back.
            const bool flush = srcLeft == 0;
            const std::size_t r = flush ? ::iconv(cd_, nullptr, nullptr, &dst, &dstLeft)
                                        : ::iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            out.append(buffer, static_cast<std::size_t>(dst - buffer));
            if (r != static_cast<std::size_t>(-1)) {
                if (flush)
                    return std::string_view::npos;
                continue;
            }
            if (errno == E2BIG)
                continue;
            // Back to the initial state, handing out what the converter holds back first: the C
            // library's 1255 and 1258 keep the last letter to join it with a combining mark.
            dst = buffer;
            dstLeft = sizeof buffer;
            ::iconv(cd_, nullptr, nullptr, &dst, &dstLeft);
            out.append(buffer, static_cast<std::size_t>(dst - buffer));
            return static_cast<std::size_t>(src - in.data());
        }
    }

private:
    iconv_t cd_;
};

std::string IconvName(int codePage) {
    return "CP" + std::to_string(codePage);
}

// A single-byte code page as Windows reads it: every byte from 0x80 up by itself, so that, unlike
// the C library's converters of 1255 and 1258, no letter is joined with the combining mark after it.
struct SingleByteTable {
    char32_t characters[128] = {}; // of the bytes 0x80 to 0xFF
    std::unordered_map<char32_t, unsigned char> bytes;
};

// The table of one of the single-byte ANSI code pages (874, 1250 to 1258), made at its first use;
// null for every other code page.
const SingleByteTable* SingleByte(int codePage) {
    if (codePage != 874 && (codePage < 1250 || codePage > 1258))
        return nullptr;
    static std::mutex mutex;
    static std::map<int, std::unique_ptr<SingleByteTable>> tables;
    const std::lock_guard<std::mutex> lock(mutex);
    std::unique_ptr<SingleByteTable>& table = tables[codePage];
    if (table)
        return table.get();
    Converter convert("UTF-8", IconvName(codePage));
    if (!convert.ok())
        return nullptr;
    table = std::make_unique<SingleByteTable>();
    for (unsigned b = 0x80; b <= 0xFF; ++b) {
        const char byte = static_cast<char>(b);
        std::string utf8;
        char32_t c =
            convert.Run(std::string_view(&byte, 1), 0, utf8) == std::string_view::npos && !utf8.empty()
                ? DecodeAt(utf8, 0)
                : WindowsOnlyCharacter(codePage, static_cast<unsigned char>(b));
        if (c == 0)
            c = 0xFFFD;
        table->characters[b - 0x80] = c;
        if (c != 0xFFFD)
            table->bytes.emplace(c, static_cast<unsigned char>(b));
    }
    return table.get();
}

#endif

} // namespace

int AnsiCodePageOfLocale(std::string_view locale) {
    std::size_t end = locale.find_first_of("_.@");
    const std::string language = ToLowerAscii(locale.substr(0, end));
    std::string territory, modifier;
    if (end != std::string_view::npos && locale[end] == '_') {
        std::size_t stop = locale.find_first_of(".@", end + 1);
        territory =
            ToLowerAscii(locale.substr(end + 1, stop == std::string_view::npos ? stop : stop - end - 1));
    }
    if (std::size_t at = locale.find('@'); at != std::string_view::npos)
        modifier = ToLowerAscii(locale.substr(at + 1));

    struct Row {
        int codePage;
        std::string_view languages; // blank-separated
    };
    static constexpr Row kRows[] = {
        {1250, " cs hu pl ro sk sl hr sq bs tk sh "},
        {1251, " ru uk be bg mk kk ky tt mn ba sah tg "},
        {1253, " el "},
        {1254, " tr az uz "},
        {1255, " he iw "},
        {1256, " ar fa ur ps ug ckb "},
        {1257, " et lv lt "},
        {874, " th "},
        {932, " ja "},
        {949, " ko "},
        {1258, " vi "},
    };
    if (language == "sr")
        return modifier == "latin" || territory == "me" ? 1250 : 1251;
    if ((language == "uz" || language == "az") && modifier == "cyrillic")
        return 1251;
    if (language == "zh")
        return territory == "tw" || territory == "hk" || territory == "mo" ? 950 : 936;
    if (language.empty())
        return 1252;
    const std::string word = " " + language + " ";
    for (const Row& row : kRows)
        if (row.languages.find(word) != std::string_view::npos)
            return row.codePage;
    return 1252;
}

bool HasNonAscii(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return true;
    return false;
}

int SystemCodePage() {
#ifdef _WIN32
    return static_cast<int>(::GetACP());
#else
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"})
        if (const char* value = std::getenv(name); value && *value)
            return AnsiCodePageOfLocale(value);
    return 1252;
#endif
}

#ifdef _WIN32

namespace {
std::wstring Widen(std::string_view s, UINT codePage, DWORD flags) {
    std::wstring out(s.size(), L'\0');
    int n = ::MultiByteToWideChar(codePage, flags, s.data(), static_cast<int>(s.size()), out.data(),
                                  static_cast<int>(out.size()));
    out.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return out;
}
} // namespace

std::string Local8ToUtf8(std::string_view text, int codePage) {
    if (text.empty())
        return {};
    const std::wstring wide = Widen(text, static_cast<UINT>(codePage), 0);
    int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                                  nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr,
                          nullptr);
    return out;
}

Local8Result Utf8ToLocal8(std::string_view utf8, int codePage) {
    Local8Result result;
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t n = SequenceLength(static_cast<unsigned char>(utf8[i]));
        const std::wstring wide = Widen(utf8.substr(i, n), CP_UTF8, MB_ERR_INVALID_CHARS);
        char buffer[8];
        BOOL usedDefault = FALSE;
        int m = wide.empty() ? 0
                             : ::WideCharToMultiByte(static_cast<UINT>(codePage), WC_NO_BEST_FIT_CHARS,
                                                     wide.data(), static_cast<int>(wide.size()), buffer,
                                                     sizeof buffer, nullptr, &usedDefault);
        if (m <= 0 || usedDefault)
            return Refused(utf8, i, codePage);
        result.bytes.append(buffer, static_cast<std::size_t>(m));
        i += n;
    }
    return result;
}

std::string NativeFromPatch(std::string_view text) {
    return std::string(text);
}

std::string Utf8FromNative(std::string_view text) {
    return HasNonAscii(text) ? Local8ToUtf8(text, static_cast<int>(::GetACP())) : std::string(text);
}

TerminalEncoder::TerminalEncoder(int stream) {
    HANDLE handle = ::GetStdHandle(stream == 2 ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    // A console shows its own output code page (often the OEM one); a file or pipe gets ANSI text.
    if (handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode)) {
        const UINT console = ::GetConsoleOutputCP();
        if (console != 0 && console != ::GetACP()) {
            codePage_ = console;
            encoding_ = "CP" + std::to_string(console);
        }
    }
}

std::string TerminalEncoder::operator()(std::string_view native) const {
    if (codePage_ == 0 || !HasNonAscii(native))
        return std::string(native);
    const std::wstring wide = Widen(native, CP_ACP, 0);
    int n = ::WideCharToMultiByte(codePage_, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                  nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    ::WideCharToMultiByte(codePage_, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr,
                          nullptr);
    return out;
}

#else

std::string Local8ToUtf8(std::string_view text, int codePage) {
    std::string out;
    out.reserve(text.size());
    if (const SingleByteTable* table = SingleByte(codePage)) {
        for (char c : text) {
            const auto b = static_cast<unsigned char>(c);
            if (b < 0x80)
                out += c;
            else
                AppendUtf8(out, table->characters[b - 0x80]);
        }
        return out;
    }
    Converter convert("UTF-8", IconvName(codePage));
    if (!convert.ok()) {
        // A code page this C library does not know: ASCII passes, everything else is unknown.
        for (unsigned char c : text)
            out += c < 0x80 ? std::string(1, static_cast<char>(c)) : std::string(kReplacement);
        return out;
    }
    for (std::size_t at = 0; (at = convert.Run(text, at, out)) != std::string_view::npos; ++at)
        out += kReplacement;
    return out;
}

Local8Result Utf8ToLocal8(std::string_view utf8, int codePage) {
    Local8Result result;
    if (const SingleByteTable* table = SingleByte(codePage)) {
        result.bytes.reserve(utf8.size());
        for (std::size_t i = 0; i < utf8.size(); i += SequenceLength(static_cast<unsigned char>(utf8[i]))) {
            if (static_cast<unsigned char>(utf8[i]) < 0x80) {
                result.bytes += utf8[i];
                continue;
            }
            const auto it = table->bytes.find(DecodeAt(utf8, i));
            if (it == table->bytes.end())
                return Refused(utf8, i, codePage);
            result.bytes += static_cast<char>(it->second);
        }
        return result;
    }
    Converter convert(IconvName(codePage), "UTF-8");
    std::size_t at = std::string_view::npos;
    if (!convert.ok()) {
        for (std::size_t i = 0; i < utf8.size() && at == std::string_view::npos; ++i)
            if (static_cast<unsigned char>(utf8[i]) >= 0x80)
                at = i;
        if (at == std::string_view::npos)
            result.bytes = std::string(utf8);
    } else {
        at = convert.Run(utf8, 0, result.bytes);
    }
    if (at != std::string_view::npos)
        return Refused(utf8, at, codePage);
    return result;
}

std::string NativeFromPatch(std::string_view text) {
    return HasNonAscii(text) ? Local8ToUtf8(text, SystemCodePage()) : std::string(text);
}

std::string Utf8FromNative(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (const std::size_t n = WellFormedAt(text, i)) {
            out.append(text, i, n);
            i += n;
        } else {
            out += kReplacement;
            ++i;
        }
    }
    return out;
}

TerminalEncoder::TerminalEncoder(int) {
    // The locale's own encoding, asked of the C library without changing this program's locale.
    if (locale_t locale = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr))) {
        const std::string encoding = ::nl_langinfo_l(CODESET, locale);
        ::freelocale(locale);
        std::string folded;
        for (char c : ToLowerAscii(encoding))
            if (c != '-' && c != '_')
                folded += c;
        // The C locale is taken as a UTF-8 one, as a terminal set to it nearly always is.
        if (folded != "utf8" && encoding != "ANSI_X3.4-1968")
            encoding_ = encoding;
    }
}

TerminalEncoder TerminalEncoder::To(std::string encoding) {
    TerminalEncoder encoder;
    encoder.encoding_ = std::move(encoding);
    return encoder;
}

std::string TerminalEncoder::operator()(std::string_view native) const {
    if (encoding_.empty() || !HasNonAscii(native))
        return std::string(native);
    Converter convert(encoding_ + "//TRANSLIT", "UTF-8");
    if (!convert.ok())
        return std::string(native);
    std::string out;
    // Bytes that are no UTF-8 (a name in some 8-bit code page) are each written as "?".
    for (std::size_t at = 0; (at = convert.Run(native, at, out)) != std::string_view::npos; ++at)
        out += '?';
    return out;
}

#endif

} // namespace zarn
