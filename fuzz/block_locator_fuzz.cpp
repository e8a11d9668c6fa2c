// The block locator on any mod-patch text, against a plain reference: headers found by a search for
// their exact text, markers by comparing at every position, block texts cut character by character.
#include "common/ascii.h"
#include "core/block_locator.h"
#include "fuzz_support.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

using namespace zarn;

namespace {

constexpr std::string_view kKinds[3] = {"[search", "[replace", "[create"};

bool MatchesAt(std::string_view lower, std::size_t i, std::string_view marker) {
    return lower.size() >= marker.size() && i <= lower.size() - marker.size() &&
           lower.compare(i, marker.size(), marker) == 0;
}

// next[i] = the 1-based position of the first marker starting at index i or later, 0 when none.
std::vector<std::size_t> NextMarker(std::string_view lower, std::string_view marker) {
    std::vector<std::size_t> next(lower.size() + 1, 0);
    for (std::size_t i = lower.size(); i-- > 0;)
        next[i] = MatchesAt(lower, i, marker) ? i + 1 : next[i + 1];
    return next;
}

std::size_t ReferenceHeader(std::string_view lower, int kind, long number) {
    std::string header = std::string(kKinds[kind]) + std::to_string(number) + "]";
    std::size_t p = lower.find(header);
    return p == std::string_view::npos ? 0 : p + 1;
}

bool ReferenceBlockText(std::string_view text, long b, long e, std::string& out) {
    long length = e - b - 13;
    if (length < 0)
        return false;
    out.clear();
    for (long i = b + 10; i < b + 10 + length; ++i)
        if (i >= 0 && static_cast<std::size_t>(i) < text.size())
            out.push_back(text[static_cast<std::size_t>(i)]);
    return true;
}

void CheckBlockText(std::string_view text, long b, long e) {
    std::string got, want;
    bool whole = BlockText(text, b, e, got);
    ZARN_CHECK(whole == ReferenceBlockText(text, b, e, want));
    if (whole)
        ZARN_CHECK(got == want);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string lower = ToLowerAscii(text);
    const BlockIndex index(text);

    const auto nextBegin = NextMarker(lower, "**begin**");
    const auto nextEnd = NextMarker(lower, "**end**");
    for (std::size_t pos = 1; pos <= size + 1; ++pos) {
        ZARN_CHECK(index.BeginAt(pos) == nextBegin[pos - 1]);
        ZARN_CHECK(index.EndAt(pos) == nextEnd[pos - 1]);
    }
    ZARN_CHECK(index.BeginAt(0) == nextBegin[0]);
    ZARN_CHECK(index.BeginAt(size + 100) == 0);

    // The numbers worth asking for: small ones, and every run of digits after a header's start
    // (with leading zeros and signs as written), as far as the counts reach.
    std::set<long> numbers = {-1, 0, 32767};
    for (long n = 1; n <= 12; ++n)
        numbers.insert(n);
    for (std::size_t p = lower.find('['); p != std::string::npos; p = lower.find('[', p + 1)) {
        for (std::string_view kind : kKinds) {
            if (!MatchesAt(lower, p, kind))
                continue;
            long n = 0;
            for (std::size_t i = p + kind.size(); i < lower.size() && IsAsciiDigit(lower[i]) && n <= 32767;
                 ++i)
                n = n * 10 + (lower[i] - '0');
            if (n <= 32767)
                numbers.insert(n);
        }
    }
    for (int kind = 0; kind < 3; ++kind) {
        for (long n : numbers) {
            std::size_t h = index.Header(static_cast<BlockKind>(kind), n);
            ZARN_CHECK(h == (n < 0 ? 0 : ReferenceHeader(lower, kind, n)));
            if (h == 0)
                continue;
            // The block as the installer locates it, and the corner cases around its markers.
            long b = static_cast<long>(index.BeginAt(h));
            long e = b > 0 ? static_cast<long>(index.EndAt(static_cast<std::size_t>(b))) : 0;
            CheckBlockText(text, b, e);
            CheckBlockText(text, 0, e);
            CheckBlockText(text, b, b + 13);
            CheckBlockText(text, b, b + 12);
        }
    }
    CheckBlockText(text, static_cast<long>(size), static_cast<long>(size) + 40);
    CheckBlockText(text, 0, 13);
    return 0;
}
