#include "cli/json_writer.h"

#include "common/code_page.h"

#include <cstdio>

namespace zarn {
namespace {

void AppendEscape(std::string& out, unsigned unit) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "\\u%04x", unit & 0xFFFFu);
    out += buffer;
}

// Both conversions give valid UTF-8 only, so the sequences below are whole.
std::string JsonFromUtf8(const std::string& utf8) {
    std::string out = "\"";
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        switch (c) {
        case '"':
            out += "\\\"";
            continue;
        case '\\':
            out += "\\\\";
            continue;
        case '\n':
            out += "\\n";
            continue;
        case '\r':
            out += "\\r";
            continue;
        case '\t':
            out += "\\t";
            continue;
        default:
            break;
        }
        if (c < 0x20) {
            AppendEscape(out, c);
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            const std::size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
            // The shift leaves only the lead byte's payload bits: 0x1F, 0x0F or 0x07 for two,
            // three or four bytes. E2 82 AC starts at 2, becomes 0x82, then 0x20AC.
            unsigned cp = c & (0x7F >> n);
            for (std::size_t k = 1; k < n && i + k < utf8.size(); ++k)
                cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
            i += n - 1;
            if (cp >= 0x10000) {
                cp -= 0x10000;
                AppendEscape(out, 0xD800 + (cp >> 10));
                AppendEscape(out, 0xDC00 + (cp & 0x3FF));
            } else {
                AppendEscape(out, cp);
            }
        }
    }
    return out + "\"";
}

} // namespace

std::string JsonString(std::string_view text) {
    return JsonFromUtf8(Local8ToUtf8(text, SystemCodePage()));
}

std::string JsonNativeString(std::string_view text) {
    return JsonFromUtf8(Utf8FromNative(text));
}

} // namespace zarn
