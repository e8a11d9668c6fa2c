// The maker's text clean-up on any text, checked against the rules as stated: the step-by-step
// replacement, and what each rule keeps (lengths, the other characters and their order).
#include "fuzz_support.h"
#include "maker/text_cleanup.h"

#include <algorithm>
#include <cstdint>
#include <string>

using namespace zarn;

namespace {

// The rule as written: replace the leftmost three blanks by a TAB, then search again from the start.
std::string StepwiseFixSpacing(std::string text) {
    for (std::size_t p = text.find("   "); p != std::string::npos; p = text.find("   "))
        text.replace(p, 3, "\t");
    return text;
}

// The rule as written: replace the first CR LF pair by a blank, then search again from the start.
std::string StepwiseCrLfToSpace(std::string text) {
    for (std::size_t p = text.find("\r\n"); p != std::string::npos; p = text.find("\r\n"))
        text.replace(p, 2, " ");
    return text;
}

// The text without the characters that a rule may change.
std::string Others(std::string_view text, std::string_view changed) {
    std::string out;
    for (char c : text)
        if (changed.find(c) == std::string_view::npos)
            out.push_back(c);
    return out;
}

std::size_t Count(std::string_view text, std::string_view what) {
    std::size_t n = 0;
    for (std::size_t p = text.find(what); p != std::string_view::npos; p = text.find(what, p + what.size()))
        ++n;
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The step-by-step forms rescan from the start and so take quadratic time: long texts are
    // checked against the invariants only.
    const bool small = size <= 2048;

    // FixSpacing: a run of k blanks becomes k div 3 TABs and k mod 3 blanks; nothing else changes.
    const std::string fixed = FixSpacing(text);
    if (small)
        ZARN_CHECK(fixed == StepwiseFixSpacing(std::string(text)));
    ZARN_CHECK(fixed.find("   ") == std::string::npos);
    ZARN_CHECK(Others(fixed, " \t") == Others(text, " \t"));
    const std::size_t tabs = Count(fixed, "\t") - Count(text, "\t");
    ZARN_CHECK(fixed.size() == text.size() - 2 * tabs);
    ZARN_CHECK(FixSpacing(fixed) == fixed);

    // CleanFileName: the nine characters become "-", every other character stays in its place.
    const std::string clean = CleanFileName(text);
    ZARN_CHECK(clean.size() == text.size());
    for (std::size_t i = 0; i < size; ++i) {
        const bool replaced = std::string_view("/\\*?\"|<>:").find(text[i]) != std::string_view::npos;
        ZARN_CHECK(clean[i] == (replaced ? '-' : text[i]));
    }

    // CrLfToSpace: each CR LF pair, from left to right, becomes one blank; lone CRs and LFs stay.
    const std::string joined = CrLfToSpace(text);
    if (small)
        ZARN_CHECK(joined == StepwiseCrLfToSpace(std::string(text)));
    const std::size_t pairs = Count(text, "\r\n");
    ZARN_CHECK(joined.size() == text.size() - pairs);
    ZARN_CHECK(joined.find("\r\n") == std::string::npos);
    ZARN_CHECK(Others(joined, "\r\n ") == Others(text, "\r\n "));
    ZARN_CHECK(Count(joined, "\r") == Count(text, "\r") - pairs &&
               Count(joined, "\n") == Count(text, "\n") - pairs);
    return 0;
}
