#pragma once

#include "maker/check_patch.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace zarn {

// The findings of "Check Patch", shown read-only and modeless above the main window that owns it, so
// that the author can go on adding entries and save whatever they say.
class FrmFindings : public QDialog {
    Q_OBJECT
public:
    explicit FrmFindings(QWidget* owner);
    void ShowCheck(const DraftCheck& check);

    QLabel* lblSummary;
    QTreeWidget* lstFindings;
    QPushButton* cmdClose;
};

} // namespace zarn
