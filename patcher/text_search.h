#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace zarn {

// The position (from 0) of the first occurrence of every needle in the haystack, npos when absent,
// with exact comparison. An empty needle occurs at 0 of a haystack that is not empty and nowhere in
// an empty one. For case-insensitive searches pass lower-cased texts.
std::vector<std::size_t> FindFirstOccurrences(std::string_view haystack, const std::vector<std::string_view>& needles);

} // namespace zarn
