/*
 * Runs the whole-file read, write and append on files in a temporary folder, then compares the
 * bytes, the folder's entries and the message boxes. ReadFileText, WriteFileText and
 * AppendFileText report through a ScriptedPort, whose shown list stays empty on success and is
 * checked by ExpectOneErrorBox on failure. TryReadFile, TryReplaceFile and TryAppendFile return a
 * FileResult instead and need no port. Each test has its own folder and port, so no state passes
 * from one to the next. The tests of permission bits, owners and links are skipped on Windows.
 */
#include "common/text_file.h"
#include "test_support.h"

#include <filesystem>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace zarn;
using namespace zarn::test;
namespace fs = std::filesystem;

namespace {

using namespace std::string_literals;

// The s suffix makes a std::string of the full length. Built from a plain literal, the string
// would end at the NUL, and the bytes after it would never be tested.
const std::string kBytes = "line one\r\nlone LF\nlone CR\rNUL \0 high \xFF\x80 end"s;

std::vector<std::string> Entries(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    // A directory iterator gives names in no fixed order, so they are sorted to be comparable with
    // a list.
    std::sort(names.begin(), names.end());
    return names;
}

#ifndef _WIN32
mode_t Mode(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    // The mask drops the file type and keeps the permission, set-id and sticky bits, so the result
    // can be compared with a plain octal mode.
    return st.st_mode & 07777;
}
#endif

// One "Error!" box with the critical icon and an OK button, naming the path.
void ExpectOneErrorBox(const ScriptedPort& port, const std::string& path) {
    // A failed ASSERT leaves this helper at once, so shown[0] is not read when no box was shown.
    // The calling test goes on.
    ASSERT_EQ(port.shown.size(), 1u);
    EXPECT_EQ(port.shown[0].title, "Error!");
    EXPECT_EQ(port.shown[0].icon, Icon::Critical);
    EXPECT_EQ(port.shown[0].buttons, Buttons::Ok);
    EXPECT_NE(port.shown[0].text.find(path), std::string::npos) << port.shown[0].text;
}

TEST(TextFile, ReadReturnsContentByteForByte) {
    TempDir dir;
    ScriptedPort port;
    EXPECT_EQ(ReadFileText(dir.Write("a.txt", kBytes), port), kBytes);
    EXPECT_TRUE(port.shown.empty());
}

TEST(TextFile, EmptyFileReadsEmptyWithoutError) {
    TempDir dir;
    ScriptedPort port;
    EXPECT_EQ(ReadFileText(dir.Write("empty.txt", ""), port), "");
    EXPECT_TRUE(port.shown.empty());
}

TEST(TextFile, WriteReplacesWholeContentExactly) {
    TempDir dir;
    ScriptedPort port;
    // The old content is longer than the new, so a write that did not cut the file would leave a
    // tail of "o" behind.
    const std::string path = dir.Write("a.txt", std::string(5000, 'o'));
    WriteFileText(path, kBytes, port);
    EXPECT_EQ(dir.Read("a.txt"), kBytes);
    WriteFileText(path, "", port);
    EXPECT_EQ(fs::file_size(path), 0u);
    EXPECT_TRUE(port.shown.empty());
}

TEST(TextFile, AppendAddsExactlyTheTextAtTheEnd) {
    TempDir dir;
    ScriptedPort port;
    const std::string path = dir.Write("a.txt", "[Info]\r\nTitle=x\r\n");
    AppendFileText(path, "\r\n[Search1]", port);
    // Appending an empty text must change nothing and show no error. No line break is added
    // between the pieces either, as the joined string below shows.
    AppendFileText(path, "", port);
    AppendFileText(path, kBytes, port);
    EXPECT_EQ(dir.Read("a.txt"), "[Info]\r\nTitle=x\r\n\r\n[Search1]" + kBytes);
    EXPECT_TRUE(port.shown.empty());
}

// Each whole-file operation on a missing file or a directory reports "Error!", returns normally
// and creates nothing.
enum class Op { Read, Write, Append };

struct FailureCase {
    // Also becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    Op op;
    bool directory;
};

std::ostream& operator<<(std::ostream& os, const FailureCase& c) {
    return os << c.name;
}

class TextFileFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(TextFileFailure, ReportsErrorBoxAndCreatesNothing) {
    const FailureCase& c = GetParam();
    TempDir dir;
    // The folder is made in every case, also for those with a missing file, so one expected
    // listing serves all six: "folder" alone, and empty.
    fs::create_directory(dir.path() / "folder");
    const std::string path = (dir.path() / (c.directory ? "folder" : "missing.txt")).string();
    ScriptedPort port;
    switch (c.op) {
    case Op::Read:
        EXPECT_EQ(ReadFileText(path, port), "");
        break;
    case Op::Write:
        // A missing target is an error here too: WriteFileText replaces a file that exists and
        // does not create one.
        WriteFileText(path, "text", port);
        break;
    case Op::Append:
        AppendFileText(path, "text", port);
        break;
    }
    ExpectOneErrorBox(port, path);
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"folder"});
    EXPECT_TRUE(fs::is_empty(dir.path() / "folder"));
}

INSTANTIATE_TEST_SUITE_P(Cases, TextFileFailure,
                         ::testing::Values(FailureCase{"ReadMissing", Op::Read, false},
                                           FailureCase{"WriteMissing", Op::Write, false},
                                           FailureCase{"AppendMissing", Op::Append, false},
                                           FailureCase{"ReadDirectory", Op::Read, true},
                                           FailureCase{"WriteDirectory", Op::Write, true},
                                           FailureCase{"AppendDirectory", Op::Append, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextFile, ReadOnlyFileIsNotWrittenAndStaysUnchanged) {
#ifdef _WIN32
    GTEST_SKIP() << "the permission bits are POSIX's; TextFileOnWindows checks the read-only attribute";
#else
    TempDir dir;
    const std::string path = dir.Write("read-only.txt", "old\r\n");
    ::chmod(path.c_str(), 0444);
    ScriptedPort port;
    // The test is not skipped for root, whom the system lets write to a 0444 file. For root, then,
    // the refusal has to come from a look at the permission bits, since opening the file would
    // succeed.
    WriteFileText(path, "new", port);
    ExpectOneErrorBox(port, path);
    // ExpectOneErrorBox wants exactly one box, so the one from the write has to go before the
    // append is tried.
    port.shown.clear();
    AppendFileText(path, "more", port);
    ExpectOneErrorBox(port, path);
    EXPECT_EQ(dir.Read("read-only.txt"), "old\r\n");
    EXPECT_EQ(Mode(path), 0444u);
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"read-only.txt"});
#endif
}

TEST(TextFile, WriteKeepsPermissionBitsAndLeavesNoTemporaryFile) {
#ifdef _WIN32
    GTEST_SKIP() << "the permission bits are POSIX's; TextFileOnWindows checks the attributes kept";
#else
    // No single default mode equals all three of these, so a replacement file that kept the bits
    // it was created with would fail for at least one.
    for (mode_t mode : {0640u, 0755u, 0600u}) {
        TempDir dir;
        const std::string path = dir.Write("game.txt", "old");
        ::chmod(path.c_str(), mode);
        ScriptedPort port;
        WriteFileText(path, "new", port);
        EXPECT_TRUE(port.shown.empty());
        EXPECT_EQ(dir.Read("game.txt"), "new");
        EXPECT_EQ(Mode(path), mode);
        EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"game.txt"});
    }
#endif
}

TEST(TextFile, WriteGoesThroughSymbolicLinkAndKeepsIt) {
#ifdef _WIN32
    GTEST_SKIP() << "symbolic links need a privilege on Windows";
#else
    TempDir dir;
    // The real file and the link lie in different folders, so replacing the link by mistake would
    // leave the old text in store and a plain file in game.
    const std::string target = dir.Write("store/weather.txt", "old");
    fs::create_directory(dir.path() / "game");
    const fs::path link = dir.path() / "game" / "weather.txt";
    fs::create_symlink(target, link);
    ScriptedPort port;
    WriteFileText(link.string(), "new", port);
    EXPECT_TRUE(port.shown.empty());
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(dir.Read("store/weather.txt"), "new");
    EXPECT_EQ(Entries(dir.path() / "store"), std::vector<std::string>{"weather.txt"});
#endif
}

// The write permission of the file itself counts, not that of its folder. Only root can hand a
// file to another user, so the check runs in a child that gives up root.
TEST(TextFile, FileThatTheUserMayNotWriteIsNotReplacedInWritableFolder) {
#ifdef _WIN32
    GTEST_SKIP() << "needs fork and another POSIX user";
#else
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to set up a file of another user";
    TempDir dir;
    ::chmod(dir.str().c_str(), 0755);
    // The child must be able to enter the outer folder, hence its 0755, and to create and rename
    // files in this one, hence 0777. Only the 0644 of root's file is then left to forbid the
    // write; a bare rename over it would succeed.
    fs::create_directory(dir.path() / "shared");
    ::chmod((dir.path() / "shared").c_str(), 0777);
    const std::string path = dir.Write("shared/root.txt", "old");
    ::chmod(path.c_str(), 0644);

    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group goes first, because after setuid the process is no longer root and may not
        // change it. The child leaves with _exit, so it runs no exit handlers and does not print
        // the parent's buffered output again. Its status is 0 for a refused write, 1 for one that
        // went through and 3 when root could not be given up.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
        FileResult result = TryReplaceFile(path, "new");
        ::_exit(result ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write was not refused";
    EXPECT_EQ(dir.Read("shared/root.txt"), "old");
    EXPECT_EQ(Entries(dir.path() / "shared"), std::vector<std::string>{"root.txt"});
#endif
}

TEST(TextFile, WriteKeepsOwnerAndGroup) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX owners and groups";
#else
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give the file to another user";
    TempDir dir;
    const std::string path = dir.Write("game.txt", "old");
    // A new file made by root belongs to root, so the replacement has to be given the old owner
    // and group for the checks below to hold.
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    ScriptedPort port;
    WriteFileText(path, "new", port);
    EXPECT_TRUE(port.shown.empty());
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
#endif
}

TEST(TextFile, ResultValuesCarryTheFailure) {
    TempDir dir;
    // The string starts with old text to show that a failed read empties it and does not leave it
    // for the caller to take as content.
    std::string content = "stale";
    FileResult read = TryReadFile((dir.path() / "missing").string(), content);
    EXPECT_FALSE(read);
    EXPECT_EQ(content, "");
    EXPECT_FALSE(read.error.empty());
    EXPECT_TRUE(TryAppendFile(dir.Write("a", "x"), "y"));
    EXPECT_EQ(dir.Read("a"), "xy");
}

} // namespace
