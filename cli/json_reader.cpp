/*
 * Parses a complete JSON text into a tree of JsonValue by recursive descent. ParseJson creates a
 * Reader for one text; Document calls Value, which picks the kind from the first character and
 * calls itself for members and items. The methods share one read position, which moves on as text
 * is consumed, along with the current line and its start, from which values and errors get their
 * place. The first mistake ends the parse with a JsonError, so no partial tree is returned.
 */
#include "cli/json_reader.h"

namespace zarn {
namespace {

// Bounds the recursion in Value so that a deeply nested text ends in an error instead of
// exhausting the stack. The outermost value has depth 0, so depth 100 is accepted and 101 fails.
constexpr int kMaxDepth = 100;

// Holds only a view, so the text must outlive the Reader; strings in the result are copies. A
// Reader is good for one Document call, as the position is not reset.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    JsonValue Document() {
        // Skips a UTF-8 byte order mark. Moving lineStart_ as well makes the first character after
        // it column 1, not 4.
        if (text_.substr(0, 3) == "\xEF\xBB\xBF")
            pos_ = lineStart_ = 3;
        JsonValue value = Value(0);
        SkipBlanks();
        if (pos_ < text_.size())
            Fail("unexpected text after the end of the document");
        return value;
    }

private:
    // Line breaks can only stand between tokens (a string holds none unescaped), so SkipBlanks counts lines.
    [[noreturn]] void Fail(const std::string& message) const {
        // Columns start at 1 and count bytes, so a character of two UTF-8 bytes advances them by
        // two.
        throw JsonError(line_, static_cast<int>(pos_ - lineStart_) + 1, message);
    }

    void SkipBlanks() {
        while (pos_ < text_.size() &&
               (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\r' || text_[pos_] == '\n')) {
            // Only '\n' counts as a line break, so "\r\n" is one line and not two.
            if (text_[pos_++] == '\n') {
                ++line_;
                lineStart_ = pos_;
            }
        }
    }

    // Does not skip blanks first. Number relies on that: "- 1" must not be read as -1.
    bool Take(char c) {
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }

    void Expect(char c, const char* what) {
        SkipBlanks();
        if (!Take(c))
            Fail(std::string("expected ") + what);
    }

    // Must run after SkipBlanks and before anything is consumed, so that the place is that of the
    // value's first character.
    void Mark(JsonValue& value) const {
        value.line = line_;
        value.column = static_cast<int>(pos_ - lineStart_) + 1;
    }

    JsonValue Value(int depth) {
        if (depth > kMaxDepth)
            Fail("nested too deeply");
        SkipBlanks();
        JsonValue value;
        Mark(value);
        if (pos_ >= text_.size())
            Fail("unexpected end of the document");
        const char c = text_[pos_];
        if (c == '{') {
            ++pos_;
            value.kind = JsonValue::Kind::Object;
            SkipBlanks();
            if (Take('}'))
                return value;
            // After a comma the loop demands another member, so "{"a":1,}" fails at the brace.
            // Arrays refuse a trailing comma likewise, through Value.
            do {
                SkipBlanks();
                if (pos_ >= text_.size() || text_[pos_] != '"')
                    Fail("expected a member name in double quotes");
                std::string name = String();
                Expect(':', "':' after a member name");
                // Members stay in document order, and a repeated name is added again, not merged
                // or refused.
                value.members.push_back({std::move(name), Value(depth + 1)});
                SkipBlanks();
            } while (Take(','));
            if (!Take('}'))
                Fail("expected ',' or '}' in an object");
        } else if (c == '[') {
            ++pos_;
            value.kind = JsonValue::Kind::Array;
            SkipBlanks();
            if (Take(']'))
                return value;
            do {
                value.items.push_back(Value(depth + 1));
                SkipBlanks();
            } while (Take(','));
            if (!Take(']'))
                Fail("expected ',' or ']' in an array");
        } else if (c == '"') {
            value.kind = JsonValue::Kind::String;
            value.text = String();
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            value.kind = JsonValue::Kind::Number;
            // The number stays as it was written, so nothing is rounded and no range can overflow
            // here; converting is left to the user of the value.
            value.text = Number();
        } else if (Word("true")) {
            value.kind = JsonValue::Kind::Bool;
            value.boolean = true;
        } else if (Word("false")) {
            value.kind = JsonValue::Kind::Bool;
        } else if (Word("null")) {
            value.kind = JsonValue::Kind::Null;
        } else {
            Fail("expected a value");
        }
        return value;
    }

    // Consumes the word only on a full match and does not look at what follows. In "truex" the
    // "true" is taken, and the caller then fails on the "x".
    bool Word(std::string_view word) {
        if (text_.substr(pos_, word.size()) != word)
            return false;
        pos_ += word.size();
        return true;
    }

    std::string Number() {
        const std::size_t start = pos_;
        auto digits = [&] {
            std::size_t from = pos_;
            while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9')
                ++pos_;
            return pos_ - from;
        };
        Take('-');
        // A leading zero must be the whole integer part: "0.5" and "-0" pass, "01" fails.
        if (Take('0')) {
            if (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9')
                Fail("a number may not have leading zeros");
        } else if (digits() == 0) {
            Fail("expected digits");
        }
        // digits() runs only when the point was taken, and at least one digit must follow: "1." is
        // refused.
        if (Take('.') && digits() == 0)
            Fail("expected digits after '.'");
        if (Take('e') || Take('E')) {
            if (!Take('+'))
                Take('-');
            if (digits() == 0)
                Fail("expected digits in the exponent");
        }
        return std::string(text_.substr(start, pos_ - start));
    }

    unsigned Hex4() {
        unsigned code = 0;
        for (int i = 0; i < 4; ++i, ++pos_) {
            if (pos_ >= text_.size())
                Fail("unexpected end in a \\u escape");
            const char h = text_[pos_];
            code <<= 4;
            if (h >= '0' && h <= '9')
                code |= static_cast<unsigned>(h - '0');
            else if (h >= 'a' && h <= 'f')
                code |= static_cast<unsigned>(h - 'a' + 10);
            else if (h >= 'A' && h <= 'F')
                code |= static_cast<unsigned>(h - 'A' + 10);
            else
                Fail("expected four hex digits after \\u");
        }
        return code;
    }

    // Expects a code point up to 0x10FFFF that is no surrogate, which String ensures. 0xE9 takes
    // the two-byte form: 0xC0 | 3 and 0x80 | 0x29 give C3 A9.
    static void AppendUtf8(std::string& out, unsigned code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    std::string String() {
        ++pos_; // the opening quote
        std::string out;
        for (;;) {
            if (pos_ >= text_.size())
                Fail("unterminated string");
            const char c = text_[pos_];
            if (c == '"') {
                ++pos_;
                return out;
            }
            // The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 text, would
            // be negative and pass for control characters.
            if (static_cast<unsigned char>(c) < 0x20)
                Fail("a control character in a string must be written as an escape (\\n, \\r, \\t, \\u...)");
            if (c != '\\') {
                out += c;
                ++pos_;
                continue;
            }
            ++pos_;
            if (pos_ >= text_.size())
                Fail("unterminated string");
            const char e = text_[pos_++];
            switch (e) {
            case '"':
            case '\\':
            case '/':
                out += e;
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                unsigned code = Hex4();
                // Surrogates are valid only as a high one directly followed by an escaped low one;
                // a lone half has no UTF-8 form.
                if (code >= 0xDC00 && code <= 0xDFFF)
                    Fail("a low surrogate without its high surrogate");
                if (code >= 0xD800 && code <= 0xDBFF) {
                    if (!Word("\\u"))
                        Fail("a high surrogate without its low surrogate");
                    unsigned low = Hex4();
                    if (low < 0xDC00 || low > 0xDFFF)
                        Fail("a high surrogate without its low surrogate");
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                }
                AppendUtf8(out, code);
                break;
            }
            default:
                // Steps back so that the error's column points at the unknown letter.
                --pos_;
                Fail(std::string("unknown escape \\") + e);
            }
        }
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    int line_ = 1;
    // Offset of the first byte of the current line; pos_ minus this, plus one, is the column.
    std::size_t lineStart_ = 0;
};

} // namespace

JsonError::JsonError(int l, int c, const std::string& message)
    : std::runtime_error(message), line(l), column(c) {}

// Throws JsonError for any text that is not exactly one JSON value, an empty text included.
JsonValue ParseJson(std::string_view text) {
    return Reader(text).Document();
}

// The names carry their article so that they fit into a sentence. Object leaves the switch and
// returns at the end, which gives every path a result without a default label.
const char* KindName(JsonValue::Kind kind) {
    switch (kind) {
    case JsonValue::Kind::Null:
        return "null";
    case JsonValue::Kind::Bool:
        return "a boolean";
    case JsonValue::Kind::Number:
        return "a number";
    case JsonValue::Kind::String:
        return "a string";
    case JsonValue::Kind::Array:
        return "an array";
    case JsonValue::Kind::Object:
        break;
    }
    return "an object";
}

} // namespace zarn
