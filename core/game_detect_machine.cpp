// The machine as the search for the game reads it: the file layer, std::filesystem for listings, the
// environment and, on Windows, the registry through the ANSI API.
#include "core/game_detect.h"

#include "common/platform_file.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <pwd.h>
#include <unistd.h>
#endif

namespace zarn {
namespace fs = std::filesystem;

namespace {

// A launcher's configuration file is small; anything far larger is not one.
constexpr std::uintmax_t kMaxConfigBytes = 16 * 1024 * 1024;

// A folder that can't be opened gives an empty list, and an error midway gives the names read
// until then; the error_code forms keep the iterator from throwing. The order is whatever the file
// system yields.
std::vector<std::string> Entries(const std::string& folder, bool folders) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(platform::ToFsPath(folder), ec), end; !ec && it != end; it.increment(ec)) {
        // This check has an error code of its own, so that one entry which can't be examined, such
        // as a link to a missing target, is left out without ending the loop.
        std::error_code kind;
        // Links count as what they lead to: Steam libraries and prefixes are often linked in.
        if ((folders ? it->is_directory(kind) : it->is_regular_file(kind)) && !kind)
            names.push_back(platform::FromFsPath(it->path().filename()));
    }
    return names;
}

#ifdef _WIN32
// "HKLM\SOFTWARE\..." opened for reading in the 64-bit view, where WOW6432Node is a key as written.
HKEY OpenKey(const std::string& key) {
    // "HKLM\SOFTWARE\X" splits into the root "HKLM" and the sub-key "SOFTWARE\X". Only the two
    // short root names are known; another one gives null. A key that is returned belongs to the
    // caller, who must close it.
    const std::size_t slash = key.find('\\');
    const std::string root = key.substr(0, slash);
    const HKEY base = root == "HKLM" ? HKEY_LOCAL_MACHINE : root == "HKCU" ? HKEY_CURRENT_USER : nullptr;
    HKEY opened = nullptr;
    const std::string sub = slash == std::string::npos ? std::string() : key.substr(slash + 1);
    if (!base || ::RegOpenKeyExA(base, sub.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &opened) != ERROR_SUCCESS)
        return nullptr;
    return opened;
}
#endif

} // namespace

bool LocalMachine::IsFile(const std::string& path) {
    return platform::KindOf(path) == platform::PathKind::File;
}

bool LocalMachine::IsFolder(const std::string& path) {
    return platform::KindOf(path) == platform::PathKind::Directory;
}

std::vector<std::string> LocalMachine::SubFolders(const std::string& folder) {
    return Entries(folder, true);
}

std::vector<std::string> LocalMachine::Files(const std::string& folder) {
    return Entries(folder, false);
}

std::optional<std::string> LocalMachine::ReadFile(const std::string& path) {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(platform::ToFsPath(path), ec);
    // The size is asked before reading, so an oversized file is turned away without being loaded
    // into memory.
    if (ec || size > kMaxConfigBytes)
        return std::nullopt;
    std::string content;
    platform::ErrorCode err = 0;
    if (!platform::ReadWholeFile(path, content, err))
        return std::nullopt;
    return content;
}

std::string LocalMachine::Env(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    // getenv gives null for an unset variable, and a std::string must not be built from null.
    // Unset and empty look the same to callers.
    return value ? value : "";
}

std::string LocalMachine::Home() {
#ifdef _WIN32
    return Env("USERPROFILE");
#else
    if (std::string home = Env("HOME"); !home.empty())
        return home;
    // The user database stands in when HOME is unset or empty. The text belongs to the C library,
    // so it is copied into the returned string.
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return {};
#endif
}

std::vector<std::string> LocalMachine::RegistrySubKeys([[maybe_unused]] const std::string& key) {
    std::vector<std::string> names;
#ifdef _WIN32
    if (HKEY opened = OpenKey(key)) {
        // Key names have at most 255 characters, so this holds the longest one and its terminator.
        char name[256];
        for (DWORD i = 0;; ++i) {
            // Set anew in each round, because the call replaces the buffer size with the length of
            // the name it read.
            DWORD length = sizeof name;
            const LONG result = ::RegEnumKeyExA(opened, i, name, &length, nullptr, nullptr, nullptr, nullptr);
            if (result == ERROR_NO_MORE_ITEMS)
                break;
            if (result == ERROR_SUCCESS)
                names.emplace_back(name, length);
        }
        ::RegCloseKey(opened);
    }
#endif
    return names;
}

std::optional<std::string> LocalMachine::RegistryValue([[maybe_unused]] const std::string& key,
                                                       [[maybe_unused]] const std::string& name) {
#ifdef _WIN32
    HKEY opened = OpenKey(key);
    if (!opened)
        return std::nullopt;
    DWORD type = 0, size = 0;
    std::optional<std::string> value;
    // The first call passes no buffer and asks just for type and size. Values that aren't text are
    // refused, as are those of 32768 bytes or more, before memory is set aside for them.
    if (::RegQueryValueExA(opened, name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ) && size < 32768) {
        std::string text(size, '\0');
        if (::RegQueryValueExA(opened, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(text.data()),
                               &size) == ERROR_SUCCESS) {
            // The stored size usually counts the terminator, but a value may be stored without one
            // or with several. "C:\Games" normally arrives as 9 bytes and ends as 8 characters.
            text.resize(std::min<std::size_t>(size, text.size()));
            while (!text.empty() && text.back() == '\0')
                text.pop_back();
            if (type == REG_EXPAND_SZ) {
                char expanded[32768];
                const DWORD length = ::ExpandEnvironmentStringsA(text.c_str(), expanded, sizeof expanded);
                // The returned length counts the terminator; 0 means failure, and more than the
                // buffer means that the result did not fit. In both cases the text stays
                // unexpanded.
                if (length > 0 && length <= sizeof expanded)
                    text = expanded;
            }
            value = std::move(text);
        }
    }
    ::RegCloseKey(opened);
    return value;
#else
    return std::nullopt;
#endif
}

} // namespace zarn
