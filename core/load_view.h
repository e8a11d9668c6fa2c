#pragma once

#include "common/message_port.h"

#include <cstddef>
#include <string>
#include <vector>

namespace zarn {

struct InstallerView;

// The installer's window as LoadMod fills it while it runs, so that every message box of a run stands
// over what the run has set so far. Texts are native text, as the view record holds them. Each
// change comes before the message box that follows it; list entries come in batches.
class LoadView {
public:
    virtual ~LoadView() = default;
    virtual void SetTitle(const std::string& title) = 0;
    virtual void SetDescription(const std::string& description) = 0;
    virtual void ClearList() = 0;
    // Appends entries[from] to the end, in order.
    virtual void AddEntries(const std::vector<std::string>& entries, std::size_t from) = 0;
    // The status line, then the action button's caption and its enabled state.
    virtual void SetStatus(const std::string& status) = 0;
    virtual void SetButton(const std::string& caption, bool enabled) = 0;
};

// Carries the changes of a view record to a LoadView: what the record holds when the sync starts is
// taken for what the window shows. Sync pushes what changed since, in the window's order (title,
// description, list, status, button); the list's own clearing is told with ListCleared.
class ViewSync {
public:
    ViewSync(const InstallerView& view, LoadView* live);
    void ListCleared();
    void Sync();

private:
    const InstallerView& view_;
    LoadView* live_;
    std::string title_, description_, status_, action_;
    bool enabled_ = false;
    bool clear_ = false;
    std::size_t shownEntries_ = 0;
};

// A message port that brings the window up to date before each box.
class SyncingPort : public MessagePort {
public:
    SyncingPort(MessagePort& port, ViewSync& sync) : port_(port), sync_(sync) {}
    Answer Show(const std::string& text, const std::string& title, Icon icon, Buttons buttons) override {
        sync_.Sync();
        return port_.Show(text, title, icon, buttons);
    }
    void Beep() override { port_.Beep(); }

private:
    MessagePort& port_;
    ViewSync& sync_;
};

} // namespace zarn
