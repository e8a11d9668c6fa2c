#include "qt/qt_ports.h"

#include "qt/qt_windows.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStringList>

namespace zarn {

QString FromLocal8(const std::string& text) {
#ifdef _WIN32
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
#else
    return QString::fromStdString(Local8ToUtf8(text, SystemCodePage()));
#endif
}

Local8Result TryToLocal8(const QString& text) {
    return Utf8ToLocal8(text.toStdString(), SystemCodePage());
}

std::string ToLocal8(const QString& text) {
    Local8Result r = TryToLocal8(text);
    if (!r) {
        qWarning("%s", r.message.c_str());
        return {};
    }
    return std::move(r.bytes);
}

QString FromNative(const std::string& text) {
    return QFile::decodeName(QByteArray::fromStdString(text));
}
QString FromPath8(const std::string& path) {
    return FromNative(path);
}
std::string ToPath8(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

QtMessagePort::QtMessagePort(QWidget* parent, std::string programTitle)
    : parent_(parent), programTitle_(std::move(programTitle)) {}

Answer QtMessagePort::Show(const std::string& text, const std::string& title, Icon icon, Buttons buttons) {
    QMessageBox box(DialogOwner(parent_));
    box.setWindowTitle(FromNative(title.empty() ? programTitle_ : title));
    box.setText(FromNative(text));
    box.setIcon(icon == Icon::Critical ? QMessageBox::Critical : QMessageBox::NoIcon);
    switch (buttons) {
    case Buttons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case Buttons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case Buttons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Cancel:
        return Answer::Cancel;
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        // A box closed with its title bar button answers as its escape button would.
        return buttons == Buttons::OkCancel
                   ? (box.clickedButton() == box.button(QMessageBox::Ok) ? Answer::Ok : Answer::Cancel)
               : buttons == Buttons::YesNo ? Answer::No
                                           : Answer::Ok;
    }
}

void QtMessagePort::Beep() {
    QApplication::beep();
}

QStringList NameFilters(const std::string& filter) {
    QStringList parts = FromLocal8(filter).split('|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(';', Qt::SkipEmptyParts);
        // "*.*" names every file, as on Windows, also one without a dot in its name.
        for (QString& pattern : patterns)
            if (pattern.trimmed() == "*.*")
                pattern = "*";
        // QFileDialog matches the patterns in the last parentheses and, with its details hidden,
        // shows only what stands before them: the caption exactly as the program gives it.
        filters << parts[i] + " (" + patterns.join(' ') + ")";
    }
    return filters;
}

std::optional<std::string> QtFileDialogPort::ShowOpen(const FileDialogRequest& request) {
    return Show(request, false);
}
std::optional<std::string> QtFileDialogPort::ShowSave(const FileDialogRequest& request) {
    return Show(request, true);
}

std::optional<std::string> QtFileDialogPort::Show(const FileDialogRequest& request, bool save) {
    QFileDialog dialog(DialogOwner(parent_), FromLocal8(request.title));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    dialog.setNameFilters(NameFilters(request.filter));
    dialog.setDefaultSuffix(FromLocal8(request.defaultExt));
    // The overwrite question is the program's own.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    QFileInfo start(FromPath8(request.initDir));
    if (!request.initDir.empty())
        dialog.setDirectory(start.isDir() ? start.absoluteFilePath() : start.absolutePath());
    // A proposed name is 8-bit text (the maker's is made from the patch title); a full path, as the
    // installer keeps the last file chosen, is in the file system's spelling.
    if (!request.fileName.empty()) {
        const bool path = request.fileName.find_first_of("/\\") != std::string::npos;
        dialog.selectFile(path ? FromPath8(request.fileName) : FromLocal8(request.fileName));
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return ToPath8(dialog.selectedFiles().constFirst());
}

} // namespace zarn
