// Our profile reader and writer against the system's GetPrivateProfileStringA and
// WritePrivateProfileStringA, on the same files. Built only for Windows (run under Wine in CI).
#include "common/profile.h"
#include "test_support.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

using namespace zarn;
using namespace zarn::test;

namespace {

// A missing file, a missing section or key and an empty value all come back as an empty string.
// The names are passed by c_str(), so an empty name arrives as an empty string and not as a null
// pointer, which would ask the system for a list of names instead.
std::string PlatformRead(const std::string& file, const std::string& section, const std::string& key) {
    // The size handed over counts the closing NUL, so at most 9999 characters of a value fit; one
    // of 10000 comes back a character short.
    std::string buffer(10000, '\0');
    DWORD n =
        ::GetPrivateProfileStringA(section.c_str(), key.c_str(), "", buffer.data(), 10000, file.c_str());
    // n leaves out the closing NUL, and cutting to it keeps the unused zero bytes of the buffer
    // out of the result.
    return n > 0 ? buffer.substr(0, n) : std::string();
}

// None of the pointers can be null, which matters because a null key would delete the section and
// a null value the key. An empty value is thus something to write and not an order to delete.
bool PlatformWrite(const std::string& file, const std::string& section, const std::string& key,
                   const std::string& value) {
    return ::WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), file.c_str()) != 0;
}

// Every case gets files of its own: the system caches profiles by name and modification time.
class ProfileFiles {
public:
    // nullopt gives a path where no file exists yet, while "" makes a file of no bytes. The folder
    // belongs in the path because the system functions look for a bare file name in the Windows
    // folder.
    std::string Make(const std::optional<std::string>& content) {
        // The count goes up before it is used, so names run p1.ini, p2.ini and on. The second
        // write case gets p3.ini and p4.ini, and neither writer sees the other's file.
        std::string name = "p" + std::to_string(++count_) + ".ini";
        std::string path = (dir_.path() / name).string();
        if (content)
            WriteBytes(path, *content);
        return path;
    }

private:
    TempDir dir_;
    int count_ = 0;
};

// Bytes go through as unsigned char: as a signed char 0xe9 would be negative, and %02x would print
// ffffffe9 for it.
std::string Printable(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c < 32 || c >= 127) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else
            out += static_cast<char>(c);
    }
    // The limit of 200 applies to the text with its escapes, the size shown is that of the bytes
    // before escaping. A text of 20000 letters prints as its first 200 and "...(20000 bytes)".
    return out.size() > 200 ? out.substr(0, 200) + "...(" + std::to_string(s.size()) + " bytes)" : out;
}

// Compares whole texts, byte for byte; shows them with their control characters spelt out.
::testing::AssertionResult Same(const std::string& a, const std::string& b) {
    // The raw strings are compared, and Printable serves the message alone. Two long texts that
    // differ past the 200th character still count as different.
    if (a == b)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\n  " << Printable(a) << "\nis not\n  " << Printable(b);
}

// Where our result deliberately differs from the system's: both results are pinned, so that a change
// on either side shows.
struct Deliberate {
    std::string ours, platform, reason;
};

struct ReadCase {
    std::string name;
    std::optional<std::string> file; // nullopt: no file at all
    std::string section, key;
    // Left empty, our result must equal the system's; set, each side is held to its own text.
    std::optional<Deliberate> differs = std::nullopt;
};

// Wine's WritePrivateProfileStringA writes the whole file anew from its parsed copy: blank lines go,
// section lines lose what follows their "]", the blanks around "=" go, every line ends in CR LF.
// Windows edits the file in place and leaves the other lines as they are (the comments and blank
// lines of .ini files survive its writes); so does our writer. That matters here: a mod-patch's
// blocks follow its [Info] section and must keep every byte.
const std::string kWineRewritesTheFile = "Wine rewrites the other lines; Windows and we keep them";

// Wine passes over a UTF-8 byte-order mark at the start of a file, and so do we; it then decodes the
// rest as UTF-8 and hands out its values in the ANSI code page, while we take the bytes as they are.
const std::string kUtf8Mark =
    "after a UTF-8 mark Wine decodes the value as UTF-8; we take the bytes as they are";

const std::string kLong9999(9999, 'a');
const std::string kLong10000(10000, 'b');
// The three lengths lie around the limit of 9999 characters. Here the letter changes after 10000,
// so a read cut to 9999 gives c's alone and a single d would show that the limit is too high.
const std::string kLong20000 = std::string(10000, 'c') + std::string(10000, 'd');

// Rows without a Deliberate carry no expected value: the answer comes from the system while the
// test runs, so a new row needs just a text and a query.
std::vector<ReadCase> ReadCases() {
    const std::string info = "[Info]\r\nTitle=Longer Nights\r\nNumOperations=2\r\n";
    // The NUL row gives its length, 19, because a std::string made from a plain literal would stop
    // at the NUL: 8 bytes of section line, 6 of "Title=", then a, NUL, b and CR LF. The quoted row
    // of 10000 letters tests the order of two steps: quotes removed before the cut leave 9999
    // letters, while a cut made first would leave the opening quote and 9998 letters.
    return {
        {"plain key", info, "Info", "Title"},
        {"key in other case", info, "Info", "TITLE"},
        {"section in other case", info, "INFO", "numoperations"},
        {"missing key", info, "Info", "Description"},
        {"missing section", info, "Other", "Title"},
        {"missing file", std::nullopt, "Info", "Title"},
        {"empty file", "", "Info", "Title"},
        {"empty value", "[Info]\r\nTitle=\r\n", "Info", "Title"},
        {"key line without equals sign", "[Info]\r\nTitle\r\n", "Info", "Title"},
        {"blanks around name and value", "[Info]\r\n  Title  =  Longer Nights  \r\n", "Info", "Title"},
        {"tabs around name and value", "[Info]\r\n\tTitle\t=\tLonger\tNights\t\r\n", "Info", "Title"},
        {"blanks inside the key name", "[Info]\r\nMy Key=x\r\n", "Info", "My Key"},
        {"equals sign in the value", "[Info]\r\nTitle=a=b\r\n", "Info", "Title"},
        {"blanks around the section line", "  [Info]  \r\nTitle=x\r\n", "Info", "Title"},
        {"blanks inside the brackets", "[ Info ]\r\nTitle=x\r\n", "Info", "Title"},
        {"text after the closing bracket", "[Info] comment\r\nTitle=x\r\n", "Info", "Title"},
        {"name runs to the last bracket", "[In]fo]\r\nTitle=x\r\n", "In]fo", "Title"},
        {"section line without closing bracket", "[Info\r\nTitle=x\r\n", "Info", "Title"},
        {"double quotes removed", "[Info]\r\nTitle=\"Longer Nights\"\r\n", "Info", "Title"},
        {"single quotes removed", "[Info]\r\nTitle='Longer Nights'\r\n", "Info", "Title"},
        {"quotes inside blanks removed", "[Info]\r\nTitle=  \"  x  \"  \r\n", "Info", "Title"},
        {"unmatched quotes kept", "[Info]\r\nTitle=\"x'\r\n", "Info", "Title"},
        {"lone quote kept", "[Info]\r\nTitle=\"\r\n", "Info", "Title"},
        {"empty quotes", "[Info]\r\nTitle=\"\"\r\n", "Info", "Title"},
        {"only the outer quotes removed", "[Info]\r\nTitle=\"a\"b\"\r\n", "Info", "Title"},
        {"first of two keys", "[Info]\r\nTitle=first\r\nTitle=second\r\n", "Info", "Title"},
        {"only the first of two sections", "[Info]\r\nA=1\r\n[Info]\r\nTitle=second\r\n", "Info", "Title"},
        {"key of the first of two sections", "[Info]\r\nA=1\r\n[Info]\r\nA=2\r\n", "Info", "A"},
        {"value of 9999 characters", "[Info]\r\nTitle=" + kLong9999 + "\r\n", "Info", "Title"},
        {"value of 10000 characters", "[Info]\r\nTitle=" + kLong10000 + "\r\n", "Info", "Title"},
        {"value of 20000 characters", "[Info]\r\nTitle=" + kLong20000 + "\r\n", "Info", "Title"},
        {"quoted value of 10000 characters", "[Info]\r\nTitle=\"" + kLong10000 + "\"\r\n", "Info", "Title"},
        {"no final line break", "[Info]\r\nTitle=x", "Info", "Title"},
        {"no final line break after blanks", "[Info]\r\nTitle=x  ", "Info", "Title"},
        {"section line only", "[Info]", "Info", "Title"},
        {"line feeds only", "[Info]\nA=1\nTitle=x\n", "Info", "Title"},
        {"carriage returns only", "[Info]\rA=1\rTitle=x\r", "Info", "Title"},
        {"lone carriage return among CR LF", "[Info]\r\nA=1\rTitle=x\r\n", "Info", "Title"},
        {"lone line feed among CR LF", "[Info]\r\nA=1\nTitle=x\r\n", "Info", "Title"},
        {"semicolon line is no comment", "[Info]\r\n;Title=x\r\nTitle=y\r\n", "Info", "Title"},
        {"semicolon line read as a key", "[Info]\r\n;Title=x\r\n", "Info", ";Title"},
        {"hash line read as a key", "[Info]\r\n#Title=x\r\n", "Info", "#Title"},
        {"key before any section", "Title=x\r\n[Info]\r\n", "Info", "Title"},
        {"key of the nameless part", "Title=x\r\n[Info]\r\n", "", "Title"},
        {"empty key name skips blank lines", "[Info]\r\n\r\n=x\r\n", "Info", ""},
        {"Ctrl-Z around the value", "[Info]\r\nTitle=\x1a x \x1a\r\n", "Info", "Title"},
        {"no-break space is no blank", "[Info]\r\nTitle=\xa0x\xa0\r\n", "Info", "Title"},
        {"blank lines in the section", "[Info]\r\n\r\n\r\nTitle=x\r\n\r\n", "Info", "Title"},
        {"NUL byte ends the value", std::string("[Info]\r\nTitle=a\0b\r\n", 19), "Info", "Title"},
        {"8-bit characters kept", "[Info]\r\nTitle=Caf\xe9 \xc4\xd6\xdc\r\n", "Info", "Title"},
        {"8-bit key name", "[Info]\r\n\xc4rger=x\r\n", "Info", "\xc4rger"},
        {"query with blanks around the key", info, "Info", " Title "},
        {"query with blanks around the section", info, " Info ", "Title"},
        {"UTF-8 byte-order mark", "\xef\xbb\xbf[Info]\r\nTitle=x\r\n", "Info", "Title"},
        {"8-bit value after a UTF-8 byte-order mark", "\xef\xbb\xbf[Info]\r\nTitle=Caf\xc3\xa9\r\n", "Info",
         "Title", Deliberate{"Caf\xc3\xa9", "Caf\xe9", kUtf8Mark}},
        {"patch blocks after the keys", info + "\r\n[Search1]\r\n**Begin**\r\nTitle=no\r\n**End**\r\n",
         "Search1", "Title"},
    };
}

struct Write {
    std::string section, key, value;
};

struct WriteCase {
    std::string name;
    std::optional<std::string> file;
    // Done in this order on the same file, so a later write meets the result of the earlier ones.
    std::vector<Write> writes;
    std::optional<Deliberate> differs = std::nullopt;
};

// Since Wine also tidies lines it was not asked to change, a row without a Deliberate needs other
// lines that are tidy already. The line "  A = 1 " needs no pinned pair when A itself is replaced,
// as both sides write that line anew, but it does when B is added beside it.
std::vector<WriteCase> WriteCases() {
    // The third write sets Title again after Description was added, so the list covers new keys
    // and a replacement: Title=T2 must stay before Description.
    const std::vector<Write> keys = {{"Info", "Title", "Longer Nights"},
                                     {"Info", "Description", "Nights last longer."},
                                     {"Info", "Title", "T2"}};
    // The Ctrl-Z row splits its literal before the A because a hex escape takes in all the hex
    // digits that follow, and A is one. In the line feed row our new line ends in CR LF while the
    // old ones keep LF. A new key goes in before the blank lines that close its section, so on our
    // side "[Info]\r\n\r\n" becomes "[Info]\r\nB=2\r\n\r\n".
    return {
        {"keys into a missing file", std::nullopt, keys},
        {"keys into an empty file", "", keys},
        {"new section after another", "[Other]\r\nx=1\r\n", keys},
        {"new section after a file without final line break", "[Other]\r\nx=1", keys},
        {"new key at the end of a section without final line break", "[Info]\r\nA=1", {{"Info", "B", "2"}}},
        {"new key into a section followed by another",
         "[Info]\r\nA=1\r\n[Next]\r\nC=3\r\n",
         {{"Info", "B", "2"}}},
        {"replace a value in place", "[Info]\r\nTitle=old\r\nDescription=d\r\n", {{"Info", "Title", "new"}}},
        {"replace a key written in other case", "[Info]\r\nTITLE=old\r\n", {{"Info", "Title", "new"}}},
        {"section written in other case", "[INFO]\r\nA=1\r\n", {{"Info", "B", "2"}}},
        {"into the first of two sections", "[Info]\r\nA=1\r\n[Info]\r\nB=1\r\n", {{"Info", "B", "2"}}},
        {"value of 20000 characters", std::nullopt, {{"Info", "Title", kLong20000}}},
        {"empty value", std::nullopt, {{"Info", "Title", ""}}},
        {"value with blanks and quotes as given", std::nullopt, {{"Info", "Title", "  \"x\"  "}}},
        {"8-bit characters as given", std::nullopt, {{"Info", "Title", "Caf\xe9 \xc4\xd6\xdc"}}},
        {"new key after blank line",
         "[Info]\r\nA=1\r\n\r\n[Next]\r\nC=3\r\n",
         {{"Info", "B", "2"}},
         Deliberate{"[Info]\r\nA=1\r\nB=2\r\n\r\n[Next]\r\nC=3\r\n",
                    "[Info]\r\nA=1\r\nB=2\r\n[Next]\r\nC=3\r\n", kWineRewritesTheFile}},
        {"new key after semicolon line", "[Info]\r\nA=1\r\n;note\r\n", {{"Info", "B", "2"}}},
        {"into a section line with text after the bracket",
         "[Info] x\r\nA=1\r\n",
         {{"Info", "B", "2"}},
         Deliberate{"[Info] x\r\nA=1\r\nB=2\r\n", "[Info]\r\nA=1\r\nB=2\r\n", kWineRewritesTheFile}},
        {"replace a key with blanks around", "[Info]\r\n  A = 1 \r\nB=2\r\n", {{"Info", "A", "3"}}},
        {"line feed file",
         "[Info]\nA=1\n",
         {{"Info", "B", "2"}},
         Deliberate{"[Info]\nA=1\nB=2\r\n", "[Info]\r\nA=1\r\nB=2\r\n", kWineRewritesTheFile}},
        {"new key after trailing blank line",
         "[Info]\r\n\r\n",
         {{"Info", "B", "2"}},
         Deliberate{"[Info]\r\nB=2\r\n\r\n", "[Info]\r\nB=2\r\n", kWineRewritesTheFile}},
        {"other lines with blanks around equals sign",
         "[Info]\r\n  A = 1 \r\n",
         {{"Info", "B", "2"}},
         Deliberate{"[Info]\r\n  A = 1 \r\nB=2\r\n", "[Info]\r\nA=1\r\nB=2\r\n", kWineRewritesTheFile}},
        {"UTF-8 byte-order mark", "\xef\xbb\xbf[Info]\r\nA=1\r\n", {{"Info", "B", "2"}}},
        {"key of the nameless part", "Lead=1\r\n[Info]\r\nA=1\r\n", {{"", "Lead", "2"}, {"", "Added", "3"}}},
        {"nameless part before the first section", "[Info]\r\nA=1\r\n", {{"", "Added", "3"}}},
        {"nameless part of an empty file", "", {{"", "Added", "3"}}},
        {"empty key name", "[Info]\r\nA=1\r\n", {{"Info", "", "x"}, {"Info", "", "y"}}},
        {"names with blanks around", "[Info]\r\nTitle=old\r\n", {{" Info ", " Title ", "new"}}},
        {"new names with blanks around", "", {{" Info ", " Title ", "x"}}},
        {"value with leading blanks and line breaks", std::nullopt, {{"Info", "Title", "\t\r\n x \t"}}},
        {"value with line break inside", std::nullopt, {{"Info", "Title", "a\r\nb"}}},
        {"Ctrl-Z around names",
         "[Info]\r\n\x1a"
         "A\x1a=1\r\n",
         {{"Info", "A", "2"}}},
        {"patch blocks after the keys",
         "[Info]\r\nTitle=T\r\n\r\n[Search1]\r\n**Begin**\r\n  indented = text  \r\n\r\n**End**\r\n",
         {{"Info", "Description", "D"}},
         Deliberate{
             "[Info]\r\nTitle=T\r\nDescription=D\r\n\r\n[Search1]\r\n**Begin**\r\n  indented = text  "
             "\r\n\r\n**End**\r\n",
             "[Info]\r\nTitle=T\r\nDescription=D\r\n[Search1]\r\n**Begin**\r\nindented=text\r\n**End**\r\n",
             kWineRewritesTheFile}},
    };
}

TEST(ProfilePlatformDiff, SystemUsesASingleByteCodePage) {
    // The 8-bit rows compare bytes from 128 up; in a multi-byte code page the system would change them.
    CPINFO info{};
    ASSERT_TRUE(::GetCPInfo(CP_ACP, &info));
    EXPECT_EQ(info.MaxCharSize, 1u) << "code page " << ::GetACP();
}

// Our three ways to a value are held to each other first, then ReadINI to the system, so one
// comparison with the system stands for all three.
TEST(ProfilePlatformDiff, ReadsGiveThePlatformsResults) {
    ProfileFiles files;
    for (const ReadCase& c : ReadCases()) {
        SCOPED_TRACE(c.name);
        const std::string path = files.Make(c.file);
        const std::string platform = PlatformRead(path, c.section, c.key);
        const std::string ours = ReadINI(path, c.section, c.key);
        // The in-memory readers know no missing file, so that case becomes an empty text and must
        // read the same as the absent file does through ReadINI.
        const std::string text = c.file.value_or("");
        EXPECT_TRUE(Same(ProfileGetString(text, c.section, c.key), ours));
        EXPECT_TRUE(Same(ProfileSection(text, c.section).Get(c.key), ours));
        // A pinned row does not compare the two sides with each other: if Wine came to give our
        // bytes, the second check would fail and show that the row needs no Deliberate any more.
        if (c.differs) {
            EXPECT_TRUE(Same(ours, c.differs->ours)) << c.differs->reason;
            EXPECT_TRUE(Same(platform, c.differs->platform)) << c.differs->reason;
        } else {
            EXPECT_TRUE(Same(ours, platform));
        }
    }
}

// Both sides start from equal files and take the same writes. The reading back compares the two
// readers with each other and not with w.value, which a later write may have replaced: in the rows
// that use keys, Title is asked for twice and gives T2 both times.
TEST(ProfilePlatformDiff, WritesGiveThePlatformsBytes) {
    ProfileFiles files;
    for (const WriteCase& c : WriteCases()) {
        SCOPED_TRACE(c.name);
        const std::string ourPath = files.Make(c.file);
        const std::string platformPath = files.Make(c.file);
        for (const Write& w : c.writes) {
            EXPECT_NE(WriteINI(ourPath, w.section, w.key, w.value), 0);
            EXPECT_TRUE(PlatformWrite(platformPath, w.section, w.key, w.value));
        }
        ::WritePrivateProfileStringA(nullptr, nullptr, nullptr, platformPath.c_str()); // flush the cache
        // Both files are read after the flush, as the platform's may lag behind its writes until
        // then.
        const std::string ours = ReadBytes(ourPath), platform = ReadBytes(platformPath);
        if (c.differs) {
            EXPECT_TRUE(Same(ours, c.differs->ours)) << c.differs->reason;
            EXPECT_TRUE(Same(platform, c.differs->platform)) << c.differs->reason;
        } else {
            EXPECT_TRUE(Same(ours, platform));
        }
        // What was written reads back the same through both readers, whatever the bytes.
        for (const Write& w : c.writes)
            EXPECT_TRUE(
                Same(ReadINI(ourPath, w.section, w.key), PlatformRead(platformPath, w.section, w.key)))
                << w.section << "/" << w.key;
    }
}

} // namespace

// The last check comes after both calls and so covers both: a folder made by either writer would
// make it fail.
TEST(ProfilePlatformDiff, WriteIntoAMissingFolderFailsAndCreatesNothing) {
    TempDir dir;
    const std::string ours = (dir.path() / "missing" / "ours.ini").string();
    const std::string platform = (dir.path() / "missing" / "platform.ini").string();
    EXPECT_EQ(WriteINI(ours, "Info", "Title", "x"), 0);
    EXPECT_FALSE(PlatformWrite(platform, "Info", "Title", "x"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing"));
}

// Our writer must refuse whoever runs the test, whereas the system's behaviour is first found out
// by a probe and then expected of its profile writer.
TEST(ProfilePlatformDiff, WriteIntoAReadOnlyFileIsRefused) {
    TempDir dir;
    const std::string ours = dir.Write("ours.ini", "[Info]\r\nTitle=old\r\n");
    const std::string platform = dir.Write("platform.ini", "[Info]\r\nTitle=old\r\n");
    ASSERT_TRUE(::SetFileAttributesA(ours.c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(::SetFileAttributesA(platform.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(WriteINI(ours, "Info", "Title", "new"), 0);
    EXPECT_EQ(ReadBytes(ours), "[Info]\r\nTitle=old\r\n");
    // Windows refuses to open a read-only file for writing, and so its profile writer fails; Wine run by
    // root (as in CI) opens it all the same, since root may write a file without write bits.
    HANDLE probe = ::CreateFileA(platform.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    // CreateFileA reports failure with INVALID_HANDLE_VALUE and not with a null handle.
    const bool systemWritesReadOnlyFiles = probe != INVALID_HANDLE_VALUE;
    // The probe shares the file with no one, so a handle left open would make the profile write
    // below fail and look like a refusal.
    if (systemWritesReadOnlyFiles)
        ::CloseHandle(probe);
    EXPECT_EQ(PlatformWrite(platform, "Info", "Title", "new"), systemWritesReadOnlyFiles);
}
