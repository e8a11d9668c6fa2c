#pragma once

#include "common/message_port.h"
#include "core/load_view.h"
#include "core/mod_patch.h"
#include "core/mod_plan.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zarn {

// The installer's state of the open mod-patch. Lists are indexed from 0 with element 0 left empty,
// so that operation N is element N.
struct LoadedMod {
    int16_t OpCount = 0;
    int16_t CreateFileCount = 0;
    std::vector<std::string> SearchTexts, ReplaceTexts, TargetPaths;
    std::vector<bool> OpInstalled;
    std::vector<std::string> CreatePaths, CreateTexts;
    std::string SupportDir; // the CopyPath value, one trailing "\" removed; empty when there is none

    // What this run of LoadMod worked out: what the action button would do to which file. The
    // action applies it and the preview renders it.
    ModPlan Plan;
};

inline constexpr const char* kNoModLoaded = "Mod Status:    No mod loaded.";
inline constexpr const char* kStatusAlreadyInstalled =
    "Mod Status:   Already installed. Press 'Un-Install' to remove.";
inline constexpr const char* kStatusNotInstalled =
    "Mod Status:   Not yet installed. Press 'Install' to continue.";
inline constexpr const char* kStatusPartial =
    "Mod Status:   Partially installed. Press 'Install' to complete.";
inline constexpr const char* kStatusDataError = "Mod Status:   Data Error, cannot install.";
inline constexpr const char* kStatusFileNotFound = "Mod Status:   Error: File not found. Cannot continue.";
inline constexpr const char* kStatusNoFiles = "Mod Status:   Error: No files to patch.";
inline constexpr const char* kInstallerTitle = "Zarn Mod Install";

// What the installer's main window shows of the open mod-patch.
struct InstallerView {
    std::string Title;
    std::string Description;
    std::vector<std::string> Files; // in the order added
    std::string Status = kNoModLoaded;
    std::string Action = "Error"; // the caption of the action button
    bool Enabled = false;
    // The window that shows each change as LoadMod makes it, before the message box that follows it;
    // none where the record is shown only once the run has ended.
    LoadView* Live = nullptr;
};

// Reads the mod-patch named by modFileName and works out its status against the game directory:
// fills mod and view, and shows every message of loading through the port, in order. A run that
// ends early (a missing support directory, an invalid patch) leaves the status line and caption as
// they were and disables the action. view.Live, when set, is told every change as the run goes.
// `earlier`: a reading of the same mod-patch by an earlier run (the one before an install, say); it
// is taken instead of reading the file again while the file keeps the stamp it had then.
void LoadMod(const std::string& modFileName, const std::string& gamePath, MessagePort& port, LoadedMod& mod,
             InstallerView& view, std::shared_ptr<const PatchReading> earlier = nullptr);

} // namespace zarn
