/*
 * Tests how the main window carries out pending reload requests when it gets the focus and when it
 * is activated. Each test starts from the program on the sample data, standing on code 99213 with
 * nothing pending. A settings or display window writes into the current session row, then calls
 * RequestReload(1) or (2); setchk holds what is still pending. Form_GotFocus carries out only some
 * requests, while Form_Activate carries out the rest, lowers the busy cursor, places the code
 * panel and checks the data date. The tests read the outcome from the fee, the grid columns,
 * setchk, the busy count and the messages the seam records.
 */
#include "support/StartedProgram.h"

#include "FaultAtTheHourglass.h"

#include "db/feequery.h"
#include "main/frmPlimView.h"
#include "platform/controls/BusyCursor.h"
#include "platform/controls/twips.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/controls.h"
#include "schedules/FamilyScheduleWindows.h"
#include "support/ReadableTexts.h"

#include <QApplication>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTest>
#include <functional>

namespace {

const QString kUpdateMessage = QStringLiteral(
    "Your current version of KELVA Morvex needs to be updated. Select Help -> Upgrades -> Data Upgrades from the "
    "menu bar.");

// The started program on the sample data, standing on 99213 with nothing pending and the busy cursor down.
class ActivateTest : public StartedProgram {
protected:
    // Every test needs the program running and on a known row, so a failure to start stops the
    // test here before any request is made.
    void SetUp() override
    {
        StartedProgram::SetUp();
        startMain();
        ASSERT_FALSE(programEnded());
        goTo("99213");
        settleStarted();
    }

    void goTo(const QString& codemod) { goToCode(*main, codemod); }
    // Reads the main grid's current row, so the value follows every requery or move of Data1; the
    // column defaults to the fee column db::feecol::NPart.
    double fee(int col = db::feecol::NPart) { return main->Data1.Recordset().Fields(col).Value().toDouble(); }
    QString code() { return main->Data1.Recordset()["CODEMOD"].Value().toString(); }
    // What a settings window writes into the current session row.
    void writeSession(const QString& column, const dao::Variant& value)
    {
        // Edit, assignment and Update must come in this order for the change to reach the session
        // row that the reload later reads.
        auto& row = main->Data3.Recordset();
        row.Edit();
        row[column] = value;
        row.Update();
    }
    // The layout ran when the columns follow the session's visibility list again.
    void hideColumnInSession(int col)
    {
        // COLVS is a comma list with one visibility flag per grid column; for example col 5 sets
        // the sixth entry to "false". A failed ASSERT_GT returns only from this helper, so the
        // calling test goes on.
        QStringList vs = main->Data3.Recordset()["COLVS"].Value().toString().split(',');
        ASSERT_GT(vs.size(), col);
        vs[col] = "false";
        writeSession("COLVS", vs.join(','));
    }
};

// ---- The reload requests.

TEST_F(ActivateTest, SettingsThenDisplayRequestBeforeActivationStillRequeriesWithTheNewFactors)
{
    // The fee must be above zero, or doubling the conversion factor would leave it unchanged and
    // the check at the end could not tell a requery from none.
    const double before = fee();
    ASSERT_GT(before, 0);
    const double cf = g().BaseConvFactor;
    // Doubling the factor should double every fee after a requery, so before * 2 with a 0.011
    // tolerance allows for rounding to cents.
    writeSession("CURCONVF", cf * 2);
    main->RequestReload(1);
    hideColumnInSession(5);
    main->RequestReload(2);
    // After a settings request followed by a display request, setchk reads "1".
    EXPECT_EQ(main->setchk->text(), "1");

    // The window's own focus leaves a request with a layout in it to the activation.
    main->Form_GotFocus();
    // The focus leaves "1" in place and does no requery, so the fee still equals before.
    EXPECT_EQ(main->setchk->text(), "1");
    EXPECT_DOUBLE_EQ(fee(), before);

    main->Form_Activate();
    EXPECT_EQ(main->setchk->text(), "0");
    EXPECT_EQ(g().BaseConvFactor, cf * 2);
    EXPECT_EQ(code(), "99213");
    EXPECT_NEAR(fee(), before * 2, 0.011);
    EXPECT_FALSE(main->dbg->Columns(5).Visible());
    EXPECT_TRUE(seam.messages().isEmpty()) << qPrintable(seam.messages().join(" | "));
}

// One row of the request-order table: the RequestReload calls made, setchk after the focus, and
// whether the fee was requeried at the focus, at activation, and whether the columns were laid out
// again.
struct RequestCase {
    const char* name;
    std::vector<int> requests;
    const char* setchkAfterFocus;  // what Form_GotFocus leaves
    bool requeriedAtFocus;
    bool requeriedAtActivation;
    bool laidOut;
};

class RequestOrderTest : public ActivateTest, public ::testing::WithParamInterface<RequestCase> {};

TEST_P(RequestOrderTest, FocusAndActivationCarryOutWhatWasAsked)
{
    const RequestCase& c = GetParam();
    const double before = fee();
    writeSession("CURCONVF", g().BaseConvFactor * 2);
    hideColumnInSession(5);
    // Requests are made in the listed order; the table shows that a lone 1 is handled at the
    // focus, a lone 2 waits for activation, and any mix of the two waits with setchk "1".
    for (int r : c.requests)
        main->RequestReload(r);

    main->Form_GotFocus();
    EXPECT_EQ(main->setchk->text(), c.setchkAfterFocus);
    // The fee doubles only if the requery ran, because the doubled factor was written above.
    EXPECT_NEAR(fee(), c.requeriedAtFocus ? before * 2 : before, 0.011);
    // Column 5 was hidden in the session, so its grid column stays visible until a layout runs.
    EXPECT_TRUE(main->dbg->Columns(5).Visible()) << "the focus lays nothing out";

    main->Form_Activate();
    EXPECT_EQ(main->setchk->text(), "0");
    const bool requeried = c.requeriedAtFocus || c.requeriedAtActivation;
    EXPECT_NEAR(fee(), requeried ? before * 2 : before, 0.011);
    // Column 5 is hidden exactly when a layout ran.
    EXPECT_EQ(main->dbg->Columns(5).Visible(), !c.laidOut);
    EXPECT_EQ(code(), "99213");
    // Activation must leave no hourglass raised whatever the request was.
    EXPECT_EQ(platform::busyCount(), 0);
}

// In SettingsTwice the second request adds nothing, so the table gives it the same result as
// SettingsOnly; Nothing leaves everything unchanged.
INSTANTIATE_TEST_SUITE_P(Orders, RequestOrderTest,
                         ::testing::Values(RequestCase{"SettingsOnly", {1}, "0", true, false, false},
                                           RequestCase{"DisplayOnly", {2}, "2", false, false, true},
                                           RequestCase{"SettingsThenDisplay", {1, 2}, "1", false, true, true},
                                           RequestCase{"DisplayThenSettings", {2, 1}, "1", false, true, true},
                                           RequestCase{"SettingsTwice", {1, 1}, "0", true, false, false},
                                           RequestCase{"Nothing", {}, "0", false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ActivateTest, WhileTheQuickViewIsOpenARequestIsHandledWithoutALayout)
{
    hideColumnInSession(5);
    main->RequestReload(2);
    // With SkipRecolumnize set to -1, the pending display request is cleared without laying out
    // the columns, and activation must leave the flag as it found it.
    g().SkipRecolumnize = -1;
    main->Form_Activate();
    EXPECT_EQ(main->setchk->text(), "0");
    EXPECT_TRUE(main->dbg->Columns(5).Visible());
    EXPECT_EQ(g().SkipRecolumnize, -1);
}

TEST_F(ActivateTest, AFailingRequestIsReportedOnceAndDropped)
{
    // The session is pointed at DATA0099, which the test expects the reload to fail on and to name
    // in its one message.
    writeSession("SESTAB", "DATA0099");
    main->RequestReload(1);
    // This queues the answer to the single box the failing request should raise.
    seam.answerMsgBox(vbOK);
    main->Form_Activate();
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_TRUE(seam.messages()[0].contains("DATA0099")) << qPrintable(seam.messages()[0]);
    EXPECT_EQ(main->setchk->text(), "0");
    EXPECT_EQ(platform::busyCount(), 0);
    EXPECT_FALSE(programEnded());

    // Nothing is pending after the drop, so a second activation adds no message.
    main->Form_Activate();
    EXPECT_EQ(seam.messages().size(), 1);

    // At the focus too: said once, dropped.
    main->RequestReload(1);
    seam.answerMsgBox(vbOK);
    main->Form_GotFocus();
    EXPECT_EQ(seam.messages().size(), 2);
    EXPECT_EQ(main->setchk->text(), "0");
}

// A request whose handling meets a fault of the program (no failure of the data layer) is said in the clerk's
// words, never in C++'s, and dropped as a failing request is; the program goes on.
TEST_F(ActivateTest, ARequestMeetingAFaultOfTheProgramIsSaidInTheClerksWordsAndDropped)
{
    main->RequestReload(1);
    {
        // Once armed, the object makes the hourglass fail during handling, and the expected box
        // must carry the stated text. Form_Activate must catch the fault, because EXPECT_NO_THROW
        // checks that nothing escapes.
        FaultAtTheHourglass faulty(seam.Now());
        faulty.arm();
        faulty.expectMsgBox(QStringLiteral("Invalid procedure call or argument"), vbOKOnly);
        EXPECT_NO_THROW(main->Form_Activate());
        EXPECT_TRUE(faulty.struck());
        faulty.verifyNothingLeft();
    }
    EXPECT_EQ(main->setchk->text(), "0");
    EXPECT_FALSE(programEnded());
    // The hourglass that failed to show was counted before it failed.
    while (platform::busyCount() > 0)
        platform::SetBusyCursor(0);
    // The failed request was dropped, so this activation has nothing to report.
    main->Form_Activate();
    EXPECT_TRUE(seam.messages().isEmpty());
}

TEST_F(ActivateTest, AScheduleFeeKindRewritesTheFeeBoxesAMedicareKindLeavesThem)
{
    // The quick view is marked active and loaded, so a reload can reach its fee box too.
    g().PlimViewActive = -1;
    frmPlimView& view = load<frmPlimView>();
    // Data1 is refreshed and moved back to 99213 so the grid row carries the new S3 value.
    db().Execute("UPDATE DATA0001 SET S3 = 12.5 WHERE CODEMOD = '99213'");
    main->Data1.Refresh();
    goTo("99213");

    // With PLIMCOL 19, a display reload must leave the quick view's box untouched.
    writeSession("PLIMCOL", 19);
    platform::setText(main->Text1(1), "as it was");
    platform::setText(view.Text1(1), "as it was");
    main->RequestReload(2);
    main->Form_Activate();
    // (the grid's own row handling may write the code panel's box; the reload leaves the quick view's alone)
    EXPECT_EQ(view.Text1(1)->text(), "as it was");

    // With PLIMCOL 46, a settings reload writes the 12.5 set above as "$12.50" into both the code
    // panel's box and the quick view's box.
    writeSession("PLIMCOL", 46);
    main->RequestReload(1);
    main->Form_Activate();
    EXPECT_EQ(main->Text1(1)->text(), "$12.50");
    EXPECT_EQ(view.Text1(1)->text(), "$12.50");
}

TEST_F(ActivateTest, EveryActivationLowersTheBusyCursorOnceAndNeverBelowNothing)
{
    // Two raises give a count of 2; the activations then lower it 2, 1, 0, and the third stays at
    // 0. The focus lowers the count too, from 1 to 0.
    platform::SetBusyCursor(11);
    platform::SetBusyCursor(11);
    main->Form_Activate();
    EXPECT_EQ(platform::busyCount(), 1);
    main->Form_Activate();
    main->Form_Activate();
    EXPECT_EQ(platform::busyCount(), 0);
    platform::SetBusyCursor(11);
    main->Form_GotFocus();
    EXPECT_EQ(platform::busyCount(), 0);
}

TEST_F(ActivateTest, ActivationReturnsTheGridToTheCodeInTheCodeBox)
{
    main->Data1.Recordset().MoveFirst();
    {
        // The signal blocker lets the box take the text without its own lookup, so only the
        // activation can move the grid from the first row to that code.
        const QSignalBlocker block(main->Text1(0));
        main->Text1(0)->setText("7101026");
    }
    g().strCurrentCodemod = "7101026";
    main->Form_Activate();
    EXPECT_EQ(code(), "7101026");
}

// The code box follows the grid of the view shown: the reload that a DRG fee-manager run asks for moves the
// hidden main grid, and the DRG view's box keeps its DRG at every activation.
TEST_F(ActivateTest, TheDrgViewsCodeBoxKeepsItsDrgAfterAFeeManagerRun)
{
    choose(testsupport::DrgCodes);
    dao::Recordset& drg = main->Data9.Recordset();
    // The grid is moved two rows down, onto the third DRG, so the checks do not depend on the
    // first row.
    drg.MoveNext();
    drg.MoveNext();
    // The box shows the DRG of the grid's row as three digits.
    auto drgShown = [&] { return QStringLiteral("%1").arg(dao::CLng(drg["DRG"].Value()), 3, 10, QLatin1Char('0')); };
    const QString shown = main->Text1(0)->text();
    ASSERT_EQ(shown, drgShown());

    frmSchedulesDRG& w = load<frmSchedulesDRG>();
    platform::setListIndex(w.Combo1, 0);
    platform::setListIndex(w.Combo2, 0);
    // The fee-manager run raises this box; afterwards setchk "2" shows a display request is
    // pending for the activation.
    seam.expectMsgBox("User defined schedules have been changed", vbOKOnly);
    w.btn_Click(0);
    w.btn_Click(1);
    ASSERT_EQ(main->setchk->text(), "2");
    // The box is checked over two activations: the first handles the request and the second has
    // nothing pending, and the box must keep the same DRG both times.
    for (int activation : {1, 2}) {
        SCOPED_TRACE(activation);
        main->Form_Activate();
        EXPECT_EQ(main->Text1(0)->text(), shown);
        EXPECT_EQ(main->Text1(0)->text(), drgShown());
    }
    EXPECT_EQ(main->setchk->text(), "0");
}

// An activation (another window closing) places the code detail panel as the view switch did: every text
// of every view stays whole, none under the panel's edge or its Help button.
TEST_F(ActivateTest, AnActivationKeepsTheTextsOfEveryViewWhole)
{
    // A fixed window size makes the panel widths and the text checks comparable across views.
    main->showNormal();
    main->resize(1280, 984);
    QApplication::processEvents();
    for (int view = testsupport::Kelva; view <= testsupport::DrgCodes; ++view) {
        SCOPED_TRACE(view);
        choose(view);
        QApplication::processEvents();
        const int width = main->CodeDetailFrame->width();
        // Two activations in a row must leave the panel width the view switch gave it, and
        // cutTexts and clippedTexts must find no text cut or hidden.
        main->Form_Activate();
        main->Form_Activate();
        QApplication::processEvents();
        EXPECT_EQ(main->CodeDetailFrame->width(), width);
        EXPECT_EQ(testsupport::cutTexts(main), QStringList());
        EXPECT_EQ(testsupport::clippedTexts(main), QStringList());
    }
}

// The detail panel expanded, the clerk comes back to the main window from another window (Utilization closed,
// Display cancelled): the panel is collapsed again, and its two boxes show with their captions beside them.
TEST_F(ActivateTest, ComingBackCollapsesTheDetailPanelAndShowsItsBoxesWithTheirCaptions)
{
    main->showNormal();
    main->resize(1280, 984);
    main->activateWindow();
    QApplication::processEvents();
    // The ASSERT inside the lambda returns only from the lambda, so a missing button shows up as a
    // failure and the click is skipped.
    auto clickOn = [](platform::Form& w, const char* button) {
        auto* b = w.findChild<QPushButton*>(QLatin1String(button));
        ASSERT_NE(b, nullptr) << button;
        QTest::mouseClick(b, Qt::LeftButton);
    };
    // These are two ways of leaving the main window and coming back: closing the analysis window
    // with its first button, and cancelling the display settings dialog when it opens as a modal
    // window.
    const std::pair<const char*, std::function<void()>> routes[] = {
        {"Utilization",
         [&] {
             main->OpenAnalysis(vbModeless);
             platform::Form* analysis = platform::forms().loadedByName("frmAnal");
             ASSERT_NE(analysis, nullptr);
             clickOn(*analysis, "btn_0");
         }},
        {"Display",
         [&] {
             seam.onModal("frmGridSet", [&](platform::Form& w) { clickOn(w, "cmdCancel"); });
             main->mnuSettings_Click(0);
         }},
    };
    for (const auto& [name, route] : routes) {
        SCOPED_TRACE(name);
        // The More button expands the panel, and caption 10 is hidden while the panel is expanded.
        QTest::mouseClick(main->btnMore, Qt::LeftButton);
        ASSERT_EQ(main->btnMore->text(), "<< Less");
        ASSERT_FALSE(main->lbl(10)->isVisible());
        route();
        // Back in the main window: the window system activates it.
        main->activateWindow();
        QApplication::processEvents();
        ASSERT_TRUE(main->isActiveWindow());
        EXPECT_EQ(main->btnMore->text(), "More >>");
        for (int i : {0, 1}) {
            const QWidget* box = main->txt(i);
            const QWidget* caption = main->lbl(10 + i);
            SCOPED_TRACE(main->lbl(10 + i)->text().toStdString());
            EXPECT_TRUE(box->isVisible());
            EXPECT_TRUE(caption->isVisible());
            // Beside its box, on its line.
            EXPECT_LE(caption->geometry().right(), box->x());
            EXPECT_GE(caption->y(), box->y());
            EXPECT_LE(caption->geometry().bottom(), box->geometry().bottom());
        }
        EXPECT_EQ(testsupport::cutTexts(main), QStringList());
        EXPECT_EQ(testsupport::clippedTexts(main), QStringList());
    }
}

// ---- Placement by view.

struct PlacementCase {
    int view;
    // A nullopt here means the test expects the state that was set before PlaceForView to be kept,
    // which is a visible panel.
    std::optional<bool> panelShown;  // nullopt: left as it was
    std::optional<int> panelWidth;   // twips; nullopt: left as it was
    bool detailShown;
    std::optional<bool> moreShown;
    // This is the index into the grids array at the end of the test, whose height the scroll bar
    // must take.
    int grid;  // 0 dbg, 1..5 DBGrid1..5
};

class PlacementTest : public ActivateTest, public ::testing::WithParamInterface<PlacementCase> {
protected:
    // 5000 twips differs from 3105 and 11500, so a width that placement kept can be told apart
    // from one it set.
    static constexpr int kWidthBefore = 5000;  // no view's own width
};

TEST_P(PlacementTest, PanelAndScrollBarFollowTheView)
{
    const PlacementCase& c = GetParam();
    // Only the missing names are added, so that setCurrentIndex(c.view) up to 6 has an item to
    // select.
    for (const char* v : {"KELVA OPPS", "DMEPOS", "Lab Fees", "J Codes", "ASC Codes", "DRG Codes"})
        if (main->cmboCurrentView->findText(v) < 0)
            platform::addItem(main->cmboCurrentView, v);
    {
        // Blocking the selector's signals keeps its change handler from running, so only
        // PlaceForView acts on the view.
        const QSignalBlocker block(main->cmboCurrentView);
        main->cmboCurrentView->setCurrentIndex(c.view);
    }
    // A state the placement must change (or keep).
    main->CodeDetailFrame->setVisible(true);
    main->CodeDetailFrame->resize(platform::tw(kWidthBefore), main->CodeDetailFrame->height());
    main->btnMore->setVisible(true);
    main->btnMore->setText("<< Less");
    // Three different heights make it visible which grid the scroll bar was matched to.
    main->DBGrid1->resize(main->DBGrid1->width(), 111);
    main->DBGrid5->resize(main->DBGrid5->width(), 222);
    main->dbg->resize(main->dbg->width(), 333);

    main->PlaceForView();
    EXPECT_EQ(main->CodeDetailFrame->isVisibleTo(main), c.panelShown.value_or(true));
    EXPECT_EQ(main->CodeDetailFrame->width(), platform::tw(c.panelWidth.value_or(kWidthBefore)));
    EXPECT_EQ(main->txt(0)->isVisibleTo(main->CodeDetailFrame), c.detailShown);
    EXPECT_EQ(main->txt(1)->isVisibleTo(main->CodeDetailFrame), c.detailShown);
    EXPECT_EQ(main->btnMore->isVisibleTo(main->CodeDetailFrame), c.moreShown.value_or(true));
    if (c.panelWidth) {
        // Placement right-aligns the Help button, and the More button when it is shown, at the
        // panel width minus kPanelButtonInset. The More button's caption is also reset to "More
        // >>".
        const int inside = main->CodeDetailFrame->width() - platform::tw(frmMain::kPanelButtonInset);
        EXPECT_EQ(main->btnHelp->x() + main->btnHelp->width(), inside);
        if (c.moreShown.value_or(false)) {
            EXPECT_EQ(main->btnMore->x() + main->btnMore->width(), inside);
            EXPECT_EQ(main->btnMore->text(), "More >>");
        }
    }
    const platform::DBGrid* grids[] = {main->dbg,     main->DBGrid1, main->DBGrid2,
                                       main->DBGrid3, main->DBGrid4, main->DBGrid5};
    EXPECT_EQ(main->dbgscroll->height(), grids[c.grid]->height());
}

INSTANTIATE_TEST_SUITE_P(Views, PlacementTest,
                         ::testing::Values(PlacementCase{0, true, 3105, true, true, 0},
                                           PlacementCase{1, true, 3105, true, true, 0},
                                           PlacementCase{2, std::nullopt, 11500, false, false, 1},
                                           PlacementCase{3, true, 3105, true, true, 2},
                                           PlacementCase{4, false, std::nullopt, false, false, 3},
                                           PlacementCase{5, false, std::nullopt, false, false, 4},
                                           PlacementCase{6, false, std::nullopt, false, std::nullopt, 5}));

// ---- The data date.

struct DateCase {
    const char* name;
    // This SQL statement sets, empties or removes the dataupdate parameter before activation.
    const char* sql;  // what the parameter row holds
    bool message;
};

class DataDateTest : public ActivateTest, public ::testing::WithParamInterface<DateCase> {};

TEST_P(DataDateTest, AsksForAnUpdateOnlyForOldOrUndatedData)
{
    db().Execute(GetParam().sql);
    if (GetParam().message)
        seam.expectMsgBox(kUpdateMessage, vbOKOnly);
    main->Form_Activate();
    // size() is unsigned, so the expected counts are written as 1u and 0u.
    EXPECT_EQ(seam.messages().size(), GetParam().message ? 1u : 0u);
    if (GetParam().message) {
        // Every activation asks again.
        seam.expectMsgBox(kUpdateMessage, vbOKOnly);
        main->Form_Activate();
    }
}

// The cases set the boundary at a whole day: a time late on the preceding day still asks, while
// the day itself, a later date or NULL do not. A missing row or text that is not a date asks as
// well.
INSTANTIATE_TEST_SUITE_P(Dates, DataDateTest,
                         ::testing::Values(DateCase{"DayBefore", "UPDATE PARMS_CL SET dataupdate = '2003-12-03'", true},
                                           DateCase{"LateThatDayBefore",
                                                    "UPDATE PARMS_CL SET dataupdate = '2003-12-03 23:59:00'", true},
                                           DateCase{"TheDay", "UPDATE PARMS_CL SET dataupdate = '2003-12-04'", false},
                                           DateCase{"Later", "UPDATE PARMS_CL SET dataupdate = '2014-01-01'", false},
                                           DateCase{"Null", "UPDATE PARMS_CL SET dataupdate = NULL", false},
                                           DateCase{"NoRow", "DELETE FROM PARMS_CL", true},
                                           DateCase{"NotADate", "UPDATE PARMS_CL SET dataupdate = 'soon'", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ActivateTest, ADataDateThatCannotBeReadIsThatFailureSaidOnceARun)
{
    // Renaming the table makes the read fail; the failure's own message must name PARMS_CL and
    // must differ from kUpdateMessage.
    db().Execute("ALTER TABLE PARMS_CL RENAME TO PARMS_OLD");
    seam.answerMsgBox(vbOK);
    main->Form_Activate();
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_NE(seam.messages()[0], kUpdateMessage);
    EXPECT_TRUE(seam.messages()[0].contains("parms_cl", Qt::CaseInsensitive)) << qPrintable(seam.messages()[0]);
    // The failure is reported only once per run, so a second activation adds nothing.
    main->Form_Activate();
    EXPECT_EQ(seam.messages().size(), 1);
    // The table's name is restored at the end of the test.
    db().Execute("ALTER TABLE PARMS_OLD RENAME TO PARMS_CL");
}

}  // namespace
