/*
 * Compares the text UnifiedDiff builds from two whole strings with literal expected diffs, then
 * lets the system's patch program apply such diffs and checks the resulting file. A diff is also
 * fed to DiffLines to see which kind each of its lines gets. The last tests cover the file labels:
 * DiffName for the quoted name, DiffTime for the time and DiffLabel for both joined by a tab. The
 * time test changes the process's TZ variable, so the C library has to reread it before each case
 * and after the last one.
 */
#include "core/unified_diff.h"
#include "test_support.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

using namespace zarn;
using namespace zarn::test;

TEST(UnifiedDiff, EqualTextsGiveNoDiff) {
    EXPECT_EQ(UnifiedDiff("a\nb\n", "a\nb\n", "x", "x"), "");
}

TEST(UnifiedDiff, OneChangedLineWithThreeLinesOfContext) {
    EXPECT_EQ(UnifiedDiff("1\n2\n3\n4\n5\n6\n7\n8\n", "1\n2\n3\n4\nfive\n6\n7\n8\n", "f", "f"),
              "--- f\n+++ f\n@@ -2,7 +2,7 @@\n 2\n 3\n 4\n-5\n+five\n 6\n 7\n 8\n");
}

TEST(UnifiedDiff, ChangesFarApartGiveTwoHunksAndCloseOnesOne) {
    std::string old;
    for (int i = 1; i <= 20; ++i)
        old += std::to_string(i) + "\r\n";
    std::string apart = old, close = old;
    apart.replace(apart.find("2\r\n"), 3, "two\r\n");
    apart.replace(apart.find("19\r\n"), 4, "nineteen\r\n");
    EXPECT_EQ(UnifiedDiff(old, apart, "f", "f"),
              "--- f\n+++ f\n@@ -1,5 +1,5 @@\n 1\r\n-2\r\n+two\r\n 3\r\n 4\r\n 5\r\n"
              "@@ -16,5 +16,5 @@\n 16\r\n 17\r\n 18\r\n-19\r\n+nineteen\r\n 20\r\n");
    close.replace(close.find("\r\n9\r\n"), 5, "\r\nnine\r\n");
    close.replace(close.find("\r\n15\r\n"), 6, "\r\n");
    EXPECT_EQ(UnifiedDiff(old, close, "f", "f"), "--- f\n+++ f\n@@ -6,13 +6,12 @@\n 6\r\n 7\r\n "
                                                 "8\r\n-9\r\n+nine\r\n 10\r\n 11\r\n 12\r\n 13\r\n 14\r\n"
                                                 "-15\r\n 16\r\n 17\r\n 18\r\n");
}

TEST(UnifiedDiff, CreatedFileAndMissingLastLineEnd) {
    // An empty old side is written as start 0, length 0.
    EXPECT_EQ(UnifiedDiff("", "a\r\nb", "/dev/null", "P/new.txt"),
              "--- /dev/null\n+++ P/new.txt\n@@ -0,0 +1,2 @@\n+a\r\n+b\n\\ No newline at end of file\n");
    EXPECT_EQ(UnifiedDiff("a\nb", "a\nc", "f", "f"), "--- f\n+++ f\n@@ -1,2 +1,2 @@\n a\n-b\n\\ No newline "
                                                     "at end of file\n+c\n\\ No newline at end of file\n");
}

// GNU patch, given the diff, turns a copy of the old text into the new one byte for byte.
TEST(UnifiedDiff, GnuPatchReproducesTheNewText) {
    if (std::system("patch --version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "GNU patch is not installed";
    std::string many;
    for (int i = 0; i < 300; ++i)
        many += "line " + std::to_string(i % 7) + "\r\n";
    std::string manyNew = many;
    // The replacement is 17 characters long and the next match lies 67 after p, so p + 40 lands
    // between them.
    for (std::size_t p = manyNew.find("line 3"); p != std::string::npos; p = manyNew.find("line 3", p + 40))
        manyNew.replace(p, 6, "LINE three\r\nextra");
    const std::pair<std::string, std::string> cases[] = {
        {"a\r\nb\r\nc\r\n", "a\r\nB\r\nc\r\n"},
        {"float night = 8.0;\r\nint rain = 20;", "float night = 12.0;\r\nint rain = 20;"},
        {"x\ny\n", "x\ny"},
        {"only\n", ""},
        {many, manyNew},
    };
    for (const auto& [oldText, newText] : cases) {
        TempDir dir;
        dir.Write("f.txt", oldText);
        dir.Write("f.diff", UnifiedDiff(oldText, newText, "f.txt", "f.txt"));
        const std::string command =
            "cd '" + dir.str() + "' && patch -s -p0 --no-backup-if-mismatch -i f.diff >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << oldText;
        EXPECT_EQ(dir.Read("f.txt"), newText);
    }
}

TEST(DiffLines, RemovedLineThatLooksLikeAHeaderIsToldApartByTheHunkCounts) {
    // The removed "-- a" prints as "--- a", like a header. The "c" lines differ in their line end,
    // so the hunk holds three removed and two added lines.
    const std::string diff = UnifiedDiff("-- a\n++ b\nc\n", "x\nc", "f", "f");
    std::vector<DiffLine> kinds;
    for (const auto& [kind, line] : DiffLines(diff + "Binary files a and b differ\n"))
        kinds.push_back(kind);
    EXPECT_EQ(kinds,
              (std::vector<DiffLine>{DiffLine::FileHeader, DiffLine::FileHeader, DiffLine::Hunk,
                                     DiffLine::Removed, DiffLine::Removed, DiffLine::Removed, DiffLine::Added,
                                     DiffLine::Added, DiffLine::NoNewline, DiffLine::Other}))
        << diff;
}

TEST(DiffLabel, NamesAreQuotedAsGnuDiffQuotesThem) {
    // A byte without a letter escape becomes three octal digits: 0xE9 is 351.
    const struct {
        const char* name;
        const char* label;
    } cases[] = {
        {"PROGRAM/weather.txt", "PROGRAM/weather.txt"},
        {"it's$5&(more)*~.txt", "it's$5&(more)*~.txt"},
        {"del\x7f.txt", "del\x7f.txt"},
        {"my file.txt", "\"my file.txt\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"back\\slash", "\"back\\\\slash\""},
        {"tab\there\r\n", "\"tab\\there\\r\\n\""},
        {"bell\a\b\f\v", "\"bell\\a\\b\\f\\v\""},
        {"ctl\x01\x1f", "\"ctl\\001\\037\""},
        {"caf\xE9 \xFF.txt", "\"caf\\351 \\377.txt\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DiffName(c.name), c.label) << c.name;
}

// Local time with its offset, nanoseconds included; the time zone's own rule, read anew.
TEST(DiffLabel, TimesAreLocalWithTheirOffset) {
    using namespace std::chrono;
    const auto epoch = system_clock::time_point{};
    // POSIX zone strings count westward: "XYZ-1" is one hour ahead of UTC, "ABC+5:30" five and a
    // half behind, hence the evening before.
    const struct {
        const char* zone;
        system_clock::time_point time;
        const char* text;
    } cases[] = {
        {"UTC0", epoch, "1970-01-01 00:00:00.000000000 +0000"},
        {"XYZ-1", epoch, "1970-01-01 01:00:00.000000000 +0100"},
        {"ABC+5:30", epoch + 1500ms, "1969-12-31 18:30:01.500000000 -0530"},
        {"UTC0", epoch + seconds(1714566600) + nanoseconds(123456789), "2024-05-01 12:30:00.123456789 +0000"},
    };
    for (const auto& c : cases) {
        ScopedEnv tz("TZ", c.zone);
#ifdef _WIN32
        _tzset();
#else
        tzset();
#endif
        EXPECT_EQ(DiffTime(c.time), c.text) << c.zone;
        EXPECT_EQ(DiffLabel("a b", c.time), std::string("\"a b\"\t") + c.text);
    }
#ifdef _WIN32
    _tzset();
#else
    // Runs after the last ScopedEnv has ended, so the C library does not keep that case's zone.
    tzset();
#endif
}
