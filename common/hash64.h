#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zarn {

// A fast 64-bit hash of bytes, the same on every system and in every version of the programs: the
// install record keeps it on disk. The algorithm is XXH64 with seed 0 (four lanes of eight bytes a
// round), so Hash64("") is 0xef46db3751d8e999. Not for anything that must resist an attacker.
std::uint64_t Hash64(std::string_view bytes);

// The hash as 16 lower-case hexadecimal digits, and back; false for anything else.
std::string HashText(std::uint64_t hash);
bool ParseHashText(std::string_view text, std::uint64_t& hash);

} // namespace zarn
