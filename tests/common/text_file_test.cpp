#include "test_support.h"
#include "text_file.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace zarn;
using namespace zarn::test;

TEST(TextFile, WriteOnMissingFileReportsAndCreatesNothing) {
    TempDir dir;
    ScriptedPort port;
    const std::string path = (dir.path() / "missing.txt").string();
    WriteFileText(path, "x", port);
    ASSERT_EQ(port.shown.size(), 1u);
    EXPECT_EQ(port.shown[0].title, "Error!");
    EXPECT_EQ(port.shown[0].icon, Icon::Critical);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(TextFile, ReadWriteAppendKeepBytes) {
    TempDir dir;
    ScriptedPort port;
    const std::string path = dir.Write("a.txt", "old");
    WriteFileText(path, "one\r\ntwo\r\n", port);
    AppendFileText(path, "three", port);
    EXPECT_EQ(ReadFileText(path, port), "one\r\ntwo\r\nthree");
    EXPECT_TRUE(port.shown.empty());
}
