#pragma once

#include "common/message_port.h"
#include "common/settings_store.h"
#include "patcher/frm_path_logic.h"
#include "patcher/places_port.h"

#include <QDialog>
#include <memory>

class QComboBox;
class QPushButton;

namespace zarn {

class DirListBox;
class QtMessagePort;

// "Select Game Directory": a directory list (Dir1), a list of places (Drive1), "Select" (the
// default button) and "Cancel" (Esc, and the title bar's close button). Modeless and owned by the
// main window, whose game directory it sets and which it may close.
class FrmPath : public QDialog {
    Q_OBJECT
public:
    // Without a message port of its own the dialog shows real message boxes over itself. `startDir`
    // is native text, as the logic's paths are.
    FrmPath(QWidget* owner, std::string& gamePath, SettingsStore& settings, MessagePort* port,
            PlacesPort& places, const std::string& startDir);
    ~FrmPath() override;

    // Closes the dialog as part of its owner's closing, without the checks of "Cancel".
    void CloseWithOwner();
    const FrmPathLogic& Logic() const { return logic_; }

    void reject() override;

private:
    void Apply(PathDialogOutcome outcome);
    void ShowState();

    std::unique_ptr<QtMessagePort> ownPort_;
    FrmPathLogic logic_;
    bool closingWithOwner_ = false;
    DirListBox* Dir1;
    QComboBox* Drive1;
    QPushButton* cmdSelect;
    QPushButton* cmdCancel;
};

} // namespace zarn
