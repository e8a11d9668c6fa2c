#pragma once

#include "core/load_view.h"
#include "patcher/ui/frm_main.h"

namespace zarn {

// The main window's controls as LoadMod fills them while it runs: each change on the window's
// thread, whichever thread the run is on (that one waits for it).
class FrmMain::LiveView : public LoadView {
public:
    explicit LiveView(FrmMain& window) : w_(window) {}
    void SetTitle(const std::string& title) override;
    void SetDescription(const std::string& description) override;
    void ClearList() override;
    void AddEntries(const std::vector<std::string>& entries, std::size_t from) override;
    void SetStatus(const std::string& status) override;
    void SetButton(const std::string& caption, bool enabled) override;

private:
    FrmMain& w_;
};

} // namespace zarn
