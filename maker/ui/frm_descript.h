#pragma once

#include "common/message_port.h"

#include <QDialog>
#include <string>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace zarn {

// The title and description dialog: modeless, owned by the main window, hidden (never closed) by
// "Proceed". Its two fields are the only store of title and description; the save reads them.
class FrmDescript : public QDialog {
    Q_OBJECT
public:
    FrmDescript(MessagePort& port, QWidget* owner);

    // The texts as 8-bit text in the system's code page; the description with CR LF between lines.
    std::string Title() const;
    std::string Description() const;

    QLineEdit* txtTitle;
    QPlainTextEdit* txtDescript;
    QLabel* Label2;
    QLabel* Label1;
    QPushButton* cmdOK;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void cmdOK_Click();
    MessagePort& port_;
};

} // namespace zarn
