#pragma once

#include "common/settings_store.h"

namespace zarn {

// The per-user settings store of the platform, through QSettings: the registry under
// HKEY_CURRENT_USER\Software\<application> on Windows, <config dir>/<application>.conf elsewhere
// (so tests isolate it with XDG_CONFIG_HOME). Values are native text (code_page.h) and come back
// byte for byte.
class QtSettingsStore : public SettingsStore {
public:
    std::string GetSetting(const std::string& app, const std::string& section, const std::string& key,
                           const std::string& defaultValue) override;
    void SaveSetting(const std::string& app, const std::string& section, const std::string& key,
                     const std::string& value) override;
};

} // namespace zarn
