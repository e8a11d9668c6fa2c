#include "core/block_locator.h"

#include "common/ascii.h"
#include "common/parallel.h"

#include <algorithm>

namespace zarn {
namespace {

constexpr std::string_view kKinds[3] = {"search", "replace", "create"};
constexpr long kMaxNumber = 32767;

// What one stretch of the text holds: the headers, begin markers and end markers that start in it,
// in the order of the text. Positions count from 1.
struct Found {
    struct Header {
        int kind;
        long number;
        std::size_t pos;
    };
    std::vector<Header> headers;
    std::vector<std::size_t> begins, ends;
};

// Scans the starts from `from` up to `to`; a header or marker may run on past `to`.
void Scan(std::string_view text, std::size_t from, std::size_t to, Found& found) {
    for (std::size_t p = text.find('[', from); p < to; p = text.find('[', p + 1)) {
        std::string_view rest = text.substr(p + 1);
        for (int k = 0; k < 3; ++k) {
            if (rest.size() < kKinds[k].size() ||
                !EqualsIgnoreCase(rest.substr(0, kKinds[k].size()), kKinds[k]))
                continue;
            std::string_view digits = rest.substr(kKinds[k].size());
            std::size_t n = 0;
            while (n < digits.size() && n < 6 && IsAsciiDigit(digits[n]))
                ++n;
            // "[search1]" is matched only by its own decimal form: no sign, blank or leading zero.
            if (n == 0 || n > 5 || n >= digits.size() || digits[n] != ']' || (digits[0] == '0' && n > 1))
                break;
            long number = 0;
            for (std::size_t i = 0; i < n; ++i)
                number = number * 10 + (digits[i] - '0');
            if (number <= kMaxNumber)
                found.headers.push_back({k, number, p + 1});
            break;
        }
    }
    // Every start of "**begin**" and of "**end**", any letter case, overlapping ones included. Both
    // begin with "**", which no letter folds into.
    constexpr std::string_view kBegin = "**begin**", kEnd = "**end**";
    for (std::size_t p = text.find("**", from); p < to; p = text.find("**", p + 1)) {
        std::string_view rest = text.substr(p);
        if (rest.size() >= kBegin.size() && EqualsIgnoreCase(rest.substr(0, kBegin.size()), kBegin))
            found.begins.push_back(p + 1);
        else if (rest.size() >= kEnd.size() && EqualsIgnoreCase(rest.substr(0, kEnd.size()), kEnd))
            found.ends.push_back(p + 1);
    }
}

std::size_t FirstAtOrAfter(const std::vector<std::size_t>& positions, std::size_t pos) {
    auto it = std::lower_bound(positions.begin(), positions.end(), pos);
    return it == positions.end() ? 0 : *it;
}

} // namespace

BlockIndex::BlockIndex(std::string_view text) {
    // A large text is scanned in stretches side by side, and what they found taken in text order.
    constexpr std::size_t kStretch = 1 << 20;
    const std::size_t stretches = std::max<std::size_t>(1, std::min(kMaxThreads, text.size() / kStretch));
    std::vector<Found> found(stretches);
    ForEachIndex(
        stretches,
        [&](std::size_t i) {
            const std::size_t from = text.size() * i / stretches, to = text.size() * (i + 1) / stretches;
            Scan(text, from, i + 1 == stretches ? std::string_view::npos : to, found[i]);
        },
        1);
    for (const Found& f : found) {
        for (const Found::Header& h : f.headers) {
            auto& table = headers_[h.kind];
            if (table.size() <= static_cast<std::size_t>(h.number))
                table.resize(static_cast<std::size_t>(h.number) + 1, 0);
            if (table[h.number] == 0)
                table[h.number] = h.pos; // a header counts at its first occurrence
        }
        begins_.insert(begins_.end(), f.begins.begin(), f.begins.end());
        ends_.insert(ends_.end(), f.ends.begin(), f.ends.end());
    }
}

std::size_t BlockIndex::Header(BlockKind kind, long number) const {
    const auto& table = headers_[static_cast<int>(kind)];
    if (number < 0 || static_cast<std::size_t>(number) >= table.size())
        return 0;
    return table[number];
}

std::size_t BlockIndex::BeginAt(std::size_t pos) const {
    return FirstAtOrAfter(begins_, pos);
}
std::size_t BlockIndex::EndAt(std::size_t pos) const {
    return FirstAtOrAfter(ends_, pos);
}

bool BlockText(std::string_view text, long b, long e, std::string_view& out) {
    long length = e - b - 13;
    if (length < 0)
        return false;
    std::size_t start = static_cast<std::size_t>(b + 11 - 1);
    out = start >= text.size() ? std::string_view() : text.substr(start, static_cast<std::size_t>(length));
    return true;
}

bool BlockText(std::string_view text, long b, long e, std::string& out) {
    std::string_view view;
    if (!BlockText(text, b, e, view))
        return false;
    out = view;
    return true;
}

} // namespace zarn
