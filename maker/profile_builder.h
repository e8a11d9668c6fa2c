#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zarn {

// Builds the text that ProfileSetString (common/profile.h) leaves when it is called for one key after
// another, starting from `text`: byte for byte the same result, in time linear in the text and the
// keys. ProfileSetString scans the whole text for every key; this keeps the lines of the section and
// an index of its keys instead, so that a key that is not there yet costs one line appended.
// A value may hold line breaks (its lines then become lines of the text, as with ProfileSetString);
// a key may not.
class ProfileBuilder {
public:
    ProfileBuilder(std::string_view text, std::string_view section);
    void Set(std::string_view key, std::string_view value);
    std::string Text() const;

private:
    struct Line {
        std::string content, end; // end: "\r\n", "\r", "\n", or "" for a last line without a line end
    };
    void AddSection(std::string_view keyLine);
    void InsertLines(std::string_view keyLine);
    void ReplaceLine(std::size_t index, std::string_view keyLine);
    // Appends the lines of `text` to the section; a section line among them ends the section, and it
    // and everything after it (the rest of `text`, then `after`) go before the suffix.
    void AppendToBody(std::string_view text, std::string_view after);
    void Reindex();

    std::string section_;
    bool found_ = false;
    std::string prefix_;      // up to and including the section line; the whole text while !found_
    bool headerEnded_ = true; // the section line has a line end
    std::vector<Line> body_;  // the lines of the section
    std::string suffix_;      // from the next section line to the end
    std::unordered_map<std::string, std::size_t> keys_; // folded key name -> its first line in body_
    std::size_t insertAt_ = 0; // body_ index after the last non-empty line: where a new key goes
};

} // namespace zarn
