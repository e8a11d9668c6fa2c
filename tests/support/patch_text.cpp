/*
 * Builds the text of mod-patches for tests, with CRLF line ends around the given texts. PatchText
 * gathers key lines and blocks in two separate strings that str() joins, so calls for keys and
 * blocks may be mixed and the keys still come first. MakePatch writes a whole patch from lists in
 * one go, and both ways share the Block helpers.
 */
#include "patch_text.h"

namespace zarn::test {

// The line end before the end marker is added here, so an empty text leaves one empty line between
// the markers.
std::string Block(const std::string& header, const std::string& text) {
    return header + "\r\n**Begin**\r\n" + text + "\r\n**End**\r\n\r\n";
}

std::string Block(const std::string& kind, long number, const std::string& text) {
    return Block("[" + kind + std::to_string(number) + "]", text);
}

PatchText& PatchText::Key(const std::string& key, const std::string& value) {
    info_ += key + "=" + value + "\r\n";
    return *this;
}

// The numbers are written as given and not compared with the entries added, so a test can state
// counts that differ.
PatchText& PatchText::Counts(int ops, int creates) {
    return Key("NumOperations", std::to_string(ops)).Key("NumCreate", std::to_string(creates));
}

PatchText& PatchText::Op(int n, const std::string& file, const std::string& search,
                         const std::string& replace) {
    Key("FileName" + std::to_string(n), file);
    return Raw(Block("Search", n, search) + Block("Replace", n, replace));
}

PatchText& PatchText::Create(int m, const std::string& file, const std::string& text) {
    Key("CreateFileName" + std::to_string(m), file);
    return Raw(Block("Create", m, text));
}

PatchText& PatchText::Raw(const std::string& text) {
    body_ += text;
    return *this;
}

std::string PatchText::str() const {
    return "[Info]\r\nTitle=T\r\nDescription=D\r\n" + info_ + "\r\n" + body_;
}

std::string MakePatch(const std::vector<SearchReplace>& ops, const std::vector<CreateEntry>& creates,
                      const std::string& copyPath) {
    // Here the counts come from the lists themselves. Numbers start at 1, so ops[0] becomes
    // FileName1, [Search1] and [Replace1].
    std::string s = "[Info]\r\nTitle=Test\r\nDescription=D\r\nNumOperations=" + std::to_string(ops.size()) +
                    "\r\nNumCreate=" + std::to_string(creates.size()) + "\r\n";
    if (!copyPath.empty())
        s += "CopyPath=" + copyPath + "\r\n";
    for (std::size_t i = 0; i < ops.size(); ++i)
        s += "FileName" + std::to_string(i + 1) + "=" + ops[i].file + "\r\n";
    for (std::size_t i = 0; i < creates.size(); ++i)
        s += "CreateFileName" + std::to_string(i + 1) + "=" + creates[i].file + "\r\n";
    s += "\r\n";
    for (std::size_t i = 0; i < ops.size(); ++i)
        s += Block("Search", static_cast<long>(i) + 1, ops[i].search) +
             Block("Replace", static_cast<long>(i) + 1, ops[i].replace);
    for (std::size_t i = 0; i < creates.size(); ++i)
        s += Block("Create", static_cast<long>(i) + 1, creates[i].text);
    return s;
}

} // namespace zarn::test
