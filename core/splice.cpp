#include "core/splice.h"

#include "core/text_search.h"

#include <algorithm>
#include <map>
#include <optional>

namespace zarn {
namespace {

constexpr std::size_t npos = std::string_view::npos;

// The plain way: every splice searches the text as the one before left it.
void SpliceInOrder(std::string& text, const std::vector<Splice>& splices, std::size_t from,
                   std::vector<bool>& applied, std::vector<SpliceEdit>* edits) {
    for (std::size_t i = from; i < splices.size(); ++i) {
        const std::size_t at = FindFirstOccurrences(text, {splices[i].from})[0];
        if (at == npos)
            continue;
        text.replace(at, splices[i].from.size(), splices[i].to);
        applied[i] = true;
        if (edits)
            edits->push_back({i, at});
    }
}

// Sums of the length changes of the splices made so far, by their place in the original text.
class Shifts {
public:
    explicit Shifts(std::vector<std::size_t> places)
        : places_(std::move(places)), tree_(places_.size() + 1, 0) {}
    void Add(std::size_t place, long long change) {
        for (std::size_t i = Slot(place) + 1; i < tree_.size(); i += i & (~i + 1))
            tree_[i] += change;
    }
    // The change made by splices that start before `place`.
    long long Before(std::size_t place) const {
        long long sum = 0;
        for (std::size_t i = static_cast<std::size_t>(
                 std::lower_bound(places_.begin(), places_.end(), place) - places_.begin());
             i > 0; i -= i & (~i + 1))
            sum += tree_[i];
        return sum;
    }

private:
    std::size_t Slot(std::size_t place) const {
        return static_cast<std::size_t>(std::lower_bound(places_.begin(), places_.end(), place) -
                                        places_.begin());
    }
    std::vector<std::size_t> places_; // sorted, distinct
    std::vector<long long> tree_;
};

// The splices, as long as each one's text is found where it first stood in the original text:
// positions come from one search of the original, each splice goes in at its original place, and
// the text is put together once at the end. After each splice, the bytes around its new text are
// searched for the texts of the later splices; one found there before its own original place, or
// an original place that an earlier splice changed, ends this way, and the plain way goes on from
// that splice with the text as it stands.
class PlacedSplices {
public:
    PlacedSplices(const std::string& text, const std::vector<Splice>& splices)
        : text_(text), splices_(splices), froms_(Froms(splices)), first_(FindFirstOccurrences(text, froms_)),
          shifts_(Places(first_)), laterFound_(splices.size(), false) {
        for (std::string_view f : froms_)
            longest_ = std::max(longest_, f.size());
    }

    // Applies the splices from the first on; returns the first one the plain way must take over (the
    // number of splices when none).
    std::size_t Run(std::vector<bool>& applied, std::vector<SpliceEdit>* edits) {
        for (std::size_t i = 0; i < splices_.size(); ++i) {
            if (laterFound_[i])
                return i;
            const std::size_t at = first_[i];
            if (at == npos)
                continue; // nowhere in the original, and no splice before made it
            if (!Intact(at, splices_[i].from.size()))
                return i;
            edits_.emplace(at, i);
            const long long change = static_cast<long long>(splices_[i].to.size()) -
                                     static_cast<long long>(splices_[i].from.size());
            const std::size_t current = at + static_cast<std::size_t>(shifts_.Before(at));
            shifts_.Add(at, change);
            applied[i] = true;
            if (edits)
                edits->push_back({i, current});
            if (i + 1 < splices_.size())
                LookAround(i, at, current);
        }
        return splices_.size();
    }

    // The text with every splice made so far.
    std::string Text() const {
        std::string out;
        long long total = 0;
        for (const auto& [at, i] : edits_)
            total += static_cast<long long>(splices_[i].to.size()) -
                     static_cast<long long>(splices_[i].from.size());
        out.reserve(static_cast<std::size_t>(static_cast<long long>(text_.size()) + total));
        std::size_t done = 0;
        for (const auto& [at, i] : edits_) {
            out.append(text_, done, at - done);
            out.append(splices_[i].to);
            done = at + splices_[i].from.size();
        }
        out.append(text_, done);
        return out;
    }

private:
    static std::vector<std::string_view> Froms(const std::vector<Splice>& splices) {
        std::vector<std::string_view> froms;
        for (const Splice& s : splices)
            froms.push_back(s.from);
        return froms;
    }
    static std::vector<std::size_t> Places(const std::vector<std::size_t>& first) {
        std::vector<std::size_t> places;
        for (std::size_t at : first)
            if (at != npos)
                places.push_back(at);
        std::sort(places.begin(), places.end());
        places.erase(std::unique(places.begin(), places.end()), places.end());
        return places;
    }

    // No splice made so far touches the original bytes [at, at + length).
    bool Intact(std::size_t at, std::size_t length) const {
        auto next = edits_.lower_bound(at + length);
        if (next == edits_.begin())
            return true;
        --next;
        return next->first + splices_[next->second].from.size() <= at;
    }

    // The current text around splice i (at `current` in it, `at` in the original), as far as any
    // later text could reach into its new text, searched for those texts.
    void LookAround(std::size_t i, std::size_t at, std::size_t current) {
        const std::size_t reach = longest_ - 1;
        // The buffers of the splice before are written over: no allocation per splice.
        std::string& before = before_;
        std::string& after = after_;
        before.clear();
        after.clear();
        // Backwards: original bytes and earlier splices' texts, nearest first.
        {
            auto it = edits_.find(at);
            std::size_t end = at; // original position the bytes before end at
            while (before.size() < reach) {
                std::size_t start = 0;
                auto prev = it;
                bool hasPrev = prev != edits_.begin();
                if (hasPrev) {
                    --prev;
                    start = prev->first + splices_[prev->second].from.size();
                }
                const std::size_t take = std::min(reach - before.size(), end - start);
                before.insert(0, text_, end - take, take);
                if (before.size() >= reach || !hasPrev)
                    break;
                std::string_view to = splices_[prev->second].to;
                const std::size_t more = std::min(reach - before.size(), to.size());
                before.insert(0, to.substr(to.size() - more));
                end = prev->first;
                it = prev;
            }
        }
        // Forwards alike.
        {
            auto it = edits_.find(at);
            std::size_t start = at + splices_[i].from.size();
            while (after.size() < reach) {
                auto next = std::next(it);
                const std::size_t end = next == edits_.end() ? text_.size() : next->first;
                const std::size_t take = std::min(reach - after.size(), end - start);
                after.append(text_, start, take);
                if (after.size() >= reach || next == edits_.end())
                    break;
                std::string_view to = splices_[next->second].to;
                after.append(to.substr(0, std::min(reach - after.size(), to.size())));
                start = next->first + splices_[next->second].from.size();
                it = next;
            }
        }
        std::string& window = window_;
        window.assign(before).append(splices_[i].to).append(after);
        const std::size_t windowStart = current - before.size();
        // It looks at a few bytes around each splice only: no transition table pays off for that.
        if (!automaton_)
            automaton_.emplace(froms_, Case::Exact, NeedleAutomaton::Steps::ThroughLinks);
        automaton_->ForEachOverlapping(
            window, before.size(), before.size() + splices_[i].to.size(),
            [&](std::size_t k, std::size_t start) {
                if (k <= i || laterFound_[k])
                    return;
                const std::size_t found = windowStart + start;
                if (first_[k] == npos ||
                    found < first_[k] + static_cast<std::size_t>(shifts_.Before(first_[k])))
                    laterFound_[k] = true;
            });
    }

    const std::string& text_;
    const std::vector<Splice>& splices_;
    std::vector<std::string_view> froms_;
    std::vector<std::size_t> first_; // first occurrence of every splice's text in the original
    Shifts shifts_;
    std::vector<bool> laterFound_;             // a splice's text was made anew before its original place
    std::map<std::size_t, std::size_t> edits_; // original place -> splice, of the splices made
    std::optional<NeedleAutomaton> automaton_;
    std::size_t longest_ = 0;
    std::string before_, after_, window_; // LookAround's, kept from splice to splice
};

} // namespace

std::string ApplySplices(std::string text, const std::vector<Splice>& splices, std::vector<bool>& applied,
                         std::vector<SpliceEdit>* edits) {
    applied.assign(splices.size(), false);
    const bool placeable = splices.size() > 1 && std::none_of(splices.begin(), splices.end(),
                                                              [](const Splice& s) { return s.from.empty(); });
    if (!placeable) {
        SpliceInOrder(text, splices, 0, applied, edits);
        return text;
    }
    PlacedSplices placed(text, splices);
    const std::size_t plainFrom = placed.Run(applied, edits);
    std::string result = placed.Text();
    SpliceInOrder(result, splices, plainFrom, applied, edits);
    return result;
}

} // namespace zarn
