/*
 * Tests EnsureRecordDir on real temporary directories: it hands back the record folder's path,
 * succeeds again once the folder exists, and otherwise returns false with the reason in its error
 * argument.
 */
#include "core/record_dir.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace zarn;
using namespace zarn::test;

TEST(RecordDir, IsMadeOnceAndFoundAfterwards) {
    TempDir dir;
    std::string path;
    platform::ErrorCode err = 0;
    ASSERT_TRUE(EnsureRecordDir(dir.str(), path, err));
    EXPECT_EQ(path, RecordDirPath(dir.str()));
    EXPECT_EQ(platform::KindOf(path), platform::PathKind::Directory);
    std::string again;
    EXPECT_TRUE(EnsureRecordDir(dir.str(), again, err));
    EXPECT_EQ(again, path);
}

TEST(RecordDir, FileInTheWayIsAFailureNotAFolder) {
    TempDir dir;
    // A plain file already holds the folder's name, so the folder cannot be made.
    dir.Write(kRecordDirName, "not a folder");
    std::string path;
    platform::ErrorCode err = 0;
    EXPECT_FALSE(EnsureRecordDir(dir.str(), path, err));
    EXPECT_EQ(err, platform::NotAFolderError());
}

TEST(RecordDir, MissingGameDirectoryIsReported) {
    TempDir dir;
    std::string path;
    platform::ErrorCode err = 0;
    // A missing parent is an error, not something to create.
    EXPECT_FALSE(EnsureRecordDir(dir.str() + "/missing", path, err));
    EXPECT_TRUE(platform::IsMissing(err));
}
