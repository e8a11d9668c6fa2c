#pragma once

#include "core/mod_preview.h"

#include <QColor>
#include <QDialog>
#include <QPalette>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QTextEdit;
class QTreeWidget;

namespace zarn {

// The details window: what the action button would change, shown read-only and modeless above the
// main window that owns it. One row per operation (number, file, state), per created file and for the
// support directory; selecting a row shows the diff of its files, added lines on green, removed lines
// on red. The colours are made from the window's palette, so that they read in light and dark themes.
class FrmDetails : public QDialog {
    Q_OBJECT
public:
    explicit FrmDetails(QWidget* owner);
    // Shows a preview anew: its rows, the first one selected.
    void ShowPreview(ModPreview preview);
    // What the game's install record knows of the mod-patch, one line each (RecordLinesFor).
    void ShowRecord(const std::vector<std::string>& lines);

    // The backgrounds of added, removed and hunk lines: the palette's base colour tinted towards
    // green, red and blue, by more on a dark base than on a light one; the palette's text stays
    // readable on each.
    static QColor AddedColour(const QPalette& palette);
    static QColor RemovedColour(const QPalette& palette);
    static QColor HunkColour(const QPalette& palette);

protected:
    void changeEvent(QEvent* event) override;

private:
    void ShowCaption();
    void ShowDiff(int row);
    int CurrentRow() const;

    ModPreview preview_;
    std::vector<DetailsRow> rows_;
    QLabel* lblAction;
    QLabel* lblRecord;
    QTreeWidget* lstDetails;
    QTextEdit* txtDiff;
    QPushButton* cmdClose;
};

} // namespace zarn
