#include "maker/text_cleanup.h"

namespace zarn {

std::string FixSpacing(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != ' ') {
            out += text[i++];
            continue;
        }
        std::size_t run = 0;
        while (i < text.size() && text[i] == ' ')
            ++i, ++run;
        out.append(run / 3, '\t');
        out.append(run % 3, ' ');
    }
    return out;
}

std::string CleanFileName(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        switch (c) {
        case '/':
        case '\\':
        case '*':
        case '?':
        case '"':
        case '|':
        case '<':
        case '>':
        case ':':
            c = '-';
            break;
        default:
            break;
        }
    }
    return out;
}

std::string CrLfToSpace(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            out += ' ';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string LineBreaksToSpace(std::string_view text) {
    std::string out = CrLfToSpace(text);
    for (char& c : out)
        if (c == '\r' || c == '\n')
            c = ' ';
    return out;
}

int txtDescript_KeyPress(int keyAscii, MessagePort& port) {
    if (keyAscii != 13)
        return keyAscii;
    port.Beep();
    return 0;
}

} // namespace zarn
