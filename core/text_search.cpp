#include "core/text_search.h"

#include "common/ascii.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace zarn {
namespace {

constexpr std::size_t npos = std::string_view::npos;

// Needles shorter than this go to the automaton.
constexpr std::size_t kMinSampledLength = 4;
// Lower bounds of the length bands of the sampling; each band gets its own pass.
constexpr std::size_t kBandStarts[] = {4, 12, 24, 48, 96, 192};
constexpr int kBandCount = static_cast<int>(std::size(kBandStarts));

template <std::size_t Q> inline uint64_t Load(const char* p) {
    if constexpr (Q == 8) {
        uint64_t v;
        std::memcpy(&v, p, 8);
        return v;
    } else {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
}

// The ASCII capitals of eight bytes at once turned to lower case.
inline uint64_t FoldAscii(uint64_t v) {
    const uint64_t low7 = v & 0x7F7F7F7F7F7F7F7Full;
    const uint64_t aboveZ = low7 + 0x2525252525252525ull; // high bit set from 'Z' + 1 up
    const uint64_t fromA = low7 + 0x3F3F3F3F3F3F3F3Full;  // high bit set from 'A' up
    const uint64_t upper = ~v & (fromA ^ aboveZ) & 0x8080808080808080ull;
    return v | (upper >> 2);
}

inline bool SameText(const char* a, const char* b, std::size_t n, Case letters) {
    if (letters == Case::Exact)
        return std::memcmp(a, b, n) == 0;
    for (std::size_t i = 0; i < n; ++i)
        if (ToLowerAscii(a[i]) != ToLowerAscii(b[i]))
            return false;
    return true;
}

// The probe stride of a pass: probes cost n / k and table entries k per needle, so k near
// sqrt(n / count); a needle of L bytes has L - q + 1 q-grams, so k can be no larger.
std::size_t SampleStride(std::size_t n, std::size_t count, std::size_t L, std::size_t q) {
    std::size_t k = 1;
    while ((k + 1) * (k + 1) * count <= n && k + 1 <= L - q + 1)
        ++k;
    return k;
}

int BandOf(std::size_t length) {
    int band = 0;
    while (band + 1 < kBandCount && length >= kBandStarts[band + 1])
        ++band;
    return band;
}

// One pass over the haystack for the needles of one length band, all at least L bytes long. Every
// needle puts the q-grams at k consecutive offsets of its text into a table; the haystack is probed
// at every k-th position only, and each occurrence of a needle has exactly one probe inside that
// stretch of it, which names the needle and where it starts. The comparisons of the candidates are
// counted; past a bound proportional to the texts the remaining needles go to the automaton, which
// keeps the whole linear. It is kept whole: the probe loop, the candidate checks and the count of
// comparisons share the tables and bounds that pieces of it would pass to each other in the innermost
// loop.
template <std::size_t q>
void SampledPass(std::string_view haystack, const std::vector<std::string_view>& needles,
                 const std::vector<uint32_t>& ids, std::size_t L, Case letters,
                 std::vector<std::size_t>& result) {
    const std::size_t n = haystack.size();
    const std::size_t k = SampleStride(n, ids.size(), L, q);
    const bool fold = letters == Case::IgnoreAscii;
    auto gramAt = [fold](const char* p) { return fold ? FoldAscii(Load<q>(p)) : Load<q>(p); };

    struct Entry {
        uint64_t gram;
        uint64_t tail;   // the needle's last q bytes: a second look before the whole comparison
        uint32_t slot;   // index into ids
        uint32_t offset; // of the q-gram in the needle
    };
    // Each needle puts in the k consecutive q-grams that the other needles of the band share least:
    // grams that many needles hold (indentation, keywords) are likely common in the haystack too.
    const std::size_t entryCount = ids.size() * k;
    int countBits = 6;
    while ((std::size_t{1} << countBits) < 2 * entryCount && countBits < 16)
        ++countBits;
    auto countSlot = [countBits](uint64_t gram) {
        return static_cast<std::size_t>((gram * 0xD6E8FEB86659FD93ull) >> (64 - countBits));
    };
    std::vector<uint32_t> shared(std::size_t{1} << countBits, 0);
    auto region = [&](std::string_view needle) { return std::min(needle.size(), 2 * L + q); };
    for (uint32_t id : ids) {
        std::string_view needle = needles[id];
        for (std::size_t o = 0, end = region(needle); o + q <= end; ++o)
            ++shared[countSlot(gramAt(needle.data() + o))];
    }
    std::vector<uint32_t> windowStart(ids.size(), 0);
    std::size_t needleBytes = 0, lastOffset = 0;
    std::vector<uint32_t> c;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        std::string_view needle = needles[ids[i]];
        needleBytes += needle.size();
        const std::size_t grams = region(needle) - q + 1; // at least k
        c.resize(grams);
        for (std::size_t o = 0; o < grams; ++o)
            c[o] = shared[countSlot(gramAt(needle.data() + o))];
        uint64_t sum = 0;
        for (std::size_t o = 0; o < k; ++o)
            sum += c[o];
        uint64_t best = sum;
        std::size_t bestStart = 0;
        for (std::size_t o = k; o < grams; ++o) {
            sum += c[o];
            sum -= c[o - k];
            if (sum < best) {
                best = sum;
                bestStart = o - k + 1;
            }
        }
        windowStart[i] = static_cast<uint32_t>(bestStart);
        lastOffset = std::max(lastOffset, bestStart + k - 1);
    }

    int bits = 4;
    while ((std::size_t{1} << bits) < 2 * entryCount)
        ++bits;
    auto bucketOf = [bits](uint64_t gram) {
        return static_cast<std::size_t>((gram * 0x9E3779B97F4A7C15ull) >> (64 - bits));
    };
    std::vector<uint32_t> heads((std::size_t{1} << bits) + 1, 0);
    std::vector<Entry> entries(entryCount);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const char* s = needles[ids[i]].data();
        for (std::size_t o = windowStart[i]; o < windowStart[i] + k; ++o)
            ++heads[bucketOf(gramAt(s + o))];
    }
    // One bit per bucket that holds anything: most probes stop at this small table.
    std::vector<uint64_t> used((heads.size() + 63) / 64, 0);
    for (std::size_t b = 0; b + 1 < heads.size(); ++b)
        if (heads[b] != 0)
            used[b / 64] |= uint64_t{1} << (b % 64);
    for (std::size_t b = 1; b < heads.size(); ++b)
        heads[b] += heads[b - 1];
    for (std::size_t i = ids.size(); i-- > 0;) {
        std::string_view needle = needles[ids[i]];
        const uint64_t tail = gramAt(needle.data() + needle.size() - q);
        for (std::size_t o = windowStart[i] + k; o-- > windowStart[i];) {
            const uint64_t g = gramAt(needle.data() + o);
            entries[--heads[bucketOf(g)]] = {g, tail, static_cast<uint32_t>(i), static_cast<uint32_t>(o)};
        }
    }

    std::vector<std::size_t> doneAt(ids.size(), npos); // the probe that found the needle
    std::size_t remaining = ids.size();
    const std::size_t budget = 4 * (n + needleBytes) + 1024;
    std::size_t work = 0;
    const char* text = haystack.data();
    const std::size_t lastProbe = n - q; // n >= L >= q here
    for (std::size_t p = 0; p <= lastProbe; p += k) {
        const uint64_t g = gramAt(text + p);
        const std::size_t b = bucketOf(g);
        if ((used[b / 64] & (uint64_t{1} << (b % 64))) == 0)
            continue;
        for (uint32_t e = heads[b]; e < heads[b + 1]; ++e) {
            const Entry& en = entries[e];
            if (en.gram != g || en.offset > p)
                continue;
            ++work;
            if (doneAt[en.slot] < p)
                continue;
            const std::size_t start = p - en.offset;
            std::string_view needle = needles[ids[en.slot]];
            if (needle.size() > n - start || (doneAt[en.slot] == p && result[ids[en.slot]] <= start) ||
                gramAt(text + start + needle.size() - q) != en.tail)
                continue;
            work += needle.size();
            if (SameText(needle.data(), text + start, needle.size(), letters)) {
                if (doneAt[en.slot] == npos)
                    --remaining;
                doneAt[en.slot] = p;
                result[ids[en.slot]] = start;
            }
        }
        if (remaining == 0)
            return;
        if (work > budget) {
            // No needle that this probe did not find before has an occurrence that starts before
            // its window could have reached this probe.
            const std::size_t from = p > lastOffset + k ? p - lastOffset - k : 0;
            std::vector<std::string_view> rest;
            std::vector<uint32_t> restIds;
            for (std::size_t i = 0; i < ids.size(); ++i) {
                if (doneAt[i] == npos || doneAt[i] == p) {
                    rest.push_back(needles[ids[i]]);
                    restIds.push_back(ids[i]);
                }
            }
            auto found = NeedleAutomaton(rest, letters).FirstOccurrences(haystack.substr(from));
            for (std::size_t i = 0; i < rest.size(); ++i)
                result[restIds[i]] = found[i] == npos ? npos : from + found[i];
            return;
        }
    }
}

} // namespace

std::vector<std::size_t> FindFirstOccurrences(std::string_view haystack,
                                              const std::vector<std::string_view>& needles, Case letters) {
    std::vector<std::size_t> result(needles.size(), npos);
    // Equal needles are searched once (exactly equal ones; others that fold alike cost only time).
    std::unordered_map<std::string_view, uint32_t> firstOfText;
    firstOfText.reserve(needles.size());
    std::vector<uint32_t> sameAs(needles.size());
    std::vector<uint32_t> shortIds, bandIds[kBandCount];
    for (uint32_t i = 0; i < needles.size(); ++i) {
        std::string_view needle = needles[i];
        auto [it, fresh] = firstOfText.try_emplace(needle, i);
        sameAs[i] = it->second;
        if (!fresh)
            continue;
        if (needle.empty())
            result[i] = haystack.empty() ? npos : 0;
        else if (needle.size() > haystack.size())
            continue;
        else if (needle.size() < kMinSampledLength)
            shortIds.push_back(i);
        else
            bandIds[BandOf(needle.size())].push_back(i);
    }
    if (!shortIds.empty()) {
        std::vector<std::string_view> shortNeedles;
        for (uint32_t id : shortIds)
            shortNeedles.push_back(needles[id]);
        auto found = NeedleAutomaton(shortNeedles, letters).FirstOccurrences(haystack);
        for (std::size_t i = 0; i < shortIds.size(); ++i)
            result[shortIds[i]] = found[i];
    }
    if (!bandIds[0].empty())
        SampledPass<4>(haystack, needles, bandIds[0], kBandStarts[0], letters, result);
    // The longer bands are searched in groups of neighbours, one pass each, chosen by a rough cost:
    // a pass probes the haystack every k bytes, and each of its needles puts k q-grams in and looks
    // at about 2L of its bytes to choose them. A group takes the shortest length of its needles.
    std::vector<int> used;
    std::vector<std::size_t> shortest;
    for (int band = 1; band < kBandCount; ++band) {
        if (bandIds[band].empty())
            continue;
        used.push_back(band);
        std::size_t least = npos;
        for (uint32_t id : bandIds[band])
            least = std::min(least, needles[id].size());
        shortest.push_back(least);
    }
    const std::size_t n = haystack.size();
    auto passCost = [&](std::size_t from, std::size_t to) { // used[from .. to]
        std::size_t count = 0;
        for (std::size_t g = from; g <= to; ++g)
            count += bandIds[used[g]].size();
        const std::size_t L = shortest[from];
        const std::size_t k = SampleStride(n, count, L, 8);
        return 30.0 * static_cast<double>(n) / static_cast<double>(k) +
               static_cast<double>(count) *
                   (6.0 * static_cast<double>(k) + 6.0 * static_cast<double>(2 * L + 8));
    };
    std::vector<double> best(used.size() + 1, 0);
    std::vector<std::size_t> cut(used.size() + 1, 0);
    for (std::size_t j = 1; j <= used.size(); ++j) {
        best[j] = -1;
        for (std::size_t i = 1; i <= j; ++i) {
            const double c = best[i - 1] + passCost(i - 1, j - 1);
            if (best[j] < 0 || c < best[j]) {
                best[j] = c;
                cut[j] = i - 1;
            }
        }
    }
    std::vector<uint32_t> group;
    for (std::size_t j = used.size(); j > 0; j = cut[j]) {
        group.clear();
        for (std::size_t g = cut[j]; g < j; ++g)
            group.insert(group.end(), bandIds[used[g]].begin(), bandIds[used[g]].end());
        SampledPass<8>(haystack, needles, group, shortest[cut[j]], letters, result);
    }
    for (uint32_t i = 0; i < needles.size(); ++i)
        result[i] = result[sameAs[i]];
    return result;
}

NeedleAutomaton::NeedleAutomaton(const std::vector<std::string_view>& given, Case letters, Steps steps)
    : needleCount_(given.size()) {
    for (int c = 0; c < 256; ++c)
        fold_[c] =
            static_cast<unsigned char>(letters == Case::Exact ? c : ToLowerAscii(static_cast<char>(c)));
    std::vector<std::string> folded;
    std::vector<std::string_view> needles = given;
    if (letters == Case::IgnoreAscii) {
        folded.reserve(given.size());
        for (std::size_t i = 0; i < given.size(); ++i)
            needles[i] = folded.emplace_back(ToLowerAscii(given[i]));
    }
    BuildTrie(needles);
    LinkFailures(steps);
}

// The trie is built from the needles in sorted order, so that every new node is the last child of its
// parent so far and the children stay in rising byte order without any per-node lists.
void NeedleAutomaton::BuildTrie(const std::vector<std::string_view>& needles) {
    std::vector<uint32_t> sorted;
    sorted.reserve(needles.size());
    std::size_t total = 1;
    for (uint32_t i = 0; i < needles.size(); ++i) {
        if (needles[i].empty())
            continue;
        sorted.push_back(i);
        total += needles[i].size();
        maxLength_ = std::max(maxLength_, needles[i].size());
    }
    std::sort(sorted.begin(), sorted.end(), [&](uint32_t a, uint32_t b) { return needles[a] < needles[b]; });

    nodes_.reserve(total);
    nodes_.emplace_back();
    std::vector<int32_t> lastChild(1, kNone);
    lastChild.reserve(total);
    std::vector<int32_t> path(1, 0); // nodes along the previous needle
    std::vector<int32_t> endNode(sorted.size());
    std::string_view previous;
    for (std::size_t k = 0; k < sorted.size(); ++k) {
        std::string_view s = needles[sorted[k]];
        std::size_t common = 0;
        while (common < s.size() && common < previous.size() && s[common] == previous[common])
            ++common;
        path.resize(common + 1);
        for (std::size_t d = common; d < s.size(); ++d) {
            const int32_t parent = path[d];
            const auto node = static_cast<int32_t>(nodes_.size());
            nodes_.emplace_back();
            lastChild.push_back(kNone);
            nodes_[node].byte = static_cast<unsigned char>(s[d]);
            nodes_[node].depth = static_cast<uint32_t>(d + 1);
            if (lastChild[parent] == kNone)
                nodes_[parent].firstChild = node;
            else
                nodes_[lastChild[parent]].nextSibling = node;
            lastChild[parent] = node;
            path.push_back(node);
        }
        endNode[k] = path[s.size()];
        previous = s;
    }
    // Needles of one node are adjacent in sorted order.
    order_.assign(sorted.begin(), sorted.end());
    for (std::size_t k = 0; k < sorted.size();) {
        std::size_t j = k;
        while (j < sorted.size() && endNode[j] == endNode[k])
            ++j;
        nodes_[endNode[k]].outBegin = static_cast<uint32_t>(k);
        nodes_[endNode[k]].outEnd = static_cast<uint32_t>(j);
        k = j;
    }
}

// The root's transitions, the fail and dictionary links, and for a small automaton its whole table.
void NeedleAutomaton::LinkFailures(Steps steps) {
    std::fill(std::begin(rootNext_), std::end(rootNext_), 0);
    for (int32_t c = nodes_[0].firstChild; c != kNone; c = nodes_[c].nextSibling)
        rootNext_[nodes_[c].byte] = c;
    // Fail links in breadth-first order: a node's fail target is shallower, so it is done already.
    std::vector<int32_t> queue;
    queue.reserve(nodes_.size());
    for (int32_t c = nodes_[0].firstChild; c != kNone; c = nodes_[c].nextSibling)
        queue.push_back(c);
    for (std::size_t head = 0; head < queue.size(); ++head) {
        const int32_t v = queue[head];
        const int32_t f = nodes_[v].fail;
        nodes_[v].dict = Terminal(f); // the root ends no needle: kNone there
        for (int32_t c = nodes_[v].firstChild; c != kNone; c = nodes_[c].nextSibling) {
            nodes_[c].fail = Step(f, nodes_[c].byte);
            queue.push_back(c);
        }
    }
    // A small automaton gets its whole transition table: one look-up per byte.
    constexpr std::size_t kMaxTableNodes = 4096;
    if (steps == Steps::TableWhenSmall && nodes_.size() <= kMaxTableNodes) {
        dfa_.resize(nodes_.size() * 256);
        std::copy(std::begin(rootNext_), std::end(rootNext_), dfa_.begin());
        for (int32_t v : queue) {
            const auto row = static_cast<std::size_t>(v) * 256;
            const auto failRow = static_cast<std::size_t>(nodes_[v].fail) * 256;
            for (int c = 0; c < 256; ++c)
                dfa_[row + c] = dfa_[failRow + c];
            for (int32_t c = nodes_[v].firstChild; c != kNone; c = nodes_[c].nextSibling)
                dfa_[row + nodes_[c].byte] = c;
        }
    }
}

int32_t NeedleAutomaton::Child(int32_t node, unsigned char c) const {
    for (int32_t k = nodes_[node].firstChild; k != kNone; k = nodes_[k].nextSibling) {
        if (nodes_[k].byte == c)
            return k;
        if (nodes_[k].byte > c)
            break;
    }
    return kNone;
}

int32_t NeedleAutomaton::Step(int32_t node, unsigned char c) const {
    while (node != 0) {
        int32_t next = Child(node, c);
        if (next != kNone)
            return next;
        node = nodes_[node].fail;
    }
    return rootNext_[c];
}

std::vector<std::size_t> NeedleAutomaton::FirstOccurrences(std::string_view text) const {
    std::vector<std::size_t> result(needleCount_, npos);
    std::size_t remaining = 0;
    for (const Node& node : nodes_)
        remaining += node.outBegin != node.outEnd;
    std::vector<char> reported(nodes_.size(), 0);
    int32_t state = 0;
    for (std::size_t i = 0; i < text.size() && remaining > 0; ++i) {
        state = Next(state, static_cast<unsigned char>(text[i]));
        // A reported node has had its whole dictionary chain reported with it, at this end or an
        // earlier one, so the walk stops there: every node is reported once.
        for (int32_t v = Terminal(state); v != kNone && !reported[v]; v = nodes_[v].dict) {
            reported[v] = 1;
            --remaining;
            for (uint32_t k = nodes_[v].outBegin; k < nodes_[v].outEnd; ++k)
                result[order_[k]] = i + 1 - nodes_[v].depth;
        }
    }
    return result;
}

void NeedleAutomaton::ForEachOverlapping(std::string_view text, std::size_t from, std::size_t to,
                                         const std::function<void(std::size_t, std::size_t)>& found) {
    if (reportedBy_.empty() || ++call_ == 0) {
        reportedBy_.assign(nodes_.size(), 0);
        call_ = 1;
    }
    auto reported = [&](int32_t v) { return reportedBy_[static_cast<std::size_t>(v)] == call_; };
    int32_t state = 0;
    const std::size_t stop = std::min(text.size(), to + maxLength_);
    for (std::size_t i = 0; i < stop; ++i) {
        state = Next(state, static_cast<unsigned char>(text[i]));
        const std::size_t end = i + 1;
        if (end <= from)
            continue;
        // Occurrences are met by rising end; the first one of a needle that ends after `from` is
        // the only one that can start before `to`.
        for (int32_t v = Terminal(state); v != kNone && !reported(v); v = nodes_[v].dict) {
            reportedBy_[static_cast<std::size_t>(v)] = call_;
            const std::size_t start = end - nodes_[v].depth;
            if (start < to)
                for (uint32_t k = nodes_[v].outBegin; k < nodes_[v].outEnd; ++k)
                    found(order_[k], start);
        }
    }
}

} // namespace zarn
