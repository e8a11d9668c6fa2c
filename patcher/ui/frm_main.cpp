#include "patcher/ui/frm_main.h"

#include "common/platform_file.h"
#include "patcher/ui/frm_details.h"
#include "patcher/ui/frm_main_run.h"
#include "patcher/ui/frm_main_view.h"
#include "patcher/ui/frm_path.h"
#include "qt/qt_places_port.h"
#include "qt/qt_ports.h"
#include "qt/qt_windows.h"
#include "qt/qt_work_port.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <filesystem>

namespace zarn {
namespace {

// The one local file of a drag, as the file system's bytes, or nothing.
std::string DraggedFile(const QMimeData* data) {
    if (!data || !data->hasUrls() || data->urls().size() != 1)
        return {};
    const QUrl url = data->urls().constFirst();
    if (!url.isLocalFile())
        return {};
#ifdef _WIN32
    const std::string path =
        ToPath8(QDir::toNativeSeparators(QFileInfo(url.toLocalFile()).absoluteFilePath()));
#else
    // The URL keeps every byte of the name percent-encoded, also those that are no valid UTF-8, which
    // a QString of the path would lose.
    const std::string path =
        QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
#endif
    return platform::KindOf(path) == platform::PathKind::File ? path : std::string();
}

// The working directory as the file system's bytes; empty when it cannot be told (it was removed).
std::string WorkingDirectory() {
    std::error_code ec;
    const std::filesystem::path cwd = std::filesystem::current_path(ec);
    return ec ? std::string() : platform::FromFsPath(cwd);
}

} // namespace

FrmMain::FrmMain(SettingsStore& settings, MessagePort* port, FileDialogPort* dialogs, PlacesPort* places,
                 QWidget* parent)
    : QWidget(parent), settings_(settings),
      ownPort_(port ? nullptr : std::make_unique<QtMessagePort>(this, kInstallerTitle)),
      runPort_(std::make_unique<RunPort>(*this, port ? *port : *ownPort_)),
      ownDialogs_(dialogs ? nullptr : std::make_unique<QtFileDialogPort>(this)),
      ownPlaces_(places ? nullptr : std::make_unique<QtPlacesPort>()), injectedPort_(port),
      places_(places ? *places : *ownPlaces_), logic_(settings, *runPort_, dialogs ? *dialogs : *ownDialogs_),
      gamePathDialogStart_(WorkingDirectory()), ownWork_(std::make_unique<QtWorkPort>(this)),
      work_(ownWork_.get()), runWork_(std::make_unique<RunWork>(*this)) {
    setObjectName("FrmMain");
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setAcceptDrops(true);
    BuildControls();
    live_ = std::make_unique<LiveView>(*this);
    logic_.SetLoadView(live_.get());
    progressDelay_ = new QTimer(this);
    progressDelay_->setSingleShot(true);
    connect(progressDelay_, &QTimer::timeout, this, [this] { ShowProgress(); });

    // Form_Load. The window is placed before it exists on the screen, so that the system takes the
    // corner for the frame's outer corner, the one that closing stores (pos()). Its frame is not
    // known yet on X11, so the centred default leaves it out until the frame shows (moveEvent).
    adjustSize();
    logic_.CanPlaceWindows = CanPlaceWindows();
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize screenSize = screen ? screen->geometry().size() : QSize(0, 0);
    screen_ = {static_cast<float>(screenSize.width()), static_cast<float>(screenSize.height())};
    const QSize outer = frameGeometry().size();
    start_ =
        logic_.Form_Load(screen_, {static_cast<float>(outer.width()), static_cast<float>(outer.height())},
                         ToPath8(QDir::toNativeSeparators(QCoreApplication::applicationDirPath())));
    setWindowTitle(FromLocal8(start_.caption));
    if (logic_.CanPlaceWindows)
        move(start_.left, start_.top);
    recentre_ = logic_.CanPlaceWindows && (start_.leftCentred || start_.topCentred);
    askGamePath_ = start_.askGamePath;
}

// An action still running ends first: it never stops half-way.
FrmMain::~FrmMain() {
    closeAfterAction_ = false;
    WaitForAction();
}

FrmPath* FrmMain::GamePathDialog() const {
    return frmPath_;
}

FrmDetails* FrmMain::DetailsWindow() const {
    return frmDetails_;
}

void FrmMain::ShowDetails() {
    if (busy_)
        return;
    if (!frmDetails_) {
        frmDetails_ = new FrmDetails(this);
        frmDetails_->setAttribute(Qt::WA_DeleteOnClose);
    }
    frmDetails_->ShowPreview(logic_.Preview());
    frmDetails_->ShowRecord(logic_.RecordInfo());
    ShowInFront(frmDetails_);
}

void FrmMain::BuildControls() {
    CreateControls();
    LayOutControls();
    ConnectControls();
}

void FrmMain::CreateControls() {
    Label1 = new QLabel("Mod Title: ", this);
    Label1->setObjectName("Label1");
    Label1->setTextFormat(Qt::PlainText);
    txtTitle = new QLineEdit(this);
    txtTitle->setObjectName("txtTitle");
    txtTitle->setReadOnly(true);

    Label2 = new QLabel("Description:", this);
    Label2->setObjectName("Label2");
    txtDescript = new QPlainTextEdit(this);
    txtDescript->setObjectName("txtDescript");
    txtDescript->setReadOnly(true);
    txtDescript->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    txtDescript->setTabChangesFocus(true);
    txtDescript->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtDescript->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    Label3 = new QLabel("Files Affected:", this);
    Label3->setObjectName("Label3");
    lstFiles = new QListWidget(this);
    lstFiles->setObjectName("lstFiles");
    lstFiles->setSortingEnabled(false);

    lblStat = new QLabel(kNoModLoaded, this);
    lblStat->setObjectName("lblStat");
    lblStat->setTextFormat(Qt::PlainText);

    cmdOpen = new QPushButton("Select Mod", this);
    cmdOpen->setObjectName("cmdOpen");
    cmdDetails = new QPushButton("Details...", this);
    cmdDetails->setObjectName("cmdDetails");
    cmdDetails->setEnabled(false);
    chkBackup = new QCheckBox("Backup Files Before Patching", this);
    chkBackup->setObjectName("chkBackup");
    chkBackup->setChecked(true);
    cmdMOD = new QPushButton("Error", this);
    cmdMOD->setObjectName("cmdMOD");
    cmdMOD->setEnabled(false);

    // A dropped mod-patch is the window's, not the text boxes'.
    txtTitle->setAcceptDrops(false);
    txtDescript->setAcceptDrops(false);
    txtDescript->viewport()->setAcceptDrops(false);

    // Assistive technology names each box by the label beside it.
    for (auto [label, box] :
         {std::pair<QLabel*, QWidget*>{Label1, txtTitle}, {Label2, txtDescript}, {Label3, lstFiles}}) {
        label->setBuddy(box);
        box->setAccessibleName(label->text().trimmed());
    }
}

void FrmMain::LayOutControls() {
    // Sizes from the font, so nothing is clipped at any font size: the right column takes the longest
    // status line, the buttons their longest caption. The style's fonts and frames count from here on.
    ensurePolished();
    const QFontMetrics fm = fontMetrics();
    int statusWidth = 0;
    for (const char* status : {kNoModLoaded, kStatusAlreadyInstalled, kStatusNotInstalled, kStatusPartial,
                               kStatusDataError, kStatusFileNotFound, kStatusNoFiles})
        statusWidth = std::max(statusWidth, fm.horizontalAdvance(QString::fromLatin1(status)));
    int labelWidth = 0;
    for (QLabel* label : {Label1, Label2, Label3})
        labelWidth = std::max(labelWidth, label->sizeHint().width());
    auto* grid = new QGridLayout(this);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    const int spacing = style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing);
    const int boxWidth =
        std::max(fm.averageCharWidth() * 52, statusWidth - labelWidth - std::max(spacing, 0));
    for (QWidget* box : {static_cast<QWidget*>(txtTitle), static_cast<QWidget*>(txtDescript),
                         static_cast<QWidget*>(lstFiles)})
        box->setFixedWidth(boxWidth);
    txtDescript->setFixedHeight(fm.lineSpacing() * 7 + 2 * txtDescript->frameWidth() + 8);
    lstFiles->setFixedHeight(fm.lineSpacing() * 5 + 2 * lstFiles->frameWidth() + 8);
    lblStat->setMinimumWidth(statusWidth);
    int buttonWidth = 0;
    for (const char* caption : {"Select Mod", "Install", "Un-Install", "Error"})
        buttonWidth = std::max(buttonWidth, fm.horizontalAdvance(caption));
    for (QPushButton* button : {cmdOpen, cmdMOD})
        button->setMinimumWidth(
            std::max(button->sizeHint().width(), buttonWidth + fm.averageCharWidth() * 4));

    grid->addWidget(Label1, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(txtTitle, 0, 1);
    grid->addWidget(Label2, 1, 0, Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(txtDescript, 1, 1);
    grid->addWidget(Label3, 2, 0, Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(lstFiles, 2, 1);
    grid->addWidget(lblStat, 3, 0, 1, 2);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(cmdOpen);
    bottom->addWidget(cmdDetails);
    bottom->addStretch(1);
    bottom->addWidget(chkBackup);
    bottom->addStretch(1);
    bottom->addWidget(cmdMOD);
    grid->addLayout(bottom, 4, 0, 1, 2);

    setTabOrder(txtTitle, txtDescript);
    setTabOrder(txtDescript, lstFiles);
    setTabOrder(lstFiles, cmdOpen);
    setTabOrder(cmdOpen, cmdDetails);
    setTabOrder(cmdDetails, chkBackup);
    setTabOrder(chkBackup, cmdMOD);
}

void FrmMain::ConnectControls() {
    connect(cmdOpen, &QPushButton::clicked, this, [this] {
        logic_.cmdOpen_Click();
        ShowView();
    });
    connect(cmdDetails, &QPushButton::clicked, this, [this] { ShowDetails(); });
    connect(cmdMOD, &QPushButton::clicked, this, [this] { StartAction(); });
}

// The title, description, list, status and action button were set as the run went (LiveView).
// While an action runs, the mod-patch and its view are the action's: EndAction shows them.
void FrmMain::ShowView() {
    if (busy_)
        return;
    cmdDetails->setEnabled(logic_.ModLoaded());
    if (frmDetails_ && frmDetails_->isVisible()) {
        frmDetails_->ShowPreview(logic_.Preview());
        frmDetails_->ShowRecord(logic_.RecordInfo());
    }
}

void FrmMain::OpenModFile(const std::string& path) {
    logic_.OpenModFile(path);
    ShowView();
}

void FrmMain::OpenAtStart(const std::string& path) {
    if (frmPath_ && frmPath_->isVisible()) {
        connect(frmPath_, &QDialog::finished, this, [this, path] {
            if (!closing_)
                OpenModFile(path);
        });
        return;
    }
    OpenModFile(path);
}

void FrmMain::setVisible(bool visible) {
    QWidget::setVisible(visible);
    // The game directory dialog follows the main window onto the screen, so that the system puts
    // it above its owner and gives it the focus.
    if (!visible || shown_)
        return;
    shown_ = true;
    if (askGamePath_)
        ShowGamePathDialog();
}

void FrmMain::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (!recentre_ || frameGeometry().size() == size())
        return;
    // The frame is known now: centre the axes that were centred without it.
    recentre_ = false;
    const QSize outer = frameGeometry().size();
    const StartUp placed =
        Recentred(start_, screen_, {static_cast<float>(outer.width()), static_cast<float>(outer.height())});
    if (placed.left != start_.left || placed.top != start_.top)
        move(placed.left, placed.top);
}

void FrmMain::ShowGamePathDialog() {
    frmPath_ = new FrmPath(this, logic_.GamePath, settings_, injectedPort_, places_, gamePathDialogStart_);
    frmPath_->setAttribute(Qt::WA_DeleteOnClose);
    ShowInFront(frmPath_);
}

void FrmMain::closeEvent(QCloseEvent* event) {
    // The window closes once the running action has ended.
    if (busy_) {
        closeAfterAction_ = true;
        event->ignore();
        return;
    }
    closing_ = true;
    // The frame's outer corner, as the start places it.
    logic_.Form_Unload(pos().x(), pos().y());
    if (frmPath_)
        frmPath_->CloseWithOwner();
    event->accept();
}

void FrmMain::dragEnterEvent(QDragEnterEvent* event) {
    if (!busy_ && !DraggedFile(event->mimeData()).empty())
        event->acceptProposedAction();
}

void FrmMain::dropEvent(QDropEvent* event) {
    const std::string file = DraggedFile(event->mimeData());
    if (file.empty() || busy_)
        return;
    event->acceptProposedAction();
    OpenModFile(file);
}

} // namespace zarn
