/*
 * Presents what a mod-patch action would change: a list of rows above the diff of the current one.
 * A new preview is stored, turned into rows and put into the list; when a row becomes current, by
 * hand or by code, the list's signal leads to its diff. A row's index in the list is its index in
 * rows_, and its diff is worked out from the stored preview each time it is shown. A palette
 * change takes the same last step, so the diff is coloured anew.
 */
#include "patcher/ui/frm_details.h"

#include "core/unified_diff.h"
#include "qt/qt_ports.h"

#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zarn {
namespace {

// Moves each channel of the base colour a share of the way to the tint; the 0.5 makes the cast
// round to the nearest value. A white base with the tint (40, 170, 40) takes 0.16 and gives (221,
// 241, 221); a black one takes 0.32 and gives (13, 54, 13).
QColor Tinted(const QPalette& palette, const QColor& tint) {
    const QColor base = palette.color(QPalette::Base);
    const double share = base.lightnessF() < 0.5 ? 0.32 : 0.16;
    const auto mix = [share](int from, int to) { return static_cast<int>(from + (to - from) * share + 0.5); };
    return QColor(mix(base.red(), tint.red()), mix(base.green(), tint.green()),
                  mix(base.blue(), tint.blue()));
}

} // namespace

QColor FrmDetails::AddedColour(const QPalette& palette) {
    return Tinted(palette, QColor(40, 170, 40));
}
QColor FrmDetails::RemovedColour(const QPalette& palette) {
    return Tinted(palette, QColor(220, 40, 40));
}
QColor FrmDetails::HunkColour(const QPalette& palette) {
    return Tinted(palette, QColor(60, 110, 210));
}

FrmDetails::FrmDetails(QWidget* owner) : QDialog(owner) {
    setObjectName("frmDetails");
    setWindowTitle("Mod Details");
    setModal(false);
    setSizeGripEnabled(true);

    lblAction = new QLabel(this);
    lblAction->setObjectName("lblAction");
    // Plain text, so that a < or & in a path is shown and not read as markup.
    lblAction->setTextFormat(Qt::PlainText);

    lblRecord = new QLabel(this);
    lblRecord->setObjectName("lblRecord");
    lblRecord->setTextFormat(Qt::PlainText);
    lblRecord->setWordWrap(true);
    lblRecord->setAccessibleName("Install record");

    lstDetails = new QTreeWidget(this);
    lstDetails->setObjectName("lstDetails");
    lstDetails->setColumnCount(3);
    lstDetails->setHeaderLabels({"#", "File", "State"});
    lstDetails->setRootIsDecorated(false);
    lstDetails->setUniformRowHeights(true);
    lstDetails->setSelectionMode(QAbstractItemView::SingleSelection);
    lstDetails->setAccessibleName("Changes");
    // The number and the state as wide as their texts, the file in what is left, cut in the middle
    // where it is too long (its full name in the tool tip): the state never leaves the window.
    lstDetails->setTextElideMode(Qt::ElideMiddle);
    lstDetails->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QHeaderView* header = lstDetails->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    header->setSectionResizeMode(2, QHeaderView::ResizeToContents);

    txtDiff = new QTextEdit(this);
    txtDiff->setObjectName("txtDiff");
    txtDiff->setReadOnly(true);
    txtDiff->setLineWrapMode(QTextEdit::NoWrap);
    txtDiff->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    txtDiff->setAccessibleName("Changes to the file");

    cmdClose = new QPushButton("Close", this);
    cmdClose->setObjectName("cmdClose");
    // A push button in a dialog is auto-default unless told otherwise, and Enter in the list could
    // then close the window.
    cmdClose->setAutoDefault(false);

    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(lstDetails);
    split->addWidget(txtDiff);
    split->setStretchFactor(1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblAction);
    layout->addWidget(lblRecord);
    layout->addWidget(split, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(cmdClose);
    layout->addLayout(bottom);

    const QFontMetrics fm(txtDiff->font());
    resize(fm.averageCharWidth() * 90, fm.lineSpacing() * 32);

    connect(lstDetails, &QTreeWidget::currentItemChanged, this, [this] { ShowDiff(CurrentRow()); });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::close);
}

void FrmDetails::ShowPreview(ModPreview preview) {
    // Both are replaced before the list is touched: clearing or filling it can fire
    // currentItemChanged, and ShowDiff must then find rows and preview of the same set.
    preview_ = std::move(preview);
    rows_ = DetailsRows(preview_);
    ShowCaption();
    lstDetails->clear();
    for (const DetailsRow& row : rows_) {
        auto* item = new QTreeWidgetItem(
            QStringList{FromLocal8(row.number), FromLocal8(row.file), FromLocal8(row.state)});
        item->setToolTip(1, item->text(1));
        lstDetails->addTopLevelItem(item);
    }
    // Making the first item current shows its diff through the signal. With no rows the signal may
    // not come, so the text is cleared directly.
    if (!rows_.empty())
        lstDetails->setCurrentItem(lstDetails->topLevelItem(0));
    else
        ShowDiff(-1);
}

// What the action would do, or why it cannot run; the reasons name paths.
void FrmDetails::ShowCaption() {
    lblAction->setText(FromNative(DetailsCaption(preview_)));
}

// The install record's lines: native text (the titles are turned into it already).
void FrmDetails::ShowRecord(const std::vector<std::string>& lines) {
    QStringList shown;
    for (const std::string& line : lines)
        shown << FromNative(line);
    lblRecord->setText(shown.join('\n'));
    // With no lines the label is hidden, and its place in the layout goes to the list and the
    // diff.
    lblRecord->setVisible(!lines.empty());
}

int FrmDetails::CurrentRow() const {
    QTreeWidgetItem* item = lstDetails->currentItem();
    return item ? lstDetails->indexOfTopLevelItem(item) : -1;
}

void FrmDetails::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // A new theme: the diff takes its colours from it anew.
    if (event->type() == QEvent::PaletteChange)
        ShowDiff(CurrentRow());
}

void FrmDetails::ShowDiff(int row) {
    txtDiff->clear();
    // CurrentRow gives -1 when no item is current; the text then stays empty.
    if (row < 0 || static_cast<std::size_t>(row) >= rows_.size())
        return;
    const std::string diff = RowDiff(preview_, rows_[static_cast<std::size_t>(row)]);
    // An empty diff has two meanings, told apart by the row's files: it has none, or they would
    // stay as they are.
    if (diff.empty()) {
        txtDiff->setPlainText(rows_[static_cast<std::size_t>(row)].files.empty() ? "No file to show."
                                                                                 : "No change to this file.");
        return;
    }
    // The window's own palette: on a change of theme it is the new one before its controls' are.
    const QPalette palette = this->palette();
    QTextCursor cursor(txtDiff->document());
    cursor.beginEditBlock();
    // An empty document already holds one block. The first line formats that one; inserting a
    // block for it would leave a blank line on top.
    bool first = true;
    for (const auto& [kind, raw] : DiffLines(diff)) {
        std::string_view line = raw;
        // A line break left in would make insertText start another block: "+a\r\n" goes in as
        // "+a".
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.remove_suffix(1);
        QTextBlockFormat block;
        // The tint is a block format, so it fills the line's whole width and not just the space
        // behind its characters.
        QTextCharFormat chars;
        switch (kind) {
        case DiffLine::Added:
            block.setBackground(AddedColour(palette));
            break;
        case DiffLine::Removed:
            block.setBackground(RemovedColour(palette));
            break;
        case DiffLine::Hunk:
            block.setBackground(HunkColour(palette));
            break;
        case DiffLine::FileHeader:
            chars.setFontWeight(QFont::Bold);
            break;
        case DiffLine::NoNewline:
        case DiffLine::Other:
            chars.setFontItalic(true);
            break;
        case DiffLine::Context:
            break;
        }
        if (first)
            cursor.setBlockFormat(block);
        else
            cursor.insertBlock(block);
        first = false;
        // Set for plain lines too, or the bold or italics of the line before would carry on.
        cursor.setCharFormat(chars);
        // The file header and "Binary files ... differ" lines name files as the file system spells
        // them; the other lines are the files' own 8-bit text.
        const bool names = kind == DiffLine::FileHeader || kind == DiffLine::Other;
        cursor.insertText(names ? FromNative(std::string(line)) : FromLocal8(std::string(line)));
    }
    cursor.endEditBlock();
    // The inserted text pushes the widget's own cursor along to the end; this brings it and the
    // view back to the top.
    txtDiff->moveCursor(QTextCursor::Start);
}

} // namespace zarn
