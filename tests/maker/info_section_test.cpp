#include "common/profile.h"
#include "maker/save_patch.h"
#include "test_support.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace zarn;
using namespace zarn::test;

// Into an empty or missing file the keys usually go one line each; every key list here has something
// that needs the profile writer's whole rules instead, or sits just beside such a thing.
TEST(WriteInfoSection, KeysIntoAnEmptyFileLeaveWhatKeyByKeyWritesLeave) {
    const std::vector<std::pair<const char*, ProfileKeys>> cases = {
        {"plain keys", {{"Title", "T"}, {"NumOperations", "1"}, {"FileName1", "PROGRAM\\a.txt"}}},
        {"empty and blank values", {{"Title", ""}, {"Description", "  lead and trail  "}, {"X", "\t"}}},
        {"a value after line breaks", {{"Title", "\r\n\r\nlater"}, {"Description", "\n x"}}},
        {"a line break inside a value", {{"Title", "one\r\ntwo=2"}, {"two", "again"}}},
        {"the same key twice in another case", {{"FileName1", "a"}, {"filename1", "b"}}},
        {"a key holding =", {{"A=B", "c"}, {"A", "d"}}},
        {"a key that reads as a section line", {{"[Other]", "x"}, {"Title", "y"}}},
    };
    for (const auto& [name, keys] : cases) {
        TempDir dir;
        const std::string reference = (dir.path() / "reference.zarn").string();
        for (const auto& [key, value] : keys)
            WriteINI(reference, "Info", key, value);
        const std::string fresh = (dir.path() / "fresh.zarn").string();
        EXPECT_TRUE(WriteInfoSection(fresh, keys)) << name;
        EXPECT_EQ(ReadBytes(fresh), ReadBytes(reference)) << name;
        const std::string emptied = dir.Write("emptied.zarn", "");
        EXPECT_TRUE(WriteInfoSection(emptied, keys)) << name;
        EXPECT_EQ(ReadBytes(emptied), ReadBytes(reference)) << name << " (an empty file)";
    }
}
