#pragma once

#include <QString>
#include <QTreeWidget>

namespace zarn {

// A directory list: the open directory with its parents above it and its sub-directories below.
// Opening an entry (double-click, Space) or its parent (Backspace) asks for a new path through
// openRequested; the list shows a new path only when told to (ShowPath). Enter is left to the
// window's default button.
class DirListBox : public QTreeWidget {
    Q_OBJECT
public:
    explicit DirListBox(QWidget* parent = nullptr);

    // Shows `path` open and highlighted. Paths use "/" between their parts.
    void ShowPath(const QString& path);
    QString path() const { return path_; }
    // The entry shown under that name, the lowest one when several share it; null when there is none.
    QTreeWidgetItem* FindEntry(const QString& name) const;
    // The directory an entry stands for.
    static QString EntryPath(const QTreeWidgetItem* item);

signals:
    void openRequested(const QString& directory);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // A list, not a tree: no branch lines or expand arrows, since every entry shown is open.
    void drawBranches(QPainter*, const QRect&, const QModelIndex&) const override {}

private:
    QString path_;
};

} // namespace zarn
