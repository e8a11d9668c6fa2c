#include "core/record_places.h"

#include <algorithm>
#include <iterator>

namespace zarn {
namespace {

enum class Where { Before, After, Touched };

// Where a step lies to the bytes [p, p + length) of the text before it.
Where WhereIs(const EditStep& step, std::uint64_t p, std::uint64_t length) {
    if (step.del == 0) {
        if (step.at <= p)
            return Where::Before;
        return step.at >= p + length ? Where::After : Where::Touched;
    }
    if (step.at + step.del <= p)
        return Where::Before;
    return step.at >= p + length ? Where::After : Where::Touched;
}

void AddDependency(RecordedPatch& own, long id) {
    if (id > 0 && id != own.id &&
        std::find(own.dependsOn.begin(), own.dependsOn.end(), id) == own.dependsOn.end())
        own.dependsOn.push_back(id);
}

} // namespace

RecordStepper::RecordStepper(InstallRecord& record, RecordedPatch* own, bool install)
    : own_(own), install_(install) {
    for (RecordedPatch& p : record.patches)
        for (RecordedSplice& s : p.splices)
            held_[s.file].emplace_back(&p, &s);
}

void RecordStepper::Finish() {
    if (!own_)
        return;
    if (!removed_.empty())
        own_->splices.erase(std::remove_if(own_->splices.begin(), own_->splices.end(),
                                           [&](const RecordedSplice& s) { return removed_.count(&s) > 0; }),
                            own_->splices.end());
    own_->splices.insert(own_->splices.end(), std::make_move_iterator(added_.begin()),
                         std::make_move_iterator(added_.end()));
    added_.clear();
    removed_.clear();
}

void KeepInStep(InstallRecord& record, RecordedPatch* own, const std::string& file,
                const std::vector<EditStep>& steps, bool install) {
    RecordStepper stepper(record, own, install);
    stepper.Step(file, steps);
    stepper.Finish();
}

// A recorded splice that a step does not touch moves with the bytes before it; one that it touches
// is held by the installing entry, which then depends on its owner, or is changed otherwise.
void RecordStepper::Move(const EditStep& step, RecordedSplice& s, const RecordedPatch* owner) {
    if (s.changedBy != 0)
        return;
    switch (WhereIs(step, s.place, s.length)) {
    case Where::Before:
        s.place = s.place - step.del + step.ins;
        break;
    case Where::After:
        break;
    case Where::Touched:
        if (install_ && own_ && owner != own_) {
            s.changedBy = own_->id;
            s.changedOp = step.op;
            s.offset = static_cast<std::int64_t>(s.place) - static_cast<std::int64_t>(step.at);
            AddDependency(*own_, owner->id);
        } else {
            s.changedBy = kChangedOtherwise;
        }
        break;
    }
}

// What the reversed step held of other entries comes back where it stood in the text put back; a
// step reversed elsewhere than at its place cannot tell where that is.
void RecordStepper::Revive(const EditStep& step, const Held& held) {
    const long ownId = own_ ? own_->id : 0;
    for (const auto& [owner, s] : held) {
        if (ownId == 0 || s->changedBy != ownId || s->changedOp != step.op)
            continue;
        const long long place = static_cast<long long>(step.at) + s->offset;
        if (step.exact && place >= 0 && static_cast<std::uint64_t>(place) + s->length <= step.at + step.ins) {
            s->place = static_cast<std::uint64_t>(place);
            s->changedBy = 0;
            s->changedOp = 0;
            s->offset = 0;
        } else {
            s->changedBy = kChangedOtherwise;
        }
    }
}

void RecordStepper::Step(const std::string& file, const std::vector<EditStep>& steps) {
    static const Held kNone;
    const auto found = held_.find(file);
    const Held& held = found == held_.end() ? kNone : found->second;
    // The end of the furthest splice added: a step from there on moves none of them, which is the
    // usual case of operations in the order of the file, and spares the look at each one.
    std::uint64_t addedEnd = 0;
    const std::size_t firstAdded = added_.size();
    // An un-install takes out the entry's splice of the operation that each step reverses.
    std::map<long, RecordedSplice*> ownByOp;
    if (!install_ && own_)
        for (const auto& [owner, s] : held)
            if (owner == own_)
                ownByOp.emplace(s->op, s);
    for (const EditStep& step : steps) {
        RecordedSplice* reversed = nullptr;
        if (auto r = ownByOp.find(step.op); r != ownByOp.end()) {
            reversed = r->second;
            ownByOp.erase(r);
            removed_.insert(reversed);
        }
        for (const auto& [owner, s] : held)
            if (s != reversed)
                Move(step, *s, owner);
        if (step.at < addedEnd || (step.at == addedEnd && step.del == 0)) {
            addedEnd = 0;
            for (std::size_t k = firstAdded; k < added_.size(); ++k) {
                Move(step, added_[k], own_);
                addedEnd = std::max(addedEnd, added_[k].place + added_[k].length);
            }
        }
        if (!install_) {
            Revive(step, held);
            continue;
        }
        RecordedSplice& s = added_.emplace_back();
        s.file = file;
        s.op = step.op;
        s.place = step.at;
        s.length = step.ins;
        s.beforeHash = step.beforeHash;
        s.afterHash = step.afterHash;
        addedEnd = std::max(addedEnd, step.at + step.ins);
    }
}

void MarkChangedOtherwise(InstallRecord& record, const std::string& file) {
    for (RecordedPatch& p : record.patches)
        for (RecordedSplice& s : p.splices)
            if (s.file == file && s.changedBy == 0)
                s.changedBy = kChangedOtherwise;
}

std::string SpliceAtPlaces(const std::string& text, const std::vector<EditStep>& steps,
                           const std::vector<std::string_view>& texts) {
    std::string out;
    std::size_t size = text.size();
    for (std::size_t i = 0; i < steps.size(); ++i)
        size = size - steps[i].del + texts[i].size();
    out.reserve(size);
    std::size_t done = 0;
    for (std::size_t i = steps.size(); i-- > 0;) {
        const EditStep& s = steps[i];
        out.append(text, done, s.at - done);
        out.append(texts[i]);
        done = s.at + s.del;
    }
    out.append(text, done);
    return out;
}

std::vector<long> DependentsOf(const InstallRecord& record, long id) {
    std::vector<long> out;
    for (const RecordedPatch& p : record.patches) {
        if (p.id == id || !p.installed)
            continue;
        bool depends = std::find(p.dependsOn.begin(), p.dependsOn.end(), id) != p.dependsOn.end();
        if (const RecordedPatch* self = record.Find(id))
            for (const RecordedSplice& s : self->splices)
                depends = depends || s.changedBy == p.id;
        if (depends)
            out.push_back(p.id);
    }
    return out;
}

} // namespace zarn
