/*
 * Drives the first-time setup wizard and the locality window it opens, and checks what each path
 * leaves in the database. The helpers queue an answer for the next modal frmSLocation on the seam
 * before the wizard is clicked, so the handler runs when Next shows that window. Step "1" is the
 * name page; Next moves to step "2", the final page, and Next again is Finish, which creates the
 * session. Results are read back through the fixture's session() and parms() readers, which cover
 * the SESSIONS rows and the parameter row.
 */
#include "sessions/FirstRunFixture.h"

#include "app/FirstTime.h"
#include "db/sessions.h"
#include "platform/dao/Recordset.h"
#include "platform/forms/controls.h"
#include "sessions/frmSLocation.h"

#include <QTest>

namespace {

// Compared exactly with lbl(0), including the \r\n pairs, so any change to the page text must be
// made here too.
const QString kPageOne =
    "KELVA Morvex allows you to save your user defined fees, custom fee schedules, display preferences and other "
    "settings in a \"Session.\"\r\n\r\nYour initial session name is displayed below.  After installation you may "
    "create and modify additional sessions.\r\n\r\nClick 'NEXT' to continue.";
const QString kFinalPage =
    "\r\n\r\nClick 'FINISH' to complete installation and start KELVA Morvex or click 'BACK' to return to the "
    "previous menu.\r\n\r\nAfter installation, select 'Help' from the main menu bar to browse the extensive help "
    "files for tips, suggestions, and definitions.";

class FirstTimeTest : public FirstRunFixture {
protected:
    // The locality window's answer: a state (and a row of its list), or a ZIP code.
    void chooseState(const QString& state, int row = -1)
    {
        // Button 2 accepts the choice and button 0 goes back. With row -1 the grid's current row
        // is left as the state selection set it; NEW YORK that way gives MANHATTAN below.
        seam.onModal<frmSLocation>([state, row](frmSLocation& w) {
            platform::setListIndex(w.cmb, w.cmb->findText(state));
            if (row >= 0) {
                // Setting the index alone does not apply the row; DBGrid1_Click is called after it
                // as the grid's click handler.
                w.DBGrid1->setCurrentIndex(w.DBGrid1->model()->index(row, 0));
                w.DBGrid1_Click();
            }
            w.btn_Click(2);
        });
    }
    void chooseZip(const QString& zip)
    {
        seam.onModal<frmSLocation>([zip](frmSLocation& w) {
            w.Text1->setText(zip);
            // Text1_KeyUp takes the key by reference and is raised here with key 0 and no shift,
            // the event the window reacts to after the ZIP is typed.
            int key = 0;
            w.Text1_KeyUp(key, 0);
            w.btn_Click(2);
        });
    }
    // Page 1 with the name, Next (the locality step), then Finish.
    FirstTime& runWizard(const QString& name)
    {
        FirstTime& w = load<FirstTime>();
        w.txtSession->setText(name);
        // Valid only after chooseState or chooseZip has queued an answer: this Next shows the
        // locality window, and the step check shows its answer was accepted.
        w.btn_Click(1);
        EXPECT_EQ(w.step->text(), "2");
        w.btn_Click(1);
        return w;
    }
    QStringList rowsOf(const QString& table)
    {
        dao::Database d = db();
        return testsupport::tableRows(d, table);
    }
    void expectPageOne(FirstTime& w)
    {
        EXPECT_EQ(w.Frame1->title(), "Welcome to KELVA initial set up: ");
        EXPECT_EQ(w.lbl(0)->text(), kPageOne);
        EXPECT_FALSE(w.txtSession->isHidden());
        EXPECT_FALSE(w.lblSession->isHidden());
        EXPECT_EQ(w.btn(0)->text(), "Cancel");
        EXPECT_EQ(w.btn(1)->text(), "Next");
        EXPECT_EQ(w.step->text(), "1");
    }
};

TEST_F(FirstTimeTest, OpensOnItsFirstPageWithTheInitialName)
{
    FirstTime& w = load<FirstTime>();
    EXPECT_EQ(w.Caption(), "KELVA Morvex\u00AE 2014  First Time Setup");
    expectPageOne(w);
    EXPECT_EQ(w.txtSession->text(), "My Practice");
    EXPECT_EQ(w.txtSession->maxLength(), 50);
    EXPECT_EQ(w.lblSession->text(), "Initial Session Name:");
    // These hidden boxes carry the step and the chosen locality between the pages.
    for (QLineEdit* hidden : {w.step, w.CURWORKGPCI, w.CURPRACGPCI, w.CURMALPGPCI, w.GEOLOC})
        EXPECT_TRUE(hidden->isHidden());
}

TEST_F(FirstTimeTest, RefusedNamesStayOnTheFirstPage)
{
    const QString inUse = "The New Session Name matches an existing name.\r\n\r\nPlease enter a new name.";
    // Each bad name shows its message box and stays on page one with the text untouched; "default"
    // is refused in any case as matching "Default", and so is the main list's own entry.
    const std::vector<std::pair<QString, QString>> cases{
        {"", "New Session Name cannot be blank."},
        {" ", "New Session Name cannot be blank."},
        {"Dr. \"Bob\"", "Session name can not contain quotation marks.  Please re-enter."},
        {"\"", "Session name can not contain quotation marks.  Please re-enter."},
        {"default", inUse},
        {"DEFAULT", inUse},
        // The main list's own entry is no session's name.
        {"< - make new session - >", inUse},
    };
    FirstTime& w = load<FirstTime>();
    for (const auto& [name, message] : cases) {
        w.txtSession->setText(name);
        seam.expectMsgBox(message, vbOKOnly);
        w.btn_Click(1);
        expectPageOne(w);
        EXPECT_EQ(w.txtSession->text(), name);
    }
    // No refused name gets as far as the locality window.
    EXPECT_TRUE(seam.calls("ShowModal").empty());

    // Two blanks are a name.
    w.txtSession->setText("  ");
    seam.onModal<frmSLocation>([](frmSLocation& l) { l.btn_Click(0); });
    w.btn_Click(1);
    EXPECT_EQ(seam.calls("ShowModal").size(), 1u);
    // Back in the locality window created nothing.
    EXPECT_EQ(parms("CreateTables").toLongLong(), 0);
}

TEST_F(FirstTimeTest, AFirstRunCreatesTheFirstSessionFromDefault)
{
    // Single quotes are allowed in a name (only double quotes are refused), so this also covers
    // their quoting in the writes.
    const QString name = "Dr. O'Brien's Clinic";
    {
        // Row 2 of CALIFORNIA is SAN FRANCISCO, the locality whose GPCIs are checked below.
        chooseState("CALIFORNIA", 2);
        FirstTime& w = load<FirstTime>();
        w.txtSession->setText(name);
        w.btn_Click(1);
        EXPECT_EQ(w.Frame1->title(), "Final Step - Create tables and start KELVA Morvex: ");
        EXPECT_EQ(w.lbl(0)->text(), kFinalPage);
        EXPECT_EQ(w.btn(0)->text(), "Back");
        EXPECT_EQ(w.btn(1)->text(), "Finish");
        EXPECT_TRUE(w.txtSession->isHidden());
        EXPECT_EQ(w.step->text(), "2");
        w.btn_Click(1);
        // Finish unloads the wizard.
        EXPECT_FALSE(forms().isLoaded<FirstTime>());

        // The session table: DATA0000's columns in order, every row, the unique index on CODEMOD.
        const dao::TableDef model = db().tableDef("DATA0000");
        const dao::TableDef made = db().tableDef("DATA0001");
        // The new table matches DATA0000 column for column, in order, type and size.
        ASSERT_EQ(made.fields.size(), model.fields.size());
        for (size_t i = 0; i < model.fields.size(); ++i) {
            EXPECT_EQ(made.fields[i].name, model.fields[i].name);
            EXPECT_EQ(made.fields[i].type, model.fields[i].type);
            EXPECT_EQ(made.fields[i].size, model.fields[i].size);
        }
        ASSERT_EQ(made.indexes.size(), 1u);
        EXPECT_EQ(made.indexes[0].name, "CODEMODIndexx");
        EXPECT_EQ(made.indexes[0].fields, QStringList{"CODEMOD"});
        EXPECT_TRUE(made.indexes[0].unique);
        EXPECT_EQ(rowsOf("DATA0001"), rowsOf("DATA0000"));
        // The fixture's DATA0000 holds three rows.
        EXPECT_EQ(rowsOf("DATA0001").size(), 3);

        // "Default" and the new row carry the locality; the new row copies the rest of "Default".
        for (const QString& s : {QString("Default"), name}) {
            // The chosen locality is written to "Default" as well as to the new row.
            EXPECT_DOUBLE_EQ(session(s, "CURWORKGPCI").toDouble(), 1.068);
            EXPECT_DOUBLE_EQ(session(s, "CURPRACGPCI").toDouble(), 1.464);
            EXPECT_DOUBLE_EQ(session(s, "CURMALPGPCI").toDouble(), 0.49);
            EXPECT_EQ(session(s, "GEOLOC").toString(), "CALIFORNIA - SAN FRANCISCO");
            EXPECT_EQ(session(s, "PLIMCOL").toLongLong(), 19);
        }
        EXPECT_EQ(session(name, "Session").toString(), name);
        EXPECT_EQ(session(name, "SESTAB").toString(), "DATA0001");
        // CV44 and CV45 are set to -1 on the new row only; "Default" keeps 0, so they are not
        // copied from it.
        EXPECT_EQ(session(name, "CV44").toLongLong(), -1);
        EXPECT_EQ(session(name, "CV45").toLongLong(), -1);
        EXPECT_EQ(session("Default", "CV44").toLongLong(), 0);
        for (const char* copied : {"CURCONVF", "CURCONVA", "CURUSEADJ", "COLWS", "COLVS", "S1NAME", "F5NAME", "CV00"})
            EXPECT_EQ(session(name, copied), session("Default", copied)) << copied;
        // Chosen by state, the row keeps no ZIP code, rural indicator or OPTName.
        EXPECT_TRUE(session(name, "selectzip").isNull());
        EXPECT_TRUE(session(name, "rualind").isNull());
        EXPECT_TRUE(session(name, "OPTName").isNull());

        EXPECT_EQ(parms("CURSES").toString(), name);
        EXPECT_EQ(parms("CreateTables").toLongLong(), 1);
        // SESCOUNT counts "Default" with the new session.
        EXPECT_EQ(parms("SESCOUNT").toLongLong(), 2);
        // CARRIER and Loc follow the chosen locality.
        EXPECT_EQ(parms("CARRIER").toString(), "01112");
        EXPECT_EQ(parms("Loc").toString(), "05");
    }
}

TEST_F(FirstTimeTest, ALocalityFoundByZipCodeKeepsTheZipCode)
{
    chooseZip("35004");
    runWizard("Clinic");
    // ZIP 35004 resolves to ALABAMA - STATEWIDE; the ZIP code and rural indicator "B" go to the
    // new row only, and the global SelectedZip is emptied afterwards.
    EXPECT_EQ(session("Clinic", "selectzip").toString(), "35004");
    EXPECT_EQ(session("Clinic", "rualind").toString(), "B");
    EXPECT_TRUE(session("Default", "selectzip").isNull());
    EXPECT_EQ(session("Clinic", "GEOLOC").toString(), "ALABAMA - STATEWIDE");
    EXPECT_TRUE(g().SelectedZip.isEmpty());
}

TEST_F(FirstTimeTest, BackReturnsToTheFirstPage)
{
    FirstTime& w = load<FirstTime>();
    w.txtSession->setText("Clinic");
    // Back in the locality window.
    seam.onModal<frmSLocation>([](frmSLocation& l) { l.btn_Click(0); });
    // Back in the locality window returns to page one with the typed name kept.
    w.btn_Click(1);
    expectPageOne(w);
    EXPECT_EQ(w.txtSession->text(), "Clinic");
    // Its close box does the same.
    seam.onModal<frmSLocation>([](frmSLocation& l) { forms().Unload(l, vbFormControlMenu); });
    w.btn_Click(1);
    expectPageOne(w);
    // Back on the final page; Next from there opens a fresh locality window.
    chooseState("ALABAMA");
    w.btn_Click(1);
    ASSERT_EQ(w.btn(1)->text(), "Finish");
    w.btn_Click(0);
    expectPageOne(w);
    chooseState("NEW YORK");
    w.btn_Click(1);
    EXPECT_EQ(w.GEOLOC->text(), "NEW YORK - MANHATTAN");
    // Four locality windows were shown: Back, close box, ALABAMA and NEW YORK.
    EXPECT_EQ(seam.calls("ShowModal").size(), 4u);
    // Without Finish, nothing is created.
    EXPECT_EQ(parms("CreateTables").toLongLong(), 0);
}

TEST_F(FirstTimeTest, CancelAndTheCloseBoxEndTheProgram)
{
    for (const bool closeBox : {false, true}) {
        // programEnded is reset so that each round's end is checked on its own.
        resetProgramEnded();
        FirstTime& w = load<FirstTime>();
        w.txtSession->setText("Clinic");
        if (closeBox) {
            // On the final page too.
            chooseState("ALABAMA");
            w.btn_Click(1);
            forms().Unload(w, vbFormControlMenu);
        } else {
            w.btn_Click(0);
        }
        EXPECT_TRUE(programEnded());
        EXPECT_FALSE(forms().isLoaded<FirstTime>());
        EXPECT_EQ(parms("CreateTables").toLongLong(), 0);
        EXPECT_FALSE(db().hasTable("DATA0001"));
        settle();
    }
}

TEST_F(FirstTimeTest, AFailedFinishLeavesTheDatabaseAsItWas)
{
    // The trigger makes every insert into SESSIONS abort, so Finish fails at the session row.
    db().Execute("CREATE TRIGGER refuse BEFORE INSERT ON SESSIONS BEGIN SELECT RAISE(ABORT, 'no new sessions'); END");
    const QStringList defaultBefore{session("Default", "CURWORKGPCI").toString(),
                                    session("Default", "GEOLOC").toString(), session("Default", "PLIMCOL").toString()};
    chooseState("ALABAMA");
    FirstTime& w = load<FirstTime>();
    w.txtSession->setText("Clinic");
    w.btn_Click(1);
    try {
        w.btn_Click(1);
        ADD_FAILURE() << "Finish did not fail";
    } catch (const dao::Error& e) {
        EXPECT_TRUE(e.description.contains("no new sessions")) << e.description.toStdString();
    }
    // The table and the locality written to "Default" are gone as well, undone together with the
    // refused insert.
    EXPECT_FALSE(db().hasTable("DATA0001"));
    EXPECT_EQ(db::sessionNames(db()), QStringList{"Default"});
    EXPECT_EQ((QStringList{session("Default", "CURWORKGPCI").toString(), session("Default", "GEOLOC").toString(),
                           session("Default", "PLIMCOL").toString()}),
              defaultBefore);
    EXPECT_EQ(parms("SESCOUNT").toLongLong(), 1);
    EXPECT_EQ(parms("CreateTables").toLongLong(), 0);
    EXPECT_TRUE(parms("CURSES").isNull());

    // The next run can create the session.
    db().Execute("DROP TRIGGER refuse");
    forms().discardAll();
    settle();
    chooseState("ALABAMA");
    runWizard("Clinic");
    EXPECT_EQ(db::sessionTable(db(), "Clinic"), "DATA0001");
    EXPECT_EQ(parms("CreateTables").toLongLong(), 1);
    EXPECT_EQ(parms("SESCOUNT").toLongLong(), 2);
}

TEST_F(FirstTimeTest, WorksThroughItsControls)
{
    chooseState("ALABAMA");
    FirstTime& w = load<FirstTime>();
    // selectAll makes the typed keys replace "My Practice" rather than append to it.
    w.txtSession->selectAll();
    QTest::keyClicks(w.txtSession, "Main Office");
    // Real mouse clicks, not btn_Click, show the buttons are wired to the handlers.
    QTest::mouseClick(w.btn(1), Qt::LeftButton);
    ASSERT_EQ(w.btn(1)->text(), "Finish");
    QTest::mouseClick(w.btn(1), Qt::LeftButton);
    EXPECT_EQ(parms("CURSES").toString(), "Main Office");
}

}  // namespace
