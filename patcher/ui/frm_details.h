#pragma once

#include "core/mod_preview.h"

#include <QColor>
#include <QDialog>
#include <vector>

class QLabel;
class QPushButton;
class QTextEdit;
class QTreeWidget;

namespace zarn {

// The details window: what the action button would change, shown read-only and modeless above the
// main window that owns it. One row per operation (number, file, state), per created file and for the
// support directory; selecting a row shows the diff of its files, added lines on green, removed lines
// on red.
class FrmDetails : public QDialog {
    Q_OBJECT
public:
    explicit FrmDetails(QWidget* owner);
    // Shows a preview anew: its rows, the first one selected.
    void ShowPreview(ModPreview preview);

    static QColor AddedColour() { return QColor(0xdd, 0xf4, 0xdd); }
    static QColor RemovedColour() { return QColor(0xfb, 0xe0, 0xe0); }
    static QColor HunkColour() { return QColor(0xe4, 0xec, 0xf7); }

private:
    void ShowDiff(int row);

    ModPreview preview_;
    std::vector<DetailsRow> rows_;
    QLabel* lblAction;
    QTreeWidget* lstDetails;
    QTextEdit* txtDiff;
    QPushButton* cmdClose;
};

} // namespace zarn
