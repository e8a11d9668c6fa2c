/*
 * Shows one directory as a nested list: the chain from the root down to it, then its
 * sub-directories one level deeper. ShowPath rebuilds all rows from the path, and each row carries
 * its own path as bytes, which EntryPath reads back. Activation, Space and Backspace only emit
 * openRequested, so path_ and the rows stay unchanged until the receiver calls ShowPath.
 */
#include "patcher/ui/dir_list_box.h"

#include "common/platform_file.h"
#include "qt/qt_ports.h"

#include <QCollator>
#include <QFileInfo>
#include <QKeyEvent>
#include <QStyle>

#include <algorithm>
#include <filesystem>

namespace zarn {
namespace fs = std::filesystem;
namespace {

// The path made absolute and plain ("a/./b/../c" is "a/c"), without a separator at its end.
fs::path PlainPath(const std::string& path) {
    std::error_code ec;
#ifdef _WIN32
    // A drive ("c:", as the drive list names it) stands for its root, not for its current directory.
    fs::path p = platform::ToFsPath(path.size() == 2 && path[1] == ':' ? path + "\\" : path);
#else
    fs::path p = platform::ToFsPath(path);
#endif
    fs::path absolute = fs::absolute(p, ec);
    p = (ec ? p : absolute).lexically_normal();
    // Normalizing keeps a separator at the end, so "/a/b/" has an empty file name and its parent
    // path is "/a/b". The root has no relative part and stays as it is.
    if (p.has_relative_path() && !p.has_filename())
        p = p.parent_path();
    return p;
}

// An empty path equals its own empty root path and so counts as a root, which lets the climb in
// ShowPath end.
bool IsRoot(const fs::path& p) {
    return p == p.root_path() || p.parent_path() == p;
}

bool IsHidden(const fs::path& entry) {
#ifdef _WIN32
    return QFileInfo(FromPath8(platform::FromFsPath(entry))).isHidden();
#else
    return platform::FromFsPath(entry.filename()).starts_with('.');
#endif
}

} // namespace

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
            [this](QTreeWidgetItem* item) { RequestOpen(EntryPath(item)); });
}

std::string DirListBox::EntryPath(const QTreeWidgetItem* item) {
    return item ? item->data(0, Qt::UserRole).toByteArray().toStdString() : std::string();
}

QTreeWidgetItem* DirListBox::FindEntry(const QString& name) const {
    const auto found = findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    // Matches come from the top down, parents before children, so the last one is the lowest.
    return found.isEmpty() ? nullptr : found.constLast();
}

std::vector<std::string> DirListBox::SubDirectories(const std::string& directory) {
    std::vector<std::pair<QString, std::string>> found; // shown name, path
    std::error_code ec;
    // An error ends the walk without throwing: entries found so far are kept, and a directory that
    // cannot be read gives an empty list.
    for (fs::directory_iterator it(platform::ToFsPath(directory), ec), end; !ec && it != end;
         it.increment(ec)) {
        // A separate error code, so that one entry whose kind cannot be told is skipped without
        // ending the walk.
        std::error_code kindEc;
        if (!it->is_directory(kindEc) || IsHidden(it->path()))
            continue;
        found.emplace_back(FromPath8(platform::FromFsPath(it->path().filename())),
                           platform::FromFsPath(it->path()));
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(found.begin(), found.end(), [&](const auto& a, const auto& b) {
        const int order = collator.compare(a.first, b.first);
        // Names that compare equal, such as "Data" and "data", are ordered by path, which keeps
        // the listing the same each time.
        return order != 0 ? order < 0 : a.second < b.second;
    });
    std::vector<std::string> paths;
    for (auto& [shown, path] : found)
        paths.push_back(std::move(path));
    return paths;
}

void DirListBox::ShowPath(const std::string& path) {
    path_ = path;
    clear();
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    auto add = [](QTreeWidgetItem* item, const fs::path& step, const QIcon& icon) {
        // A root has no file name, so its root path is shown instead.
        const fs::path name = IsRoot(step) ? step.root_path().make_preferred() : step.filename();
        item->setText(0, FromPath8(platform::FromFsPath(name)));
        item->setIcon(0, icon);
        item->setData(0, Qt::UserRole, QByteArray::fromStdString(platform::FromFsPath(step)));
    };

    // The chain from the root down to the open directory.
    std::vector<fs::path> chain;
    // Each step goes in at the front: "/home/x" gives "/", "/home", "/home/x".
    for (fs::path step = PlainPath(path);; step = step.parent_path()) {
        chain.insert(chain.begin(), step);
        if (IsRoot(step))
            break;
    }
    QTreeWidgetItem* current = nullptr;
    for (const fs::path& step : chain) {
        auto* item = current ? new QTreeWidgetItem(current) : new QTreeWidgetItem(this);
        add(item, step, open);
        current = item;
    }
    for (const std::string& child : SubDirectories(platform::FromFsPath(chain.back())))
        add(new QTreeWidgetItem(current), platform::ToFsPath(child), closed);
    // Needed after the rows are added, since child rows start collapsed and the user cannot expand
    // them.
    expandAll();
    if (current) {
        setCurrentItem(current);
        scrollToItem(current);
    }
    setAccessibleDescription(FromPath8(path));
}

void DirListBox::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Returning here also keeps the base class from activating the current row.
        event->ignore(); // the dialog's default button
        return;
    case Qt::Key_Space:
        if (QTreeWidgetItem* item = currentItem())
            RequestOpen(EntryPath(item));
        return;
    case Qt::Key_Backspace: {
        // path_ is kept as it was passed, and without this step the parent of "/a/b/" would be
        // "/a/b" again.
        const fs::path dir = PlainPath(path_);
        if (!IsRoot(dir))
            RequestOpen(platform::FromFsPath(dir.parent_path()));
        return;
    }
    default:
        QTreeWidget::keyPressEvent(event);
    }
}

} // namespace zarn
