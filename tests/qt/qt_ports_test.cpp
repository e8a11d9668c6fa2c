/*
 * Checks how text passes between Qt's strings and 8-bit strings: mod-patch text through the code
 * page, paths and messages in the file system's spelling, and settings through their store.
 * Outside Windows the code page follows the locale, so those tests set a ScopedLocale first. The
 * last tests cover file filters, as converted by NameFilters and as they act in the open dialog,
 * where Listed reads the dialog from a timer while ShowOpen is still running.
 */
#include "qt/qt_ports.h"
#include "qt/qt_settings_store.h"
#include "test_support.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QListView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

using namespace zarn;
using namespace zarn::test;

// Texts in test failures as text.
void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

TEST(QtPorts, TitlesShowInTheCodePageOfTheLocale) {
#ifdef _WIN32
    GTEST_SKIP()
        << "on Windows the 8-bit code page is the system's (ANSI) one, which no locale setting changes";
#endif
    {
        // Each locale has a block of its own, so the French one has ended before the Russian one
        // begins.
        ScopedLocale french("fr_FR.UTF-8");
        EXPECT_EQ(FromLocal8("\xC9t\xE9"), QString::fromUtf8("Été"));
    }
    {
        ScopedLocale russian("ru_RU.UTF-8");
        // The same function reads other letters here: the byte C4 is Д in code page 1251, while
        // 1252 has Ä in its place.
        EXPECT_EQ(FromLocal8("\xC4\xEB\xE8\xED\xED\xFB\xE5 \xED\xEE\xF7\xE8"),
                  QString::fromUtf8("Длинные ночи"));
    }
}

TEST(QtPorts, TypedTextBecomesEightBitOrIsRefused) {
    ScopedLocale french("fr_FR.UTF-8");
    Local8Result ok = TryToLocal8(QString::fromUtf8("Été"));
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok.bytes, "\xC9t\xE9");
    EXPECT_EQ(ToLocal8(QString::fromUtf8("Été")), "\xC9t\xE9");

    // The first letter, Н, is U+041D and has no place in code page 1252, so the message names
    // position 1, counted from one.
    Local8Result refused = TryToLocal8(QString::fromUtf8("Ночь"));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.message,
              "The character U+041D at position 1 cannot be written in code page 1252, the 8-bit "
              "code page of mod-patches on this system.");
    EXPECT_EQ(ToLocal8(QString::fromUtf8("Ночь")), "") << "refused, not replaced";

#ifndef _WIN32
    // The code page follows the locale outside Windows.
    ScopedLocale russian("ru_RU.UTF-8");
    // The text refused above now fits: CD EE F7 FC are its four letters in code page 1251.
    EXPECT_EQ(ToLocal8(QString::fromUtf8("Ночь")), "\xCD\xEE\xF7\xFC");
#endif
}

TEST(QtPorts, PathsKeepTheFileSystemSpelling) {
    ScopedLocale french("fr_FR.UTF-8");
    // The letter Н in the file name does not exist in the French code page, so a path sent through
    // that page could not come back whole.
    const std::string path = "/home/jos\xC3\xA9/mods/\xD0\x9D.zarn"; // UTF-8 on disk
    EXPECT_EQ(ToPath8(FromPath8(path)), path);
}

TEST(QtPorts, UndefinedBytesOfTheCodePageShowAsThePlatformMapsThem) {
    ScopedLocale french("fr_FR.UTF-8");
    // Code page 1252 has no character for these five bytes. Each is expected as the control
    // character of the same number, so 81 becomes U+0081.
    EXPECT_EQ(FromLocal8("\x81\x8D\x8F\x90\x9D"), QString::fromUtf16(u"\u0081\u008D\u008F\u0090\u009D"));
}

#ifndef _WIN32
TEST(QtPorts, MessagesAndPathsShowAsTheFileSystemSpellsThem) {
    ScopedLocale french("fr_FR.UTF-8");
    EXPECT_EQ(FromNative("The file \"/home/jos\xC3\xA9/x.txt\" was not found."),
              QString::fromUtf8("The file \"/home/josé/x.txt\" was not found."))
        << "UTF-8, not read as 1252";
    // A lone E9 is not valid UTF-8 and shows as the replacement character U+FFFD, from which the
    // byte cannot be recovered.
    EXPECT_EQ(FromNative("mods/Caf\xE9"), QString::fromUtf8("mods/Caf\xEF\xBF\xBD"));
}

TEST(QtSettingsStore, PathsComeBackByteForByteAndValidTextStaysReadable) {
    TempDir dir;
    // QSettings looks for its files under this folder, so the test leaves the user's settings
    // alone and can read the written file itself.
    ScopedEnv config("XDG_CONFIG_HOME", dir.str().c_str());
    // One path in valid UTF-8, one with bytes that are not, and one in plain ASCII.
    for (const std::string path : {"/home/jos\xC3\xA9/Longer.zarn", "/mods/Caf\xE9/Gr\xFCn.zarn", "plain"}) {
        // Writing and reading use separate store objects, so no value can come back from a member
        // of the first.
        QtSettingsStore().SaveSetting(kSettingsApp, kSettingsSection, "ModPath", path);
        EXPECT_EQ(QtSettingsStore().GetSetting(kSettingsApp, kSettingsSection, "ModPath", ""), path);
    }
    QtSettingsStore().SaveSetting(kSettingsApp, kSettingsSection, "GamePath", "/home/jos\xC3\xA9/Zarnholt");
    const std::string file = dir.Read("ZarnModInst.conf");
    EXPECT_NE(file.find("GamePath=/home/jos\xC3\xA9/Zarnholt\n"), std::string::npos) << file;
    // The loop wrote ModPath three times, and the last value is the one that stays.
    EXPECT_NE(file.find("ModPath=plain\n"), std::string::npos) << file;
}
#else
// The values are in the user's registry where Windows programs look for them: the value ModPath of
// the key HKEY_CURRENT_USER\Software\<application>\<section>, as text. (An application of the
// test's own, removed afterwards, leaves the user's settings alone.)
TEST(QtSettingsStore, ValuesAreInTheUsersRegistryUnderTheApplicationAndSection) {
    const std::string app = "ZarnModStoreTest";
    const std::string key = "Software\\" + app;
    QtSettingsStore().SaveSetting(app, kSettingsSection, "ModPath", "C:\\Mods\\Caf\xE9.zarn");
    char data[256] = {};
    DWORD size = sizeof data;
    DWORD type = 0;
    // Read through the Windows API, not the store, to see what another program would find. Any
    // type is accepted here, so that the type can be checked on its own below.
    const LSTATUS status = ::RegGetValueA(HKEY_CURRENT_USER, (key + "\\" + kSettingsSection).c_str(),
                                          "ModPath", RRF_RT_ANY, &type, data, &size);
    EXPECT_EQ(QtSettingsStore().GetSetting(app, kSettingsSection, "ModPath", ""), "C:\\Mods\\Caf\xE9.zarn");
    // GamePath was not written for this application, so the default comes back.
    EXPECT_EQ(QtSettingsStore().GetSetting(app, kSettingsSection, "GamePath", "none"), "none");
    ::RegDeleteTreeA(HKEY_CURRENT_USER, key.c_str());
    // Checked only after the key is deleted, because a failed ASSERT leaves the test at once and
    // would leave the key behind.
    ASSERT_EQ(status, ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_STREQ(data, "C:\\Mods\\Caf\xE9.zarn");
}
#endif

TEST(QtPorts, NameFiltersKeepTheCaptionsAndMatchEveryFileForAllFiles) {
    // Captions and patterns alternate between the bars. A caption stays whole and its pattern
    // follows in brackets; "*.*" turns into "*", since Qt would otherwise ask for a dot in the
    // name.
    EXPECT_EQ(NameFilters("ZARN Files (*.zarn)|*.zarn|All Files (*.*)|*.*"),
              (QStringList{"ZARN Files (*.zarn) (*.zarn)", "All Files (*.*) (*)"}));
    EXPECT_EQ(NameFilters("Texts|*.txt;*.ini"), QStringList{"Texts (*.txt *.ini)"});
    EXPECT_EQ(NameFilters("Odd|"), QStringList{"Odd ()"});
}

namespace {

// The names the open dialog lists in its folder under the given filter, read while it is up, once
// it lists `expected` names or has had time enough to.
QStringList Listed(const std::string& folder, int filter, int expected, QStringList* captions = nullptr) {
    QStringList names;
    // ShowOpen does not return while the dialog is up, so the reading is queued beforehand and
    // runs inside the dialog's event loop.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
        if (captions && types)
            for (int i = 0; i < types->count(); ++i)
                *captions << types->itemText(i);
        dialog->selectNameFilter(dialog->nameFilters().value(filter));
        auto* list = dialog->findChild<QListView*>("listView");
        const auto rows = [&] { return list->model()->rowCount(list->rootIndex()); };
        // The folder is read in the background.
        (void)QTest::qWaitFor([&] { return rows() >= expected; }, 2000);
        for (int r = 0; r < rows(); ++r)
            names << list->model()->index(r, 0, list->rootIndex()).data().toString();
        // Closes the dialog, which lets ShowOpen return.
        dialog->reject();
    });
    QtFileDialogPort(nullptr).ShowOpen(
        {"Open Patch", "ZARN Files (*.zarn)|*.zarn|All Files (*.*)|*.*", "zarn", folder, ""});
    // Sorting compares character codes, so capitals come first: "README" stands before
    // "notes.txt".
    names.sort();
    return names;
}

} // namespace

TEST(QtPorts, AllFilesListsFilesWithoutADotToo) {
    if (RunningUnderWine())
        GTEST_SKIP() << "Qt's file dialog does not come up in an offscreen run under Wine";
    TempDir dir;
    dir.Write("README", "");
    dir.Write("notes.txt", "");
    dir.Write("LongerNights.zarn", "");
    QStringList captions;
    EXPECT_EQ(Listed(dir.str(), 0, 1, &captions), QStringList{"LongerNights.zarn"});
    EXPECT_EQ(captions, (QStringList{"ZARN Files (*.zarn)", "All Files (*.*)"}));
    // README has no dot, so it is listed only if the second filter matches every name.
    EXPECT_EQ(Listed(dir.str(), 1, 3), (QStringList{"LongerNights.zarn", "README", "notes.txt"}));
}
