/*
 * Exercises the platform file layer on real files in a temporary directory: inspecting and
 * identifying paths, creating, appending and reading, and converting names for the standard
 * library. Calls report failure by their result and fill an ErrorCode passed by the caller.
 * Written files are closed before they are read back, and content is compared as bytes, so a line
 * ending translated on the way would be noticed.
 */
#include "common/platform_file.h"
#include "test_support.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

using namespace zarn;
using namespace zarn::platform;
using namespace zarn::test;

TEST(PlatformFile, InspectTellsKindAndReadOnly) {
    TempDir dir;
    const std::string file = dir.Write("a.txt", "x");
    const std::string locked = dir.Write("locked.txt", "x");
    // Removes the write permission of owner, group and others and leaves the remaining bits alone,
    // so the file can still be read.
    std::filesystem::permissions(locked,
                                 std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                     std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
    PathInfo info;
    ErrorCode err = 0;
    ASSERT_TRUE(Inspect(file, info, err));
    EXPECT_EQ(info.kind, PathKind::File);
    EXPECT_FALSE(info.readOnly);
    ASSERT_TRUE(Inspect(locked, info, err));
    EXPECT_TRUE(info.readOnly);
    EXPECT_EQ(KindOf(dir.str()), PathKind::Directory);
    EXPECT_EQ(KindOf((dir.path() / "missing.txt").string()), PathKind::Missing);
    // The failed call has to set err, as the next line turns that value into a text.
    EXPECT_FALSE(Inspect((dir.path() / "missing.txt").string(), info, err));
    EXPECT_FALSE(DescribeError(err).empty());
}

TEST(PlatformFile, IdentityIsTheSameForEverySpellingOfOneFile) {
    TempDir dir;
    const std::string a = dir.Write("PROGRAM/weather.txt", "x");
    const std::string b = dir.Write("PROGRAM/globals.c", "x");
    // The added "." stays in the path, since joining does not normalise it. The two strings
    // therefore differ while they name the same file.
    const std::string other = (dir.path() / "PROGRAM" / "." / "weather.txt").string();
    // Checked first because two empty identities would compare equal and let the next line pass
    // without proof.
    ASSERT_TRUE(IdentityOf(a));
    EXPECT_EQ(IdentityOf(a), IdentityOf(other));
    EXPECT_NE(IdentityOf(a), IdentityOf(b));
    EXPECT_FALSE(IdentityOf((dir.path() / "missing.txt").string()));
#ifdef _WIN32
    // Letter case and either separator name the same file on Windows.
    EXPECT_EQ(IdentityOf(a), IdentityOf(dir.str() + "/program/WEATHER.TXT"));
#endif
}

TEST(PlatformFile, CreateNewRefusesAnExistingFile) {
    TempDir dir;
    const std::string existing = dir.Write("mod.zarn", "keep");
    // One object serves both attempts, so a refused CreateNew has to leave it ready for the next
    // name.
    OutputFile file;
    ErrorCode err = 0;
    EXPECT_FALSE(file.CreateNew(existing, err));
    // The old content shows that the refusal came before the file was truncated.
    EXPECT_EQ(ReadBytes(existing), "keep");
    const std::string fresh = (dir.path() / "new.zarn").string();
    ASSERT_TRUE(file.CreateNew(fresh, err));
    ASSERT_TRUE(file.WriteAll("[Info]", err));
    ASSERT_TRUE(file.Close(err));
    EXPECT_EQ(ReadBytes(fresh), "[Info]");
}

TEST(PlatformFile, AppendAddsAtTheEnd) {
    TempDir dir;
    const std::string path = dir.Write("mod.zarn", "[Info]\r\n");
    OutputFile file;
    ErrorCode err = 0;
    ASSERT_TRUE(file.OpenForAppend(path, err));
    ASSERT_TRUE(file.WriteAll("[Search1]", err));
    ASSERT_TRUE(file.Close(err));
    EXPECT_EQ(ReadBytes(path), "[Info]\r\n[Search1]");
}

TEST(PlatformFile, ReadWholeFileRefusesADirectory) {
    TempDir dir;
    // Starts with text so that the check for empty content means something: a failed read has to
    // clear what the caller had in the string.
    std::string content = "stale";
    ErrorCode err = 0;
    EXPECT_FALSE(ReadWholeFile(dir.str(), content, err));
    EXPECT_EQ(err, NotAFileError());
    EXPECT_TRUE(content.empty());
    // The length 5 is given because the literal contains a zero byte; without it the string would
    // end after "a". The read has to keep that byte as well as "\r\n".
    const std::string path = dir.Write("a.txt", std::string("a\0b\r\n", 5));
    ASSERT_TRUE(ReadWholeFile(path, content, err));
    EXPECT_EQ(content, std::string("a\0b\r\n", 5));
}

TEST(PlatformFile, ReadWholeFileIntoOneStringAgainAndAgainHoldsOnlyTheLastFile) {
    TempDir dir;
    // Longer and shorter than the file before, empty, and past the room the string starts with.
    const std::string texts[] = {"a long file", "short", "", std::string(70000, 'x') + "end", "x", "ab\r\n"};
    // The string is kept outside the loop on purpose. After "a long file" comes "short", where
    // leftover characters would show, and the 70003 bytes of the fourth text force it to grow.
    std::string content;
    ErrorCode err = 0;
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        const std::string path = dir.Write("f" + std::to_string(i) + ".txt", texts[i]);
        ASSERT_TRUE(ReadWholeFile(path, content, err)) << i;
        EXPECT_EQ(content, texts[i]) << i;
    }
}

TEST(PlatformFile, FilesystemPathsKeepTheBytesOfEightBitNames) {
    TempDir dir;
    // "\x80" is the euro sign and "\xe9" an e with acute accent in code page 1252.
    const std::string name = platform::FromFsPath(dir.path()) + "/Nights \x80 Caf\xe9.txt";
    OutputFile file;
    ErrorCode err = 0;
    ASSERT_TRUE(file.CreateNew(name, err)) << DescribeError(err);
    ASSERT_TRUE(file.Close(err));
    const std::filesystem::path path = ToFsPath(name);
    EXPECT_TRUE(std::filesystem::exists(path)) << "the standard library sees the file the system made";
    EXPECT_EQ(FromFsPath(path), name);
    // The directory holds a single file, so the last name assigned in the loop is the one created
    // above.
    std::string listed;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        listed = FromFsPath(entry.path().filename());
    EXPECT_EQ(listed, "Nights \x80 Caf\xe9.txt");
}
