#include "support/StartedProgram.h"

#include "db/feequery.h"
#include "main/frmPlimView.h"
#include "platform/forms/FormRegistry.h"
#include "platform/dao/jetfunctions.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QTest>

namespace {

// The fee-kind lists of the code panel and of the quick view, driven as a person drives them: a click that
// opens the drop-down and a click on the entry, or the arrow keys on the list.
class FeeChoiceEventsTest : public StartedProgram {
protected:
    void SetUp() override
    {
        StartedProgram::SetUp();
        startShown();
        goToCode(*main, "99213");
        platform::SetFocus(main->Text1(0));
        // The drop-down takes a release that follows its opening at once for the opening click's own.
        doubleClick = QApplication::doubleClickInterval();
        QApplication::setDoubleClickInterval(0);
    }
    void TearDown() override
    {
        QApplication::setDoubleClickInterval(doubleClick);
        StartedProgram::TearDown();
    }

    static void pickWithMouse(QComboBox* list, int entry)
    {
        QTest::mouseClick(list, Qt::LeftButton);
        QApplication::processEvents();
        QAbstractItemView* view = list->view();
        ASSERT_TRUE(view->isVisible());
        QTest::qWait(1);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(view->model()->index(entry, 0)).center());
        QApplication::processEvents();
    }
    qint64 storedColumn() { return db().scalar("SELECT PLIMCOL FROM SESSIONS WHERE Session = 'Sample'").toLongLong(); }
    static QString feeOf(dao::Recordset& rs, int column)
    {
        const dao::Variant v = rs.Fields(column).Value();
        return QLatin1Char('$') + (v.isNull() ? QString() : jet::format(v, QStringLiteral("#0.00")));
    }

    int doubleClick = 400;
};

TEST_F(FeeChoiceEventsTest, EveryEntryOfTheCodePanelListShowsAndStoresItsFee)
{
    auto check = [&](int entry) {
        const int column = db::kFeeKinds[std::size_t(entry)].position;
        EXPECT_EQ(main->plimlist->currentIndex(), entry);
        EXPECT_EQ(storedColumn(), column);
        EXPECT_EQ(main->Text1(1)->text(), feeOf(main->Data1.Recordset(), column));
    };
    // The facility limiting charge is not the non-facility participating fee the list starts on.
    ASSERT_NE(feeOf(main->Data1.Recordset(), 24), main->Text1(1)->text());
    for (int entry : {5, 4, 0, 1, 2, 3, 6, 7, 8, 9, 10}) {
        SCOPED_TRACE(testing::Message() << "mouse " << entry);
        pickWithMouse(main->plimlist, entry);
        check(entry);
    }
    pickWithMouse(main->plimlist, 0);
    for (int entry = 1; entry <= 10; ++entry) {
        SCOPED_TRACE(testing::Message() << "keyboard " << entry);
        QTest::keyClick(main->plimlist, Qt::Key_Down);
        check(entry);
    }
    // Leaving the list for another control ends the person's choosing: the program's selection stores nothing.
    platform::SetFocus(main->Text1(0));
    QApplication::processEvents();
    platform::setListIndex(main->plimlist, 2);
    EXPECT_EQ(storedColumn(), 48);
}

TEST_F(FeeChoiceEventsTest, EveryEntryOfTheQuickViewListShowsAndStoresItsFee)
{
    main->Data1.Recordset().FindFirst("CODEMOD = '99214'");
    seam.expectMsgBox(QStringLiteral("The main KELVA Morvex display will now be minimized.  To reopen it click on "
                                     "the active KELVA Morvex item on your task bar."),
                      vbOKOnly);
    main->Command2_Click();
    frmPlimView* view = platform::forms().loadedOrNull<frmPlimView>();
    ASSERT_NE(view, nullptr);
    view->activateWindow();
    QApplication::processEvents();
    auto check = [&](int entry) {
        const int column = db::kFeeKinds[std::size_t(entry)].position;
        EXPECT_EQ(view->plimlist->currentIndex(), entry);
        EXPECT_EQ(storedColumn(), column);
        EXPECT_EQ(view->Text1(0)->text(), "99214 ");
        EXPECT_EQ(view->Text1(1)->text(), feeOf(view->Data1.Recordset(), column));
        EXPECT_EQ(main->Text1(1)->text(), view->Text1(1)->text());
    };
    for (int entry : {5, 4, 0, 1, 2, 3, 6, 7, 8, 9, 10}) {
        SCOPED_TRACE(testing::Message() << "mouse " << entry);
        pickWithMouse(view->plimlist, entry);
        check(entry);
    }
    pickWithMouse(view->plimlist, 0);
    for (int entry = 1; entry <= 10; ++entry) {
        SCOPED_TRACE(testing::Message() << "keyboard " << entry);
        QTest::keyClick(view->plimlist, Qt::Key_Down);
        check(entry);
    }
}

}  // namespace
