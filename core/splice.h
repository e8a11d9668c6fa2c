#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zarn {

// One Search & Replace step as the install (search text → replace text) or the un-install (replace
// text → search text) makes it: the first exact occurrence of `from` is replaced by `to`.
struct Splice {
    std::string_view from, to;
};

// Applies the splices in order, each on the result of the one before, exactly as reading and writing
// the file once per step would. applied[i] tells whether splice i found its text; one that did not
// leaves the text as it was.
// With `edits`, every splice made is appended to it in the order made: its index and its place in the
// text as the splices before it left it.
struct SpliceEdit {
    std::size_t splice, at;
};
std::string ApplySplices(std::string text, const std::vector<Splice>& splices, std::vector<bool>& applied,
                         std::vector<SpliceEdit>* edits = nullptr);

} // namespace zarn
