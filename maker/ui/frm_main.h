#pragma once

#include "common/code_page.h"
#include "common/file_dialog_port.h"
#include "common/message_port.h"
#include "common/settings_store.h"
#include "maker/patch_draft.h"
#include "maker/save_patch.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace zarn {

class FrmDescript;
class FrmFindings;
struct ModeLayout;

// What the main window needs from its surroundings.
struct MakerPorts {
    MessagePort& Messages;
    FileDialogPort& Dialogs;
    SettingsStore& Settings;
    std::string ProgramDir; // the starting place of the save dialog when no ModPath is stored
    int ScreenWidthTwips;   // the compact layout is taken below 1024 pixels
    std::function<bool(const std::string&)> FileExists = FileExistsOnDisk;
};

// The maker's main window. It holds the controls and the one PatchDraft; each handler reads its
// controls, calls the logic with plain values and writes the result back.
class FrmMain : public QWidget {
    Q_OBJECT
public:
    explicit FrmMain(MakerPorts ports);

    const PatchDraft& Draft() const { return draft_; }
    const FileDialogRequest& SaveDialog() const { return cmndlg1_; }
    const std::string& ModFileName() const { return modFileName_; }
    bool IsCompact() const { return compact_; }

    QGroupBox* Frame1;
    QGroupBox* Frame2;
    QRadioButton* optSearch;
    QRadioButton* optCreate;
    QRadioButton* optCopy;
    QPlainTextEdit* txtSearch;
    QLabel* Label1;
    QPushButton* cmdFixSearch;
    QPlainTextEdit* txtReplace;
    QLabel* Label2;
    QPushButton* cmdFixReplace;
    QLineEdit* txtFile;
    QLabel* Label3;
    QLabel* lblEntries;
    QPushButton* cmdAdd;
    QPushButton* cmdSave;
    QPushButton* cmdCheck;
    FrmDescript* frmDescript;
    FrmFindings* Findings() const; // the findings window of "Check Patch" while it is open

    void setVisible(bool visible) override;

private:
    void Form_Load();
    void ApplyCompactLayout();
    void ApplyModeLayout(EntryMode mode);
    void optSearch_Click(bool checked);
    void optCreate_Click(bool checked);
    void optCopy_Click(bool checked);
    void cmdAdd_Click();
    void cmdFixSearch_Click();
    void cmdFixReplace_Click();
    void cmdSave_Click();
    void cmdCheck_Click();
    EntryMode Mode() const;
    // True when every text can be written in the 8-bit code page; otherwise the refusal box for the
    // first character that cannot, naming its field.
    bool CodePageHolds(std::initializer_list<std::pair<QString, Local8Result>> texts);

    MakerPorts ports_;
    SavePorts savePorts_;
    PatchDraft draft_;
    FileDialogRequest cmndlg1_;
    std::string modFileName_;
    bool compact_ = false;
    bool descriptShown_ = false;
    QPointer<FrmFindings> frmFindings_;
};

} // namespace zarn
