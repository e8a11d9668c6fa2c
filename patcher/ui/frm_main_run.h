#pragma once

#include "common/message_port.h"
#include "common/work_port.h"
#include "patcher/ui/frm_main.h"

namespace zarn {

// The logic's message boxes, always on the window's thread and in the order asked for, whichever
// thread asks; the progress dialog steps aside for each.
class FrmMain::RunPort : public MessagePort {
public:
    RunPort(FrmMain& window, MessagePort& port) : w_(window), port_(port) {}
    Answer Show(const std::string& text, const std::string& title, Icon icon, Buttons buttons) override;
    void Beep() override;

private:
    FrmMain& w_;
    MessagePort& port_;
};

// The window's runner of actions: the work as the runner runs it, and each file it writes brought to
// the progress dialog.
class FrmMain::RunWork : public WorkPort {
public:
    explicit RunWork(FrmMain& window) : w_(window) {}
    void Start(std::function<void()> work, std::function<void()> done) override;
    void Progress(const std::string& file) override;

private:
    FrmMain& w_;
};

} // namespace zarn
