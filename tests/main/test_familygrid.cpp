/*
 * Checks how the five family grids respond to mouse, keyboard and direct handler calls, and then
 * one behaviour specific to each family. Each GridCase row names a view, the handlers' family
 * number, member pointers into frmMain for the family's grid and data control, and the family's
 * table. FamilyGridEventsTest runs every TEST_P once per row. Every test starts from the first
 * session with CURUSEADJ set to -1, then starts the main form and chooses a view before it drives
 * the grid.
 */
#include "support/StartedProgram.h"

#include "platform/dao/jetfunctions.h"
#include "platform/forms/controls.h"

#include <QHeaderView>
#include <QTest>

namespace {

using enum testsupport::View;

// One family per row; the member pointers let a single test body reach whichever family's widgets
// through main->*.
struct GridCase {
    const char* name;
    int view;
    int family;  // the handlers' family number
    platform::DBGrid* frmMain::*grid;
    platform::DataControl frmMain::*data;
    const char* table;
};

// Lets GoogleTest print only the case name when a parameterised test fails.
void PrintTo(const GridCase& c, std::ostream* os)
{
    *os << c.name;
}

// Family numbers run 0 to 4 in row order; the table is the one emptied by
// WithAnEmptyGridEveryHandlerDoesNothing.
const GridCase kCases[] = {
    {"DMEPOS", Dmepos, 0, &frmMain::DBGrid1, &frmMain::Data5, "DME"},
    {"Lab", LabFees, 1, &frmMain::DBGrid2, &frmMain::Data6, "LAB"},
    {"JCodes", JCodes, 2, &frmMain::DBGrid3, &frmMain::Data7, "JCD"},
    {"ASC", AscCodes, 3, &frmMain::DBGrid4, &frmMain::Data13, "ASC"},
    {"DRG", DrgCodes, 4, &frmMain::DBGrid5, &frmMain::Data9, "DRG"},
};

class FamilyGridTest : public StartedProgram {
protected:
    void SetUp() override
    {
        StartedProgram::SetUp();
        withFirstSession();
        // Every session row is updated before any test starts the main form.
        db().Execute("UPDATE SESSIONS SET CURUSEADJ = -1");
    }
    // The current cell moved as a keyboard move does.
    void goTo(platform::DBGrid* grid, int row, int col) { grid->setCurrentIndex(grid->model()->index(row, col)); }
    // The centre of the cell's visual rectangle is only a hit on that cell while the cell is
    // scrolled into view, which is why enter() resets the horizontal bar.
    static QPoint cell(platform::DBGrid* grid, int row, int col)
    {
        return grid->visualRect(grid->model()->index(row, col)).center();
    }
    // A separate press and release at the same point, so both mouse-down and mouse-up handling see
    // the click.
    static void click(platform::DBGrid* grid, int row, int col)
    {
        QTest::mousePress(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell(grid, row, col));
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell(grid, row, col));
    }
    // tag reads the stored value of column 0. flipped turns "+" into an empty string and anything
    // else into "+", so flipped("") is "+".
    static QString tag(platform::DBGrid* grid, int row) { return grid->storedValue(row, 0).toString(); }
    static QString flipped(const QString& t) { return t == "+" ? QString() : QString("+"); }
    // Moves a family's grid to the first row of a key.
    void rowOf(platform::DataControl& data, const char* key, const QString& code)
    {
        // The parameter binding keeps the code out of the SQL text. A failed ASSERT here only
        // returns from this helper, so the calling test goes on after recording the failure.
        data.Recordset().FindFirst(QString("%1 = ?").arg(key), {code});
        ASSERT_FALSE(data.Recordset().NoMatch()) << qPrintable(code);
    }
};

class FamilyGridEventsTest : public FamilyGridTest, public ::testing::WithParamInterface<GridCase> {
protected:
    // GetParam() selects the family, and the member pointer is resolved against the live main
    // form.
    platform::DBGrid* grid() { return main->*GetParam().grid; }
    platform::DataControl& data() { return main->*GetParam().data; }
    // Requires at least five rows, because the tests use rows up to 4. It scrolls back to the left
    // so the tag column's cells can be hit.
    void enter()
    {
        startMain();
        choose(GetParam().view);
        ASSERT_TRUE(grid()->isVisibleTo(main));
        ASSERT_GT(grid()->model()->rowCount(), 4);
        grid()->horizontalScrollBar()->setValue(0);
    }
};

// The second click must restore the original tag, so each click toggles exactly once. The cell
// stays in column 1 either time, so column 0 never remains current.
TEST_P(FamilyGridEventsTest, ClickOnATagCellTogglesOnceAndLeavesColumnOne)
{
    enter();
    const QString before = tag(grid(), 2);
    click(grid(), 2, 0);
    EXPECT_EQ(tag(grid(), 2), flipped(before));
    EXPECT_EQ(grid()->currentRow(), 2);
    EXPECT_EQ(grid()->Col(), 1);
    EXPECT_EQ(main->GridClickPending, 0);
    click(grid(), 2, 0);
    EXPECT_EQ(tag(grid(), 2), before);
    EXPECT_EQ(grid()->Col(), 1);
}

// A press that moves no cell must leave no pending click. Otherwise the later keyboard move into
// column 0 would be taken as a tag click.
TEST_P(FamilyGridEventsTest, PressThatMovesNoCellThenKeyboardIntoTheTagColumnTogglesNothing)
{
    enter();
    const QString before = tag(grid(), 3);
    goTo(grid(), 3, 1);
    click(grid(), 3, 1);  // the current cell
    EXPECT_EQ(main->GridClickPending, 0);
    QTest::keyClick(grid(), Qt::Key_Left);
    EXPECT_EQ(grid()->Col(), 0);
    EXPECT_EQ(tag(grid(), 3), before);

    // A press on a heading.
    goTo(grid(), 3, 1);
    QHeaderView* header = grid()->horizontalHeader();
    // Five pixels inside the third heading section, at half the header's height.
    const QPoint heading(header->sectionViewportPosition(2) + 5, header->height() / 2);
    QTest::mousePress(header->viewport(), Qt::LeftButton, Qt::NoModifier, heading);
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, Qt::NoModifier, heading);
    QTest::keyClick(grid(), Qt::Key_Left);
    EXPECT_EQ(grid()->Col(), 0);
    EXPECT_EQ(tag(grid(), 3), before);
}

// The single click is sent first because a real double click arrives as press, release, then a
// double-click press. The tag must flip once overall and no editor may open.
TEST_P(FamilyGridEventsTest, DoubleClickOutsideTheTagColumnTogglesOnceAndOpensNoEditor)
{
    enter();
    const QString before = tag(grid(), 4);
    // As the user's double click arrives: a press and release, then the second press as a double click.
    click(grid(), 4, 1);
    QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, Qt::NoModifier, cell(grid(), 4, 1));
    EXPECT_EQ(tag(grid(), 4), flipped(before));
    EXPECT_FALSE(grid()->isEditing());
    EXPECT_EQ(grid()->currentRow(), 4);
}

TEST_P(FamilyGridEventsTest, TypedKeysChangeNoCellAndMoveNoRow)
{
    enter();
    goTo(grid(), 1, 1);
    const int last = grid()->model()->rowCount() - 1;
    const QString lastKey = grid()->cellText(last, 1);
    const QString shown = grid()->cellText(1, 1);
    // The first character of another row's key would move a list's own search there.
    QTest::keyClicks(grid(), lastKey.left(1) + "E7x");
    EXPECT_EQ(grid()->currentRow(), 1);
    EXPECT_EQ(grid()->Col(), 1);
    EXPECT_FALSE(grid()->isEditing());
    EXPECT_EQ(grid()->cellText(1, 1), shown);
    EXPECT_TRUE(seam.messages().isEmpty()) << qPrintable(seam.messages().join('|'));
}

// With the table emptied before start, every handler is called directly with zero coordinates.
// None of them may change a box, leave a pending click or show a message.
TEST_P(FamilyGridEventsTest, WithAnEmptyGridEveryHandlerDoesNothing)
{
    db().Execute(QString("DELETE FROM %1").arg(GetParam().table));
    startMain();
    choose(GetParam().view);
    ASSERT_FALSE(data().hasCurrentRecord());
    const int family = GetParam().family;
    const QString box = main->Text1(0)->text();
    const QString detail = main->txt(0)->text();
    main->FamilyGrid_MouseDown(family, platform::vbLeftButton, 0, 0, 0);
    main->FamilyGrid_Click(family);
    main->FamilyGrid_RowColChange(family);
    main->FamilyGrid_DblClick(family);
    main->FamilyGrid_MouseUp(family, platform::vbLeftButton, 0, 0, 0);
    main->FamilyData_Reposition(family);
    EXPECT_EQ(main->Text1(0)->text(), box);
    // For family 4 (DRG) the detail box is not compared.
    if (family != 4) {
        EXPECT_EQ(main->txt(0)->text(), detail);
    }
    EXPECT_EQ(main->GridClickPending, 0);
    EXPECT_TRUE(seam.messages().isEmpty()) << qPrintable(seam.messages().join('|'));
}

// The name generator gives each instance its case name, such as
// Grids/FamilyGridEventsTest.ClickOnATagCellTogglesOnceAndLeavesColumnOne/DMEPOS.
INSTANTIATE_TEST_SUITE_P(Grids, FamilyGridEventsTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<GridCase>& info) { return std::string(info.param.name); });

// ---- Per family.

TEST_F(FamilyGridTest, JCodeRowEnablesTheCrosswalkButtonAndFillsItsBoxes)
{
    startMain();
    choose(JCodes);
    dao::Recordset& rs = main->Data7.Recordset();
    ASSERT_GT(rs.RecordCount(), 2);
    // Row 0's code keeps its crosswalk rows and gets a description and notes. Row 1's code loses
    // its crosswalk rows and has its description and notes blanked.
    const QString with = rs.cell(0, 1).toString();
    const QString without = rs.cell(1, 1).toString();
    db().Execute("DELETE FROM crosswalk WHERE [HCPCS Code] = ?", {without});
    db().Execute("UPDATE JCD SET Description = '', notes = NULL WHERE HCPCS = ?", {without});
    db().Execute("UPDATE JCD SET Description = 'Drug A', notes = 'Note A' WHERE HCPCS = ?", {with});
    // Both data controls are refreshed so the grid and the crosswalk source read the edits.
    main->Data12.Refresh();
    main->Data7.Refresh();

    // Moving to row 0 first makes the move to row 1 a real change of row whatever row was current.
    // Row-change handling then runs for the code without a crosswalk.
    goTo(main->DBGrid3, 0, 1);
    goTo(main->DBGrid3, 1, 1);
    EXPECT_FALSE(main->Command5->isEnabled());
    EXPECT_EQ(main->txt(2)->text(), "");
    EXPECT_EQ(main->txt(3)->text(), "");
    EXPECT_EQ(main->strGridCodeJCD, without);
    goTo(main->DBGrid3, 0, 1);
    EXPECT_TRUE(main->Command5->isEnabled());
    EXPECT_EQ(main->txt(2)->text(), "Drug A");
    EXPECT_EQ(main->txt(3)->text(), "Note A");
    EXPECT_EQ(main->strGridCodeJCD, with);
}

TEST_F(FamilyGridTest, GapCodeCaptionInTheDmeposViewOnly)
{
    // Status 'g' is set for A4326 and 80048. Only the DMEPOS caption gains the "- GAP Code"
    // suffix.
    db().Execute("UPDATE DATA0001 SET STATUS = 'g' WHERE CPT IN ('A4326', ?)", {QString("80048")});
    startMain();
    choose(Dmepos);
    rowOf(main->Data5, "HCPCS", "A4326");
    EXPECT_EQ(main->CodeDetailFrame->title(), "Details for A4326- GAP Code");
    EXPECT_EQ(main->strCurCodeDME, "A4326");
    EXPECT_EQ(main->Data1.Recordset()["CODEMOD"].Value().toString(), "A4326");

    choose(LabFees);
    const QString lab = main->Data6.Recordset().cell(2, 1).toString();
    // Upper-case 'G' on a Lab code still leaves the caption without the suffix.
    db().Execute("UPDATE DATA0001 SET STATUS = 'G' WHERE CPT = ?", {lab});
    main->ViewAllRecs();
    rowOf(main->Data6, "HCPCS", lab);
    EXPECT_EQ(main->CodeDetailFrame->title(), "Details for " + lab);
    EXPECT_EQ(main->Data1.Recordset()["CPT"].Value().toString(), lab);
}

TEST_F(FamilyGridTest, LabCodeWithoutPhysicianRowIsNotAvailable)
{
    // The highest Lab code loses its physician row. This happens before the next query, so withRow
    // can never be that same code.
    const QString lab = db().scalar("SELECT HCPCS FROM LAB ORDER BY HCPCS DESC").toString();
    db().Execute("DELETE FROM DATA0001 WHERE CPT = ?", {lab});
    const QString withRow = db().scalar(
                                    "SELECT HCPCS FROM LAB WHERE HCPCS IN (SELECT CPT FROM DATA0001) "
                                    "AND Description <> '' ORDER BY HCPCS DESC")
                                .toString();
    ASSERT_FALSE(withRow.isEmpty());
    // Nulling LDESC makes the second check cover a physician row without a long description.
    db().Execute("UPDATE DATA0001 SET LDESC = NULL WHERE CPT = ?", {withRow});
    startMain();
    choose(LabFees);
    rowOf(main->Data6, "HCPCS", lab);
    EXPECT_EQ(main->CodeDetailFrame->title(), "Details for " + lab);
    EXPECT_FALSE(main->lblData(0)->isVisibleTo(main));
    EXPECT_EQ(main->txt(1)->text(), "");
    EXPECT_EQ(main->txt(0)->text(), "Not Available");

    // A Lab code with physician details (here without a long description) shows the Lab row's own description,
    // also after a typed edit.
    rowOf(main->Data6, "HCPCS", withRow);
    const QString description = main->Data6.Recordset()["Description"].Value().toString();
    EXPECT_TRUE(main->lblData(0)->isVisibleTo(main));
    EXPECT_EQ(main->txt(0)->text(), description);
    // The form is shown while the keystroke is typed and hidden at the end. The typed "x" must not
    // change the box, which keeps showing the Lab row's description.
    main->show();
    QTest::keyClicks(main->txt(0), "x");
    EXPECT_EQ(main->txt(0)->text(), description);

    rowOf(main->Data6, "HCPCS", lab);
    EXPECT_EQ(main->txt(0)->text(), "Not Available");
    main->hide();
}

TEST_F(FamilyGridTest, DmeposRowMovesTheMainGridWhileTheDmeposGridStaysOnTheChosenRow)
{
    startMain();
    choose(Dmepos);
    dao::Recordset& rs = main->Data5.Recordset();
    rowOf(main->Data5, "CODEMOD", "A4377AW");
    // The recordset position is used directly as the grid row index.
    const int chosen = int(rs.AbsolutePosition());
    goTo(main->DBGrid1, 0, 1);
    goTo(main->DBGrid1, chosen, 1);
    EXPECT_EQ(main->DBGrid1->currentRow(), chosen);
    EXPECT_EQ(rs["CODEMOD"].Value().toString(), "A4377AW");
    dao::Recordset& physician = main->Data1.Recordset();
    // The DMEPOS row A4377AW moves the physician recordset to A4377, while the DMEPOS grid keeps
    // its own row.
    EXPECT_EQ(physician["CODEMOD"].Value().toString(), "A4377");
    // The main grid's row handling ran: its current code follows; the fee box shows the DMEPOS row's fee.
    EXPECT_EQ(main->strCurrentCpt, "A4377");
    // The fee box shows "$" plus the DMEPOS row's STATE amount formatted with two decimals.
    EXPECT_EQ(main->Text1(1)->text(), "$" + jet::format(rs["STATE"].Value(), "#0.00"));
    EXPECT_EQ(main->strGridCodeDME, "A4377");
    EXPECT_TRUE(seam.messages().isEmpty()) << qPrintable(seam.messages().join('|'));
}

}  // namespace
