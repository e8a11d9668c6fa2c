#include "profile.h"

#include <gtest/gtest.h>

using namespace zarn;

TEST(ProfileReader, ReadsKeyIgnoringCaseAndBlanks) {
    const std::string text = "[info]\r\n  TITLE  =  \"Longer Nights\"  \r\nNumOperations=1\r\n";
    EXPECT_EQ(ProfileGetString(text, "Info", "Title"), "Longer Nights");
    EXPECT_EQ(ProfileGetString(text, "INFO", "numoperations"), "1");
    EXPECT_EQ(ProfileGetString(text, "Info", "Missing"), "");
}

TEST(ProfileWriter, BuildsMissingFileLayout) {
    std::string text;
    ProfileSetString(text, "Info", "Title", "A");
    ProfileSetString(text, "Info", "Description", "B");
    ProfileSetString(text, "Info", "Title", "C");
    EXPECT_EQ(text, "[Info]\r\nTitle=C\r\nDescription=B\r\n");
}

TEST(IniValueToInt, ConvertsLikeThePlatform) {
    EXPECT_EQ(INIValueToInt(""), 0);
    EXPECT_EQ(INIValueToInt("12"), 12);
    EXPECT_EQ(INIValueToInt("2.7"), 2);
    EXPECT_EQ(INIValueToInt("-0.5"), -1);
    EXPECT_EQ(INIValueToInt(" 7 "), 7);
    EXPECT_THROW(INIValueToInt("abc"), NotANumber);
    EXPECT_THROW(INIValueToInt(" "), NotANumber);
    EXPECT_THROW(INIValueToInt("32768"), Overflow);
}

TEST(ProfileReader, TrimsAskedNamesAndCountsCtrlZAsBlank) {
    const std::string text = "[Info]\r\nTitle=\x1a Longer Nights\x1a\r\n\x1aNumCreate\x1a=3\r\n";
    EXPECT_EQ(ProfileGetString(text, " Info\t", "\tTitle "), "Longer Nights");
    EXPECT_EQ(ProfileGetString(text, "Info", "NumCreate"), "3");
    EXPECT_EQ(ProfileSection(text, " Info ").Get(" NumCreate "), "3");
    std::string written = text;
    ProfileSetString(written, " Info ", " NumCreate ", "4");
    EXPECT_EQ(ProfileGetString(written, "Info", "NumCreate"), "4");
    EXPECT_EQ(written.find("[Info]", 1), std::string::npos) << "no second section";
}

TEST(ProfileReader, KeysBeforeTheFirstSectionBelongToTheEmptyName) {
    const std::string text = "Lead=1\r\n\r\n=empty name\r\n[Info]\r\nLead=2\r\n";
    EXPECT_EQ(ProfileGetString(text, "", "Lead"), "1");
    EXPECT_EQ(ProfileGetString(text, "", ""), "empty name") << "a blank line is no key of the empty name";
    EXPECT_EQ(ProfileGetString(text, "Info", "Lead"), "2");
    std::string written = text;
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
