/*
 * Checks view-dependent texts on the shown main window: the locality caption Label5 appears only
 * in views 0, 1 and 3, and lab grid amounts carry two decimals.
 */
#include "support/StartedProgram.h"

#include <QApplication>
#include <QRegularExpression>

namespace {

class ViewTextsTest : public StartedProgram {
protected:
    // The window is shown and events are processed so isVisible reflects real display.
    void SetUp() override
    {
        StartedProgram::SetUp();
        startMain();
        settleStarted();
        main->show();
        QApplication::processEvents();
    }
};

TEST_F(ViewTextsTest, LocalityCaptionOnlyWhereTheFeesAreTheLocalitysAndLabAmountsWithTwoDecimals)
{
    const bool captionShown[] = {true, true, false, true, false, false, false};
    // Ends on view 0 again so the caption must come back after hiding.
    for (int view : {0, 1, 2, 3, 4, 5, 6, 0}) {
        SCOPED_TRACE(view);
        platform::setListIndex(main->cmboCurrentView, view);
        EXPECT_EQ(main->Label5->isVisible(), captionShown[view]);
    }
    platform::setListIndex(main->cmboCurrentView, 3);
    // Digits and commas, a dot, then two digits, as in "1,234.50"; empty cells are skipped, but at
    // least one must match.
    const QRegularExpression twoDecimals(QStringLiteral("^[0-9,]*\\.[0-9]{2}$"));
    int amounts = 0;
    for (int row = 0; row < 40; ++row) {
        const QString state = main->DBGrid2->cellText(row, 6);
        if (state.isEmpty())
            continue;
        ++amounts;
        EXPECT_TRUE(twoDecimals.match(state).hasMatch()) << row << " " << qPrintable(state);
    }
    EXPECT_GT(amounts, 0);
}

}  // namespace
