/*
 * Tests the about window over the program folder's sample database: its title and version texts,
 * the six date buttons that each show their own dates table, how empty tables and null dates
 * appear, closing, and the form registry's lookup by name. Before each test the fixture points the
 * connection at the program database and fixes the application title, so captions can be compared
 * literally. Each test loads the window through load, clicks its buttons, then checks the label,
 * whether the grid is hidden and the messages the seam recorded.
 */
#include "support/StartedProgram.h"

#include "platform/forms/FormRegistry.h"
#include "platform/forms/controls.h"
#include "sessions/frmAbout.h"

namespace {

// The about window over the program folder's sample database; the main window is not needed.
class AboutTest : public StartedProgram {
protected:
    void SetUp() override
    {
        StartedProgram::SetUp();
        // Set before any window is loaded, so the date queries the window runs go to the program
        // folder's database.
        g().DbConnect = testsupport::programConnect();
        // The trailing space is part of the title; the first test expects the caption "About "
        // plus this exact text, space included.
        g().AppTitle = QStringLiteral("KELVA Morvex\u00AE 2014 ");
    }
    frmAbout& open() { return load<frmAbout>(); }
    // Reads the column from whatever row a plain SELECT returns first, with no ordering, as text.
    // The column name is double-quoted so a name such as Date is taken as an identifier.
    QString first(const QString& table, const QString& column)
    {
        return db().scalar(QStringLiteral("SELECT \"%1\" FROM %2").arg(column, table)).toString();
    }
};

TEST_F(AboutTest, OpensOnTheTitleAndVersion)
{
    frmAbout& w = open();
    EXPECT_EQ(w.Caption(), "About KELVA Morvex\u00AE 2014 ");
    EXPECT_EQ(w.lbl(0)->text(), g().AppTitle);
    EXPECT_EQ(w.lbl(2)->text(), "Version: 2014.0.0");
    EXPECT_TRUE(w.DBGrid1->isHidden());
    // Six buttons in index order, each enabled at opening; index 3 is J-Codes, which later
    // switches to the grid.
    const QStringList captions = {"KELVA", "DMEPOS", "Lab Fees", "J-Codes", "ASC", "DRG"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(w.Command1(i)->text(), captions[i]);
        EXPECT_TRUE(w.Command1(i)->isEnabled());
    }
    // The grid's columns already carry captions before any date button is clicked, up to index 50
    // at least.
    EXPECT_EQ(w.DBGrid1->Columns(2).Caption(), "Last update");
    EXPECT_EQ(w.DBGrid1->Columns(50).Caption(), "F51");
}

TEST_F(AboutTest, EachDateButtonShowsItsOwnLinesOnly)
{
    frmAbout& w = open();
    w.Command1(0)->click();
    // KELVA joins Date and Date2 with CR LF. DRG shows its single Date. DME reads Date1 and Date2,
    // not Date.
    EXPECT_EQ(w.lbl(2)->text(), first("DatesKELVA", "Date") + "\r\n" + first("DatesKELVA", "Date2"));
    w.Command1(5)->click();
    EXPECT_EQ(w.lbl(2)->text(), first("DatesDRG", "Date"));
    w.Command1(1)->click();
    EXPECT_EQ(w.lbl(2)->text(), first("DatesDME", "Date1") + "\r\n" + first("DatesDME", "Date2"));

    // J-Codes is the one button that hides the label and shows the grid instead, with one row per
    // DatesJCD row.
    w.Command1(3)->click();
    EXPECT_TRUE(w.lbl(2)->isHidden());
    EXPECT_FALSE(w.DBGrid1->isHidden());
    EXPECT_EQ(w.DBGrid1->model()->rowCount(), db().scalar("SELECT COUNT(*) FROM DatesJCD").toLongLong());

    // ASC goes back to the label and hides the grid; its text has three lines.
    w.Command1(4)->click();
    EXPECT_TRUE(w.DBGrid1->isHidden());
    EXPECT_FALSE(w.lbl(2)->isHidden());
    EXPECT_EQ(w.lbl(2)->text().split("\r\n").size(), 3);

    // btn(2) puts the version text back. No click along the way raised a message box.
    w.btn(2)->click();
    EXPECT_EQ(w.lbl(2)->text(), "Version: 2014.0.0");
    EXPECT_TRUE(seam.messages().isEmpty());
}

TEST_F(AboutTest, EmptyTablesAndNullDatesShowEmptyLines)
{
    // An empty DatesDRG gives an empty label rather than an error, and a null Date2 gives an empty
    // middle line between Date and Date3.
    db().Execute("DELETE FROM DatesDRG");
    db().Execute("UPDATE DatesASC SET Date2 = NULL");
    frmAbout& w = open();
    w.Command1(5)->click();
    EXPECT_EQ(w.lbl(2)->text(), "");
    w.Command1(4)->click();
    EXPECT_EQ(w.lbl(2)->text(), first("DatesASC", "Date") + "\r\n\r\n" + first("DatesASC", "Date3"));
    EXPECT_TRUE(seam.messages().isEmpty());
}

TEST_F(AboutTest, CloseUnloadsTheWindow)
{
    frmAbout& w = open();
    w.Command1(3)->click();
    // Closing works while the grid, not the label, is showing.
    w.btn(0)->click();
    EXPECT_FALSE(platform::forms().isLoaded<frmAbout>());
}

// Menus open windows by name: a name that is built loads its window once; an unknown one opens nothing.
TEST_F(AboutTest, OpensByNameAndUnknownNamesOpenNothing)
{
    // loadedByName only finds loaded windows, so it is null before the first getByName. getByName
    // loads the window on its first call, matches names without regard to case (FRMABOUT gives the
    // same window), and returns null for a name the registry lacks. hasName asks the registry
    // without loading anything.
    platform::FormRegistry& r = platform::forms();
    EXPECT_EQ(r.loadedByName(QStringLiteral("frmAbout")), nullptr);
    platform::Form* w = r.getByName(QStringLiteral("frmAbout"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w, r.loadedOrNull<frmAbout>());
    EXPECT_EQ(r.getByName(QStringLiteral("FRMABOUT")), w);
    EXPECT_EQ(r.loadedByName(QStringLiteral("frmAbout")), w);
    EXPECT_FALSE(platform::FormRegistry::hasName(QStringLiteral("frmNoSuchWindow")));
    EXPECT_EQ(r.getByName(QStringLiteral("frmNoSuchWindow")), nullptr);
    EXPECT_TRUE(platform::FormRegistry::hasName(QStringLiteral("frmMain")));
}

}  // namespace
