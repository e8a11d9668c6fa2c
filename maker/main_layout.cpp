/*
 * Supplies the fixed texts of the main window and the settings that each entry mode applies to it.
 * LayoutFor and ModeCaption pick by mode from constants that live as long as the program, so
 * callers may keep the returned reference and views. Nothing here changes after start-up.
 */
#include "maker/main_layout.h"

namespace zarn {

std::string MakerCaption(int major, int minor, int revision) {
    return "Zarnholt MOD-Patch Maker v" + std::to_string(major) + "." + std::to_string(minor) +
           std::to_string(revision);
}

const char* const kCopyHelpText =
    "The 'Copy Directory' function allows you to copy files from a subdirectory"
    " into the game directory.\r\n"
    "For example:\r\n"
    "\r\n"
    "You want to package new ship textures with your Mod.\r\n"
    "1) Create a directory "
    "in the same path as the patch file. This directory should have subdirectories leading to "
    "the path of the ship textures.\r\n"
    "2) Place your new textures in the appropriate "
    "path.\r\n"
    "3) Type the name of your ROOT directory into the box below.\r\n"
    "\r\n"
    "My path (1) would look like this:\r\n"
    "\tDravik\\Brimsails\\"
    "RESOURCE\\Textures\\Ships\r\n"
    "That is where I would put my textures files. (2)\r\n"
    "\r\n"
    "I would place the following into the 'path' box below (3):\r\n"
    "\tDravik\\Brimsails\\\r\n"
    "This would tell the patcher to look inside "
    "that subdirectory and copy everything within it to the game directory.\r\n"
    "\r\n"
    "NOTE: There can only be one copy operation per patch file.";

namespace {
// The values follow the field order of ModeLayout. With txtSearch at top 150, height 2400 ends at
// 2550, above txtReplace at 2700; height 4950 in the other modes ends at 5100, exactly where the
// hidden txtReplace would end.
constexpr ModeLayout kSearchLayout{
    2400, true, "Text to Search For:", "File to edit (ie. PROGRAM\\globals.c):", true, true, ""};
constexpr ModeLayout kCreateLayout{
    4950, false, "File data:", "File to create (ie. PROGRAM\\globals.c):", true, true, ""};
// Not constexpr, because kCopyHelpText is a plain const pointer that a constant expression cannot
// read. The nullopt leaves txtFile enabled or disabled as it was.
const ModeLayout kCopyLayout{
    4950, false, "", "Path to Copy (ie. MODTitle):", std::nullopt, false, kCopyHelpText};
} // namespace

const ModeLayout& LayoutFor(EntryMode mode) {
    switch (mode) {
    case EntryMode::SearchReplace:
        return kSearchLayout;
    case EntryMode::CreateFile:
        return kCreateLayout;
    case EntryMode::CopyDirectory:
        // Leaves the switch for the return below, which therefore also serves a value outside the
        // enumeration.
        break;
    }
    return kCopyLayout;
}

std::string_view ModeCaption(EntryMode mode) {
    switch (mode) {
    case EntryMode::SearchReplace:
        return "Search & Replace";
    case EntryMode::CreateFile:
        return "Create New File";
    case EntryMode::CopyDirectory:
        break;
    }
    return "Copy Directory";
}

} // namespace zarn
