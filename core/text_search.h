#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace zarn {

// How letters compare: exactly, or with the ASCII letters folded to lower case (bytes from 128 up
// compare as they are).
enum class Case { Exact, IgnoreAscii };

// The position (from 0) of the first occurrence of every needle in the haystack, npos when absent.
// An empty needle occurs at 0 of a haystack that is not empty and nowhere in an empty one. With
// Case::IgnoreAscii the result is that of the exact search on lower-cased copies of all texts.
//
// The work is linear in the haystack and the needles together, whatever their number: thousands of
// needles over a large text take one pass (sampled q-grams for needles of 4 bytes and more, an
// Aho-Corasick automaton for shorter ones and for texts on which the sampling would keep verifying
// in vain).
std::vector<std::size_t> FindFirstOccurrences(std::string_view haystack,
                                              const std::vector<std::string_view>& needles,
                                              Case letters = Case::Exact);

// An Aho-Corasick automaton over bytes for a fixed set of needles, built once and run over many
// texts. The needles must stay alive as long as the automaton; duplicates are allowed, empty
// needles are never reported.
class NeedleAutomaton {
public:
    // How the automaton steps from byte to byte: a small one through its whole transition table,
    // which costs 1 KB per node to build and pays off over long texts; or, for short stretches of
    // text, always through its nodes' children and fail links.
    enum class Steps { TableWhenSmall, ThroughLinks };
    explicit NeedleAutomaton(const std::vector<std::string_view>& needles, Case letters = Case::Exact,
                             Steps steps = Steps::TableWhenSmall);

    // The first occurrence of every needle in text, as FindFirstOccurrences gives it for needles
    // that are not empty.
    std::vector<std::size_t> FirstOccurrences(std::string_view text) const;

    // Calls found(needle index, start) once for every needle that has an occurrence in text which
    // overlaps [from, to) - starts before `to` and ends after `from` - with the first such
    // occurrence. With from == to it reports the occurrences that hold the bytes on both sides of
    // that point. Needles of the same text are reported one after the other. Many calls over short
    // texts share the automaton's own marks of what each call reported, so one automaton runs this
    // on one thread at a time.
    void ForEachOverlapping(std::string_view text, std::size_t from, std::size_t to,
                            const std::function<void(std::size_t, std::size_t)>& found);

    std::size_t MaxLength() const { return maxLength_; }

private:
    static constexpr int32_t kNone = -1;
    struct Node {
        int32_t fail = 0;
        int32_t dict = kNone;       // the nearest node on the fail chain that ends a needle
        int32_t firstChild = kNone; // children in rising byte order, linked through nextSibling
        int32_t nextSibling = kNone;
        uint32_t depth = 0;
        uint32_t outBegin = 0, outEnd = 0; // needles ending here: order_[outBegin, outEnd)
        unsigned char byte = 0;
    };

    void BuildTrie(const std::vector<std::string_view>& needles);
    void LinkFailures(Steps steps);
    int32_t Child(int32_t node, unsigned char c) const;
    int32_t Step(int32_t node, unsigned char c) const;
    int32_t Next(int32_t node, unsigned char c) const {
        c = fold_[c];
        return dfa_.empty() ? Step(node, c) : dfa_[static_cast<std::size_t>(node) * 256 + c];
    }
    // The first node at or behind `node` on the dictionary chain that ends a needle.
    int32_t Terminal(int32_t node) const {
        return nodes_[node].outBegin != nodes_[node].outEnd ? node : nodes_[node].dict;
    }

    std::vector<Node> nodes_;
    std::vector<uint32_t> order_; // needle indices grouped by the node that ends them
    int32_t rootNext_[256];
    unsigned char fold_[256];
    std::vector<int32_t> dfa_; // the whole transition table, for small automata
    // ForEachOverlapping: the call that last reported each node, by number, so that no call clears
    // a mark per node.
    std::vector<uint32_t> reportedBy_;
    uint32_t call_ = 0;
    std::size_t maxLength_ = 0;
    std::size_t needleCount_ = 0;
};

} // namespace zarn
