#pragma once

#include "maker/patch_draft.h"

#include <optional>
#include <string>
#include <string_view>

namespace zarn {

// The main window's caption: "Zarnholt MOD-Patch Maker v", the major number, ".", then the minor number
// and the revision with nothing between them (1, 0, 9 gives "v1.09").
std::string MakerCaption(int major, int minor, int revision);

// Window geometry in twips, 15 to a pixel at the design resolution.
inline constexpr int kTwipsPerPixel = 15;
struct TwipRect {
    int Left, Top, Width, Height;
};

// The design layout. Frame2's option buttons are placed inside Frame2, all other controls inside Frame1.
namespace design {
inline constexpr int kClientWidth = 13260;
inline constexpr int kClientHeight = 5670;
inline constexpr TwipRect Frame1{0, 0, 13245, 5670};
inline constexpr TwipRect Frame2{180, 3990, 1845, 1125};
inline constexpr TwipRect optSearch{60, 300, 1695, 255};
inline constexpr TwipRect optCreate{60, 570, 1590, 255};
inline constexpr TwipRect optCopy{60, 840, 1485, 255};
inline constexpr TwipRect txtSearch{2160, 150, 10995, 2400};
inline constexpr TwipRect cmdFixSearch{330, 510, 1395, 270};
inline constexpr TwipRect Label1{150, 1110, 1830, 240};
inline constexpr TwipRect txtReplace{2160, 2700, 10995, 2400};
inline constexpr TwipRect cmdFixReplace{330, 3150, 1395, 270};
inline constexpr TwipRect Label2{150, 3690, 1965, 330};
inline constexpr TwipRect Label3{150, 5265, 3540, 255};
inline constexpr TwipRect txtFile{3735, 5235, 5040, 315};
inline constexpr TwipRect cmdAdd{8880, 5205, 1275, 375};
inline constexpr TwipRect lblEntries{10230, 5280, 1590, 255};
inline constexpr TwipRect cmdSave{11865, 5205, 1275, 375};
// "Check Patch" stands below "Save Patch", in a strip of the window under Frame1.
inline constexpr TwipRect cmdCheck{11865, 5730, 1275, 375};
inline constexpr int kCheckStripHeight = 510;
inline constexpr double kLabelPoints = 9.75; // Label1, Label2 and Label3
inline constexpr double kWindowPoints = 8;   // every other control
} // namespace design

// Below this screen width (1024 pixels) the window takes its compact layout.
inline constexpr int kCompactBelowScreenTwips = 15360;
inline bool UseCompactLayout(int screenWidthTwips) {
    return screenWidthTwips < kCompactBelowScreenTwips;
}

// The compact layout: only these properties change. Label3 is narrowed to end before txtFile, and
// lblEntries is placed in the gap between cmdAdd and cmdSave, so that no box covers another.
namespace compact {
inline constexpr int kClientWidth = 11250;
inline constexpr int kFrame1Width = 11250;
inline constexpr int kTextWidth = 8985; // txtSearch and txtReplace
inline constexpr int kFileLeft = 3000, kFileWidth = 4050;
inline constexpr double kFilePoints = 8; // txtFile and Label3
inline constexpr int kLabel3Width = 2790;
inline constexpr int kAddLeft = 7155;
inline constexpr int kEntriesLeft = 8505, kEntriesWidth = 1275;
inline constexpr int kSaveLeft = 9855; // and "Check Patch" below it
} // namespace compact

// The Copy Directory help text, lines joined by CR LF, no line break after the last line.
extern const char* const kCopyHelpText;

// What a mode switch sets. A property given as nullopt keeps its value.
struct ModeLayout {
    int SearchHeight;        // txtSearch, in twips
    bool ReplaceVisible;     // txtReplace, Label2 and cmdFixReplace
    std::string_view Label1; // caption of Label1
    std::string_view Label3; // caption of Label3
    std::optional<bool> FileEnabled;
    bool SearchEditable;         // false: txtSearch shows its text read-only
    std::string_view SearchText; // the new text of txtSearch
};

const ModeLayout& LayoutFor(EntryMode mode);

// The caption that names an option button's mode ("Search && Replace" shows as "Search & Replace").
std::string_view ModeCaption(EntryMode mode);

} // namespace zarn
