// The batch writer on Windows: the read-only attribute, attributes kept and carried, targets held open
// by other programs, folders with either separator, 8-bit names and paths near the 260-character limit.
#include "common/platform_file.h"
#include "common/safe_write.h"
#include "test_support.h"

#include <filesystem>
#include <gtest/gtest.h>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

using namespace zarn;
using namespace zarn::test;

namespace {

// Counts the entries of this one folder and does not go into subfolders, so a test with targets in
// a subfolder has to call it for that folder too.
std::size_t TempsIn(const std::filesystem::path& dir) {
    std::size_t n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        n += platform::FromFsPath(entry.path().filename()).find(".zarntmp.") != std::string::npos;
    return n;
}

// For a missing file the system returns INVALID_FILE_ATTRIBUTES, which has every bit set, so
// testing that one bit is on would pass. The tests therefore also check the content, or that
// another bit is off.
DWORD AttributesOf(const std::string& path) {
    return ::GetFileAttributesA(path.c_str());
}

} // namespace

TEST(SafeWriteBatchOnWindows, ReadOnlyAttributeIsRefusedAndStays) {
    TempDir dir;
    const std::string path = dir.Write("weather.txt", "old");
    ASSERT_TRUE(::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
    SafeWriteBatch batch;
    // The same path goes in twice, once for each kind of target that may replace a file. Both
    // entries must be refused, each under its own index, so neither kind gets round the attribute.
    const std::size_t existing = batch.Add(path, "new", WriteTarget::Existing);
    const std::size_t created = batch.Add(path, "new", WriteTarget::CreateOrReplace);
    batch.Publish();
    // The expected error is the system's own text, then ": " and the path exactly as it was given
    // to Add.
    const std::string denied = platform::DescribeError(ERROR_ACCESS_DENIED) + ": " + path;
    EXPECT_EQ(batch.Result(existing).error, denied);
    EXPECT_EQ(batch.Result(created).error, denied);
    EXPECT_EQ(ReadBytes(path), "old");
    EXPECT_TRUE(AttributesOf(path) & FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(TempsIn(dir.path()), 0u);
}

TEST(SafeWriteBatchOnWindows, AttributesAreKeptByAReplaceAndCarriedByBackupAndCopy) {
    TempDir dir;
    const std::string game = dir.Write("weather.txt", "old");
    const std::string support = dir.Write("stars.txt", "stars");
    ASSERT_TRUE(::SetFileAttributesA(game.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    // The support file is hidden and read-only, so its copy shows both halves of
    // WritableCopyPermissionsOf: the hidden bit comes along and the read-only bit is dropped.
    ASSERT_TRUE(::SetFileAttributesA(support.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY));
    const std::string backup = dir.str() + "\\weather.txt.bak";
    const std::string copy = dir.str() + "\\copy.txt";

    SafeWriteBatch batch;
    // The backup does not exist yet and has no attributes of its own to keep, so it is given those
    // of the game file. The game file needs no such argument, as a replacement keeps what the
    // target had.
    batch.Add(backup, "old", WriteTarget::New, PermissionsOf(game));
    batch.Add(game, "new", WriteTarget::Existing);
    batch.Add(copy, "stars", WriteTarget::CreateOrReplace, WritableCopyPermissionsOf(support));
    batch.Publish();
    // The text after << is evaluated only when the assertion fails, so FirstFailure is asked only
    // when there is a failure to find.
    ASSERT_TRUE(batch.AllOk()) << batch.Result(batch.FirstFailure()).error;
    EXPECT_EQ(ReadBytes(game), "new");
    EXPECT_EQ(ReadBytes(backup), "old");
    for (const std::string& path : {game, backup}) {
        EXPECT_TRUE(AttributesOf(path) & FILE_ATTRIBUTE_HIDDEN) << path;
        EXPECT_FALSE(AttributesOf(path) & FILE_ATTRIBUTE_READONLY) << path;
    }
    // A copy stays writable, so that the next install can replace it.
    EXPECT_TRUE(AttributesOf(copy) & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_FALSE(AttributesOf(copy) & FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(TempsIn(dir.path()), 0u);
}

TEST(SafeWriteBatchOnWindows, TargetHeldOpenByAnotherProgramFailsAloneAndStaysWhole) {
    TempDir dir;
    const std::string first = dir.Write("a.txt", "old a");
    const std::string held = dir.Write("b.txt", "old b");
    const std::string last = dir.Write("c.txt", "old c");
    SafeWriteBatch batch;
    // Results are looked up by the order of Add: 0 is a.txt, 1 the held b.txt and 2 c.txt. With
    // the held file in the middle, the test shows that a failure neither undoes the write before
    // it nor stops the one after it.
    for (const std::string& path : {first, held, last})
        batch.Add(path, "new", WriteTarget::Existing);
    // The adds and the flush come before the handle is opened, so b.txt is free while the writes
    // are prepared and held only while Publish runs.
    batch.Flush();
    // As a running game holds its files: others may read and write, but not delete or rename them.
    HANDLE h = ::CreateFileA(held.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    batch.Publish();
    ::CloseHandle(h);
    EXPECT_TRUE(batch.Result(0));
    EXPECT_FALSE(batch.Result(1));
    EXPECT_TRUE(batch.Result(2));
    EXPECT_NE(batch.Result(1).error.find(held), std::string::npos) << batch.Result(1).error;
    EXPECT_EQ(ReadBytes(first), "new");
    EXPECT_EQ(ReadBytes(held), "old b");
    EXPECT_EQ(ReadBytes(last), "new");
    EXPECT_EQ(TempsIn(dir.path()), 0u);
}

TEST(SafeWriteBatchOnWindows, BackupNeverReplacesAFileThatCameSinceItWasStaged) {
    TempDir dir;
    const std::string name = dir.str() + "\\weather.txt.bak";
    SafeWriteBatch batch;
    const std::size_t backup = batch.Add(name, "backup", WriteTarget::New);
    // The name is still free at this point, so Add accepts the backup. The refusal below can then
    // come only from Publish, which has to test for an existing file again and must not rely on
    // the answer Add got.
    ASSERT_TRUE(batch.Result(backup));
    dir.Write("weather.txt.bak", "came meanwhile");
    batch.Publish();
    EXPECT_EQ(batch.Result(backup).error, platform::DescribeError(ERROR_FILE_EXISTS) + ": " + name);
    EXPECT_EQ(ReadBytes(name), "came meanwhile");
    EXPECT_EQ(TempsIn(dir.path()), 0u);
}

TEST(SafeWriteBatchOnWindows, FoldersAreMadeWithEitherSeparatorAndRemovedAgain) {
    TempDir dir;
    std::vector<std::string> made;
    ASSERT_TRUE(MakeFolders(dir.str(), "NEW\\DEEP/deeper", made));
    // Folders are listed from the outermost in, and joined with backslashes even where the
    // argument had a slash: "DEEP/deeper" is listed as "DEEP\\deeper".
    EXPECT_EQ(made, (std::vector<std::string>{dir.str() + "\\NEW", dir.str() + "\\NEW\\DEEP",
                                              dir.str() + "\\NEW\\DEEP\\deeper"}));
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "NEW" / "DEEP" / "deeper"));
    const std::string file = dir.Write("NEW/DEEP/file.txt", "x");
    // The path runs through a file. The error names the part that is not a folder, file.txt, and
    // not the whole path with "inner" at its end.
    const FileResult notAFolder = MakeFolders(dir.str(), "NEW\\DEEP\\file.txt\\inner", made);
    EXPECT_EQ(notAFolder.error,
              platform::DescribeError(ERROR_DIRECTORY) + ": " + dir.str() + "\\NEW\\DEEP\\file.txt");
    ::DeleteFileA(file.c_str());
    // A folder must be empty before Windows removes it. That is why file.txt is deleted first, and
    // why the list has to be worked through from its end: "deeper", then DEEP, then NEW.
    RemoveFolders(made);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "NEW"));
}

TEST(SafeWriteBatchOnWindows, EightBitNamesAndPathsNearTheLimitAreReplaced) {
    TempDir dir;
    // "Caf\xe9" is "Café" in code page 1252: the name goes to the system as these bytes.
    const std::string folder = dir.str() + "\\Caf\xe9";
    ASSERT_TRUE(::CreateDirectoryA(folder.c_str(), nullptr));
    // The literal is split because a hex escape takes in every hex digit that follows, and the "c"
    // of "chte" is one.
    const std::string eightBit = folder + "\\N\xe4"
                                          "chte.txt";
    // The name leaves room for the target but not for its name with ".zarntmp." and six characters.
    const std::string nearTheLimit = dir.str() + "\\" + std::string(MAX_PATH - 5 - dir.str().size(), 'n');
    // With a folder path of 40 characters the name gets 215, so the target has 40 + 1 + 215 = 256.
    // Adding ".zarntmp." and six characters makes 271, too long for MAX_PATH, which is 260 with
    // the closing NUL.
    ASSERT_LT(nearTheLimit.size(), static_cast<std::size_t>(MAX_PATH));
    SafeWriteBatch batch;
    batch.Add(eightBit, "8-bit", WriteTarget::CreateOrReplace);
    batch.Add(nearTheLimit, "old", WriteTarget::CreateOrReplace);
    batch.Publish();
    ASSERT_TRUE(batch.AllOk()) << batch.Result(batch.FirstFailure()).error;
    // The first batch created both files. This one replaces them, so both ways of publishing are
    // tried with these names.
    SafeWriteBatch again;
    again.Add(eightBit, "replaced", WriteTarget::Existing);
    again.Add(nearTheLimit, "new", WriteTarget::Existing);
    again.Publish();
    ASSERT_TRUE(again.AllOk()) << again.Result(again.FirstFailure()).error;
    std::string content;
    ASSERT_TRUE(TryReadFile(eightBit, content));
    EXPECT_EQ(content, "replaced");
    ASSERT_TRUE(TryReadFile(nearTheLimit, content));
    EXPECT_EQ(content, "new");
    EXPECT_EQ(TempsIn(dir.path()), 0u);
    EXPECT_EQ(TempsIn(platform::ToFsPath(folder)), 0u);
}
