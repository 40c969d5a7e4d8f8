/*
 * Tests the quick view window that the main window opens beside itself. The fixture starts the
 * program on the sample data, and its helpers act as a user does: they move the main grid to a
 * code, open the view after scripting its opening message, and type into the code box before
 * pressing Enter. Each test then checks both windows and the shared flags in g(). These cover
 * opening and closing with the main window's state, stepping the grid from the view's scroll bar,
 * looking up typed codes, Esc, choosing a fee kind, an empty list, and help.
 */
#include "support/StartedProgram.h"

#include "db/feequery.h"
#include "main/frmPlimView.h"
#include "platform/controls/BusyCursor.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/controls.h"

#include <QSignalBlocker>
#include <QWindow>

namespace {

// The message the main window shows before it minimises itself; open() scripts it, so a test that
// opens the view some other way must script it too.
const QString kMinimizeMessage = QStringLiteral(
    "The main KELVA Morvex display will now be minimized.  To reopen it click on the active KELVA Morvex item on "
    "your task bar.");

// The started program on the sample data (which holds 71010, 7101026 and 71010TC), the grid on 99213; the
// quick view opened as the user opens it.
class PlimViewTest : public StartedProgram {
protected:
    // A start that ended the program or showed any message stops every test here, since each test
    // counts the messages the seam took.
    void SetUp() override
    {
        StartedProgram::SetUp();
        startMain();
        ASSERT_FALSE(programEnded());
        ASSERT_TRUE(seam.messages().isEmpty()) << qPrintable(seam.messages().join(" | "));
    }

    // Moves the main grid's recordset with FindFirst; a code the sample lacks fails here, naming
    // the code.
    void mainTo(const QString& codemod)
    {
        main->Data1.Recordset().FindFirst("CODEMOD = ?", {codemod});
        ASSERT_FALSE(main->Data1.Recordset().NoMatch()) << qPrintable(codemod);
    }
    // The message must be scripted before the click, because Command2_Click shows it while opening
    // the view.
    frmPlimView& open()
    {
        seam.expectMsgBox(kMinimizeMessage, vbOKOnly);
        main->Command2_Click();
        return *platform::forms().loadedOrNull<frmPlimView>();
    }
    dao::Recordset& mainRows() { return main->Data1.Recordset(); }
    QString mainCode() { return mainRows()["CODEMOD"].Value().toString(); }
    QString viewCode(frmPlimView& v) { return v.Data1.Recordset()["CODEMOD"].Value().toString(); }
    // The user types into the code box and presses Enter.
    void type(frmPlimView& v, const QString& text)
    {
        platform::SetFocus(v.Text1(0));
        platform::setText(v.Text1(0), text);
        int key = 13;
        v.Text1_KeyDown(0, key, 0);
    }
    // Formats a field with the view's own FeeText, so comparisons hold whatever format the fee
    // takes.
    QString feeOf(dao::Recordset& rs, int col) { return frmPlimView::FeeText(rs.Fields(col).Value()); }
};

// PLIMCOL 21 is the session's fee kind; the refresh and FindFirst make the main window read the
// changed session row before the view copies it.
TEST_F(PlimViewTest, OpeningShowsTheCurrentCodeAndFeeAndStepsAside)
{
    db().Execute("UPDATE SESSIONS SET PLIMCOL = 21 WHERE Session = 'Sample'");
    main->Data3.Refresh();
    main->Data3.Recordset().FindFirst("Session = 'Sample'");
    mainTo("99213");
    // Saved to check that the view's scroll bar and recordset start on the main grid's row.
    const qint64 position = mainRows().AbsolutePosition();

    frmPlimView& v = open();
    // -1 is the true value these flags hold while the view is open; closing sets them back to 0.
    EXPECT_EQ(g().PlimViewActive, -1);
    EXPECT_EQ(g().SkipRecolumnize, -1);
    EXPECT_EQ(main->WindowState(), vbMinimized);
    EXPECT_TRUE(v.isVisible());
    EXPECT_TRUE(v.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(v.Caption(), "KELVA Morvex Window");
    // The code box shows the code in its display form, here with a trailing space.
    EXPECT_EQ(v.Text1(0)->text(), "99213 ");
    EXPECT_EQ(v.Text1(1)->text(), feeOf(mainRows(), db::feecol::NLC));
    EXPECT_NE(v.Text1(1)->text(), "$");
    // The list names the kind the fee box shows.
    EXPECT_EQ(v.plimlist->currentText(), "Non Facility Limiting Fee");
    EXPECT_EQ(v.plimlist->count(), 11);
    EXPECT_EQ(v.plimscroll->Max(), mainRows().RecordCount() - 1);
    EXPECT_EQ(v.plimscroll->Value(), position);
    EXPECT_EQ(v.Data1.Recordset().AbsolutePosition(), position);
    EXPECT_TRUE(v.Command2->isVisibleTo(&v));
    EXPECT_FALSE(v.Command1->isVisibleTo(&v));

    // Restoring the main window, once the window manager has reported it minimised (the offscreen window system
    // reports what it is asked at once), closes it.
    settle();
    // Restoring is only seen as the window coming back after settle() lets the minimised state be
    // reported first.
    main->setWindowState(vbNormal);
    EXPECT_FALSE(platform::forms().isLoaded<frmPlimView>());
    EXPECT_EQ(g().PlimViewActive, 0);
    EXPECT_EQ(g().SkipRecolumnize, 0);
}

// Minimising, the window manager reports the window's state and size again before the window has left the
// screen: none of that is the main window coming back, and the quick view stays.
TEST_F(PlimViewTest, StaysWhileTheMinimiseArrivesAndClosesWhenTheWindowComesBack)
{
    // Starting maximised makes the window manager's passing normal state a separate report, which
    // must not close the view.
    main->setWindowState(vbMaximized);
    open();
    ASSERT_TRUE(main->windowState() & Qt::WindowMinimized);
    // Before it reports the window minimised, the window manager takes the maximised state away: the window
    // reports its normal state and size.
    main->overrideWindowState(Qt::WindowNoState);
    main->resize(main->size() + QSize(1, 1));
    EXPECT_TRUE(platform::forms().isLoaded<frmPlimView>());
    // Then it reports the window minimised (the offscreen window system reports what it was asked).
    settle();
    EXPECT_TRUE(platform::forms().isLoaded<frmPlimView>());
    EXPECT_EQ(g().PlimViewActive, -1);
    EXPECT_EQ(g().SkipRecolumnize, -1);

    // The person brings it back from the task bar.
    main->windowHandle()->setWindowStates(Qt::WindowMaximized);
    settle();
    EXPECT_FALSE(platform::forms().isLoaded<frmPlimView>());
    EXPECT_EQ(g().PlimViewActive, 0);
}

TEST_F(PlimViewTest, StepsWithTheMainGridAndStopsAtTheLastRow)
{
    mainTo("99213");
    const qint64 position = mainRows().AbsolutePosition();
    frmPlimView& v = open();
    // One step of the bar moves the main grid and the view's recordset together by one row.
    v.plimscroll->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(mainRows().AbsolutePosition(), position + 1);
    EXPECT_EQ(v.Data1.Recordset().AbsolutePosition(), position + 1);
    EXPECT_EQ(viewCode(v), mainCode());
    EXPECT_EQ(v.Text1(0)->text(), frmPlimView::CodeText(mainRows()));

    v.plimscroll->triggerAction(QAbstractSlider::SliderSingleStepSub);
    v.plimscroll->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(mainRows().AbsolutePosition(), position - 1);
    EXPECT_EQ(viewCode(v), mainCode());

    v.plimscroll->triggerAction(QAbstractSlider::SliderToMaximum);
    const qint64 last = mainRows().RecordCount() - 1;
    EXPECT_EQ(mainRows().AbsolutePosition(), last);
    // A step past the last row stays on it and never leaves the recordset at EOF.
    v.plimscroll->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(mainRows().AbsolutePosition(), last);
    EXPECT_EQ(v.Data1.Recordset().AbsolutePosition(), last);
    EXPECT_FALSE(mainRows().EOF());

    // A shorter list after a re-query clamps the bar: the program's change moves no row.
    v.plimscroll->setMax(10);
    EXPECT_EQ(mainRows().AbsolutePosition(), last);
}

// The text typed into the code box and the CODEMOD the lookup must land on.
struct LookupCase {
    const char* typed;
    const char* found;
};

class PlimLookupTest : public PlimViewTest, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(PlimLookupTest, FindsTheCodeAndMovesTheMainGridToIt)
{
    mainTo("99213");
    frmPlimView& v = open();
    type(v, QString::fromUtf8(GetParam().typed));
    EXPECT_EQ(viewCode(v), GetParam().found);
    EXPECT_EQ(mainCode(), GetParam().found);
    EXPECT_EQ(v.plimscroll->Value(), v.Data1.Recordset().AbsolutePosition());
    EXPECT_EQ(v.Text1(0)->text(), frmPlimView::CodeText(v.Data1.Recordset()));
    EXPECT_TRUE(v.Command2->isVisibleTo(&v));
    EXPECT_FALSE(v.Command1->isVisibleTo(&v));
    EXPECT_EQ(seam.messages().size(), 1u) << "the opening message only";
}

// Outer spaces are dropped, and a space or dash between the code and its modifier is removed;
// "71010 26" finds 7101026. The box's own display form "99213 " also finds its code.
INSTANTIATE_TEST_SUITE_P(Codes, PlimLookupTest,
                         ::testing::Values(LookupCase{"71010", "71010"}, LookupCase{" 71010 ", "71010"},
                                           LookupCase{"71010 26", "7101026"}, LookupCase{"71010-26", "7101026"},
                                           LookupCase{"7101026", "7101026"}, LookupCase{"71010 TC", "71010TC"},
                                           LookupCase{"99213 ", "99213"}));

// Each failed lookup shows one message. The grid, the box text and the on-top flag stay as they
// were, and a quote in the text does not break the lookup.
TEST_F(PlimViewTest, ACodeNotFoundIsSaidAndTheRowStays)
{
    mainTo("99213");
    frmPlimView& v = open();
    for (const char* typed : {"00000", "71010 99", "O'Brien"}) {
        seam.expectMsgBox("New code not found", vbOKOnly);
        type(v, typed);
        EXPECT_EQ(viewCode(v), "99213") << typed;
        EXPECT_EQ(mainCode(), "99213") << typed;
        EXPECT_EQ(v.Text1(0)->text(), "99213 ") << typed;
        EXPECT_TRUE(v.windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_TRUE(v.Command2->isVisibleTo(&v));
    }
}

// Focusing the code box empties it and shows Command1; Esc clears the key and puts the saved row's
// display form back without any lookup.
TEST_F(PlimViewTest, EscPutsTheSavedRowBackWithoutALookup)
{
    mainTo("7101026");
    frmPlimView& v = open();
    platform::SetFocus(v.Text1(0));
    EXPECT_TRUE(v.Command1->isVisibleTo(&v));
    EXPECT_EQ(v.Text1(0)->text(), "") << "entering the code box empties it";
    platform::setText(v.Text1(0), "9921");
    int key = 27;
    v.Text1_KeyDown(0, key, 0);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(viewCode(v), "7101026");
    EXPECT_EQ(mainCode(), "7101026");
    EXPECT_EQ(v.Text1(0)->text(), "71010 26");
    EXPECT_EQ(seam.messages().size(), 1u) << qPrintable(seam.messages().join(" | "));
    EXPECT_TRUE(v.Command2->isVisibleTo(&v));
}

// List index 5 stores PLIMCOL 24 and shows the FLC column; both panels and the main list change
// with it.
TEST_F(PlimViewTest, ChoosingAFeeKindStoresItAndShowsItOnBothPanels)
{
    mainTo("99213");
    frmPlimView& v = open();
    platform::SetFocus(v.plimlist);
    platform::setListIndex(v.plimlist, 5);
    EXPECT_EQ(db().scalar("SELECT PLIMCOL FROM SESSIONS WHERE Session = 'Sample'").toLongLong(), 24);
    const QString flc = feeOf(v.Data1.Recordset(), db::feecol::FLC);
    EXPECT_EQ(v.Text1(1)->text(), flc);
    EXPECT_EQ(main->Text1(1)->text(), flc);
    EXPECT_EQ(main->plimlist->currentIndex(), 5);
    EXPECT_EQ(main->Data3.Recordset()["Session"].Value().toString(), "Sample");

    // Whichever list had the focus before, both panels name the kind stored beside its amount.
    platform::SetFocus(main->plimlist);
    platform::setListIndex(v.plimlist, 0);
    EXPECT_EQ(db().scalar("SELECT PLIMCOL FROM SESSIONS WHERE Session = 'Sample'").toLongLong(), 19);
    EXPECT_EQ(main->Text1(1)->text(), v.Text1(1)->text());
    EXPECT_EQ(main->plimlist->currentIndex(), 0);
}

// S2 and S4 share a name, so only the list position can choose between them. Index 7 must store
// 45, not the column found by the name. LoadSessionSettings puts the new names into the lists.
TEST_F(PlimViewTest, TwoSchedulesOfTheSameNameAreStoredByPosition)
{
    db().Execute("UPDATE SESSIONS SET S2NAME = 'Same', S4NAME = 'Same' WHERE Session = 'Sample'");
    main->Data3.Refresh();
    main->Data3.Recordset().FindFirst("Session = 'Sample'");
    main->LoadSessionSettings();
    frmPlimView& v = open();
    platform::SetFocus(v.plimlist);
    platform::setListIndex(v.plimlist, 7);
    EXPECT_EQ(db().scalar("SELECT PLIMCOL FROM SESSIONS WHERE Session = 'Sample'").toLongLong(), 45);
}

// With no tagged codes the grid has no rows. The fee box shows "$" and the code box stays empty,
// while stepping and typing change nothing and do not end the program.
TEST_F(PlimViewTest, AnEmptyListShowsADollarAndMovesNothing)
{
    seam.expectMsgBox("There are no tagged codes.", vbOKOnly);
    main->ViewTagRecs();
    ASSERT_EQ(mainRows().RecordCount(), 0);
    frmPlimView& v = open();
    EXPECT_EQ(v.Text1(1)->text(), "$");
    EXPECT_EQ(v.Text1(0)->text(), "");
    v.plimscroll->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    type(v, "99213");
    EXPECT_EQ(v.Text1(1)->text(), "$");
    EXPECT_EQ(v.Text1(0)->text(), "");
    EXPECT_FALSE(programEnded());
}

// Command3 asks for help topic 150 in morvex.chm. Unloading from the control menu while "00000" is
// typed runs no lookup, so no "not found" message is scripted, and the main window stays
// minimised.
TEST_F(PlimViewTest, HelpOpensTopic150AndClosingClearsTheFlags)
{
    frmPlimView& v = open();
    v.Command3->click();
    const auto help = seam.calls("Help");
    ASSERT_EQ(help.size(), 1u);
    EXPECT_EQ(help[0].flags, 150);
    EXPECT_TRUE(help[0].text.endsWith("morvex.chm"));

    platform::SetFocus(v.Text1(0));
    platform::setText(v.Text1(0), "00000");
    EXPECT_TRUE(platform::forms().Unload(v, vbFormControlMenu));  // closing runs no lookup
    EXPECT_EQ(g().PlimViewActive, 0);
    EXPECT_EQ(main->WindowState(), vbMinimized);
}

}  // namespace
