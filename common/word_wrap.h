#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zarn {

// The words of a text (split at blanks) in lines of at most `width` characters, for help texts: the
// text goes on from `column` of its first line, and every further line starts after `indent`
// blanks. A word longer than a line stands alone on its line. No line break at the end.
inline std::string WrapWords(std::string_view text, std::size_t width, std::size_t indent = 0,
                             std::size_t column = 0) {
    std::string out;
    bool lineStart = true;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find(' ', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view word = text.substr(start, end - start);
        if (!lineStart && column + 1 + word.size() > width) {
            out += "\n" + std::string(indent, ' ');
            column = indent;
            lineStart = true;
        }
        if (!lineStart) {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
        lineStart = false;
        start = end + 1;
    }
    return out;
}

} // namespace zarn
