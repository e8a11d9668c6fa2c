#include "maker/ui/frm_findings.h"

#include "qt/qt_ports.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zarn {

FrmFindings::FrmFindings(QWidget* owner) : QDialog(owner) {
    setObjectName("frmFindings");
    setWindowTitle("Check Patch");
    setModal(false);
    setSizeGripEnabled(true);

    lblSummary = new QLabel(this);
    lblSummary->setObjectName("lblSummary");
    lblSummary->setTextFormat(Qt::PlainText);
    lblSummary->setWordWrap(true);

    lstFindings = new QTreeWidget(this);
    lstFindings->setObjectName("lstFindings");
    lstFindings->setColumnCount(3);
    lstFindings->setHeaderLabels({"Severity", "Concerns", "Finding"});
    lstFindings->setRootIsDecorated(false);
    lstFindings->setWordWrap(true);
    lstFindings->setAccessibleName("Findings");

    cmdClose = new QPushButton("Close", this);
    cmdClose->setObjectName("cmdClose");
    cmdClose->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblSummary);
    layout->addWidget(lstFindings, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(cmdClose);
    layout->addLayout(bottom);
    resize(fontMetrics().averageCharWidth() * 110, fontMetrics().lineSpacing() * 20);

    connect(cmdClose, &QPushButton::clicked, this, &QDialog::close);
}

void FrmFindings::ShowCheck(const DraftCheck& check) {
    lblSummary->setText(FromNative(check.Summary())); // names the game directory
    lstFindings->clear();
    for (const Finding& f : check.findings) {
        auto* item = new QTreeWidgetItem(QStringList{f.severity == Severity::Error ? "error" : "warning",
                                                     FromNative(f.subject), FromNative(f.text)});
        item->setToolTip(2, item->text(2));
        lstFindings->addTopLevelItem(item);
    }
    lstFindings->resizeColumnToContents(0);
    lstFindings->resizeColumnToContents(1);
}

} // namespace zarn
