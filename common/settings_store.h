#pragma once

#include <map>
#include <string>
#include <tuple>

namespace zarn {

inline constexpr const char* kSettingsApp = "ZarnModInst";
inline constexpr const char* kSettingsSection = "Settings";

// The per-user settings store, keyed by application, section and key; every value is text.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    // The stored text; the default when the key is not stored.
    virtual std::string GetSetting(const std::string& app, const std::string& section, const std::string& key,
                                   const std::string& defaultValue) = 0;
    // Creates the application, section and key as needed and replaces an earlier value.
    virtual void SaveSetting(const std::string& app, const std::string& section, const std::string& key,
                             const std::string& value) = 0;
};

// A store in memory, for tests and for runs that must not touch the user's settings.
class MemorySettingsStore : public SettingsStore {
public:
    std::string GetSetting(const std::string& app, const std::string& section, const std::string& key,
                           const std::string& defaultValue) override;
    void SaveSetting(const std::string& app, const std::string& section, const std::string& key,
                     const std::string& value) override;
    std::map<std::tuple<std::string, std::string, std::string>, std::string> values;
};

// The default game directory.
inline constexpr const char* kDefaultGamePath = "C:\\Program Files\\Veltharn\\Zarnholt";

} // namespace zarn
