#include "common/code_page.h"

#include "common/ascii.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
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
            ::iconv(cd_, nullptr, nullptr, nullptr, nullptr); // back to the initial state
            return static_cast<std::size_t>(src - in.data());
        }
    }

private:
    iconv_t cd_;
};

std::string IconvName(int codePage) {
    return "CP" + std::to_string(codePage);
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

#else

std::string Local8ToUtf8(std::string_view text, int codePage) {
    std::string out;
    out.reserve(text.size());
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

#endif

} // namespace zarn
