#include "qt/qt_settings_store.h"

#include <QSettings>
#include <QString>

namespace zarn {
namespace {

QString Local(const std::string& s) {
    return QString::fromLocal8Bit(s.data(), static_cast<qsizetype>(s.size()));
}

} // namespace

std::string QtSettingsStore::GetSetting(const std::string& app, const std::string& section,
                                        const std::string& key, const std::string& defaultValue) {
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, Local(app));
    const QString name = Local(section) + "/" + Local(key);
    if (!settings.contains(name))
        return defaultValue;
    return settings.value(name).toString().toLocal8Bit().toStdString();
}

void QtSettingsStore::SaveSetting(const std::string& app, const std::string& section, const std::string& key,
                                  const std::string& value) {
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, Local(app));
    settings.setValue(Local(section) + "/" + Local(key), Local(value));
    settings.sync();
}

} // namespace zarn
