// Mod-patches made on Windows name their files in the game's 8-bit code page, while Wine stores the
// game's files under UTF-8 names. The same cases run on Windows (under Wine in the Windows leg), where
// the system turns the names from its code page itself.
#include "common/code_page.h"
#include "common/platform_file.h"
#include "core/install.h"
#include "core/lint.h"
#include "core/load_mod.h"
#include "core/mod_preview.h"
#include "test_support.h"

#include <filesystem>
#include <gtest/gtest.h>
#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

using namespace zarn;
using namespace zarn::test;
namespace fs = std::filesystem;

namespace {

// A path below `root` named by its characters (UTF-8), as the system names its files: a wide name on
// Windows, the UTF-8 bytes elsewhere.
fs::path Named(const fs::path& root, const std::string& utf8) {
    return root / fs::path(std::u8string(utf8.begin(), utf8.end())).make_preferred();
}

void WriteNamed(const fs::path& root, const std::string& utf8, const std::string& content) {
    const fs::path path = Named(root, utf8);
    fs::create_directories(path.parent_path());
    WriteBytes(path, content);
}

std::string Block(const std::string& header, const std::string& text) {
    return "[" + header + "]\r\n**Begin**\r\n" + text + "\r\n**End**\r\n\r\n";
}

// One language: the locale that picks its code page, and names in it, as bytes of the code page and
// as the characters they stand for (in UTF-8).
struct Language {
    const char* locale;
    int codePage;
    std::string edited, editedUtf8;   // the name of a game file
    std::string created, createdUtf8; // the name of a folder still to be made
};

const Language kLanguages[] = {
    {"fr_FR.UTF-8", 1252, "Caf\xE9", "Caf\xC3\xA9", "Nouveaut\xE9", "Nouveaut\xC3\xA9"},
    {"ru_RU.UTF-8", 1251, "\xCD\xEE\xF7\xFC", "\xD0\x9D\xD0\xBE\xD1\x87\xD1\x8C", "\xCD\xEE\xE2\xEE\xE5",
     "\xD0\x9D\xD0\xBE\xD0\xB2\xD0\xBE\xD0\xB5"}, // Ночь, Новое
    {"pl_PL.UTF-8", 1250, "\x8Cwiat\xB3o", "\xC5\x9Awiat\xC5\x82o", "Nowo\x9C\xE6",
     "Nowo\xC5\x9B\xC4\x87"}, // Światło, Nowość
};

// Windows reads the names in its own code page only.
bool RunsHere(const Language& language) {
#ifdef _WIN32
    return static_cast<int>(::GetACP()) == language.codePage;
#else
    (void)language;
    return true;
#endif
}

// A game directory and a mod-patch beside it, loaded in the code page of one language.
struct Scene {
    explicit Scene(const char* locale) : locale(locale) { dir.Write("game/ENGINE.exe", ""); }
    void Load() { LoadMod(patch, game, port, mod, view); }

    ScopedLocale locale;
    TempDir dir;
    const fs::path gameDir = dir.path() / "game";
    const std::string game = platform::FromFsPath(gameDir);
    std::string patch;
    ScriptedPort port;
    LoadedMod mod;
    InstallerView view;
};

} // namespace

TEST(NamesFromWindows, PatchNamesFindEditCreateAndBackUpTheFilesWineNamed) {
    for (const Language& l : kLanguages) {
        if (!RunsHere(l))
            continue;
        SCOPED_TRACE(l.locale);
        Scene s(l.locale);
        WriteNamed(s.gameDir, "PROGRAM/" + l.editedUtf8 + ".txt", "nights = 8;\r\n");
        const std::string edited = "PROGRAM\\" + l.edited + ".txt";
        const std::string created = "program\\" + l.created + "\\sky.txt";
        s.patch = s.dir.Write("mod/mod.zarn", "[Info]\r\nTitle=" + l.edited +
                                                  "\r\nDescription=D\r\nNumOperations=1\r\nNumCreate=1\r\n"
                                                  "FileName1=" +
                                                  edited + "\r\nCreateFileName1=" + created + "\r\n\r\n" +
                                                  Block("Search1", "nights = 8;") +
                                                  Block("Replace1", "nights = 12;") +
                                                  Block("Create1", "stars = 400"));
        s.Load();
        EXPECT_EQ(s.port.Lines(), std::vector<std::string>{});
        EXPECT_EQ(s.view.Status, kStatusNotInstalled);
        EXPECT_EQ(s.view.Files, (std::vector<std::string>{edited, "create: " + created}))
            << "the list shows the names as the patch writes them";

        // The preview, its diff and the checker name the files as the file system does.
        const ModPreview preview = PreviewModAction(s.patch, s.game, s.mod, true);
        ASSERT_EQ(preview.files.size(), 2u);
        EXPECT_EQ(preview.files[0].name, NativeFromPatch("PROGRAM/" + l.edited + ".txt"));
#ifdef _WIN32
        const std::string program = "program"; // the system finds the folder in any letter case
#else
        const std::string program = "PROGRAM"; // a new folder is made in the folder that is there
#endif
        EXPECT_EQ(preview.files[1].name, program + "/" + NativeFromPatch(l.created) + "/sky.txt");
        EXPECT_NE(PreviewDiff(preview).find("+++ " + preview.files[0].name + "\n"), std::string::npos);
        EXPECT_EQ(LintModPatch(ReadBytes(platform::ToFsPath(s.patch)), s.patch, s.game),
                  std::vector<Finding>{});

        ASSERT_TRUE(RunModAction(s.patch, s.game, true, s.port, s.mod, s.view).Succeeded());
        EXPECT_EQ(ReadBytes(Named(s.gameDir, "PROGRAM/" + l.editedUtf8 + ".txt")), "nights = 12;\r\n");
        EXPECT_EQ(ReadBytes(Named(s.gameDir, "PROGRAM/" + l.editedUtf8 + ".txt.bak")), "nights = 8;\r\n");
        EXPECT_EQ(ReadBytes(Named(s.gameDir, "PROGRAM/" + l.createdUtf8 + "/sky.txt")), "stars = 400");
        EXPECT_EQ(ReadTree(s.gameDir).size(), 4u)
            << "ENGINE.exe, the file, its backup, the created file: nothing under other names";
        EXPECT_EQ(s.view.Status, kStatusAlreadyInstalled);
    }
}

TEST(NamesFromWindows, MessagesShowPathsAsTheFileSystemSpellsThemAndPatchTextsInTheCodePage) {
    Scene s("fr_FR.UTF-8");
    if (!RunsHere(kLanguages[0]))
        GTEST_SKIP() << "the system's code page is not 1252";
    s.patch = s.dir.Write("mod/mod.zarn",
                          "[Info]\r\nNumOperations=1\r\nNumCreate=0\r\nFileName1=PROGRAM\\Caf\xE9.txt"
                          "\r\n\r\n" +
                              Block("Search1", "a") + Block("Replace1", "b"));
    s.Load();
#ifdef _WIN32
    const std::string missing = s.game + "\\PROGRAM\\Caf\xE9.txt";
#else
    const std::string missing = s.game + "/PROGRAM/Caf\xC3\xA9.txt";
#endif
    EXPECT_EQ(s.port.Lines(),
              std::vector<std::string>{"File Not Found.: The file \"" + missing + "\" was not found."});

    s.port.shown.clear();
    s.patch = s.dir.Write("mod/mod.zarn", "[Info]\r\nNumOperations=0\r\nNumCreate=0\r\nCopyPath=Donn\xE9"
                                          "es\r\n");
    s.Load();
    EXPECT_EQ(s.port.Lines(),
              std::vector<std::string>{"Error: Path not Found: This MOD is missing a required "
                                       "support directory: " +
                                       NativeFromPatch("Donn\xE9"
                                                       "es")});
}

TEST(NamesFromWindows, Utf8ByteOrderMarkIsReadPastAndUtf16IsADataErrorThatSaysSo) {
    Scene s("fr_FR.UTF-8");
    s.dir.Write("game/PROGRAM/weather.txt", "nights = 8;");
    const std::string text =
        "[Info]\r\nTitle=Longer Nights\r\nDescription=D\r\nNumOperations=1\r\nNumCreate=0\r\n"
        "FileName1=PROGRAM\\weather.txt\r\n\r\n" +
        Block("Search1", "nights = 8;") + Block("Replace1", "nights = 12;");
    s.patch = s.dir.Write("mod/mod.zarn", "\xEF\xBB\xBF" + text);
    s.Load();
    EXPECT_EQ(s.port.Lines(), std::vector<std::string>{});
    EXPECT_EQ(s.view.Title, "Longer Nights");
    EXPECT_EQ(s.view.Status, kStatusNotInstalled);

    std::string utf16 = "\xFF\xFE";
    for (char c : text)
        utf16 += std::string{c, '\0'};
    s.patch = s.dir.Write("mod/mod.zarn", utf16);
    s.Load();
    EXPECT_EQ(s.port.Lines(),
              std::vector<std::string>{"Data Error: This mod-patch is saved as UTF-16 text (it "
                                       "starts with a UTF-16 byte-order mark), which the "
                                       "installer cannot read. Save it as 8-bit text to install "
                                       "it."});
    EXPECT_EQ(s.view.Status, kStatusDataError);
    EXPECT_EQ(s.view.Action, "Error");
    EXPECT_FALSE(s.view.Enabled);
    EXPECT_EQ(s.view.Title, "");
}
