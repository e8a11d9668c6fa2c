/*
 * Lists the places from which a user can browse for a folder and tells whether a folder can be
 * opened. Outside Windows, Places filters the mounted volumes through IsSystemMount and puts the
 * root and home folders before them.
 */
#include "qt/qt_places_port.h"

#include "qt/qt_ports.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <QStringList>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace zarn {
namespace {

#ifndef _WIN32
// User areas are checked first because /run/media/ lies under /run: /run/media/u/disk is kept,
// /run/user is not. The file system type decides only for mounts outside both lists.
bool IsSystemMount(const QString& root, const QByteArray& type) {
    static const QStringList userAreas = {"/media/", "/mnt/", "/run/media/"};
    for (const QString& area : userAreas)
        if (root.startsWith(area))
            return false;
    static const QStringList systemAreas = {"/proc", "/sys",  "/dev",     "/run",
                                            "/snap", "/boot", "/var/lib", "/tmp"};
    // The added slash keeps /dev from matching a mount such as /devices.
    for (const QString& area : systemAreas)
        if (root == area || root.startsWith(area + "/"))
            return true;
    return type == "squashfs" || type == "tmpfs" || type == "devtmpfs" || type == "autofs";
}
#endif

} // namespace

std::vector<std::string> QtPlacesPort::Places() {
    QStringList places;
#ifdef _WIN32
    for (const QFileInfo& drive : QDir::drives()) {
        // C:/ becomes C:\, loses its backslash and is listed as c:.
        QString letter = QDir::toNativeSeparators(drive.absolutePath());
        if (letter.endsWith('\\'))
            letter.chop(1);
        places << letter.toLower();
    }
#else
    QStringList mounts;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        const QString root = volume.rootPath();
        if (volume.isValid() && root != "/" && !IsSystemMount(root, volume.fileSystemType()))
            mounts << root;
    }
    mounts.sort(Qt::CaseInsensitive);
    places << "/" << QDir::homePath() << mounts;
    // Keeps the first of equal entries, so a home folder that is itself a mount is listed once,
    // ahead of the sorted mounts.
    places.removeDuplicates();
#endif
    std::vector<std::string> result;
    for (const QString& place : places)
        result.push_back(ToPath8(place));
    return result;
}

bool QtPlacesPort::CanOpen(const std::string& directory) {
#ifdef _WIN32
    const QFileInfo info(FromPath8(directory));
    return info.isDir() && info.isReadable();
#else
    // By its bytes, which a QString may not hold; listing a directory needs read and search permission.
    struct stat st {};
    // stat follows symbolic links, so a link to a directory passes; a missing path fails.
    return ::stat(directory.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
           ::access(directory.c_str(), R_OK | X_OK) == 0;
#endif
}

} // namespace zarn
