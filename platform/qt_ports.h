#pragma once

#include "file_dialog_port.h"
#include "message_port.h"

#include <QString>
#include <string>

class QWidget;

namespace zarn {

// 8-bit text in the system's code page to and from the toolkit's strings.
QString FromLocal8(const std::string& text);
std::string ToLocal8(const QString& text);

// Message boxes as real modal QMessageBoxes. A box without a title of its own carries the
// program's title.
class QtMessagePort : public MessagePort {
public:
    QtMessagePort(QWidget* parent, std::string programTitle);
    Answer Show(const std::string& text, const std::string& title, Icon icon, Buttons buttons) override;
    void Beep() override;
    void SetParent(QWidget* parent) { parent_ = parent; }

private:
    QWidget* parent_;
    std::string programTitle_;
};

// The open and save dialogs on QFileDialog.
class QtFileDialogPort : public FileDialogPort {
public:
    explicit QtFileDialogPort(QWidget* parent) : parent_(parent) {}
    std::optional<std::string> ShowOpen(const FileDialogRequest& request) override;
    std::optional<std::string> ShowSave(const FileDialogRequest& request) override;

private:
    std::optional<std::string> Show(const FileDialogRequest& request, bool save);
    QWidget* parent_;
};

// "ZARN Files (*.zarn)|*.zarn|All Files (*.*)|*.*" as QFileDialog's name filters.
QStringList NameFilters(const std::string& filter);

} // namespace zarn
