/*
 * Shows the folder chooser and turns its signals into calls on logic_, which holds the path and
 * decides what happens. After a folder or drive change ShowState redraws both lists from logic_,
 * so the controls follow it even where it kept the old path. Select, Cancel, Esc and the title
 * bar's button all yield an outcome that Apply carries out; closing together with the owner skips
 * that step.
 */
#include "patcher/ui/frm_path.h"

#include "core/load_mod.h"
#include "patcher/ui/dir_list_box.h"
#include "qt/qt_ports.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace zarn {

// ownPort_ is declared before logic_ and so already exists when it is handed to logic_; it is made
// only when port is null.
FrmPath::FrmPath(QWidget* owner, std::string& gamePath, SettingsStore& settings, MessagePort* port,
                 PlacesPort& places, const std::string& startDir)
    : QDialog(owner), ownPort_(port ? nullptr : std::make_unique<QtMessagePort>(this, kInstallerTitle)),
      logic_(gamePath, settings, port ? *port : *ownPort_, places, startDir) {
    setObjectName("frmPath");
    setWindowTitle("Select Game Directory");
    setModal(false);

    Dir1 = new DirListBox(this);
    Dir1->setObjectName("Dir1");
    Dir1->setAccessibleName("Folders");
    Dir1->setToolTip("Double-click a folder, or press Space, to open it; Backspace opens the parent folder.");
    Drive1 = new QComboBox(this);
    Drive1->setObjectName("Drive1");
    Drive1->setAccessibleName("Drives");
    cmdSelect = new QPushButton("Select", this);
    cmdSelect->setObjectName("cmdSelect");
    cmdSelect->setDefault(true);
    cmdCancel = new QPushButton("Cancel", this);
    cmdCancel->setObjectName("cmdCancel");

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Drive1, 1);
    bottom->addWidget(cmdSelect);
    bottom->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Dir1, 1);
    layout->addLayout(bottom);

    const QFontMetrics fm = fontMetrics();
    Dir1->setMinimumSize(fm.averageCharWidth() * 44, fm.height() * 14);
    Drive1->setMinimumWidth(fm.averageCharWidth() * 16);

    setTabOrder(Dir1, Drive1);
    setTabOrder(Drive1, cmdCancel);
    setTabOrder(cmdCancel, cmdSelect);
    Dir1->setFocus();

    // Paths travel as the file system's bytes: a folder's name need not be valid text.
    connect(Dir1, &DirListBox::openRequested, this, [this](const QByteArray& directory) {
        logic_.OpenDirectory(directory.toStdString());
        ShowState();
    });
    connect(Drive1, &QComboBox::currentIndexChanged, this, [this](int index) {
        // -1 means that no entry is selected.
        if (index < 0)
            return;
        // The item's data holds the path's bytes; its visible text may have lost some.
        logic_.SetDrive(Drive1->itemData(index).toByteArray().toStdString());
        ShowState();
    });
    connect(cmdSelect, &QPushButton::clicked, this, [this] { Apply(logic_.cmdSelect_Click()); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { Apply(logic_.cmdCancel_Click()); });
    ShowState();
}

// Defined here, where QtMessagePort is a complete type, as the unique_ptr needs to delete it.
FrmPath::~FrmPath() = default;

void FrmPath::ShowState() {
    {
        // Refilling the box would emit currentIndexChanged, whose handler calls SetDrive and then
        // ShowState again.
        const QSignalBlocker blocker(Drive1);
        Drive1->clear();
        for (const std::string& place : logic_.Places())
            Drive1->addItem(FromPath8(place), QByteArray::fromStdString(place));
        // findData gives -1 for a drive missing from the list, which leaves the box without a
        // selection.
        Drive1->setCurrentIndex(Drive1->findData(QByteArray::fromStdString(logic_.Drive())));
    }
    Dir1->ShowPath(logic_.Path());
}

void FrmPath::Apply(PathDialogOutcome outcome) {
    switch (outcome) {
    case PathDialogOutcome::StayOpen:
        break;
    case PathDialogOutcome::CloseDialog:
        QDialog::accept();
        break;
    case PathDialogOutcome::CloseMain:
        // The main window's closing stores its position and takes this dialog with it.
        if (QWidget* owner = parentWidget())
            owner->close();
        else
            CloseWithOwner();
        break;
    }
}

void FrmPath::CloseWithOwner() {
    // Set before closing, so that a reject() coming from QDialog no longer asks logic_.
    closingWithOwner_ = true;
    QDialog::reject();
}

// Esc and the title bar's button arrive here through QDialog. If the outcome is StayOpen the
// dialog remains visible, and QDialog then ignores the close.
void FrmPath::reject() {
    if (closingWithOwner_) {
        QDialog::reject();
        return;
    }
    Apply(logic_.cmdCancel_Click());
}

} // namespace zarn
