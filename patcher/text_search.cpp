/*
 * Runs one forward search per needle over the whole haystack, so the results keep the needles'
 * order.
 */
#include "text_search.h"

namespace zarn {

std::vector<std::size_t> FindFirstOccurrences(std::string_view haystack, const std::vector<std::string_view>& needles) {
    std::vector<std::size_t> result;
    result.reserve(needles.size());
    for (std::string_view needle : needles) {
        // Handled apart because find would give 0 even for an empty haystack.
        if (needle.empty())
            result.push_back(haystack.empty() ? std::string_view::npos : 0);
        else
            result.push_back(haystack.find(needle));
    }
    return result;
}

} // namespace zarn
