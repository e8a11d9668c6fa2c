/*
 * Applies the splices in order to one text, each searching what the earlier ones left, and flags
 * those that matched.
 */
#include "splice.h"

#include "text_search.h"

namespace zarn {

std::string ApplySplices(std::string text, const std::vector<Splice>& splices, std::vector<bool>& applied) {
    applied.assign(splices.size(), false);
    std::vector<std::string_view> needle(1);
    for (std::size_t i = 0; i < splices.size(); ++i) {
        // An empty `from` matches at 0 of a non-empty text, which puts `to` in front.
        needle[0] = splices[i].from;
        const std::size_t at = FindFirstOccurrences(text, needle)[0];
        if (at == std::string_view::npos)
            continue;
        text.replace(at, splices[i].from.size(), splices[i].to);
        applied[i] = true;
    }
    return text;
}

} // namespace zarn
