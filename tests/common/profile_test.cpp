/*
 * Holds the reading and writing of INI text, and the conversion of its values to numbers, to
 * results written out by hand, so no system function is needed to compare with. Tables of texts
 * run the in-memory functions; further tests send the same work through files in a temporary
 * folder, including paths that are missing, read-only or name a folder. Writes are mostly checked
 * against the whole text, so a byte changed outside the asked key shows as well. No test leans on
 * what another left behind.
 */
#include "common/profile.h"
#include "common/text_file.h"
#include "test_support.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace zarn;
using namespace zarn::test;

namespace {

using namespace std::string_literals;

// ---------------------------------------------------------------------------------------------
// Reading a key

struct ReadCase {
    // Becomes the last part of the test's name, so it must be unique in its table and hold just
    // letters, digits and underscores.
    const char* name;
    std::string text;
    std::string section, key;
    std::string expected;
};

// GoogleTest prints a parameter with this operator and would otherwise dump the bytes of the
// struct. It has to stand in the namespace of ReadCase to be found.
std::ostream& operator<<(std::ostream& os, const ReadCase& c) {
    return os << c.name;
}

// The rows fix the order of the steps on a value: the blanks around it go first, then one pair of
// equal quotes, and blanks inside the quotes stay. The first section of a name ends the search
// even when it lacks the key. The two NUL rows need the s suffix: without it the text would stop
// after "ab" and X would read as empty. The bytes 0xC4 and 0xE4 differ by 0x20, as A and a do, yet
// must not match.
const ReadCase kReadCases[] = {
    {"MakerLayout", "[Info]\r\nTitle=Longer Nights\r\nNumOperations=1\r\n", "Info", "Title", "Longer Nights"},
    {"SectionNameIgnoresCase", "[INFO]\r\nTitle=x\r\n", "Info", "Title", "x"},
    {"KeyNameIgnoresCase", "[Info]\r\nnumoperations=3\r\n", "Info", "NumOperations", "3"},
    {"BlanksAroundKeyAndValueDropped", "[Info]\r\n \t Title \t=  \t x y \t \r\n", "Info", "Title", "x y"},
    {"OtherWhiteSpaceControlsDropped", "[Info]\r\n\vTitle\f=\f\vx\v\f\r\n", "Info", "Title", "x"},
    {"DoubleQuotesRemoved", "[Info]\r\nTitle=\" a b \"\r\n", "Info", "Title", " a b "},
    {"SingleQuotesRemoved", "[Info]\r\nTitle='a'\r\n", "Info", "Title", "a"},
    {"QuotesRemovedAfterTrimming", "[Info]\r\nTitle=  \"a\"  \r\n", "Info", "Title", "a"},
    {"OnlyOnePairOfQuotesRemoved", "[Info]\r\nTitle=\"\"a\"\"\r\n", "Info", "Title", "\"a\""},
    {"MismatchedQuotesKept", "[Info]\r\nTitle='a\"\r\n", "Info", "Title", "'a\""},
    {"QuotesNotEnclosingWholeValueKept", "[Info]\r\nTitle=\"a\" b\r\n", "Info", "Title", "\"a\" b"},
    {"LoneQuoteKept", "[Info]\r\nTitle=\"\r\n", "Info", "Title", "\""},
    {"PairOfQuotesAloneGivesEmpty", "[Info]\r\nTitle=\"\"\r\n", "Info", "Title", ""},
    {"ValueMayHoldEqualsSign", "[Info]\r\nTitle=a=b\r\n", "Info", "Title", "a=b"},
    {"ValueEndsAtCrLf", "[Info]\r\nTitle=one\r\ntwo\r\n", "Info", "Title", "one"},
    {"ValueEndsAtLoneCr", "[Info]\rTitle=one\rtwo=2\r", "Info", "Title", "one"},
    {"KeyAfterLoneCr", "[Info]\rTitle=one\rtwo=2\r", "Info", "two", "2"},
    {"ValueEndsAtLoneLf", "[Info]\nTitle=one\ntwo=2\n", "Info", "two", "2"},
    {"NulEndsValue", "[Info]\r\nTitle=ab\0cd\r\nX=1\r\n"s, "Info", "Title", "ab"},
    {"NulDoesNotEndLine", "[Info]\r\nTitle=ab\0cd\r\nX=1\r\n"s, "Info", "X", "1"},
    {"FirstOccurrenceOfKeyWins", "[Info]\r\nTitle=first\r\ntitle=second\r\n", "Info", "Title", "first"},
    {"OnlyFirstSectionOfNameSearched", "[Info]\r\nTitle=a\r\n[Search1]\r\nx\r\n[info]\r\nDescription=b\r\n",
     "Info", "Description", ""},
    {"FirstSectionOfNameCountsEvenWhenItLacksTheKey", "[Info]\r\n[Other]\r\n[Info]\r\nTitle=b\r\n", "Info",
     "Title", ""},
    {"KeysOfOtherSectionsNotFound", "[Other]\r\nTitle=x\r\n[Info]\r\nDescription=y\r\n", "Info", "Title", ""},
    {"SemicolonStartsNoComment", "[Info]\r\n;Title=commented\r\nTitle=real\r\n", "Info", ";Title",
     "commented"},
    {"SemicolonLineIsNoTitle", "[Info]\r\n;Title=commented\r\nTitle=real\r\n", "Info", "Title", "real"},
    {"HashStartsNoComment", "[Info]\r\n#Title=commented\r\n", "Info", "#Title", "commented"},
    {"SectionLineMayCarryTextAfterBracket", "[Info] written by hand\r\nTitle=x\r\n", "Info", "Title", "x"},
    {"SectionNameRunsToLastBracket", "[Info]x]\r\nTitle=x\r\n", "Info]x", "Title", "x"},
    {"SectionNameToLastBracketIsNotInfo", "[Info]x]\r\nTitle=x\r\n", "Info", "Title", ""},
    {"SectionNameTrimmed", "  [ Info\t]\r\nTitle=x\r\n", "Info", "Title", "x"},
    {"LineWithoutBracketIsNoSectionLine", "[Info]\r\nTitle=a\r\n[Other\r\nDescription=b\r\n", "Info",
     "Description", "b"},
    {"KeyLineWithoutEqualsReadsEmpty", "[Info]\r\nTitle\r\nTitle=late\r\n", "Info", "Title", ""},
    {"EmptyValue", "[Info]\r\nTitle=\r\n", "Info", "Title", ""},
    {"MissingKey", "[Info]\r\nTitle=x\r\n", "Info", "Description", ""},
    {"MissingSection", "[Other]\r\nTitle=x\r\n", "Info", "Title", ""},
    {"EmptyText", "", "Info", "Title", ""},
    {"BytesFrom128UpDoNotFold", "[Info]\r\nT\xC4=x\r\n", "Info", "T\xE4", ""},
    {"BytesFrom128UpCompareAsTheyAre", "[Info]\r\nt\xC4=x\r\n", "Info", "T\xC4", "x"},
    {"Utf8MarkIsPassedOver", "\xEF\xBB\xBF[Info]\r\nTitle=Caf\xC3\xA9\r\n", "Info", "Title", "Caf\xC3\xA9"},
    {"Utf8MarkOnlyAtTheStart", "[Other]\r\n\xEF\xBB\xBF[Info]\r\nTitle=x\r\n", "Info", "Title", ""},
    {"Utf8MarkBeforeTheNamelessPart", "\xEF\xBB\xBFLead=1\r\n[Info]\r\n", "", "Lead", "1"},
    {"BlockLinesAreOtherSections",
     "[Info]\r\nNumOperations=1\r\n\r\n[Search1]\r\n**Begin**\r\nTitle=evil\r\n", "Info", "Title", ""},
};

class ProfileReader : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ProfileReader, ReadsKeyAsThePlatformDoes) {
    const ReadCase& c = GetParam();
    EXPECT_EQ(ProfileGetString(c.text, c.section, c.key), c.expected);
    // The section read once gives the same values as a lookup of its own.
    EXPECT_EQ(ProfileSection(c.text, c.section).Get(c.key), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProfileReader, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProfileReaderLimit, ValueIsCutToItsFirst9999Characters) {
    // Of these 10050 characters the limit lets 9999 through: the 9990 a's and nine b's.
    // Description follows the long line and has exactly 9999, which shows that the cut does not
    // disturb later lines and that a value at the limit stays whole.
    const std::string longValue = std::string(9990, 'a') + std::string(60, 'b');
    const std::string text =
        "[Info]\r\nTitle=" + longValue + "\r\nDescription=" + std::string(9999, 'c') + "\r\n";
    EXPECT_EQ(ProfileGetString(text, "Info", "Title"), longValue.substr(0, 9999));
    EXPECT_EQ(ProfileSection(text, "Info").Get("Title"), longValue.substr(0, 9999));
    EXPECT_EQ(ProfileGetString(text, "Info", "Description"), std::string(9999, 'c'));
}

TEST(ReadIni, ReadsTheFileNamedByModFileName) {
    TempDir dir;
    const std::string path = dir.Write("mod.zarn", "[Info]\r\nTitle=Longer Nights\r\n");
    EXPECT_EQ(ReadINI(path, "Info", "Title"), "Longer Nights");
}

// Neither path throws, so a caller cannot tell a file that cannot be read from a key that is
// missing or empty.
TEST(ReadIni, MissingFileAndDirectoryReadAsEmpty) {
    TempDir dir;
    EXPECT_EQ(ReadINI((dir.path() / "missing.zarn").string(), "Info", "Title"), "");
    EXPECT_EQ(ReadINI(dir.str(), "Info", "Title"), "");
}

// ---------------------------------------------------------------------------------------------
// Writing a key

struct WriteCase {
    const char* name;
    std::string before;
    std::string section, key, value;
    std::string after;
};

std::ostream& operator<<(std::ostream& os, const WriteCase& c) {
    return os << c.name;
}

// A new key goes after the last line of its section that is not empty, so the blank line before
// [Search1] stays below it. A last line without an end gets CR LF first: "X=1" becomes "X=1\r\n"
// before [Info] is added. The key that begins with the mark's three bytes gets an empty line in
// front, because at the very start of the text the next read would pass over those bytes and see a
// key named Key.
const WriteCase kWriteCases[] = {
    {"EmptyTextGetsSectionAndKey", "", "Info", "Title", "A", "[Info]\r\nTitle=A\r\n"},
    {"NewKeyAtEndOfSection", "[Info]\r\nTitle=A\r\n", "Info", "Description", "B",
     "[Info]\r\nTitle=A\r\nDescription=B\r\n"},
    {"ExistingKeyReplacedInPlace", "[Info]\r\nTitle=A\r\nDescription=B\r\n", "Info", "Title", "C",
     "[Info]\r\nTitle=C\r\nDescription=B\r\n"},
    {"SectionFoundIgnoringCase", "[INFO]\r\nTitle=A\r\nX=1\r\n", "info", "Title", "C",
     "[INFO]\r\nTitle=C\r\nX=1\r\n"},
    {"NewKeyBeforeEmptyLinesAndNextSection", "[Info]\r\nTitle=A\r\n\r\n[Search1]\r\n**Begin**\r\n", "Info",
     "Description", "B", "[Info]\r\nTitle=A\r\nDescription=B\r\n\r\n[Search1]\r\n**Begin**\r\n"},
    {"MissingSectionAddedAtEnd", "[Other]\r\nX=1\r\n", "Info", "Title", "A",
     "[Other]\r\nX=1\r\n[Info]\r\nTitle=A\r\n"},
    {"MissingSectionAfterTextWithoutLineEnd", "X=1", "Info", "Title", "A", "X=1\r\n[Info]\r\nTitle=A\r\n"},
    {"NewKeyAfterLastLineWithoutLineEnd", "[Info]\r\nTitle=A", "Info", "Description", "B",
     "[Info]\r\nTitle=A\r\nDescription=B\r\n"},
    {"NewKeyAfterHeaderWithoutLineEnd", "[Info]", "Info", "Title", "A", "[Info]\r\nTitle=A\r\n"},
    {"OnlyFirstSectionOfNameWritten", "[Info]\r\nA=1\r\n[Other]\r\n[Info]\r\nTitle=old\r\n", "Info", "Title",
     "new", "[Info]\r\nA=1\r\nTitle=new\r\n[Other]\r\n[Info]\r\nTitle=old\r\n"},
    {"ValueLosesLeadingBlanksOnly", "", "Info", "Title", " \"x\" ", "[Info]\r\nTitle=\"x\" \r\n"},
    {"Utf8MarkKeptAndItsSectionWritten", "\xEF\xBB\xBF[Info]\r\nA=1\r\n", "Info", "B", "2",
     "\xEF\xBB\xBF[Info]\r\nA=1\r\nB=2\r\n"},
    {"Utf8MarkAloneGetsSectionAfterIt", "\xEF\xBB\xBF", "Info", "Title", "A",
     "\xEF\xBB\xBF[Info]\r\nTitle=A\r\n"},
    {"KeyBeginningWithTheBytesOfTheMarkIsNotTakenForIt", "", "", "\xEF\xBB\xBFKey", "1",
     "\r\n\xEF\xBB\xBFKey=1\r\n"},
    {"OtherLineEndsKeptWhenReplacing", "[Info]\nTitle=A\nX=1\n", "Info", "Title", "C",
     "[Info]\nTitle=C\nX=1\n"},
};

class ProfileWriter : public ::testing::TestWithParam<WriteCase> {};

TEST_P(ProfileWriter, SetsKeyAsThePlatformDoes) {
    const WriteCase& c = GetParam();
    std::string text = c.before;
    ProfileSetString(text, c.section, c.key, c.value);
    EXPECT_EQ(text, c.after);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProfileWriter, ::testing::ValuesIn(kWriteCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The size check leaves open which spelling of the key the line has, since both are five letters
// long, but allows no second line: the text must stay at 22 bytes, and an added TITLE=C line would
// make 31.
TEST(ProfileWriterKey, ExistingKeyFoundIgnoringCaseIsReplacedNotAdded) {
    std::string text = "[Info]\r\ntitle=A\r\nX=1\r\n";
    ProfileSetString(text, "Info", "TITLE", "C");
    EXPECT_EQ(ProfileGetString(text, "Info", "Title"), "C");
    EXPECT_EQ(text.find("=A"), std::string::npos);
    EXPECT_EQ(text.size(), std::string("[Info]\r\ntitle=C\r\nX=1\r\n").size());
}

// The maker's save: the Info keys one by one, then the blocks appended.
void WriteLongerNightsInfo(const std::string& path) {
    // The order of these calls is the order of the lines in the file, because a new key goes to
    // the end of its section. kLongerNightsInfo has to be changed together with them.
    EXPECT_NE(WriteINI(path, "Info", "Title", "Longer Nights"), 0);
    EXPECT_NE(WriteINI(path, "Info", "Description", "Nights last half as long again."), 0);
    EXPECT_NE(WriteINI(path, "Info", "NumOperations", "1"), 0);
    EXPECT_NE(WriteINI(path, "Info", "NumCreate", "1"), 0);
    EXPECT_NE(WriteINI(path, "Info", "CopyPath", "NightSky"), 0);
    EXPECT_NE(WriteINI(path, "Info", "FileName1", "PROGRAM\\weather.txt"), 0);
    EXPECT_NE(WriteINI(path, "Info", "CreateFileName1", "PROGRAM\\nightsky.txt"), 0);
}

const std::string kLongerNightsInfo = "[Info]\r\n"
                                      "Title=Longer Nights\r\n"
                                      "Description=Nights last half as long again.\r\n"
                                      "NumOperations=1\r\n"
                                      "NumCreate=1\r\n"
                                      "CopyPath=NightSky\r\n"
                                      "FileName1=PROGRAM\\weather.txt\r\n"
                                      "CreateFileName1=PROGRAM\\nightsky.txt\r\n";

TEST(WriteIni, CreatesMissingFileWithMakerLayout) {
    TempDir dir;
    const std::string path = (dir.path() / "Longer Nights.zarn").string();
    WriteLongerNightsInfo(path);
    EXPECT_EQ(dir.Read("Longer Nights.zarn"), kLongerNightsInfo);

    ScriptedPort port;
    const std::string entries = "\r\n[Search1]\r\n**Begin**\r\nfloat nightLength = 8.0;\r\n**End**\r\n\r\n";
    AppendFileText(path, entries, port);
    EXPECT_TRUE(port.shown.empty());
    EXPECT_EQ(dir.Read("Longer Nights.zarn"), kLongerNightsInfo + entries);
    // The last Info key stands directly before the appended bytes, and its value must still end
    // with its own line.
    EXPECT_EQ(ReadINI(path, "Info", "CreateFileName1"), "PROGRAM\\nightsky.txt");
}

TEST(WriteIni, FillsEmptyFileWithMakerLayout) {
    TempDir dir;
    const std::string path = dir.Write("mod.zarn", "");
    WriteLongerNightsInfo(path);
    EXPECT_EQ(dir.Read("mod.zarn"), kLongerNightsInfo);
}

TEST(WriteIni, ExistingFileKeepsEverythingButTheKey) {
    TempDir dir;
    // Title also stands inside the block, under [Search1]. A search that ran past the end of Info
    // could change this line.
    const std::string body = "\r\n[Search1]\r\n**Begin**\r\nTitle=inside a block\r\n**End**\r\n\r\n";
    const std::string path = dir.Write("mod.zarn", "[Info]\r\nTitle=Old\r\nNumOperations=1\r\n" + body);
    EXPECT_NE(WriteINI(path, "Info", "Title", "New"), 0);
    EXPECT_NE(WriteINI(path, "Info", "NumCreate", "0"), 0);
    // NumCreate is new and goes in before the empty line with which body begins, while Title is
    // changed where it stands.
    EXPECT_EQ(dir.Read("mod.zarn"), "[Info]\r\nTitle=New\r\nNumOperations=1\r\nNumCreate=0\r\n" + body);
    EXPECT_EQ(ReadINI(path, "Info", "Title"), "New");
}

TEST(WriteIni, FailureReturnsZeroAndChangesNothing) {
    TempDir dir;
    EXPECT_EQ(WriteINI((dir.path() / "no-such-dir" / "mod.zarn").string(), "Info", "Title", "x"), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "no-such-dir"));

    EXPECT_EQ(WriteINI(dir.str(), "Info", "Title", "x"), 0);

    const std::string readOnly = dir.Write("read-only.zarn", "[Info]\r\nTitle=Old\r\n");
    ::chmod(readOnly.c_str(), 0444);
    // Root may open a file of mode 0444 for writing, so when root runs the test this zero cannot
    // come from a failed open alone; WriteINI has to heed the missing write bits.
    EXPECT_EQ(WriteINI(readOnly, "Info", "Title", "New"), 0);
    EXPECT_EQ(dir.Read("read-only.zarn"), "[Info]\r\nTitle=Old\r\n");
}

// ---------------------------------------------------------------------------------------------
// INIValueToInt

struct NumberCase {
    const char* text;
    int expected;
};

class IniValueToIntNumber : public ::testing::TestWithParam<NumberCase> {};

// Rounding goes down and not toward zero: -2.5 gives -3 and -0.5 gives -1, where a plain cast
// would give -2 and 0.
TEST_P(IniValueToIntNumber, ConvertsAndRoundsTowardMinusInfinity) {
    EXPECT_EQ(INIValueToInt(GetParam().text), GetParam().expected) << '"' << GetParam().text << '"';
}

INSTANTIATE_TEST_SUITE_P(Table, IniValueToIntNumber,
                         ::testing::Values(NumberCase{"", 0}, NumberCase{"12", 12}, NumberCase{"2.7", 2},
                                           NumberCase{"-0.5", -1}, NumberCase{" 7 ", 7},
                                           NumberCase{"\t7\t", 7}, NumberCase{"-2.5", -3},
                                           NumberCase{"+5", 5}, NumberCase{"007", 7}, NumberCase{"5.", 5},
                                           NumberCase{".5", 0}, NumberCase{"-.5", -1}, NumberCase{"-0", 0},
                                           NumberCase{"32767", 32767}, NumberCase{"32767.99", 32767},
                                           NumberCase{"-32768", -32768}, NumberCase{"-32767.5", -32768}));

class IniValueToIntNotANumber : public ::testing::TestWithParam<const char*> {};

TEST_P(IniValueToIntNotANumber, RaisesTypeMismatch) {
    EXPECT_THROW(INIValueToInt(GetParam()), NotANumber) << '"' << GetParam() << '"';
}

// At least one digit is required, so a lone sign or point is refused while "5." and ".5" pass.
// Blanks are accepted around a number but not inside it or after its sign, and "0x10" is not taken
// as hexadecimal.
INSTANTIATE_TEST_SUITE_P(Table, IniValueToIntNotANumber,
                         ::testing::Values("abc", " ", "\t", "1a", "a1", "1.2.3", "-", "+", ".", "-.", "+-1",
                                           "1 2", "0x10", "- 1"));

class IniValueToIntOverflow : public ::testing::TestWithParam<std::string> {};

TEST_P(IniValueToIntOverflow, RaisesOverflow) {
    EXPECT_THROW(INIValueToInt(GetParam()), Overflow) << '"' << GetParam().substr(0, 40) << '"';
}

// -32768.5 rounds down to -32769 and so falls outside. The 20-digit number is too large for 64
// bits, and a 1 with 400 zeros for a double, whose limit lies near 1.8e308; both must end in
// Overflow and not in a wrapped or infinite number.
INSTANTIATE_TEST_SUITE_P(Table, IniValueToIntOverflow,
                         ::testing::Values("32768", "-32769", "-32768.5", "99999999999999999999",
                                           "1" + std::string(400, '0'), "-1" + std::string(400, '0')));

} // namespace

TEST(ProfileReader, TrimsAskedNamesAndCountsCtrlZAsBlank) {
    const std::string text = "[Info]\r\nTitle=\x1a Longer Nights\x1a\r\n\x1aNumCreate\x1a=3\r\n";
    EXPECT_EQ(ProfileGetString(text, " Info\t", "\tTitle "), "Longer Nights");
    EXPECT_EQ(ProfileGetString(text, "Info", "NumCreate"), "3");
    EXPECT_EQ(ProfileSection(text, " Info ").Get(" NumCreate "), "3");
    // The write has to find the existing NumCreate line in spite of the Ctrl-Z around its name. If
    // it added a line instead, the reader, which takes the first match, would still give 3.
    std::string written = text;
    ProfileSetString(written, " Info ", " NumCreate ", "4");
    EXPECT_EQ(ProfileGetString(written, "Info", "NumCreate"), "4");
    // The search starts at 1 to pass over the header at position 0.
    EXPECT_EQ(written.find("[Info]", 1), std::string::npos) << "no second section";
}

TEST(ProfileReader, KeysBeforeTheFirstSectionBelongToTheEmptyName) {
    // Lead stands both before the first header and in Info, with different values, so a lookup in
    // the wrong part shows.
    const std::string text = "Lead=1\r\n\r\n=empty name\r\n[Info]\r\nLead=2\r\n";
    EXPECT_EQ(ProfileGetString(text, "", "Lead"), "1");
    EXPECT_EQ(ProfileGetString(text, "", ""), "empty name") << "a blank line is no key of the empty name";
    EXPECT_EQ(ProfileGetString(text, "Info", "Lead"), "2");
    std::string written = text;
    // The nameless part ends at the first header, so a new key goes in front of that header; when
    // the text begins with one, that is the very top.
    ProfileSetString(written, "", "Added", "3");
    EXPECT_EQ(written, "Lead=1\r\n\r\n=empty name\r\nAdded=3\r\n[Info]\r\nLead=2\r\n");
    written = "[Info]\r\n";
    ProfileSetString(written, "", "Added", "3");
    EXPECT_EQ(written, "Added=3\r\n[Info]\r\n");
}

TEST(ProfileWriter, WritesNamesAndValuesAsTheSystemDoes) {
    struct Case {
        std::string before, section, key, value, after;
    };
    // In the first row the line is written anew with the file's spelling of the key and without
    // the blanks around it. In the third, new names lose their leading blank but keep the trailing
    // one; the reader trims names, so they are still found. In the last, the line break goes in as
    // it is: b becomes a line of its own, and Title reads back as a.
    const Case cases[] = {
        {"[Info]\r\n  TITLE = old \r\n", "Info", "Title", "new", "[Info]\r\nTITLE=new\r\n"},
        {"", "Info", "Title", "\t\r\n x \t", "[Info]\r\nTitle=x \t\r\n"},
        {"", " Info ", " Title ", "x", "[Info ]\r\nTitle =x\r\n"},
        {"", "Info", "Title", "a\r\nb", "[Info]\r\nTitle=a\r\nb\r\n"},
    };
    for (const Case& c : cases) {
        std::string text = c.before;
        ProfileSetString(text, c.section, c.key, c.value);
        EXPECT_EQ(text, c.after) << "[" << c.section << "] " << c.key << "=" << c.value;
    }
}
