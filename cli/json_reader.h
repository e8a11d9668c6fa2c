#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zarn {

struct JsonMember;

// A JSON value as read. Strings are bytes: an escape gives the UTF-8 bytes of its character, and
// every other byte of a string (from 128 up as well) is taken as it stands, so a text in UTF-8 or in
// an 8-bit code page comes through unchanged. Numbers keep their text.
struct JsonValue {
    enum class Kind { Null, Bool, Number, String, Array, Object };
    Kind kind = Kind::Null;
    bool boolean = false;
    std::string text; // a string's bytes, or a number as written
    std::vector<JsonValue> items;
    std::vector<JsonMember> members; // in order, duplicates kept
    int line = 1, column = 1;        // where the value begins
};

// One member of an object. A named type rather than std::pair: a pair needs its JsonValue complete,
// which it is not inside JsonValue itself (clang rejects that).
struct JsonMember {
    std::string first;
    JsonValue second;
};

// A syntax error, with the line and column (from 1, in bytes) where it was found.
struct JsonError : std::runtime_error {
    JsonError(int line, int column, const std::string& message);
    int line, column;
};

// Reads one JSON text (RFC 8259), optionally after a UTF-8 byte-order mark. Throws JsonError.
JsonValue ParseJson(std::string_view text);

// The name of a kind, for messages ("a string", "an object", ...).
const char* KindName(JsonValue::Kind kind);

} // namespace zarn
