#include "support/StartedProgram.h"

#include "main/views.h"
#include "platform/forms/FormRegistry.h"
#include "schedules/ScheduleFamily.h"
#include "search/SearchWindow.h"
#include "tagging/tagfamily.h"

namespace {

using ViewTableTest = StartedProgram;

// The view list shows the seven views under their own captions, in the order of the view enum, and each
// view row names the grid shown, the data control bound to it and windows the program has.
TEST_F(ViewTableTest, RowsMatchTheViewListAndTheShownGrid)
{
    const char* captions[] = {"KELVA", "KELVA OPPS", "DMEPOS", "Lab Fees", "J Codes", "ASC Codes", "DRG Codes"};
    startMain();
    ASSERT_EQ(main->cmboCurrentView->count(), views::kViewCount);
    for (int i = 0; i < views::kViewCount; ++i) {
        const views::ViewRow& row = views::kViews[std::size_t(i)];
        SCOPED_TRACE(row.caption);
        EXPECT_EQ(main->cmboCurrentView->itemText(i), QString::fromLatin1(captions[i]));
        EXPECT_EQ(QString::fromLatin1(row.caption), QString::fromLatin1(captions[i]));
        for (const char* window : {row.findWindow, row.tagWindow, row.feeManager})
            EXPECT_TRUE(platform::FormRegistry::hasName(QString::fromLatin1(window))) << window;
        choose(i);
        EXPECT_TRUE(main->showsView(views::View(i)));
        EXPECT_TRUE((main->*row.grid)->isVisibleTo(main));
        EXPECT_EQ((main->*row.grid)->DataSource(), &(main->*row.data));
    }
}

// A family view opens the windows that name themselves in the search, tagging and fee-manager tables.
TEST(ViewTable, FamilyViewsOpenTheirFamilysWindows)
{
    for (const views::ViewRow& row : views::kViews) {
        SCOPED_TRACE(row.caption);
        EXPECT_STREQ(row.findWindow, kSearchFamilies[row.family].window);
        if (row.family == db::Kelva)
            continue;
        EXPECT_STREQ(row.tagWindow, kTagFamilies[row.family].window);
        EXPECT_STREQ(row.feeManager, schedules::kScheduleFamilies[row.family].window);
    }
}

}  // namespace
