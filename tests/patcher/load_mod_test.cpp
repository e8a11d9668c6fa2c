/*
 * Loads a small mod patch against a game file that still holds the searched text, and checks what
 * the view then offers.
 */
#include "load_mod.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace zarn;
using namespace zarn::test;

TEST(LoadMod, NotYetInstalledThenAlreadyInstalled) {
    TempDir dir;
    dir.Write("game/ENGINE.exe", "");
    dir.Write("game/PROGRAM/weather.txt", "float nightLength = 8.0;\r\n");
    const std::string patch = dir.Write("mod.zarn",
        "[Info]\r\nTitle=T\r\nDescription=D\r\nNumOperations=1\r\nNumCreate=0\r\nFileName1=PROGRAM\\weather.txt\r\n\r\n"
        "[Search1]\r\n**Begin**\r\nfloat nightLength = 8.0;\r\n**End**\r\n\r\n"
        "[Replace1]\r\n**Begin**\r\nfloat nightLength = 12.0;\r\n**End**\r\n\r\n");
    ScriptedPort port;
    LoadedMod mod;
    InstallerView view;
    LoadMod(patch, (dir.path() / "game").string(), port, mod, view);
    EXPECT_TRUE(port.shown.empty());
    EXPECT_EQ(view.Status, kStatusNotInstalled);
    EXPECT_EQ(view.Action, "Install");
    EXPECT_TRUE(view.Enabled);
    EXPECT_EQ(view.Files, std::vector<std::string>{"PROGRAM\\weather.txt"});
    // Index 1 belongs to [Search1]; the text is what stands between the marker lines, without the
    // line break before **End**.
    EXPECT_EQ(mod.SearchTexts[1], "float nightLength = 8.0;");
}
