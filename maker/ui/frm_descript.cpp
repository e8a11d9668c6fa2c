#include "maker/ui/frm_descript.h"

#include "maker/check_patch.h"
#include "maker/text_cleanup.h"
#include "maker/ui/text_boxes.h"
#include "qt/qt_ports.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace zarn {

FrmDescript::FrmDescript(MessagePort& port, QWidget* owner) : QDialog(owner), port_(port) {
    setObjectName("frmDescript");
    setWindowTitle("Enter Title & Description to Proceed...");
    setModal(false);

    txtTitle = new QLineEdit(this);
    txtTitle->setObjectName("txtTitle");
    KeepOneLine(txtTitle);
    txtDescript = new QPlainTextEdit(this);
    txtDescript->setObjectName("txtDescript");
    txtDescript->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    txtDescript->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtDescript->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtDescript->setTabChangesFocus(true);
    txtDescript->installEventFilter(this);
    Label2 = new QLabel("Description:", this);
    Label2->setObjectName("Label2");
    Label1 = new QLabel("Mod Title: ", this);
    Label1->setObjectName("Label1");
    cmdOK = new QPushButton("Proceed", this);
    cmdOK->setObjectName("cmdOK");
    cmdOK->setDefault(true);
    cmdOK->setAutoDefault(false);

    // Named for assistive technology by the labels beside them.
    Label1->setBuddy(txtTitle);
    Label2->setBuddy(txtDescript);
    txtTitle->setAccessibleName("Mod Title:");
    txtDescript->setAccessibleName("Description:");

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(txtTitle, 0, 1);
    grid->addWidget(Label2, 1, 0, Qt::AlignTop);
    grid->addWidget(txtDescript, 1, 1);
    grid->addWidget(cmdOK, 2, 0, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(1, 1);

    setTabOrder(txtTitle, txtDescript);
    setTabOrder(txtDescript, cmdOK);
    txtTitle->setFocus();
    resize(480, 270);

    connect(cmdOK, &QPushButton::clicked, this, &FrmDescript::cmdOK_Click);
}

std::string FrmDescript::Title() const {
    return LineText(txtTitle);
}
std::string FrmDescript::Description() const {
    return BoxText(txtDescript);
}

void FrmDescript::cmdOK_Click() {
    // A character that the 8-bit code page cannot hold is refused here, before the texts go on.
    for (const auto& [label, text] : {std::pair{Label1->text().trimmed(), TryLineText(txtTitle)},
                                      std::pair{Label2->text(), TryBoxText(txtDescript)}}) {
        if (!text) {
            port_.Show(CharacterRefused(ToLocal8(label), text), kTitleCharacterRefused, Icon::Critical,
                       Buttons::Ok);
            return;
        }
    }
    SetBoxText(txtDescript, CrLfToSpace(BoxText(txtDescript)));
    hide();
}

bool FrmDescript::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtDescript && event->type() == QEvent::KeyPress) {
        const QString typed = static_cast<QKeyEvent*>(event)->text();
        if (typed.size() == 1 && txtDescript_KeyPress(typed.at(0).unicode(), port_) == 0)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace zarn
