#pragma once

#include <string>
#include <vector>

// Mod-patches as the tests write them.
namespace zarn::test {

// A block as the maker writes it: its header as it stands in the file ("[Search1]"), the begin
// marker, the text, the end marker, each on a line of its own, and an empty line.
std::string Block(const std::string& header, const std::string& text);
// The same for a block of a kind ("Search", "Replace", "Create") and a number: "[Search1]".
std::string Block(const std::string& kind, long number, const std::string& text);

// A mod-patch built key by key and block by block: the Info keys (Title T, Description D first), an
// empty line, the blocks, as the maker lays it out.
class PatchText {
public:
    PatchText& Key(const std::string& key, const std::string& value);
    PatchText& Counts(int ops, int creates);
    // A Search & Replace entry: its FileName key and its two blocks.
    PatchText& Op(int n, const std::string& file, const std::string& search, const std::string& replace);
    PatchText& Create(int m, const std::string& file, const std::string& text);
    PatchText& Raw(const std::string& text);
    std::string str() const;

private:
    std::string info_, body_;
};

struct SearchReplace {
    std::string file, search, replace;
};
struct CreateEntry {
    std::string file, text;
};
// A whole mod-patch of these entries (Title Test, Description D), numbered in order; a support
// directory when `copyPath` is not empty.
std::string MakePatch(const std::vector<SearchReplace>& ops, const std::vector<CreateEntry>& creates = {},
                      const std::string& copyPath = "");

} // namespace zarn::test
