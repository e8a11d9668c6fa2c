#include "maker/ui/frm_findings.h"

#include "qt/qt_ports.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace zarn {
namespace {

// Rows as tall as their wrapped texts: a tree view asks for a row's height without telling the
// column's width, which wrapping needs.
class WrappingDelegate : public QStyledItemDelegate {
public:
    explicit WrappingDelegate(QTreeView* view) : QStyledItemDelegate(view), view_(view) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem column = option;
        column.rect.setWidth(view_->header()->sectionSize(index.column()));
        column.rect.setHeight(std::max(column.rect.height(), 1));
        return QStyledItemDelegate::sizeHint(column, index);
    }

private:
    QTreeView* view_;
};

} // namespace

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
    lstFindings->setAccessibleName("Findings");
    // Severity and subject as wide as their texts; the finding in the rest, wrapped at word breaks
    // and its row as tall as it needs, also when the window is made narrower or wider.
    lstFindings->setWordWrap(true);
    lstFindings->setUniformRowHeights(false);
    lstFindings->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lstFindings->setItemDelegate(new WrappingDelegate(lstFindings));
    QHeaderView* header = lstFindings->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(2, QHeaderView::Stretch);
    connect(header, &QHeaderView::sectionResized, lstFindings, [this](int column) {
        if (column == 2)
            lstFindings->doItemsLayout();
    });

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
        for (int column = 0; column < 3; ++column)
            item->setTextAlignment(column, Qt::AlignLeft | Qt::AlignTop);
        lstFindings->addTopLevelItem(item);
    }
}

} // namespace zarn
