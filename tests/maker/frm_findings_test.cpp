/*
 * Shows a check result in the findings window and measures the rows to see that long texts wrap
 * and follow the window's width. Heights are compared with each other, not with fixed pixel
 * counts, so the tests do not depend on the font.
 */
#include "maker/ui/frm_findings.h"
#include "qt_application.h"

#include <QApplication>
#include <QHeaderView>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace zarn;

namespace {

const std::string kLong =
    "The search text of operation 2 is not in \"program\\Weather.txt\", so the installer shows a "
    "data error, and the player sees the mod-patch as broken although only one letter of "
    "the file name is in the wrong case.";

int RowHeight(const FrmFindings& window, int row) {
    return window.lstFindings->visualItemRect(window.lstFindings->topLevelItem(row)).height();
}

} // namespace

TEST(FrmFindingsWindow, LongFindingsWrapInRowsThatFollowTheWindowsWidth) {
    FrmFindings window(nullptr);
    DraftCheck check;
    // The short finding in row 0 gives the height of one line, against which the long one in row 1
    // is measured.
    check.findings = {{Severity::Warning, "FileName2", "Short."}, {Severity::Error, "operation 2", kLong}};
    window.ShowCheck(check);
    window.resize(500, 400);
    window.show();
    // Layout and row heights are settled by queued events, so these must run before anything is
    // measured, and again after the second resize.
    QApplication::processEvents();

    QTreeWidget* list = window.lstFindings;
    QHeaderView* header = list->header();
    EXPECT_LE(header->sectionViewportPosition(2) + header->sectionSize(2), list->viewport()->width())
        << "the finding's column ends inside the window";
    const int oneLine = RowHeight(window, 0);
    const int narrow = RowHeight(window, 1);
    EXPECT_GE(narrow, 3 * oneLine) << "the long finding wraps over several lines";

    window.resize(1400, 400);
    QApplication::processEvents();
    const int wide = RowHeight(window, 1);
    EXPECT_LT(wide, narrow) << "a wider window takes fewer lines";
    // Guards against a row that has collapsed, which would also pass as lower than the narrow one.
    EXPECT_GT(wide, oneLine / 2);
    EXPECT_EQ(list->topLevelItem(1)->text(2).toStdString(), kLong) << "the whole text, not cut";
}

TEST(FrmFindingsWindow, CanBeResized) {
    FrmFindings window(nullptr);
    window.show();
    // A window of fixed size has its minimum, maximum and current width equal and would fail both
    // comparisons.
    EXPECT_LT(window.minimumWidth(), window.width());
    EXPECT_GT(window.maximumWidth(), window.width());
    EXPECT_TRUE(window.isSizeGripEnabled());
}
