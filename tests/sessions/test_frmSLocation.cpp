/*
 * Tests the locality-selection window against the first-run fixture. Each test loads the window
 * and drives it by choosing a state in the combo, typing a ZIP code, or moving or clicking the
 * grid's current row. It then checks the choice line `lst`, whether Continue is enabled, and what
 * the globals `g()` and the parameter row `parms` hold. Most steps call the window's handlers
 * directly. The ZIP-key test and the last test send real keys and clicks instead. Tests of
 * Continue and Back load the `FirstTime` wizard first, so the window has a wizard to fill in or
 * reset.
 */
#include "sessions/FirstRunFixture.h"

#include "app/FirstTime.h"
#include "platform/forms/controls.h"
#include "sessions/frmSLocation.h"

#include <QSignalSpy>
#include <QTest>

namespace {

class frmSLocationTest : public FirstRunFixture {
protected:
    frmSLocation& open() { return load<frmSLocation>(); }
    void chooseState(frmSLocation& w, const QString& state)
    {
        // The item is found by its displayed text, so the name must match a combo entry exactly,
        // including the leading space of " National Values".
        platform::setListIndex(w.cmb, w.cmb->findText(state));  // runs cmb_Click
    }
    void typeZip(frmSLocation& w, const QString& zip)
    {
        // Setting the text alone looks nothing up; the lookup belongs to the key-up handler, which
        // is then called by hand with key code 0 and no shift state.
        w.Text1->setText(zip);
        int key = 0;
        w.Text1_KeyUp(key, 0);
    }
    // Moves the grid's current cell to column 2 of the given row, as the keyboard or a click
    // would, without calling `DBGrid1_Click`.
    void chooseRow(frmSLocation& w, int row) { w.DBGrid1->setCurrentIndex(w.DBGrid1->model()->index(row, 2)); }
    // Continue is entry 2 of the `btn` control array and Back is entry 0, as the opening test
    // checks.
    bool continueEnabled(frmSLocation& w) { return w.btn(2)->isEnabled(); }
};

TEST_F(frmSLocationTest, OpensWithEveryLocalityListedAndNothingChosen)
{
    frmSLocation& w = open();
    EXPECT_EQ(w.Caption(), "KELVA Morvex Initial Location Selection");
    EXPECT_EQ(w.Frame2->title(), "Locality Selection:");
    EXPECT_EQ(w.btn(2)->text(), "&Continue");
    EXPECT_EQ(w.btn(0)->text(), "&Back");
    EXPECT_TRUE(w.Label3->isHidden());
    EXPECT_FALSE(continueEnabled(w));
    // The fixture holds four state entries and six locality rows, and the unfiltered grid shows
    // all six until a state or ZIP code narrows it.
    EXPECT_EQ(w.cmb->count(), 4);
    EXPECT_EQ(w.cmb->itemText(0), " National Values");
    // An index of -1 means no state is chosen yet, so Continue starts disabled.
    EXPECT_EQ(w.cmb->currentIndex(), -1);
    EXPECT_EQ(w.DBGrid1->model()->rowCount(), 6);
    EXPECT_EQ(w.lst->text(), "No items selected.  Select from the items below.");
    EXPECT_FALSE(w.Frame1->isHidden());
    EXPECT_EQ(w.lblHelp(0)->text(),
              "Select a state using the drop down box above.  After installation you may "
              "reset KELVA Morvex to any U.S. locality.");
    EXPECT_EQ(w.lblHelp(1)->text(), "");
    EXPECT_EQ(w.lblHelp(2)->text(), "Click on \"Cancel\" to return without any changes.");
    EXPECT_EQ(w.DBGrid1->Columns(5).Caption(), "LOC CODE");
}

TEST_F(frmSLocationTest, ARowOfTheFullListCanBeChosenWithoutAState)
{
    frmSLocation& w = open();
    // Moving the row fills the choice line, but on the unfiltered list Continue waits for
    // `DBGrid1_Click`.
    chooseRow(w, 3);  // keyboard or mouse: the current row moves before any choice
    EXPECT_EQ(w.lst->text(), "CALIFORNIA - SAN FRANCISCO");
    EXPECT_FALSE(continueEnabled(w));
    w.DBGrid1_Click();
    EXPECT_TRUE(continueEnabled(w));
}

TEST_F(frmSLocationTest, AStateWithOneLocalityIsChosenAtOnce)
{
    frmSLocation& w = open();
    chooseState(w, "ALABAMA");
    // With a single locality there is nothing to pick, so the grid frame is hidden and the row is
    // chosen at once.
    EXPECT_TRUE(w.Frame1->isHidden());
    EXPECT_EQ(w.lst->text(), "ALABAMA - STATEWIDE");
    EXPECT_EQ(w.Label2->text(), "Click on the 'Continue' button to select this item.");
    EXPECT_TRUE(continueEnabled(w));

    chooseState(w, " National Values");
    // " National Values" filters the grid to its one row, which is chosen like any single-locality
    // state.
    EXPECT_EQ(w.DBGrid1->model()->rowCount(), 1);
    EXPECT_EQ(w.lst->text(), "NATIONAL VALUES");
    EXPECT_TRUE(continueEnabled(w));
}

TEST_F(frmSLocationTest, SeveralLocalitiesWaitForARowEvenAfterAnEarlierChoice)
{
    frmSLocation& w = open();
    chooseState(w, "ALABAMA");
    ASSERT_TRUE(continueEnabled(w));
    chooseState(w, "CALIFORNIA");
    // Choosing a state with three localities clears the earlier ALABAMA choice instead of keeping
    // it.
    EXPECT_EQ(w.DBGrid1->model()->rowCount(), 3);
    EXPECT_EQ(w.lst->text(), "Select from the items below.");
    EXPECT_EQ(w.Label2->text(),
              "Click anywhere on the row that applies to your area then click the 'Continue' button.");
    EXPECT_FALSE(continueEnabled(w));
    // Continue with nothing chosen leaves the window open and writes no CARRIER value into the
    // parameter row.
    w.btn_Click(2);  // refused while nothing is chosen
    EXPECT_TRUE(w.isLoaded());
    EXPECT_TRUE(parms("CARRIER").isNull());

    // Row 1 is REST OF CALIFORNIA, between LOS ANGELES and SAN FRANCISCO, so the rows are ordered
    // by description.
    chooseRow(w, 1);  // listed by description
    EXPECT_EQ(w.lst->text(), "CALIFORNIA - REST OF CALIFORNIA");
    EXPECT_TRUE(continueEnabled(w));

    // The first row, already current, is chosen by clicking it.
    chooseState(w, "CALIFORNIA");
    // Choosing the same state again resets the choice, even though the grid's current row may not
    // move.
    EXPECT_FALSE(continueEnabled(w));
    w.DBGrid1_Click();
    EXPECT_EQ(w.lst->text(), "CALIFORNIA - LOS ANGELES");
    EXPECT_TRUE(continueEnabled(w));
}

TEST_F(frmSLocationTest, ZipCodeFindsItsLocality)
{
    frmSLocation& w = open();
    // The grid keeps all six rows and `SelectedZip` stays empty, because only a five-character
    // code is looked up.
    typeZip(w, "3500");  // four characters: no lookup
    EXPECT_EQ(w.DBGrid1->model()->rowCount(), 6);
    EXPECT_TRUE(g().SelectedZip.isEmpty());

    typeZip(w, "35004");
    // A found ZIP code is stored with its rural indicator, and the grid is filtered to that code's
    // single locality, which is chosen at once.
    EXPECT_EQ(g().SelectedZip, "35004");
    EXPECT_EQ(g().RuralInd, "B");
    EXPECT_EQ(w.DBGrid1->model()->rowCount(), 1);
    EXPECT_EQ(w.lst->text(), "ALABAMA - STATEWIDE");
    EXPECT_TRUE(continueEnabled(w));
    // The lookup lets pending events run at least once while it works.
    EXPECT_GE(seam.doEventsCount(), 1);

    // An unknown ZIP code says so and leaves the choice as it was.
    seam.expectMsgBox("Zip Code entered not found", vbOKOnly);
    typeZip(w, "00000");
    EXPECT_EQ(w.lst->text(), "ALABAMA - STATEWIDE");
    EXPECT_EQ(g().SelectedZip, "35004");
    EXPECT_TRUE(continueEnabled(w));

    // A locality then taken from the state list is no longer the ZIP code's.
    chooseState(w, "NEW YORK");
    EXPECT_TRUE(g().SelectedZip.isEmpty());
    EXPECT_TRUE(g().RuralInd.isEmpty());
}

// Keys released in the ZIP box look a code up once: the Enter that dismissed the message, or any other key
// that leaves the five characters as they are, asks nothing again; an edited code is looked up anew.
TEST_F(frmSLocationTest, KeysThatLeaveTheZipCodeAsItWasLookNothingUp)
{
    frmSLocation& w = open();
    // The window must be shown, on tab 1 where the ZIP box lives, and focused, so that `QTest` key
    // events reach `Text1`.
    w.Show();
    w.SSTab1->setCurrentIndex(1);
    platform::SetFocus(w.Text1);
    // One message is expected for the whole sequence: the fifth "0" triggers it, and none of the
    // following keys changes the five characters.
    seam.expectMsgBox("Zip Code entered not found", vbOKOnly);
    QTest::keyClicks(w.Text1, "00000");
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Right, Qt::Key_Home, Qt::Key_Shift, Qt::Key_6})
        QTest::keyClick(w.Text1, key);  // the box takes no sixth character
    EXPECT_EQ(w.Text1->text(), "00000");

    seam.expectMsgBox("Zip Code entered not found", vbOKOnly);
    QTest::keyClick(w.Text1, Qt::Key_End);
    QTest::keyClick(w.Text1, Qt::Key_Backspace);
    // Backspace and "0" rebuild the same code, but it counts as edited, hence the second expected
    // message.
    QTest::keyClicks(w.Text1, "0");  // the same code typed again: looked up again

    QTest::keyClick(w.Text1, Qt::Key_Backspace);
    // After Backspace leaves four characters, select-all makes the typed code replace them instead
    // of being refused past five.
    w.Text1->selectAll();
    QTest::keyClicks(w.Text1, "35004");
    EXPECT_EQ(g().SelectedZip, "35004");
    EXPECT_EQ(w.lst->text(), "ALABAMA - STATEWIDE");
    w.Unload();
}

TEST_F(frmSLocationTest, AZipCodeWithoutALocalityRowOffersNothing)
{
    frmSLocation& w = open();
    chooseState(w, "ALABAMA");
    typeZip(w, "99999");
    // A ZIP code that matches no locality row empties the grid and drops the earlier ALABAMA
    // choice, so Continue is refused again.
    EXPECT_EQ(w.DBGrid1->model()->rowCount(), 0);
    EXPECT_EQ(w.lst->text(), "Select from the items below.");
    EXPECT_FALSE(continueEnabled(w));
    w.btn_Click(2);
    EXPECT_TRUE(w.isLoaded());
}

TEST_F(frmSLocationTest, ContinueFillsTheWizardAndTheParameterRow)
{
    // The wizard is loaded before the window, so Continue has a wizard whose fields it can fill.
    FirstTime& wizard = load<FirstTime>();
    frmSLocation& w = open();
    chooseState(w, "CALIFORNIA");
    // Row 2 of the CALIFORNIA rows is SAN FRANCISCO; its three factors, carrier and locality code
    // come from the fixture data.
    chooseRow(w, 2);
    w.btn_Click(2);
    EXPECT_FALSE(forms().isLoaded<frmSLocation>());
    EXPECT_EQ(wizard.CURWORKGPCI->text(), "1.068");
    EXPECT_EQ(wizard.CURPRACGPCI->text(), "1.464");
    EXPECT_EQ(wizard.CURMALPGPCI->text(), "0.49");
    EXPECT_EQ(wizard.GEOLOC->text(), "CALIFORNIA - SAN FRANCISCO");
    EXPECT_EQ(parms("CARRIER").toString(), "01112");
    EXPECT_EQ(parms("Loc").toString(), "05");
}

TEST_F(frmSLocationTest, BackAndTheCloseBoxReturnTheWizardToItsFirstPage)
{
    // Run once for Back and once for the close box, since both must undo the same things.
    for (const bool closeBox : {false, true}) {
        FirstTime& wizard = load<FirstTime>();
        // The wizard is put on its second page, so the test can see each way of leaving send it
        // back to page 1 with its first button reading Cancel.
        wizard.btn(0)->setText("Back");
        wizard.step->setText("2");
        frmSLocation& w = open();
        chooseState(w, "ALABAMA");
        if (closeBox)
            forms().Unload(w, vbFormControlMenu);
        else
            w.btn_Click(0);
        EXPECT_FALSE(forms().isLoaded<frmSLocation>());
        EXPECT_EQ(wizard.step->text(), "1");
        EXPECT_EQ(wizard.btn(0)->text(), "Cancel");
        EXPECT_TRUE(wizard.CURWORKGPCI->text().isEmpty());
        EXPECT_TRUE(parms("CARRIER").isNull());
        // All forms are discarded and events settled, so the second pass loads fresh copies of
        // both windows.
        forms().discardAll();
        settle();
    }
}

TEST_F(frmSLocationTest, WorksThroughItsControls)
{
    FirstTime& wizard = load<FirstTime>();
    frmSLocation& w = open();
    w.SSTab1->setCurrentIndex(1);
    // Each typed character raises a real key-up, so the lookup runs as soon as the fifth character
    // is in.
    QTest::keyClicks(w.Text1, "10001");  // the lookup runs as the fifth key comes up
    EXPECT_EQ(w.lst->text(), "NEW YORK - MANHATTAN");
    EXPECT_EQ(g().RuralInd, "");
    QTest::mouseClick(w.btn(2), Qt::LeftButton);
    EXPECT_EQ(wizard.GEOLOC->text(), "NEW YORK - MANHATTAN");
    EXPECT_EQ(parms("Loc").toString(), "01");
}

}  // namespace
