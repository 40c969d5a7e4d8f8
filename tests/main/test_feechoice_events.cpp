#include "support/StartedProgram.h"

#include "db/feequery.h"
#include "main/frmPlimView.h"
#include "platform/forms/FormRegistry.h"
#include "platform/dao/jetfunctions.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QTest>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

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
    // One notch of the mouse wheel over a control, as the window system delivers it (toward the user: negative).
    // A control that takes the focus by the wheel gets it then, also in a window that is not active.
    static void turnWheel(QWidget* control, int notches)
    {
        const QPointF at(control->width() / 2.0, control->height() / 2.0);
        QWheelEvent wheel(at, control->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&wheel);
        QApplication::instance()->notify(control, &wheel);
        QApplication::processEvents();
    }
    // The quick view opened by its button, as the clerk opens it.
    frmPlimView* openQuickView()
    {
        seam.expectMsgBox(QStringLiteral("The main KELVA Morvex display will now be minimized.  To reopen it click "
                                         "on the active KELVA Morvex item on your task bar."),
                          vbOKOnly);
        main->Command2_Click();
        return platform::forms().loadedOrNull<frmPlimView>();
    }
    // Another program's window takes the activation; the main window keeps its focus widget.
    void anotherWindowActive()
    {
        other.setWindowTitle(QStringLiteral("Another program"));
        other.setGeometry(700, 500, 200, 100);
        other.show();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        ASSERT_FALSE(main->isActiveWindow());
    }
    qint64 storedColumn() { return db().scalar("SELECT PLIMCOL FROM SESSIONS WHERE Session = 'Sample'").toLongLong(); }
    static QString feeOf(dao::Recordset& rs, int column)
    {
        const dao::Variant v = rs.Fields(column).Value();
        return QLatin1Char('$') + (v.isNull() ? QString() : jet::format(v, QStringLiteral("#0.00")));
    }
    // The list names the kind stored and shows its fee.
    void expectKindNamedAndShown(QComboBox* list, QLineEdit* feeBox, dao::Recordset& rows)
    {
        const int entry = list->currentIndex();
        ASSERT_GE(entry, 0);
        const int column = db::kFeeKinds[std::size_t(entry)].position;
        EXPECT_EQ(storedColumn(), column) << qPrintable(list->currentText());
        EXPECT_EQ(feeBox->text(), feeOf(rows, column)) << qPrintable(list->currentText());
        EXPECT_EQ(main->plimlist->currentIndex(), entry);
        EXPECT_EQ(main->Text1(1)->text(), feeBox->text());
    }

    QWidget other;
    int doubleClick = 400;
};

// The focus in the code box and another program's window active: the wheel over the fee list turns it (and
// gives it the focus without telling it). That turn and every choice after it, by wheel, keys or mouse, in the
// inactive window and once it is active again, stores the kind named and shows its fee.
TEST_F(FeeChoiceEventsTest, EveryTurnOfTheCodePanelListStoresTheKindNamed)
{
    anotherWindowActive();
    // The facility participating fee differs from the non-facility one the list starts on.
    ASSERT_NE(feeOf(main->Data1.Recordset(), db::feecol::FPart), main->Text1(1)->text());
    auto turns = [&](const char* window) {
        SCOPED_TRACE(window);
        for (int notches : {-3, 1, -2, -1}) {
            SCOPED_TRACE(testing::Message() << "wheel " << notches);
            for (int i = 0; i < std::abs(notches); ++i)
                turnWheel(main->plimlist, notches < 0 ? -1 : 1);
            expectKindNamedAndShown(main->plimlist, main->Text1(1), main->Data1.Recordset());
        }
        for (Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_End, Qt::Key_Home}) {
            SCOPED_TRACE(testing::Message() << "key " << key);
            QTest::keyClick(main->plimlist, key);
            expectKindNamedAndShown(main->plimlist, main->Text1(1), main->Data1.Recordset());
        }
        for (int entry : {3, 8, 5}) {
            SCOPED_TRACE(testing::Message() << "mouse " << entry);
            pickWithMouse(main->plimlist, entry);
            expectKindNamedAndShown(main->plimlist, main->Text1(1), main->Data1.Recordset());
        }
    };
    turns("another window active");
    ASSERT_EQ(storedColumn(), db::feecol::FLC);
    // Back in the main window, the focus in the code box again.
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    platform::SetFocus(main->Text1(0));
    turns("main window active");
}

// The quick view's list follows the same rule, and the code panel names what it names.
TEST_F(FeeChoiceEventsTest, EveryTurnOfTheQuickViewListStoresTheKindNamed)
{
    frmPlimView* view = openQuickView();
    ASSERT_NE(view, nullptr);
    QApplication::processEvents();
    platform::SetFocus(view->Text1(0));
    anotherWindowActive();
    for (int notches : {-3, 1, -2}) {
        SCOPED_TRACE(testing::Message() << "wheel " << notches);
        for (int i = 0; i < std::abs(notches); ++i)
            turnWheel(view->plimlist, notches < 0 ? -1 : 1);
        expectKindNamedAndShown(view->plimlist, view->Text1(1), view->Data1.Recordset());
    }
    QTest::keyClick(view->plimlist, Qt::Key_Down);
    expectKindNamedAndShown(view->plimlist, view->Text1(1), view->Data1.Recordset());
    pickWithMouse(view->plimlist, 3);
    expectKindNamedAndShown(view->plimlist, view->Text1(1), view->Data1.Recordset());
    EXPECT_EQ(storedColumn(), db::feecol::FPart);
}

// The bars move the rows whatever has the focus and whichever window is active: a wheel over them is the
// person's move; the program's own writes (the bars following the row) move nothing.
TEST_F(FeeChoiceEventsTest, TheWheelOverEveryBarMovesTheRowsWithoutTheFocus)
{
    frmPlimView* view = openQuickView();
    ASSERT_NE(view, nullptr);
    QApplication::processEvents();
    anotherWindowActive();
    struct Bar {
        const char* name;
        platform::ScrollBar* bar;
        bool quickView;  // the quick view's rows move with the main grid's
    };
    const Bar bars[] = {{"quick view", view->plimscroll, true},
                        {"code panel", main->plimscroll, false},
                        {"grid", main->dbgscroll, false}};
    for (const Bar& b : bars) {
        SCOPED_TRACE(b.name);
        const qint64 before = main->Data1.Recordset().AbsolutePosition();
        ASSERT_FALSE(b.bar->hasFocus());
        turnWheel(b.bar, -1);
        const qint64 after = main->Data1.Recordset().AbsolutePosition();
        EXPECT_GT(after, before);
        EXPECT_EQ(b.bar->Value(), after);
        if (b.quickView) {
            EXPECT_EQ(view->Data1.Recordset().AbsolutePosition(), after);
            EXPECT_EQ(view->Text1(0)->text(), frmPlimView::CodeText(main->Data1.Recordset()));
        }
    }
}

// The program's own fills of the lists (start, session load, view switch, the quick view opening) store
// nothing: a store refused on the way would say so.
TEST_F(FeeChoiceEventsTest, TheProgramsOwnFillsStoreNothing)
{
    db().Execute("UPDATE SESSIONS SET PLIMCOL = 46 WHERE Session = 'Sample'");
    main->Data3.Refresh();
    main->Data3.Recordset().FindFirst("Session = 'Sample'");
    db().Execute(
        "CREATE TRIGGER refuse_kind BEFORE UPDATE OF PLIMCOL ON SESSIONS "
        "BEGIN SELECT RAISE(ABORT, 'The kind was stored.'); END");
    main->LoadSessionSettings();
    EXPECT_EQ(main->plimlist->currentIndex(), 8);
    choose(Dmepos);
    choose(Kelva);
    EXPECT_EQ(main->plimlist->currentIndex(), 8);
    frmPlimView* view = openQuickView();
    ASSERT_NE(view, nullptr);
    main->LoadSessionSettings();
    QApplication::processEvents();
    EXPECT_EQ(view->plimlist->currentIndex(), 8);
    EXPECT_EQ(storedColumn(), 46);
}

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
    frmPlimView* view = openQuickView();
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
        for (int i = 0; i < main->plimlist->count(); ++i) {
            platform::setListIndex(main->plimlist, i);
            main->plimlist_Click();
        }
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
