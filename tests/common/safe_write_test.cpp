/*
 * Stages file writes in a SafeWriteBatch and compares the folder's content before and after
 * Publish. Add puts the new content in a temporary file in the target's folder, so the target
 * itself changes only when Publish runs, and a batch destroyed without Publish takes its
 * temporaries with it. TempsIn finds these files by the ".zarntmp." mark in their names: in the
 * first test there are 300 before Publish and 0 after it.
 */
#include "common/safe_write.h"
#include "test_support.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace zarn;
using namespace zarn::test;
namespace fs = std::filesystem;

namespace {

std::size_t TempsIn(const fs::path& dir) {
    std::size_t n = 0;
    for (const auto& e : fs::directory_iterator(dir))
        n += e.path().filename().string().find(".zarntmp.") != std::string::npos;
    return n;
}

} // namespace

TEST(SafeWriteBatch, ManyMoreWritesThanOpenFilesArePublishedWithTheirBitsKept) {
    TempDir dir;
    SafeWriteBatch batch;
    for (int i = 0; i < 300; ++i) {
        const std::string path = dir.Write("f" + std::to_string(i), "old");
        // Others get no read bit here, unlike the common default of 0644, so a temporary published
        // with default bits would fail the check on f7.
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        batch.Add(path, "new " + std::to_string(i), WriteTarget::Existing);
    }
    EXPECT_EQ(TempsIn(dir.path()), 300u);
    batch.Publish();
    EXPECT_TRUE(batch.AllOk());
    EXPECT_EQ(TempsIn(dir.path()), 0u);
    EXPECT_EQ(dir.Read("f299"), "new 299");
#ifndef _WIN32 // Windows has no permission bits of this kind
    EXPECT_EQ(fs::status(dir.path() / "f7").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
#endif
}

TEST(SafeWriteBatch, WritesNotPublishedLeaveTargetsAndNoTemporaries) {
    TempDir dir;
    const std::string existing = dir.Write("a.bak", "backup");
    {
        SafeWriteBatch batch;
        const std::size_t taken = batch.Add(existing, "other", WriteTarget::New);
        const std::size_t missing = batch.Add((dir.path() / "missing").string(), "x", WriteTarget::Existing);
        batch.Add(dir.Write("b", "old"), "new", WriteTarget::Existing);
        batch.Add((dir.path() / "c").string(), "new", WriteTarget::CreateOrReplace);
        // Both refusals show right after Add, before Publish: New does not accept a name that
        // exists, and Existing does not accept one that is missing.
        EXPECT_FALSE(batch.Result(taken));
        EXPECT_FALSE(batch.Result(missing));
        batch.Flush();
    } // never published
    EXPECT_EQ(dir.Read("a.bak"), "backup");
    EXPECT_EQ(dir.Read("b"), "old");
    EXPECT_FALSE(fs::exists(dir.path() / "missing"));
    EXPECT_FALSE(fs::exists(dir.path() / "c"));
    EXPECT_EQ(TempsIn(dir.path()), 0u);
}

TEST(SafeWriteBatch, LinkedFileIsReplacedAndTheLinkStays) {
#ifdef _WIN32
    GTEST_SKIP() << "symbolic links need a privilege on Windows";
#endif
    TempDir dir;
    const std::string real = dir.Write("real/a.txt", "old");
    fs::create_symlink(real, dir.path() / "link.txt");
    SafeWriteBatch batch;
    batch.Add((dir.path() / "link.txt").string(), "new", WriteTarget::Existing);
    batch.Publish();
    EXPECT_TRUE(batch.AllOk());
    EXPECT_TRUE(fs::is_symlink(dir.path() / "link.txt"));
    EXPECT_EQ(dir.Read("real/a.txt"), "new");
    // The place to look for leftovers is the folder of the real file, not that of the link.
    EXPECT_EQ(TempsIn(dir.path() / "real"), 0u);
}
