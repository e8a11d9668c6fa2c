#include "patcher/ui/dir_list_box.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QStyle>

namespace zarn {

DirListBox::DirListBox(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setExpandsOnDoubleClick(false);
    setUniformRowHeights(true);
    setIndentation(fontMetrics().averageCharWidth() * 2);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { emit openRequested(EntryPath(item)); });
}

QString DirListBox::EntryPath(const QTreeWidgetItem* item) {
    return item ? item->data(0, Qt::UserRole).toString() : QString();
}

QTreeWidgetItem* DirListBox::FindEntry(const QString& name) const {
    const auto found = findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.constLast();
}

void DirListBox::ShowPath(const QString& path) {
    path_ = path;
    clear();
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);

    // The chain from the root down to the open directory.
    const QString clean = QDir::cleanPath(QDir::fromNativeSeparators(path));
    QFileInfo info(clean);
    QStringList chain;
    for (QDir dir(info.absoluteFilePath());;) {
        chain.prepend(dir.absolutePath());
        if (dir.isRoot() || !dir.cdUp())
            break;
    }
    QTreeWidgetItem* parentItem = nullptr;
    for (const QString& step : chain) {
        const QString name =
            QDir(step).isRoot() ? QDir::toNativeSeparators(step) : QFileInfo(step).fileName();
        auto* item = parentItem ? new QTreeWidgetItem(parentItem) : new QTreeWidgetItem(this);
        item->setText(0, name);
        item->setIcon(0, open);
        item->setData(0, Qt::UserRole, step);
        parentItem = item;
    }
    QTreeWidgetItem* current = parentItem;

    const QDir dir(chain.constLast());
    const QStringList children =
        dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
    for (const QString& child : children) {
        auto* item = new QTreeWidgetItem(current);
        item->setText(0, child);
        item->setIcon(0, closed);
        item->setData(0, Qt::UserRole, dir.absoluteFilePath(child));
    }
    expandAll();
    if (current) {
        setCurrentItem(current);
        scrollToItem(current);
    }
    setAccessibleDescription(QDir::toNativeSeparators(path));
}

void DirListBox::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->ignore(); // the dialog's default button
        return;
    case Qt::Key_Space:
        if (QTreeWidgetItem* item = currentItem())
            emit openRequested(EntryPath(item));
        return;
    case Qt::Key_Backspace: {
        QDir dir(QDir::fromNativeSeparators(path_));
        if (!dir.isRoot() && dir.cdUp())
            emit openRequested(dir.absolutePath());
        return;
    }
    default:
        QTreeWidget::keyPressEvent(event);
    }
}

} // namespace zarn
