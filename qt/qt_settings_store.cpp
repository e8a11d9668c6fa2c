#include "qt/qt_settings_store.h"

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <memory>

namespace zarn {
namespace {

QString Local(const std::string& s) {
    return QString::fromLocal8Bit(s.data(), static_cast<qsizetype>(s.size()));
}

#ifndef _WIN32
// Values are paths in the file system's bytes: stored as text when they are valid UTF-8, as the
// file's other values are; a value that is not (a folder named in some 8-bit code page) is stored as
// its bytes, which QSettings writes as @ByteArray(...), since text would lose them.
QVariant Stored(const std::string& value) {
    const QByteArray bytes = QByteArray::fromStdString(value);
    const QString text = QString::fromUtf8(bytes);
    if (text.toUtf8() == bytes)
        return text;
    return bytes;
}

std::string Read(const QVariant& value) {
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray().toStdString();
    return value.toString().toUtf8().toStdString();
}
#else
// The registry holds text; the values are 8-bit text in the ANSI code page, which turns into it and
// back without loss.
QVariant Stored(const std::string& value) {
    return Local(value);
}

std::string Read(const QVariant& value) {
    return value.toString().toLocal8Bit().toStdString();
}
#endif

// The application's store. On Windows that is the registry key HKEY_CURRENT_USER\Software\<app>,
// named in full: QSettings given only an organisation would keep the values one level down, in
// <app>\OrganizationDefaults, where a program that reads Software\<app>\<section> does not find them.
std::unique_ptr<QSettings> Open(const std::string& app) {
#ifdef _WIN32
    return std::make_unique<QSettings>("HKEY_CURRENT_USER\\Software\\" + Local(app), QSettings::NativeFormat);
#else
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, Local(app));
#endif
}

} // namespace

std::string QtSettingsStore::GetSetting(const std::string& app, const std::string& section,
                                        const std::string& key, const std::string& defaultValue) {
    const auto settings = Open(app);
    const QString name = Local(section) + "/" + Local(key);
    if (!settings->contains(name))
        return defaultValue;
    return Read(settings->value(name));
}

void QtSettingsStore::SaveSetting(const std::string& app, const std::string& section, const std::string& key,
                                  const std::string& value) {
    const auto settings = Open(app);
    settings->setValue(Local(section) + "/" + Local(key), Stored(value));
    settings->sync();
}

} // namespace zarn
