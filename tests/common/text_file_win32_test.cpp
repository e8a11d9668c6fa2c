// The whole-file operations on Windows: the read-only attribute, files held open by other programs,
// attributes kept by a replacement, 8-bit names, and the system's own error texts.
#include "common/platform_file.h"
#include "common/text_file.h"
#include "core/game_paths.h"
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

// Counts entries of every kind, so a result of 1 means that the target is there and no temporary
// file was left.
std::size_t EntriesIn(const std::filesystem::path& dir) {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir))
        ++n;
    return n;
}

} // namespace

TEST(TextFileOnWindows, ReadOnlyAttributeRefusesReplaceAndAppend) {
    TempDir dir;
    const std::string path = dir.Write("weather.txt", "old");
    ASSERT_TRUE(::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
    ScriptedPort port;
    WriteFileText(path, "new", port);
    AppendFileText(path, "more", port);
    const std::string denied = platform::DescribeError(ERROR_ACCESS_DENIED) + ": " + path;
    // Both calls must fail, each with a box of its own, in the order of the calls. Reading the
    // file is still allowed, and adds no line.
    EXPECT_EQ(port.Lines(), (std::vector<std::string>{"Error!: " + denied, "Error!: " + denied}));
    EXPECT_EQ(ReadFileText(path, port), "old");
    EXPECT_EQ(EntriesIn(dir.path()), 1u);
}

TEST(TextFileOnWindows, FileHeldOpenByAnotherProgramStaysWhole) {
    TempDir dir;
    const std::string path = dir.Write("weather.txt", "old");
    // As a running game holds it: others may read and write, but not delete or rename it.
    HANDLE held = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    // The attempt has to be made while the handle is open. The handle is closed straight after it,
    // before the content is read back.
    FileResult result = TryReplaceFile(path, "new");
    ::CloseHandle(held);
    EXPECT_FALSE(result);
    EXPECT_NE(result.error.find(path), std::string::npos);
    EXPECT_EQ(ReadBytes(path), "old");
    EXPECT_EQ(EntriesIn(dir.path()), 1u) << "the temporary file is removed again";
}

TEST(TextFileOnWindows, ReplacementKeepsTheHiddenAttribute) {
    TempDir dir;
    const std::string path = dir.Write("weather.txt", "old");
    // A newly created file is not hidden, so the bit can be there afterwards only if the
    // replacement took it over from the old file.
    ASSERT_TRUE(::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    ASSERT_TRUE(TryReplaceFile(path, "new"));
    EXPECT_EQ(ReadBytes(path), "new");
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_FALSE(attributes & FILE_ATTRIBUTE_READONLY);
}

TEST(TextFileOnWindows, NamesAreBytesOfTheSystemCodePage) {
    TempDir dir;
    // "Caf\xe9" is "Café" in code page 1252: the name goes to the system as these bytes.
    const std::string folder = dir.str() + "\\Caf\xe9";
    ASSERT_TRUE(::CreateDirectoryA(folder.c_str(), nullptr));
    // Without the split, the hex escape would run on into the "de" that follows.
    const std::string path = folder + "\\M\xfc"
                                      "de.txt";
    // WriteFileText needs a file that exists, so an empty one is made here with the same bytes as
    // its name. CREATE_NEW fails if the file is already there.
    HANDLE h =
        ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    ::CloseHandle(h);
    ScriptedPort port;
    WriteFileText(path, "text", port);
    AppendFileText(path, "!", port);
    EXPECT_EQ(ReadFileText(path, port), "text!");
    EXPECT_TRUE(port.shown.empty());
    EXPECT_TRUE(FileExists(path));
    EXPECT_TRUE(FolderExists(folder));
    // The second spelling differs only in case, and 0xDC is the capital of 0xFC in code page 1252.
    // Both must lead to one identity, as Windows does not tell names apart by case.
    EXPECT_EQ(platform::IdentityOf(path), platform::IdentityOf(folder + "\\m\xdc"
                                                                        "DE.TXT"));
}

TEST(TextFileOnWindows, FailuresCarryTheSystemsText) {
    TempDir dir;
    const std::string missing = dir.str() + "\\missing.txt";
    ScriptedPort port;
    EXPECT_EQ(ReadFileText(missing, port), "");
    WriteFileText(dir.str(), "x", port); // a directory is no file
    const std::string notFound = platform::DescribeError(ERROR_FILE_NOT_FOUND);
    // Writing to a folder gives the same text as a missing file, "not found", followed by the
    // folder's path.
    EXPECT_EQ(port.Lines(), (std::vector<std::string>{"Error!: " + notFound + ": " + missing,
                                                      "Error!: " + notFound + ": " + dir.str()}));
    // The message goes on with ": " and the path, so the text must come without the full stop that
    // Windows puts at the end of its own messages.
    EXPECT_NE(notFound.back(), '.');
    EXPECT_NE(notFound.find_first_not_of(' '), std::string::npos);
}
