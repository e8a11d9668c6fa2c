#include "cli/cli.h"
#include "cli/json_writer.h"
#include "common/code_page.h"
#include "core/install.h"
#include "core/unified_diff.h"
#include "test_support.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <sstream>

using namespace zarn;
using namespace zarn::test;
namespace fs = std::filesystem;

namespace {

// A diff with the times of its header lines taken out, tab and all ("--- a.txt\t2024-05-01
// 12:30:00.123456789 +0200" becomes "--- a.txt"); also where the tab is written "\t", as in JSON.
std::string WithoutDiffTimes(const std::string& diff) {
    static const std::regex time(R"((\t|\\t)\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{9} [+-]\d{4})");
    return std::regex_replace(diff, time, "");
}

class SilentPort : public MessagePort {
public:
    Answer Show(const std::string&, const std::string&, Icon, Buttons) override { return Answer::Ok; }
};

struct CliRun {
    int status;
    std::string out, err;
};

CliRun Zarnmod(const std::vector<std::string>& args) {
    MemorySettingsStore settings;
    std::ostringstream out, err;
    int status = runCli(args, out, err, settings);
    return {status, out.str(), err.str()};
}

// A game with a file edited twice (CR LF), one edited file replaced by the support copy first, a
// support file of its own, and created files, one in a folder still to be made.
struct Scene {
    Scene() {
        dir.Write("game/ENGINE.exe", "engine");
        dir.Write("game/PROGRAM/weather.txt", "// weather\r\nfloat day = 16.0;\r\nfloat night = 8.0;\r\n"
                                              "int rain = 20;\r\nint fog = 1;\r\n");
        dir.Write("game/PROGRAM/globals.c", "int speed = 1;\nint jump = 3;\n");
        dir.Write("game/PROGRAM/keep.txt", "unchanged\r\n");
        dir.Write("mod/Sky/PROGRAM/globals.c", "int speed = 2;\nint jump = 3;\n");
        dir.Write("mod/Sky/RESOURCE/Sky/stars.txt", "stars\r\n");
        patch = dir.Write(
            "mod/mod.zarn",
            "[Info]\r\nTitle=T\r\nDescription=D\r\nNumOperations=3\r\nNumCreate=2\r\nCopyPath=Sky\r\n"
            "FileName1=PROGRAM\\weather.txt\r\nFileName2=PROGRAM\\globals.c\r\nFileName3=PROGRAM\\weather."
            "txt\r\n"
            "CreateFileName1=PROGRAM\\nightsky.txt\r\nCreateFileName2=NEW\\Deep\\moon.txt\r\n\r\n"
            "[Search1]\r\n**Begin**\r\nfloat night = 8.0;\r\n**End**\r\n\r\n"
            "[Replace1]\r\n**Begin**\r\nfloat night = 12.0;\r\nfloat dusk = 1.0;\r\n**End**\r\n\r\n"
            "[Search2]\r\n**Begin**\r\nint jump = 3;\r\n**End**\r\n\r\n"
            "[Replace2]\r\n**Begin**\r\nint jump = 5;\r\n**End**\r\n\r\n"
            "[Search3]\r\n**Begin**\r\nint fog = 1;\r\n**End**\r\n\r\n"
            "[Replace3]\r\n**Begin**\r\nint fog = 0;\r\n**End**\r\n\r\n"
            "[Create1]\r\n**Begin**\r\nstarCount = 400\r\nmoonPhase = 1\r\n**End**\r\n\r\n"
            "[Create2]\r\n**Begin**\r\nfull\r\n**End**\r\n\r\n");
    }
    std::string Game() const { return (dir.path() / "game").string(); }
    // The game directory copied, the diff applied to the copy with GNU patch; the copy's files.
    std::map<std::string, std::string> Patched(const std::string& diff) const {
        const fs::path copy = dir.path() / "copy";
        fs::remove_all(copy);
        fs::copy(dir.path() / "game", copy, fs::copy_options::recursive);
        WriteBytes(dir.path() / "changes.diff", diff);
        const std::string command = "cd '" + copy.string() +
                                    "' && patch -s -p0 --no-backup-if-mismatch -i '" +
                                    (dir.path() / "changes.diff").string() + "' >/dev/null 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0);
        return ReadTree(copy);
    }
    // The action button, once; false when it reported a failure.
    bool Click() {
        SilentPort port;
        LoadedMod mod;
        InstallerView view;
        LoadMod(patch, Game(), port, mod, view);
        EXPECT_TRUE(view.Enabled);
        return RunModAction(patch, Game(), false, port, mod, view).Succeeded();
    }
    TempDir dir;
    std::string patch;
};

} // namespace

TEST(CliDiff, GnuPatchAppliesTheDiffOfInstallAndUninstallByteForByte) {
    if (std::system("patch --version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "GNU patch is not installed";
    Scene scene;
    const auto before = ReadTree(scene.Game());
    CliRun install = Zarnmod({"diff", scene.patch, "--game", scene.Game()});
    ASSERT_EQ(install.status, 0) << install.err;
    EXPECT_EQ(ReadTree(scene.Game()), before) << "the dry run writes nothing";
    const auto patched = scene.Patched(install.out);
    EXPECT_TRUE(scene.Click());
    EXPECT_EQ(patched, ReadTree(scene.Game()));
    EXPECT_EQ(patched.at("PROGRAM/globals.c"), "int speed = 2;\nint jump = 5;\n")
        << "the edit works on the file the support copy put there";

    CliRun uninstall = Zarnmod({"diff", scene.patch, "--game", scene.Game(), "--uninstall"});
    ASSERT_EQ(uninstall.status, 0) << uninstall.err;
    const auto unpatched = scene.Patched(uninstall.out);
    // The support copy comes first at un-install too, so operation 2 finds the support file's text and
    // fails alike in both.
    EXPECT_FALSE(scene.Click());
    EXPECT_EQ(unpatched, ReadTree(scene.Game()));
    EXPECT_EQ(unpatched.at("PROGRAM/weather.txt"), before.at("PROGRAM/weather.txt"));
}

TEST(CliDiff, NamesAreRelativeToTheGameDirectoryWithThreeLinesOfContext) {
    Scene scene;
    CliRun run = Zarnmod({"diff", scene.patch, "--game", scene.Game()});
    ASSERT_EQ(run.status, 0);
    run.out = WithoutDiffTimes(run.out);
    EXPECT_NE(
        run.out.find("--- PROGRAM/weather.txt\n+++ PROGRAM/weather.txt\n@@ -1,5 +1,6 @@\n"
                     " // weather\r\n float day = 16.0;\r\n-float night = 8.0;\r\n+float night = 12.0;\r\n"
                     "+float dusk = 1.0;\r\n int rain = 20;\r\n-int fog = 1;\r\n+int fog = 0;\r\n"),
        std::string::npos)
        << run.out;
    EXPECT_NE(
        run.out.find(
            "--- /dev/null\n+++ NEW/Deep/moon.txt\n@@ -0,0 +1 @@\n+full\n\\ No newline at end of file\n"),
        std::string::npos);
    EXPECT_NE(run.out.find("--- /dev/null\n+++ RESOURCE/Sky/stars.txt\n"), std::string::npos);
    EXPECT_EQ(run.out.find("keep.txt"), std::string::npos);
}

TEST(CliDiff, RefusesWhatTheActionWouldRefuse) {
    Scene scene;
    EXPECT_TRUE(scene.Click());
    CliRun again = Zarnmod({"diff", scene.patch, "--game", scene.Game()});
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.out, "");
    EXPECT_EQ(again.err, "zarnmod: the mod is already installed\n");

    scene.dir.Write("game/PROGRAM/weather.txt", "nothing of it\r\n");
    CliRun broken = Zarnmod({"diff", scene.patch, "--game", scene.Game(), "--uninstall"});
    EXPECT_EQ(broken.status, 1);
    EXPECT_EQ(broken.out, "");
    EXPECT_NE(broken.err.find("zarnmod: the mod cannot be un-installed\n"), std::string::npos) << broken.err;
}

TEST(CliDiff, JsonHoldsTheDiffTheStateAndTheRefusals) {
    Scene scene;
    const CliRun plain = Zarnmod({"diff", scene.patch, "--game", scene.Game()});
    CliRun json = Zarnmod({"diff", scene.patch, "--game", scene.Game(), "--json"});
    ASSERT_EQ(json.status, 0);
    EXPECT_EQ(json.err, "");
    EXPECT_EQ(json.out.rfind("{\"schema\":1,\"messages\":[],\"state\":\"not-installed\",", 0), 0u)
        << json.out;
    const std::size_t at = json.out.find(",\"diff\":");
    ASSERT_NE(at, std::string::npos);
    // The times of the new texts are each run's own.
    EXPECT_EQ(WithoutDiffTimes(json.out.substr(at)),
              WithoutDiffTimes(",\"diff\":" + JsonString(plain.out) + "}\n"));

    CliRun refused = Zarnmod({"diff", scene.patch, "--game", scene.Game(), "--uninstall", "--json"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.out.find("\"messages\":[{\"title\":\"zarnmod\",\"text\":\"the mod is not installed\""),
              std::string::npos)
        << refused.out;
    EXPECT_NE(refused.out.find(",\"diff\":\"\"}"), std::string::npos);
}

// Names that GNU diff quotes: a blank (also a leading one), a double quote, a tab, a backslash-free
// 8-bit byte; an edited file and a created one of each kind. GNU patch reads the headers back to the
// same names and gives what the install gives; the header of an edited file is GNU diff's own.
TEST(CliDiff, UnusualNamesAreQuotedAsGnuDiffQuotesThem) {
    if (std::system("patch --version >/dev/null 2>&1") != 0 ||
        std::system("diff --version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "GNU diff and patch are not installed";
    const std::vector<std::pair<std::string, std::string>> names = {
        {"my file.txt", "\"PROGRAM/my file.txt\""},           {" lead.txt", "\"PROGRAM/ lead.txt\""},
        {"say \"hi\".txt", "\"PROGRAM/say \\\"hi\\\".txt\""}, {"tab\tname.txt", "\"PROGRAM/tab\\tname.txt\""},
        {"caf\xE9.txt", "\"PROGRAM/caf\\351.txt\""},          {"it's$.txt", "PROGRAM/it's$.txt"},
    };
    Scene scene;
    std::string info, blocks;
    int n = 0;
    for (const auto& [name, quoted] : names) {
        ++n;
        scene.dir.Write("game/PROGRAM/" + name, "a = 1;\r\nb = 2;\r\n");
        info += "FileName" + std::to_string(n) + "=PROGRAM\\" + name + "\r\nCreateFileName" +
                std::to_string(n) + "=NEW\\" + name + "\r\n";
        blocks += "[Search" + std::to_string(n) + "]\r\n**Begin**\r\nb = 2;\r\n**End**\r\n[Replace" +
                  std::to_string(n) + "]\r\n**Begin**\r\nb = 3;\r\n**End**\r\n[Create" + std::to_string(n) +
                  "]\r\n**Begin**\r\nnew\r\n**End**\r\n";
    }
    scene.patch = scene.dir.Write("mod/odd.zarn", "[Info]\r\nTitle=T\r\nNumOperations=" + std::to_string(n) +
                                                      "\r\nNumCreate=" + std::to_string(n) + "\r\n" + info +
                                                      "\r\n" + blocks);
    CliRun run = Zarnmod({"diff", scene.patch, "--game", scene.Game()});
    ASSERT_EQ(run.status, 0) << run.err;

    const std::string time = R"(\t\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{9} [+-]\d{4}\n)";
    for (const auto& [name, quoted] : names) {
        SCOPED_TRACE(quoted);
        // GNU diff's header of the file as it is, run in the game directory.
        const fs::path header = scene.dir.path() / "header.txt";
        const std::string command = "cd '" + scene.Game() + "' && diff -u 'PROGRAM/" +
                                    (name == "it's$.txt" ? std::string("it'\\''s$.txt") : name) +
                                    "' /dev/null | head -n 1 >'" + header.string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
        const std::string gnu = ReadBytes(header);
        EXPECT_EQ(gnu.rfind("--- " + quoted + "\t", 0), 0u) << gnu;
        EXPECT_NE(run.out.find(gnu + "+++ " + quoted + "\t"), std::string::npos) << gnu << run.out;
        // A created file, named as the install names it on this file system: from /dev/null, at the
        // start of 1970 in local time.
        const std::string created = DiffName("NEW/" + NativeFromPatch(name));
        const std::size_t at = run.out.find("\n+++ " + created + "\t");
        ASSERT_NE(at, std::string::npos) << created;
        const std::size_t line = run.out.rfind("\n", at - 1) + 1;
        EXPECT_TRUE(
            std::regex_match(run.out.substr(line, at + 1 - line), std::regex("--- /dev/null" + time)));
        EXPECT_TRUE(std::regex_search(run.out.substr(at + 1), std::regex("^\\+\\+\\+ [^\\t]+" + time)));
    }
    const auto patched = scene.Patched(run.out);
    EXPECT_TRUE(scene.Click());
    EXPECT_EQ(patched, ReadTree(scene.Game()));
    EXPECT_FALSE(fs::exists(scene.dir.path() / "copy" / "PROGRAM" / ".rej"));
}
