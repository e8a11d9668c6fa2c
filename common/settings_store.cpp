/*
 * Keeps settings in a map under the triple of application, section and key.
 */
#include "common/settings_store.h"

namespace zarn {

std::string MemorySettingsStore::GetSetting(const std::string& app, const std::string& section,
                                            const std::string& key, const std::string& defaultValue) {
    // A lookup with find, since operator[] would add an empty entry for an unknown key.
    auto it = values.find({app, section, key});
    return it == values.end() ? defaultValue : it->second;
}

void MemorySettingsStore::SaveSetting(const std::string& app, const std::string& section,
                                      const std::string& key, const std::string& value) {
    values[{app, section, key}] = value;
}

} // namespace zarn
