#include "maker/ui/frm_main.h"

#include "common/version.h"
#include "core/game_detect.h"
#include "maker/check_patch.h"
#include "maker/main_layout.h"
#include "maker/text_cleanup.h"
#include "maker/ui/frm_descript.h"
#include "maker/ui/frm_findings.h"
#include "maker/ui/text_boxes.h"
#include "qt/qt_ports.h"
#include "qt/qt_windows.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <array>

namespace zarn {
namespace {

template <typename Control> Control* Make(QWidget* parent, const char* name, const TwipRect& rect) {
    auto* control = new Control(parent);
    control->setObjectName(name);
    control->setGeometry(TwipsToPixels(rect));
    return control;
}

QPlainTextEdit* MakeTextBox(QWidget* parent, const char* name, const TwipRect& rect) {
    auto* box = Make<QPlainTextEdit>(parent, name, rect);
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setTabChangesFocus(true); // TAB moves on; "Fix Spacing" makes the TABs of a text
    return box;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const TwipRect& rect, const char* caption,
                  double points) {
    auto* label = Make<QLabel>(parent, name, rect);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    label->setFont(font);
    label->setText(caption);
    FitCaption(label, points);
    return label;
}

template <typename Button>
Button* MakeButton(QWidget* parent, const char* name, const TwipRect& rect, const char* caption) {
    auto* button = Make<Button>(parent, name, rect);
    button->setText(caption);
    FitCaption(button, design::kWindowPoints);
    return button;
}

void SetWidth(QWidget* control, int twips) {
    control->resize(TwipsToPixels(twips), control->height());
}
void SetLeft(QWidget* control, int twips) {
    control->move(TwipsToPixels(twips), control->y());
}

} // namespace

FrmMain::FrmMain(MakerPorts ports)
    : ports_(std::move(ports)), savePorts_{ports_.Messages, ports_.Dialogs, ports_.FileExists} {
    setObjectName("frmMain");
    QFont windowFont = font();
    windowFont.setPointSizeF(design::kWindowPoints);
    setFont(windowFont);
    // Frames carry their caption on the top border line, so that the controls placed just below it
    // stay inside the frame.
    setStyleSheet(
        QStringLiteral("QGroupBox { border: 1px solid palette(mid); margin-top: 6px; }"
                       "QGroupBox::title { subcontrol-origin: margin; left: 6px; padding: 0px 2px; }"));

    Frame1 = Make<QGroupBox>(this, "Frame1", design::Frame1);
    Frame1->setTitle("Editor");
    Frame2 = Make<QGroupBox>(Frame1, "Frame2", design::Frame2);
    Frame2->setTitle("File Operation:");
    optSearch = MakeButton<QRadioButton>(Frame2, "optSearch", design::optSearch, "Search && Replace");
    optCreate = MakeButton<QRadioButton>(Frame2, "optCreate", design::optCreate, "Create New File");
    optCopy = MakeButton<QRadioButton>(Frame2, "optCopy", design::optCopy, "Copy Directory");
    optSearch->setChecked(true);

    txtSearch = MakeTextBox(Frame1, "txtSearch", design::txtSearch);
    Label1 = MakeLabel(Frame1, "Label1", design::Label1, "Text to Search For:", design::kLabelPoints);
    cmdFixSearch = MakeButton<QPushButton>(Frame1, "cmdFixSearch", design::cmdFixSearch, "Fix Spacing >>>");
    txtReplace = MakeTextBox(Frame1, "txtReplace", design::txtReplace);
    Label2 = MakeLabel(Frame1, "Label2", design::Label2, "Text to Replace With:", design::kLabelPoints);
    cmdFixReplace =
        MakeButton<QPushButton>(Frame1, "cmdFixReplace", design::cmdFixReplace, "Fix Spacing >>>");
    Label3 = MakeLabel(Frame1, "Label3", design::Label3,
                       "File to edit (ie. PROGRAM\\globals.c):", design::kLabelPoints);
    txtFile = Make<QLineEdit>(Frame1, "txtFile", design::txtFile);
    KeepOneLine(txtFile);
    cmdAdd = MakeButton<QPushButton>(Frame1, "cmdAdd", design::cmdAdd, "Add Entry");
    lblEntries = Make<QLabel>(Frame1, "lblEntries", design::lblEntries);
    lblEntries->setText(FromLocal8(EntriesCaption(0)));
    cmdSave = MakeButton<QPushButton>(Frame1, "cmdSave", design::cmdSave, "Save Patch");
    cmdCheck = MakeButton<QPushButton>(this, "cmdCheck", design::cmdCheck, "Check Patch");

    // Each text box is named for assistive technology by the label beside it.
    Label1->setBuddy(txtSearch);
    Label2->setBuddy(txtReplace);
    Label3->setBuddy(txtFile);
    txtSearch->setAccessibleName(Label1->text());
    txtReplace->setAccessibleName(Label2->text());
    txtFile->setAccessibleName(Label3->text());

    const std::array<QWidget*, 11> order = {txtSearch, txtReplace, txtFile,      cmdAdd,
                                            cmdSave,   cmdCheck,   cmdFixSearch, cmdFixReplace,
                                            optSearch, optCreate,  optCopy};
    for (std::size_t i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order[i], order[i + 1]);

    // The mode follows the option buttons' state, however they were toggled (mouse, keyboard or
    // assistive technology).
    connect(optSearch, &QRadioButton::toggled, this, &FrmMain::optSearch_Click);
    connect(optCreate, &QRadioButton::toggled, this, &FrmMain::optCreate_Click);
    connect(optCopy, &QRadioButton::toggled, this, &FrmMain::optCopy_Click);
    connect(cmdAdd, &QPushButton::clicked, this, &FrmMain::cmdAdd_Click);
    connect(cmdFixSearch, &QPushButton::clicked, this, &FrmMain::cmdFixSearch_Click);
    connect(cmdFixReplace, &QPushButton::clicked, this, &FrmMain::cmdFixReplace_Click);
    connect(cmdSave, &QPushButton::clicked, this, &FrmMain::cmdSave_Click);
    connect(cmdCheck, &QPushButton::clicked, this, &FrmMain::cmdCheck_Click);

    frmDescript = new FrmDescript(ports_.Messages, this);
    Form_Load();
}

void FrmMain::Form_Load() {
    setWindowTitle(FromLocal8(MakerCaption(kVersionMajor, kVersionMinor, kVersionRevision)));
    draft_ = PatchDraft{};
    cmndlg1_ = SaveDialogSettings(
        ports_.Settings.GetSetting(kSettingsApp, kSettingsSection, "ModPath", ports_.ProgramDir));
    setFixedSize(TwipsToPixels(design::kClientWidth),
                 TwipsToPixels(design::kClientHeight + design::kCheckStripHeight));
    if (UseCompactLayout(ports_.ScreenWidthTwips))
        ApplyCompactLayout();
    // frmDescript comes up in front as soon as the window is shown (showEvent).
}

void FrmMain::ApplyCompactLayout() {
    compact_ = true;
    setFixedSize(TwipsToPixels(compact::kClientWidth), height());
    SetWidth(Frame1, compact::kFrame1Width);
    SetWidth(txtSearch, compact::kTextWidth);
    SetWidth(txtReplace, compact::kTextWidth);
    txtFile->setGeometry(TwipsToPixels(compact::kFileLeft), txtFile->y(), TwipsToPixels(compact::kFileWidth),
                         txtFile->height());
    QFont fileFont = txtFile->font();
    fileFont.setPointSizeF(compact::kFilePoints);
    txtFile->setFont(fileFont);
    SetWidth(Label3, compact::kLabel3Width);
    FitCaption(Label3, compact::kFilePoints);
    lblEntries->setGeometry(TwipsToPixels(compact::kEntriesLeft), lblEntries->y(),
                            TwipsToPixels(compact::kEntriesWidth), lblEntries->height());
    SetLeft(cmdAdd, compact::kAddLeft);
    SetLeft(cmdSave, compact::kSaveLeft);
    SetLeft(cmdCheck, compact::kSaveLeft);
}

void FrmMain::setVisible(bool visible) {
    QWidget::setVisible(visible);
    // The title dialog follows the main window onto the screen, so that the system puts it above its
    // owner and gives it the focus.
    if (!visible || descriptShown_)
        return;
    descriptShown_ = true;
    frmDescript->txtTitle->setFocus();
    ShowInFront(frmDescript);
}

EntryMode FrmMain::Mode() const {
    if (optSearch->isChecked())
        return EntryMode::SearchReplace;
    if (optCreate->isChecked())
        return EntryMode::CreateFile;
    return EntryMode::CopyDirectory;
}

void FrmMain::ApplyModeLayout(EntryMode mode) {
    const ModeLayout& layout = LayoutFor(mode);
    txtSearch->resize(txtSearch->width(), TwipsToPixels(layout.SearchHeight));
    txtReplace->setVisible(layout.ReplaceVisible);
    Label2->setVisible(layout.ReplaceVisible);
    cmdFixReplace->setVisible(layout.ReplaceVisible);
    Label1->setText(FromLocal8(std::string(layout.Label1)));
    Label3->setText(FromLocal8(std::string(layout.Label3)));
    FitCaption(Label1, design::kLabelPoints);
    FitCaption(Label3, compact_ ? compact::kFilePoints : design::kLabelPoints);
    if (layout.FileEnabled)
        txtFile->setEnabled(*layout.FileEnabled);
    txtSearch->setReadOnly(!layout.SearchEditable);
    // A read-only box shows the window's background, so that it does not look editable.
    txtSearch->setBackgroundRole(layout.SearchEditable ? QPalette::Base : QPalette::Window);
    txtSearch->viewport()->setBackgroundRole(txtSearch->backgroundRole());
    SetBoxText(txtSearch, std::string(layout.SearchText));
    txtSearch->setAccessibleName(layout.Label1.empty() ? FromLocal8(std::string(ModeCaption(mode)))
                                                       : Label1->text());
    txtFile->setAccessibleName(Label3->text());
}

void FrmMain::optSearch_Click(bool checked) {
    if (checked)
        ApplyModeLayout(EntryMode::SearchReplace);
}

void FrmMain::optCreate_Click(bool checked) {
    if (checked)
        ApplyModeLayout(EntryMode::CreateFile);
}

void FrmMain::optCopy_Click(bool checked) {
    if (checked)
        ApplyModeLayout(EntryMode::CopyDirectory);
}

bool FrmMain::CodePageHolds(std::initializer_list<std::pair<QString, Local8Result>> texts) {
    for (const auto& [field, text] : texts) {
        if (!text) {
            ports_.Messages.Show(CharacterRefused(ToLocal8(field), text), kTitleCharacterRefused,
                                 Icon::Critical, Buttons::Ok);
            return false;
        }
    }
    return true;
}

void FrmMain::cmdAdd_Click() {
    const EntryMode mode = Mode();
    const bool holds =
        mode == EntryMode::SearchReplace ? CodePageHolds({{Label3->text(), TryLineText(txtFile)},
                                                          {Label1->text(), TryBoxText(txtSearch)},
                                                          {Label2->text(), TryBoxText(txtReplace)}})
        : mode == EntryMode::CreateFile
            ? CodePageHolds({{Label3->text(), TryLineText(txtFile)}, {Label1->text(), TryBoxText(txtSearch)}})
            : CodePageHolds({{Label3->text(), TryLineText(txtFile)}});
    if (!holds)
        return;
    const AddEntryResult result = zarn::cmdAdd_Click(draft_, Mode(), LineText(txtFile), BoxText(txtSearch),
                                                     BoxText(txtReplace), ports_.Messages);
    if (!result.Added)
        return;
    lblEntries->setText(FromLocal8(result.EntriesCaption));
    optCopy->setEnabled(result.OptCopyEnabled);
    if (result.SelectSearch)
        optSearch->setChecked(true);
    txtSearch->clear();
    txtReplace->clear();
}

void FrmMain::cmdFixSearch_Click() {
    if (CodePageHolds({{Label1->text(), TryBoxText(txtSearch)}}))
        SetBoxText(txtSearch, FixSpacing(BoxText(txtSearch)));
}
void FrmMain::cmdFixReplace_Click() {
    if (CodePageHolds({{Label2->text(), TryBoxText(txtReplace)}}))
        SetBoxText(txtReplace, FixSpacing(BoxText(txtReplace)));
}

void FrmMain::cmdSave_Click() {
    if (!CodePageHolds({{frmDescript->Label1->text().trimmed(), TryLineText(frmDescript->txtTitle)},
                        {frmDescript->Label2->text(), TryBoxText(frmDescript->txtDescript)}}))
        return;
    zarn::cmdSave_Click(draft_, frmDescript->Title(), frmDescript->Description(), cmndlg1_, modFileName_,
                        savePorts_);
}

FrmFindings* FrmMain::Findings() const {
    return frmFindings_;
}

// Never blocks anything: the findings come up in a window of their own beside the main window.
void FrmMain::cmdCheck_Click() {
    const Local8Result title = TryLineText(frmDescript->txtTitle);
    const Local8Result description = TryBoxText(frmDescript->txtDescript);
    const std::string gameDir = GamePathSetting(ports_.Settings);
    DraftCheck check = CheckDraft(draft_, title.bytes, description.bytes, modFileName_, gameDir);
    for (const auto& [field, text] : {std::pair{frmDescript->Label1->text().trimmed(), &title},
                                      std::pair{frmDescript->Label2->text(), &description}})
        if (!*text)
            check.findings.insert(check.findings.begin(), {Severity::Error, ToLocal8(field),
                                                           CharacterRefused(ToLocal8(field), *text)});
    if (!frmFindings_) {
        frmFindings_ = new FrmFindings(this);
        frmFindings_->setAttribute(Qt::WA_DeleteOnClose);
    }
    frmFindings_->ShowCheck(check);
    ShowInFront(frmFindings_);
}

} // namespace zarn
