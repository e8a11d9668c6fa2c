#pragma once

#include <QByteArray>
#include <QString>
#include <QTreeWidget>
#include <string>

namespace zarn {

// A directory list: the open directory with its parents above it and its sub-directories below.
// Opening an entry (double-click, Space) or its parent (Backspace) asks for a new path through
// openRequested; the list shows a new path only when told to (ShowPath). Enter is left to the
// window's default button.
// Paths are native text (the file system's bytes, with the platform's separators) and stay bytes
// throughout, so that a folder whose name is no valid text in the file system's encoding is listed
// and opened like any other; only the names shown are decoded.
class DirListBox : public QTreeWidget {
    Q_OBJECT
public:
    explicit DirListBox(QWidget* parent = nullptr);

    // Shows `path` open and highlighted.
    void ShowPath(const std::string& path);
    const std::string& path() const { return path_; }
    // The entry shown under that name, the lowest one when several share it; null when there is none.
    QTreeWidgetItem* FindEntry(const QString& name) const;
    // The directory an entry stands for.
    static std::string EntryPath(const QTreeWidgetItem* item);
    // The sub-directories of a directory as they are listed: hidden ones left out, in the order of
    // their shown names (ignoring letter case, as the user's language sorts them).
    static std::vector<std::string> SubDirectories(const std::string& directory);

signals:
    void openRequested(const QByteArray& directory);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // A list, not a tree: no branch lines or expand arrows, since every entry shown is open.
    void drawBranches(QPainter*, const QRect&, const QModelIndex&) const override {}

private:
    void RequestOpen(const std::string& directory) {
        emit openRequested(QByteArray::fromStdString(directory));
    }
    std::string path_;
};

} // namespace zarn
