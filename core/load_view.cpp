/*
 * Keeps a copy of what the window was last given and sends only what differs from it. The
 * constructor takes the record's current values as already shown, so the first Sync sends only
 * later changes.
 */
#include "core/load_view.h"

#include "core/load_mod.h"

namespace zarn {

ViewSync::ViewSync(const InstallerView& view, LoadView* live) : view_(view), live_(live) {
    if (!live_)
        return;
    title_ = view.Title;
    description_ = view.Description;
    status_ = view.Status;
    action_ = view.Action;
    enabled_ = view.Enabled;
    shownEntries_ = view.Files.size();
}

// Must follow any emptying of the list: Sync compares lengths only, so a list refilled to its old
// length would otherwise look unchanged.
void ViewSync::ListCleared() {
    clear_ = true;
    shownEntries_ = 0;
}

void ViewSync::Sync() {
    if (!live_)
        return;
    if (view_.Title != title_)
        live_->SetTitle(title_ = view_.Title);
    if (view_.Description != description_)
        live_->SetDescription(description_ = view_.Description);
    if (clear_) {
        clear_ = false;
        live_->ClearList();
    }
    if (view_.Files.size() > shownEntries_) {
        live_->AddEntries(view_.Files, shownEntries_);
        shownEntries_ = view_.Files.size();
    }
    if (view_.Status != status_)
        live_->SetStatus(status_ = view_.Status);
    if (view_.Action != action_ || view_.Enabled != enabled_) {
        action_ = view_.Action;
        enabled_ = view_.Enabled;
        live_->SetButton(action_, enabled_);
    }
}

} // namespace zarn
