#pragma once

#include "common/file_dialog_port.h"
#include "common/settings_store.h"
#include "patcher/places_port.h"
#include "test_support.h"

#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zarn::test {

// A settings store in memory that also logs every read and write in order ("get Top",
// "save Left=12").
class RecordingSettings : public MemorySettingsStore {
public:
    std::string GetSetting(const std::string& app, const std::string& section, const std::string& key,
                           const std::string& defaultValue) override {
        log.push_back("get " + key);
        return MemorySettingsStore::GetSetting(app, section, key, defaultValue);
    }
    void SaveSetting(const std::string& app, const std::string& section, const std::string& key,
                     const std::string& value) override {
        log.push_back("save " + key + "=" + value);
        MemorySettingsStore::SaveSetting(app, section, key, value);
    }
    void Set(const std::string& key, const std::string& value) {
        MemorySettingsStore::SaveSetting(kSettingsApp, kSettingsSection, key, value);
    }
    std::optional<std::string> Stored(const std::string& key) const {
        auto it = values.find({kSettingsApp, kSettingsSection, key});
        return it == values.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    std::vector<std::string> log;
};

// A message port that runs a hook before each box, to see the state at the moment it shows.
class WatchingPort : public ScriptedPort {
public:
    Answer Show(const std::string& text, const std::string& title, Icon icon, Buttons buttons) override {
        if (onShow)
            onShow(text);
        return ScriptedPort::Show(text, title, icon, buttons);
    }
    std::function<void(const std::string&)> onShow;
};

// Places from a list; a directory opens when it exists, unless it is listed as unreadable.
class ScriptedPlaces : public PlacesPort {
public:
    explicit ScriptedPlaces(std::vector<std::string> places) : places_(std::move(places)) {}
    std::vector<std::string> Places() override { return places_; }
    bool CanOpen(const std::string& directory) override {
        return !unreadable.count(directory) && std::filesystem::is_directory(directory);
    }
    std::set<std::string> unreadable;

private:
    std::vector<std::string> places_;
};

} // namespace zarn::test
