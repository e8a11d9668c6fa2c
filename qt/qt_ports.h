#pragma once

#include "common/code_page.h"
#include "common/file_dialog_port.h"
#include "common/message_port.h"

#include <QString>
#include <string>

class QWidget;

namespace zarn {

// 8-bit text in the system's code page (SystemCodePage of code_page.h) to and from the toolkit's
// strings: on Windows its ANSI code page, elsewhere the one Windows picks for the user's locale, so
// mod-patches and game files made on Windows show their letters right.
// FromLocal8 never fails: a byte the code page does not define shows as U+FFFD.
QString FromLocal8(const std::string& text);
// For text the caller has checked with TryToLocal8: a character that the code page cannot hold
// makes the result empty (with a warning on the debug output), never a silently replaced text.
std::string ToLocal8(const QString& text);
// Typed text as 8-bit text, or, for a character the code page cannot hold, a refusal whose message
// names it.
Local8Result TryToLocal8(const QString& text);

// Native text (code_page.h) to and from the toolkit's strings: paths as the file system spells them
// (UTF-8 on Linux, the ANSI code page on Windows) and the programs' messages. A path whose bytes are
// not valid in that encoding (a name written in some 8-bit code page on Linux) shows each such byte
// as U+FFFD and does not come back whole: such a path travels as bytes (std::string, QByteArray),
// never as a QString.
QString FromNative(const std::string& text);
QString FromPath8(const std::string& path);
std::string ToPath8(const QString& path);

// Message boxes as real modal QMessageBoxes, over the program's active window (else over `parent`).
// A box without a title of its own carries the program's title.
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

// The open and save dialogs on QFileDialog, over the program's active window (else over `parent`).
class QtFileDialogPort : public FileDialogPort {
public:
    explicit QtFileDialogPort(QWidget* parent) : parent_(parent) {}
    std::optional<std::string> ShowOpen(const FileDialogRequest& request) override;
    std::optional<std::string> ShowSave(const FileDialogRequest& request) override;

private:
    std::optional<std::string> Show(const FileDialogRequest& request, bool save);
    QWidget* parent_;
};

// "ZARN Files (*.zarn)|*.zarn|All Files (*.*)|*.*" as QFileDialog's name filters, for a dialog that
// hides their details: each caption followed by the patterns the dialog matches in parentheses,
// "ZARN Files (*.zarn) (*.zarn)" and "All Files (*.*) (*)", since "*.*" names every file.
QStringList NameFilters(const std::string& filter);

} // namespace zarn
