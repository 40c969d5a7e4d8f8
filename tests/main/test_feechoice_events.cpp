#include "support/StartedProgram.h"

#include "db/feequery.h"
#include "main/frmPlimView.h"
#include "platform/forms/FormRegistry.h"
#include "platform/dao/jetfunctions.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QTest>

namespace {

using enum testsupport::View;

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

// The fee box and the list beside it name the same fee whatever came before the choice.
TEST_F(FeeChoiceEventsTest, AChoiceRightAfterACodeNotFoundShowsItsFee)
{
    // A code typed that is not there: the message, then the recent-codes list opens with the focus.
    seam.expectMsgBox("Code could not be found, please reenter your code now", vbOKOnly);
    main->Text1(0)->selectAll();
    QTest::keyClicks(QApplication::focusWidget(), "99999");
    settle();
    ASSERT_EQ(QApplication::focusWidget(), main->cmbNewCodes);
    // The first choice in the fee list, by mouse: the list takes the focus from the recent codes.
    pickWithMouse(main->plimlist, 3);
    EXPECT_EQ(main->plimlist->currentText(), "Facility Participating Fee");
    EXPECT_EQ(storedColumn(), db::feecol::FPart);
    EXPECT_EQ(main->Text1(1)->text(), feeOf(main->Data1.Recordset(), db::feecol::FPart));
    EXPECT_NE(main->Text1(1)->text(), feeOf(main->Data1.Recordset(), db::feecol::NPart));
}

TEST_F(FeeChoiceEventsTest, AKindThatCannotBeStoredLeavesTheListOnTheFeeShown)
{
    db().Execute(
        "CREATE TRIGGER refuse_kind BEFORE UPDATE OF PLIMCOL ON SESSIONS "
        "BEGIN SELECT RAISE(ABORT, 'The session is in use.'); END");
    const QString shown = main->Text1(1)->text();
    const QString kind = main->plimlist->currentText();
    seam.expectMsgBox("The session is in use.", vbOKOnly);
    pickWithMouse(main->plimlist, 3);
    EXPECT_EQ(main->plimlist->currentText(), kind);
    EXPECT_EQ(main->Text1(1)->text(), shown);
    EXPECT_EQ(main->Text1(1)->text(), feeOf(main->Data1.Recordset(), storedColumn()));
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

// The list beside the fee box names the amount the box shows, in every view: the session's fee kind in the
// physician views, the family's own amount (by its grid column's heading) in the family views, where a choice
// in the list leaves the session's kind as it is.
class FeeLabelTest : public StartedProgram {
protected:
    qint64 storedColumn() { return db().scalar("SELECT PLIMCOL FROM SESSIONS WHERE Session = 'Sample'").toLongLong(); }
    static QString amountText(const dao::Variant& v)
    {
        return QLatin1Char('$') + (v.isNull() ? QString() : jet::format(v, QStringLiteral("#0.00")));
    }
    // The heading of the grid column showing a field, as it reads on one line.
    static QString heading(platform::DBGrid* grid, const QString& field)
    {
        for (int c = 0; c < grid->ColumnCount(); ++c)
            if (grid->Columns(c).DataField().compare(field, Qt::CaseInsensitive) == 0)
                return grid->Columns(c).Caption().simplified();
        return QStringLiteral("<no column %1>").arg(field);
    }
    // Every entry of the code panel's list chosen as the person chooses one.
    void chooseEveryEntry()
    {
        main->plimlist_GotFocus();
        for (int i = 0; i < main->plimlist->count(); ++i) {
            platform::setListIndex(main->plimlist, i);
            main->plimlist_Click();
        }
        main->plimlist_LostFocus();
    }
};

TEST_F(FeeLabelTest, TheListBesideTheFeeNamesTheAmountShownInEveryView)
{
    withFirstSession();
    db().Execute("UPDATE PARMS_CL SET DMESTATE = 'AL', LABSTATE = 'AL', JCDSTATE = 'CA'");
    db().Execute("UPDATE SESSIONS SET PLIMCOL = 24 WHERE Session = 'Sample'");
    startMain();
    struct Case {
        testsupport::View view;
        const char* code;   // typed into the code box; nullptr: the row the grid stands on
        const char* name;   // the list's text
        const char* field;  // the family row's amount; nullptr: the main grid's Facility Limiting Fee
        const char* fee;    // the fee box; nullptr: the amount's "$" and two decimals
    };
    const Case cases[] = {
        {Kelva, "99213", "Facility Limiting Fee", nullptr, nullptr},
        {KelvaOpps, nullptr, "Facility Limiting Fee", nullptr, nullptr},
        {Dmepos, "A4211", "State - AL", "STATE", "$223.41"},
        {LabFees, "80051", "State - AL", "STATE", "$8.09"},
        {JCodes, "90476", "CA Participating", "PAR", nullptr},
        {AscCodes, "10024", "Local ASC Payment Rate", "ASCPAYRATE", nullptr},
        {DrgCodes, "001", "DRG Payment", "DRG Rate", nullptr},
        // Back in a physician view: the eleven kinds again, on the stored one.
        {Kelva, "99214", "Facility Limiting Fee", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(views::row(c.view).caption);
        choose(c.view);
        if (c.code)
            platform::setText(main->Text1(0), QString::fromLatin1(c.code));
        ASSERT_TRUE(seam.messages().isEmpty()) << qPrintable(seam.messages().join(" | "));
        EXPECT_EQ(main->plimlist->currentText(), c.name);
        const views::ViewRow& row = views::row(c.view);
        dao::Variant amount;
        if (c.field) {
            // The family's amount alone, by the heading of its column; the list cannot be opened.
            EXPECT_EQ(main->plimlist->count(), 1);
            EXPECT_FALSE(main->plimlist->isEnabled());
            EXPECT_EQ(heading(main->*row.grid, c.field), c.name);
            amount = (main->*row.data).Recordset()[c.field].Value();
        } else {
            EXPECT_EQ(main->plimlist->count(), 11);
            EXPECT_TRUE(main->plimlist->isEnabled());
            amount = main->Data1.Recordset().Fields(db::feecol::FLC).Value();
        }
        const QString fee = c.fee ? QString::fromLatin1(c.fee) : amountText(amount);
        EXPECT_EQ(main->Text1(1)->text(), fee);
        if (c.field) {
            chooseEveryEntry();
            EXPECT_EQ(storedColumn(), 24);
            EXPECT_EQ(main->plimlist->currentText(), c.name);
            EXPECT_EQ(main->Text1(1)->text(), fee);
        }
    }

    // Another state: the list names that state's amount.
    choose(Dmepos);
    platform::setListIndex(main->Combo3, main->Combo3->findText("NY"));
    EXPECT_EQ(main->plimlist->currentText(), "State - NY");
    EXPECT_EQ(heading(main->DBGrid1, "STATE"), "State - NY");
    EXPECT_EQ(main->Text1(1)->text(), amountText(main->Data5.Recordset()["STATE"].Value()));
}

// Every fee box writes its amount by one rule: "$" and two decimals, "$" alone for an amount left empty.
TEST(FeeTextTest, OneRuleForEveryAmount)
{
    const std::pair<dao::Variant, const char*> cases[] = {
        {dao::Variant(), "$"},
        {dao::Variant(QString()), "$"},
        {dao::Variant(QStringLiteral("  ")), "$"},
        {dao::Variant(0.0), "$0.00"},
        {dao::Variant(12.5), "$12.50"},
        {dao::Variant(1234.567), "$1234.57"},
        {dao::Variant(QStringLiteral("8.09")), "$8.09"},
    };
    for (const auto& [amount, text] : cases)
        EXPECT_EQ(frmPlimView::FeeText(amount), text) << qPrintable(amount.toString());
}

}  // namespace
