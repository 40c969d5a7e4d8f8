/*
 * Tests the fee-scale settings window and the locality window it opens, on the full sample with
 * the fixture's two sessions. Apply (Command1 index 1) refuses the whole write if any number box
 * fails to parse. Otherwise it writes the current session's row and sets setchk to "1", and the
 * main window recomputes its factor and fees at its next Form_Activate. Cancel (index 0) and
 * refused input leave the row as it was, and Restore Defaults (index 2) fills the window from the
 * "Default" session. Locality changes go through changeLocality, whose script drives frmLocation
 * modally. Its choice reaches GEOLOC, the ZIP code and PARMS_CL's CARRIER and Loc only when the
 * settings window itself is applied.
 */
#include "sessions/KelvaFixture.h"

#include "support/ReadableTexts.h"

#include "db/feequery.h"
#include "main/frmPlimView.h"

#include <QApplication>
#include <QSignalBlocker>
#include <QTest>
#include <optional>

namespace {

using platform::checkValue;

// Message texts compared word for word with the message boxes the seam records.
const QString kNotANumber = QStringLiteral("All boxes must have a number");
const QString kRestored = QStringLiteral(
    "This screen has been updated to show your initial default settings.  Click 'OK' to close this message then "
    "'Apply' to make these changes to the main screen or 'Cancel' to return with no update.");
const QString kUnchecked = QStringLiteral(
    "You have unchecked the work adjuster.  By doing so, KELVA Morvex will not calculate accurate Medicare fee "
    "schedules. We allow users to remove the work adjuster for calculating private pay fee schedules that "
    "specifically exclude this factor.");

class KelvaTest : public KelvaFixture {
protected:
    KelvaTest() : KelvaFixture(testsupport::SampleSize::Full) {}
    // The NPart fee of the main grid's current row, read as a number.
    double fee() { return main->Data1.Recordset().Fields(db::feecol::NPart).Value().toDouble(); }
    QString code() { return main->Data1.Recordset()["CODEMOD"].Value().toString(); }
    bool isOpen() { return platform::forms().isLoaded<frmKelva>(); }
    // CARRIER and Loc of a locality of LOCATION.
    QStringList carrierOf(const QString& state, const QString& desc)
    {
        dao::Database d = db();
        // The first LOCATION row for the state and description. It returns CARRIER and LOCCODE in
        // the order storedCarrier returns PARMS_CL's CARRIER and Loc, so the two lists compare
        // directly.
        dao::Recordset rs =
            d.OpenRecordset("SELECT CARRIER, LOCCODE FROM LOCATION WHERE STATE = ? AND \"DESC\" = ?", {state, desc});
        return {rs[0].Value().toString(), rs[1].Value().toString()};
    }
    QStringList storedCarrier() { return {parms("CARRIER").toString(), parms("Loc").toString()}; }
};

TEST_F(KelvaTest, OpensOnTheSessionWithItsValuesTextsAndHelp)
{
    // Set to -1 to check that opening the settings closes the quick view and clears the flag.
    g().PlimViewActive = -1;
    frmKelva& w = open();
    EXPECT_EQ(w.Caption(), g().AppTitle + " Settings");
    EXPECT_EQ(g().PlimViewActive, 0);
    EXPECT_FALSE(platform::forms().isLoaded<frmPlimView>());
    EXPECT_EQ(w.dspSession->text(), "Sample");
    EXPECT_EQ(w.Text1->text(), "NEW YORK - MANHATTAN");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(w.Text2(i)->text(), main->Text2(i)->text()) << i;
    // The factor and the three GPCI boxes open with the texts the main window's panel shows.
    EXPECT_EQ(w.kelvacf->text(), main->kelvacf->text());
    // The adjustment opens as "0" and its box is hidden.
    EXPECT_EQ(w.cfadjust->text(), "0");
    EXPECT_EQ(w.lbl(8)->text(), "2014 KELVA Conversion Factor (CF):");
    EXPECT_EQ(w.lbl(0)->text(), "Apply .8806 Work Adjuster:");
    EXPECT_EQ(checkValue(w.Check2), 1);
    EXPECT_FALSE(w.cfadjust->isVisibleTo(&w));
    // No ZIP code: no date, no HPSA text, the hint.
    EXPECT_EQ(w.Text2(3)->text(), "");
    EXPECT_EQ(w.Text2(4)->text(), "");
    EXPECT_EQ(w.gpcitxt(5)->text(), "");
    EXPECT_TRUE(w.txtHint->isVisibleTo(&w));
    EXPECT_TRUE(w.FrameHpsa->isEnabled());
    EXPECT_TRUE(seam.messages().isEmpty());

    // Each help button makes one Help call with its own flags, and both name the program's help
    // file.
    w.Command3_Click();
    w.Command4_Click();
    const auto help = seam.calls("Help");
    ASSERT_EQ(help.size(), 2u);
    EXPECT_EQ(help[0].flags, 1070);
    EXPECT_EQ(help[1].flags, 1140);
    EXPECT_TRUE(help[0].text.endsWith("morvex.chm"));
}

TEST_F(KelvaTest, ShowsTheSessionsZipCodeIndicatorAndQuarter)
{
    // With a ZIP code and indicator "R", the window shows the code, the HPSA text with the letter
    // in quotes, and a quarter derived from ZPLC's Version; the hint is hidden.
    setSession("selectzip = '01155', rualind = 'R'");
    {
        frmKelva& w = open();
        EXPECT_EQ(w.Text2(3)->text(), "01155");
        EXPECT_EQ(w.gpcitxt(5)->text(), "HPSA \"R\" Area");
        EXPECT_EQ(w.Text2(4)->text(), "1st Qtr 2014");
        EXPECT_FALSE(w.txtHint->isVisibleTo(&w));
        // Closed with Cancel so the reopening below reads the changed row.
        w.Command1_Click(0);
        settle();
    }
    // An empty indicator is none; a version ending in another digit gives no date.
    setSession("rualind = ''");
    db().Execute("UPDATE ZPLC SET Version = '20145'");
    frmKelva& w = open();
    EXPECT_EQ(w.gpcitxt(5)->text(), "Not HPSA");
    EXPECT_EQ(w.Text2(4)->text(), "");
}

TEST_F(KelvaTest, AnAdjustmentOfFiveIsStoredAsAFractionAndScalesTheFactorAfterActivation)
{
    const double before = fee();
    frmKelva& w = open();
    // An adjustment of "5" is divided by 100 and stored as 0.05. The main window shows it as "5 %"
    // and keeps 99213 as the code to return to.
    platform::setText(w.cfadjust, "5");
    w.Command1_Click(1);
    EXPECT_FALSE(isOpen());
    EXPECT_TRUE(seam.messages().isEmpty());
    EXPECT_DOUBLE_EQ(session("CURCONVA").toDouble(), 0.05);
    EXPECT_EQ(main->cfadjust->text(), "5 %");
    EXPECT_EQ(main->setchk->text(), "1");
    EXPECT_EQ(g().strCurrentCodemod, "99213");

    // At activation, the factor becomes 1.05 times the stored CURCONVF, and the same code's fee
    // grows by the same 5 percent, within a cent and a tenth for rounding.
    main->Form_Activate();
    EXPECT_EQ(main->setchk->text(), "0");
    EXPECT_DOUBLE_EQ(g().ConvFactor, 1.05 * session("CURCONVF").toDouble());
    EXPECT_EQ(code(), "99213");
    EXPECT_NEAR(fee(), before * 1.05, 0.011);
}

TEST_F(KelvaTest, FactorAndAdjustmentTextsAreStoredOrRefusedWhole)
{
    struct Case {
        const char* text;
        // Empty means the text is refused; otherwise it holds the value stored. An adjustment is
        // divided by 100: "36.0666" stores 0.360666, and "-5" stores -0.05.
        std::optional<double> factor;  // none: refused
        std::optional<double> adjust;
    };
    // An empty factor is refused, but an empty adjustment is stored as 0. Surrounding blanks are
    // trimmed, and negatives are accepted.
    const Case cases[] = {{"", std::nullopt, 0.0}, {"abc", std::nullopt, std::nullopt},
                          {"0", 0.0, 0.0},         {"36.0666", 36.0666, 0.360666},
                          {" 35.8 ", 35.8, 0.358}, {"-5", -5.0, -0.05}};
    for (const Case& c : cases) {
        for (const bool factorBox : {true, false}) {
            SCOPED_TRACE(std::string(c.text) + (factorBox ? " as factor" : " as adjustment"));
            // Each round resets the row and the main window's state, then takes snapshots. A
            // refused Apply must leave the row, the panel texts, Check1, setchk and the saved code
            // all as they were.
            setSession("CURCONVF = 35.8228, CURCONVA = 0.02");
            main->LoadSessionSettings();
            platform::setText(main->setchk, "0");
            g().strCurrentCodemod.clear();
            const QString row = sessionRow();
            const QString panel = main->kelvacf->text() + "|" + main->Text2(0)->text();
            const int check = checkValue(main->Check1);
            frmKelva& w = open();
            platform::setText(factorBox ? w.kelvacf : w.cfadjust, QString::fromLatin1(c.text));
            const std::optional<double> expected = factorBox ? c.factor : c.adjust;
            if (!expected)
                seam.expectMsgBox(kNotANumber, vbOKOnly);
            w.Command1_Click(1);
            if (expected) {
                EXPECT_FALSE(isOpen());
                EXPECT_NEAR(session(factorBox ? "CURCONVF" : "CURCONVA").toDouble(), *expected, 1e-12);
                EXPECT_EQ(main->setchk->text(), "1");
            } else {
                ASSERT_TRUE(isOpen());
                EXPECT_EQ(sessionRow(), row);
                EXPECT_EQ(main->kelvacf->text() + "|" + main->Text2(0)->text(), panel);
                EXPECT_EQ(checkValue(main->Check1), check);
                EXPECT_EQ(main->setchk->text(), "0");
                EXPECT_EQ(g().strCurrentCodemod, "");
                // After a refusal the window is still open and must be cancelled before the next
                // round.
                w.Command1_Click(0);
            }
            settle();
        }
    }
}

TEST_F(KelvaTest, AnEmptiedOrTextGpciBoxIsRefused)
{
    const QString row = sessionRow();
    // Unlike the adjustment, a GPCI box may not be empty; both texts leave the row untouched.
    for (const char* text : {"", "x1"}) {
        frmKelva& w = open();
        platform::setText(w.Text2(1), QString::fromLatin1(text));
        seam.expectMsgBox(kNotANumber, vbOKOnly);
        w.Command1_Click(1);
        EXPECT_TRUE(isOpen());
        EXPECT_EQ(sessionRow(), row);
        w.Command1_Click(0);
        settle();
    }
}

TEST_F(KelvaTest, TheSessionsZipCodeStaysUnlessAnotherLocalityIsApplied)
{
    setSession("selectzip = '01155', rualind = 'R'");
    // The stored ZIP code and indicator, joined with a slash.
    auto zip = [&] { return session("selectzip").toString() + "/" + session("rualind").toString(); };

    // Applied without the locality window.
    open().Command1_Click(1);
    settle();
    EXPECT_EQ(zip(), "01155/R");

    // Applied after cancelling it, a state and a ZIP code chosen there.
    {
        frmKelva& w = open();
        // Whatever is chosen in a cancelled locality window leaves the locality and the ZIP code
        // of the settings window as they were.
        changeLocality(w, [](frmLocation& l) {
            chooseState(l, "ALABAMA");
            typeZip(l, "00601");
            cancel(l);
        });
        EXPECT_EQ(w.Text1->text(), "NEW YORK - MANHATTAN");
        EXPECT_EQ(w.Text2(3)->text(), "01155");
        w.Command1_Click(1);
        settle();
    }
    EXPECT_EQ(zip(), "01155/R");
    EXPECT_EQ(session("GEOLOC").toString(), "NEW YORK - MANHATTAN");

    // A ZIP code without an indicator, looked up after one with "R", is not HPSA and replaces both.
    {
        frmKelva& w = open();
        changeLocality(w, [](frmLocation& l) {
            // The second lookup replaces the first. Its ZIP code has no indicator, so the shown
            // text is "Not HPSA" and rualind is written as NULL, not "R".
            typeZip(l, "01311");
            typeZip(l, "00601");
            apply(l);
        });
        EXPECT_EQ(w.Text2(3)->text(), "00601");
        EXPECT_EQ(w.gpcitxt(5)->text(), "Not HPSA");
        EXPECT_EQ(w.Text2(4)->text(), "1st Qtr 2014");
        EXPECT_EQ(w.Text1->text(), "PUERTO RICO - PUERTO RICO");
        w.Command1_Click(1);
        settle();
    }
    EXPECT_EQ(session("selectzip").toString(), "00601");
    EXPECT_TRUE(session("rualind").isNull());
    EXPECT_EQ(session("GEOLOC").toString(), "PUERTO RICO - PUERTO RICO");

    // A ZIP code with an indicator.
    {
        frmKelva& w = open();
        changeLocality(w, [](frmLocation& l) {
            typeZip(l, "01155");
            apply(l);
        });
        EXPECT_EQ(w.gpcitxt(5)->text(), "HPSA \"R\" Area");
        w.Command1_Click(1);
        settle();
    }
    EXPECT_EQ(zip(), "01155/R");

    // A state stores neither.
    {
        frmKelva& w = open();
        changeLocality(w, [](frmLocation& l) {
            // Choosing a state clears the ZIP code and indicator, and Apply writes both as NULL.
            chooseState(l, "ALABAMA");
            apply(l);
        });
        EXPECT_EQ(w.Text2(3)->text(), "");
        EXPECT_EQ(w.gpcitxt(5)->text(), "");
        EXPECT_TRUE(w.txtHint->isVisibleTo(&w));
        w.Command1_Click(1);
        settle();
    }
    EXPECT_TRUE(session("selectzip").isNull());
    EXPECT_TRUE(session("rualind").isNull());
    EXPECT_EQ(session("GEOLOC").toString(), "ALABAMA - STATEWIDE");
    // The wizard's values are not the settings window's.
    EXPECT_EQ(g().SelectedZip, "");
    EXPECT_EQ(g().RuralInd, "");
}

TEST_F(KelvaTest, CarrierAndLocalityFollowOnlyTheStoredLocality)
{
    // first holds the carrier and locality the fixture's first session started with.
    const QStringList manhattan = storedCarrier();
    ASSERT_EQ(manhattan, (QStringList{first.carrier, first.loc}));
    const QString row = sessionRow();

    // A locality applied there and the settings cancelled: nothing changes.
    {
        frmKelva& w = open();
        // Applied in the locality window but cancelled in the settings window: PARMS_CL and the
        // session row stay as they were.
        changeLocality(w, [&](frmLocation& l) {
            chooseState(l, "ALABAMA");
            apply(l);
        });
        EXPECT_EQ(storedCarrier(), manhattan);
        w.Command1_Click(0);
        settle();
    }
    EXPECT_EQ(storedCarrier(), manhattan);
    EXPECT_EQ(sessionRow(), row);

    // Applied: the stored locality's.
    {
        frmKelva& w = open();
        changeLocality(w, [&](frmLocation& l) {
            chooseState(l, "ALABAMA");
            apply(l);
        });
        // Only this Apply writes the chosen locality's CARRIER and Loc into PARMS_CL and its text
        // into the main window's Label4.
        w.Command1_Click(1);
        settle();
    }
    EXPECT_EQ(storedCarrier(), carrierOf("ALABAMA", "STATEWIDE"));
    EXPECT_EQ(main->Label4->text(), "ALABAMA - STATEWIDE");
    EXPECT_EQ(g().CurSesName, "Sample");

    // Restore Defaults applied: the "Default" locality's (Manhattan, as the first run left it).
    {
        frmKelva& w = open();
        // Restore Defaults shows Manhattan at once, but CARRIER and Loc change only with the Apply
        // that follows.
        seam.expectMsgBox(kRestored, vbOKOnly);
        w.Command1_Click(2);
        EXPECT_EQ(w.Text1->text(), "NEW YORK - MANHATTAN");
        EXPECT_EQ(storedCarrier(), carrierOf("ALABAMA", "STATEWIDE"));
        w.Command1_Click(1);
        settle();
    }
    EXPECT_EQ(storedCarrier(), manhattan);
    EXPECT_EQ(session("GEOLOC").toString(), "NEW YORK - MANHATTAN");
}

TEST_F(KelvaTest, RestoreDefaultsThenCancelKeepsTheRowButTheWorkAdjuster)
{
    // The work adjuster is off, so opening shows the unchecked-adjuster message and sets
    // WorkAdjuster to 1.0.
    setSession("CURUSEADJ = 0, CURCONVA = 0.1, selectzip = '01155', rualind = 'R'");
    const QString row = sessionRow();
    seam.expectMsgBox(kUnchecked, vbOKOnly);
    frmKelva& w = open();
    EXPECT_EQ(checkValue(w.Check2), 0);
    EXPECT_EQ(g().WorkAdjuster, 1.0);
    EXPECT_EQ(sessionRow(), row);  // stored again unchanged

    seam.expectMsgBox(kRestored, vbOKOnly);
    // Restore Defaults ticks the adjuster, clears the adjustment and the ZIP code, and writes
    // CURUSEADJ at once.
    w.Command1_Click(2);
    EXPECT_EQ(checkValue(w.Check2), 1);
    EXPECT_EQ(w.cfadjust->text(), "0");
    EXPECT_EQ(w.Text2(3)->text(), "");
    EXPECT_TRUE(w.txtHint->isVisibleTo(&w));
    EXPECT_TRUE(session("CURUSEADJ").toBool());
    w.Command1_Click(0);
    EXPECT_FALSE(isOpen());
    // Cancel does not undo the written adjuster. Clearing that flag again gives back the original
    // row, so nothing else was written.
    EXPECT_TRUE(session("CURUSEADJ").toBool());
    db().Execute("UPDATE SESSIONS SET CURUSEADJ = 0 WHERE Session = 'Sample'");
    EXPECT_EQ(sessionRow(), row);
}

// Left open across a session switch, the window shows the session switched to (what was typed for the other
// one is dropped) and its Apply writes that session, which the main window shows.
TEST_F(KelvaTest, TheWindowFollowsASwitchAndWritesTheSessionNowCurrent)
{
    frmKelva& w = open();
    const QString sampleRow = sessionRow("Sample");
    platform::setText(w.cfadjust, "7");
    // Switching the main window's combo reloads the open window from "Coast"; the "7" typed for
    // Sample is gone.
    choose("Coast");
    ASSERT_EQ(g().CurSesName, "Coast");
    EXPECT_EQ(w.dspSession->text(), "Coast");
    EXPECT_EQ(w.cfadjust->text(), "0");
    EXPECT_EQ(w.Text1->text(), main->Label4->text());
    EXPECT_EQ(w.sessionTable(), g().CurSesTab);

    platform::setText(w.cfadjust, "5");
    changeLocality(w, [&](frmLocation& l) {
        chooseState(l, "ALABAMA");
        apply(l);
    });
    // Apply writes the session now current, so Coast gets 0.05 and Alabama, Sample's row is
    // unchanged, and the main window takes the new adjustment.
    w.Command1_Click(1);
    EXPECT_FALSE(isOpen());
    EXPECT_DOUBLE_EQ(session("CURCONVA", "Coast").toDouble(), 0.05);
    EXPECT_EQ(session("GEOLOC", "Coast").toString(), "ALABAMA - STATEWIDE");
    EXPECT_EQ(sessionRow("Sample"), sampleRow);
    EXPECT_EQ(main->Label4->text(), "ALABAMA - STATEWIDE");
    EXPECT_DOUBLE_EQ(g().ConvFactorAdj, 0.05);
    EXPECT_EQ(main->setchk->text(), "1");
}

// After an Apply the main window re-queries its grid at its activation: a code whose first keys come in while
// that settles and the rest after it is looked up whole and stays.
TEST_F(KelvaTest, ACodeTypedWhileAnApplySettlesStays)
{
    // Starts on another code, so the code typed later is a real move.
    goToCode(*main, "00100");
    bool typed = false;
    frmKelva& w = open();
    platform::setText(w.kelvacf, "40");
    w.Command1_Click(1);
    ASSERT_EQ(main->setchk->text(), "1");
    // Runs during a turn of the event loop inside the activation, typing the first three
    // characters while the grid re-queries.
    seam.onDoEvents([&] {
        platform::setText(main->Text1(0), "992");
        typed = true;
    });
    main->Form_Activate();
    // Keys that no turn of the loop took during the activation come in at the next one.
    if (!typed)
        seam.DoEvents();
    ASSERT_TRUE(typed);
    // The rest is appended, and the whole code 99214 is looked up, not just its first keys. The
    // applied factor of 40 becomes the base factor.
    main->Text1(0)->insert("14");
    EXPECT_EQ(main->Text1(0)->text().trimmed(), "99214");
    EXPECT_EQ(main->Data1.Recordset()["CODEMOD"].Value().toString(), "99214");
    EXPECT_EQ(g().BaseConvFactor, 40);
    EXPECT_TRUE(seam.messages().isEmpty()) << qPrintable(seam.messages().join(" | "));
}

TEST_F(KelvaTest, TheOppsViewLeavesOnlyTheLocality)
{
    {
        // Signals are blocked, so only the combo's text changes and no slot connected to it runs.
        const QSignalBlocker block(main->cmboCurrentView);
        main->cmboCurrentView->setCurrentIndex(1);
    }
    ASSERT_EQ(main->cmboCurrentView->currentText(), "KELVA OPPS");
    frmKelva& w = open();
    // In the OPPS view, the HPSA and factor frames and Restore Defaults are disabled; the locality
    // button and Apply stay enabled.
    EXPECT_FALSE(w.FrameHpsa->isEnabled());
    EXPECT_FALSE(w.FrameFactors->isEnabled());
    EXPECT_FALSE(w.Command1(2)->isEnabled());
    EXPECT_TRUE(w.Command2->isEnabled());
    EXPECT_TRUE(w.Command1(1)->isEnabled());
}

TEST_F(KelvaTest, TheSettingsMenuOpensTheWindowModally)
{
    seam.onModal<frmKelva>([](frmKelva& w) {
        EXPECT_EQ(w.dspSession->text(), "Sample");
        w.Command1_Click(0);
    });
    // The window is unloaded after Cancel, but getByName can still load it by name.
    main->mnuSettings_Click(1);
    EXPECT_FALSE(isOpen());
    EXPECT_NE(platform::forms().getByName("frmKelva"), nullptr);
}

// A factor wider than its box, typed and applied, shows in the window opened again whole or as marks with the
// whole factor as tooltip, never its tail; so do the GPCIs.
TEST_F(KelvaTest, WideValuesShowWholeOrAsMarksWhenTheWindowOpensAgain)
{
    // Both factors are wider than their box; each round types one, applies it and reopens the
    // window.
    for (const QString factor : {"123456789.125", "1000000.5"}) {
        SCOPED_TRACE(factor.toStdString());
        frmKelva& w = open();
        w.Show();
        w.kelvacf->setFocus();
        w.kelvacf->selectAll();
        // Typed as keys over the selected text, then applied with a real mouse click, as a clerk
        // would.
        QTest::keyClicks(w.kelvacf, factor);
        QTest::mouseClick(w.Command1(1), Qt::LeftButton);
        settle();
        ASSERT_FALSE(isOpen());
        ASSERT_DOUBLE_EQ(session("CURCONVF").toDouble(), factor.toDouble());
        // Wide GPCIs are written straight into the row, so the reopened window must show them as
        // well.
        setSession("CURWORKGPCI = 1000000.125, CURPRACGPCI = 123456789.125");

        frmKelva& again = open();
        again.Show();
        QApplication::processEvents();
        ASSERT_EQ(again.kelvacf->text(), factor);
        // Focus is not on the factor box when the window opens, so the box shows the amount rather
        // than an edit in progress.
        ASSERT_NE(again.focusWidget(), again.kelvacf);
        for (QLineEdit* box : {again.kelvacf, again.Text2(0), again.Text2(1), again.Text2(2)})
            EXPECT_EQ(testsupport::amountShownWrongly(box), QString()) << qPrintable(box->objectName());
        again.Command1_Click(0);
        settle();
    }
}

// ---- The locality window.

class LocationTest : public KelvaTest {};

TEST_F(LocationTest, OpensOnTheNationalValuesWithItsTexts)
{
    frmKelva& w = open();
    // Set after the settings window opens, so it is the locality window that clears it.
    g().PlimViewActive = -1;
    changeLocality(w, [](frmLocation& l) {
        EXPECT_EQ(l.Caption(), g().AppTitle + " KELVA Morvex Locality Selection");
        EXPECT_EQ(g().PlimViewActive, 0);
        EXPECT_EQ(l.Frame2->title(), "Available State Locations:");
        EXPECT_EQ(l.btn(2)->text(), "&Apply");
        EXPECT_EQ(l.btn(0)->text(), "&Cancel");
        EXPECT_FALSE(l.Label3->isHidden());
        EXPECT_EQ(l.cmb->itemText(0), " National Values");
        EXPECT_EQ(l.cmb->currentIndex(), 0);
        EXPECT_EQ(l.lst->text(), "NATIONAL VALUES");
        EXPECT_EQ(l.Label2->text(), "Click on APPLY button below to select this item.");
        EXPECT_EQ(l.lblHelp(0)->text(), "Select a state from the available items in the list above.");
        // National Values starts selected and can be applied at once; each of the three GPCIs
        // becomes 1.
        EXPECT_TRUE(applyEnabled(l));
        apply(l);
    });
    EXPECT_EQ(w.Text1->text(), "NATIONAL VALUES");
    for (int i = 0; i < 3; ++i) {
        double v = 0;
        // The GPCI texts are parsed as numbers, since their formatting may differ from "1".
        ASSERT_TRUE(dao::parseNumber(w.Text2(i)->text(), &v)) << qPrintable(w.Text2(i)->text());
        EXPECT_EQ(v, 1.0);
    }
}

TEST_F(LocationTest, ApplyWaitsForARowWhereThereAreSeveral)
{
    frmKelva& w = open();
    changeLocality(w, [](frmLocation& l) {
        // California has several localities: Apply is disabled and clicking it does nothing until
        // a row is chosen. A one-locality state such as Alabama is chosen and applicable at once,
        // and returning to California disables Apply again.
        chooseState(l, "CALIFORNIA");
        EXPECT_EQ(l.lst->text(), "Select from the items below.");
        EXPECT_EQ(l.Label2->text(),
                  "Click anywhere on the row for the desired area then click the APPLY button "
                  "below to update this session.");
        EXPECT_FALSE(applyEnabled(l));
        apply(l);  // does nothing
        EXPECT_TRUE(platform::forms().isLoaded<frmLocation>());
        chooseRow(l, 1);
        EXPECT_TRUE(applyEnabled(l));
        EXPECT_TRUE(l.lst->text().startsWith("CALIFORNIA - "));
        chooseState(l, "ALABAMA");
        EXPECT_EQ(l.lst->text(), "ALABAMA - STATEWIDE");
        EXPECT_TRUE(applyEnabled(l));
        chooseState(l, "CALIFORNIA");
        EXPECT_FALSE(applyEnabled(l));
        cancel(l);
    });
    EXPECT_EQ(w.Text1->text(), "NEW YORK - MANHATTAN");
}

TEST_F(LocationTest, ZipCodesNotFoundOrWithoutALocalityChooseNothing)
{
    // Adds ZIP 99998 with a carrier and locality for which the grid then shows no rows.
    db().Execute("INSERT INTO ZPLC (ZIPCODE, CARRIER, LOCALITY, Version) VALUES ('99998', '99999', '99', '20141')");
    frmKelva& w = open();
    changeLocality(w, [&](frmLocation& l) {
        typeZip(l, "0115");  // four characters: nothing
        EXPECT_EQ(l.lst->text(), "NATIONAL VALUES");
        seam.expectMsgBox("Zip Code entered not found", vbOKOnly);
        // An unknown ZIP code raises the not-found message and keeps National Values chosen and
        // applicable.
        typeZip(l, "00000");
        EXPECT_EQ(l.lst->text(), "NATIONAL VALUES");
        EXPECT_TRUE(applyEnabled(l));
        typeZip(l, "99998");
        EXPECT_EQ(l.DBGrid1->model()->rowCount(), 0);
        EXPECT_EQ(l.lst->text(), "Select from the items below.");
        EXPECT_FALSE(applyEnabled(l));
        apply(l);
        EXPECT_TRUE(platform::forms().isLoaded<frmLocation>());
        cancel(l);
    });
    EXPECT_EQ(w.Text1->text(), "NEW YORK - MANHATTAN");
    // Nothing typed in the cancelled window reaches the settings window's ZIP code.
    EXPECT_EQ(w.Text2(3)->text(), "");
}

}  // namespace
