/*
 * Tests for the data control, the bound boxes and the grid, each run against a fresh SQLite file
 * built by makeFeeDb in a temporary directory. A DataControl holds a record source (SQL plus bound
 * values) and, after Refresh, a recordset whose moves fire Reposition. Bound labels, text boxes
 * and DBGrid columns follow that current record, and edits are written back through it. The tests
 * check the order of these steps: what is written before a move, which events fire and in what
 * order, and how a refusal from the database leaves both the stored row and the screen.
 */
#include "support/SeamTest.h"

#include "platform/controls/BoundControls.h"
#include "platform/controls/DBGrid.h"
#include "platform/controls/DataControl.h"
#include "platform/controls/WheelFilter.h"
#include "platform/dao/Database.h"
#include "platform/dao/RecordEdit.h"
#include "platform/dao/Transaction.h"

#include <QApplication>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QPaintEngine>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QWheelEvent>
#include <sqlite3.h>

#include <functional>

using namespace platform;

namespace {

// A session table of n codes: CODEMOD 10000.., STATUS A/B/Null, S1 = row * 10.5 (row 3 holds 1234.5, row 4 0).
QString makeFeeDb(const QTemporaryDir& dir, int rows)
{
    // The file lives in the fixture's temporary directory, so each test gets its own database that
    // goes away with the fixture.
    const QString path = dir.filePath("kelva.mdb");
    dao::Database db = dao::CreateDatabase(path);
    // COLLATE NOCASE on every text column makes comparisons and lookups on codes and names ignore
    // case.
    db.Execute(
        "CREATE TABLE DATA0001 (Tag TEXT(1) COLLATE NOCASE, CODEMOD TEXT(7) COLLATE NOCASE, "
        "STATUS TEXT(1) COLLATE NOCASE, DESCR TEXT(50) COLLATE NOCASE, S1 REAL, Freq1 REAL)");
    // PARMS_CL holds a single row naming the current session, and SESSIONS maps each session name
    // to its table. Only DATA0001 is created, so DATA0002 exists only as a value in SESSIONS.
    db.Execute("CREATE TABLE PARMS_CL (CURSES TEXT(50) COLLATE NOCASE)");
    db.Execute("INSERT INTO PARMS_CL VALUES ('Clinic A')");
    db.Execute("CREATE TABLE SESSIONS (Session TEXT(50) COLLATE NOCASE, SESTAB TEXT(10) COLLATE NOCASE)");
    db.Execute("INSERT INTO SESSIONS VALUES ('Clinic A', 'DATA0001'), ('Clinic B', 'DATA0002')");
    // The recursive CTE counts i from 0 to rows - 1, with rows as the bound parameter. Its seed
    // row 0 is always produced, so a rows value of 0 or 1 still inserts one row. The CASE without
    // ELSE leaves STATUS Null when i % 3 is 2. For example, i = 5 gives CODEMOD "10005" and S1
    // 52.5, i = 6 gives S1 63, and i = 2 gives 21 with STATUS Null.
    db.Execute(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?) "
        "INSERT INTO DATA0001 (CODEMOD, STATUS, DESCR, S1, Freq1) "
        "SELECT CAST(10000 + i AS TEXT), CASE i % 3 WHEN 0 THEN 'A' WHEN 1 THEN 'B' END, 'Code ' || i, "
        "CASE i WHEN 3 THEN 1234.5 WHEN 4 THEN 0 ELSE i * 10.5 END, i FROM n",
        {rows});
    // The builder's connection is closed, so each fixture opens the file on its own connection.
    db.Close();
    return path;
}

// Fixture with a 20-row table (codes 10000 to 10019) and one open connection, MainDb, that the
// helper value() reads through.
class DataControlTest : public SeamTest {
protected:
    void SetUp() override
    {
        SeamTest::SetUp();
        path = makeFeeDb(dir, 20);
        MainDb = dao::OpenDatabase(path);
    }
    void TearDown() override
    {
        MainDb.Close();
        SeamTest::TearDown();
    }
    dao::Variant value(const QString& sql, const std::vector<dao::Variant>& params = {})
    {
        return MainDb.scalar(sql, params);
    }
    QTemporaryDir dir;
    QString path;
    dao::Database MainDb;
};

}  // namespace

// Both controls open the database by file name, not through MainDb. The rollback of MainDb's
// transaction undoes their updates, so the test requires that a control opened on the same path
// writes through the main connection.
TEST_F(DataControlTest, TwoDataControlsWriteInsideOneTransactionOnTheMainDatabase)
{
    DataControl Data2, Data3;
    Data2.setDatabaseName(path);
    Data2.setRecordSource("PARMS_CL");
    Data2.Refresh();
    Data3.setDatabaseName(path);
    // The session name is passed as a bound value for the ?, not spliced into the SQL text.
    Data3.setRecordSource("SELECT * FROM SESSIONS WHERE Session = ?", {"Clinic B"});
    Data3.Refresh();
    {
        dao::Transaction t(MainDb);
        Data2.Recordset().Edit();
        Data2.Recordset()["CURSES"] = "Clinic B";
        Data2.Recordset().Update();
        Data3.Recordset().Edit();
        Data3.Recordset()["SESTAB"] = "DATA0099";
        Data3.Recordset().Update();
        // The uncommitted value is already visible here because value() reads on the connection
        // that holds the transaction.
        EXPECT_EQ(value("SELECT CURSES FROM PARMS_CL").toString(), "Clinic B");
    }  // rolled back
    EXPECT_EQ(value("SELECT CURSES FROM PARMS_CL").toString(), "Clinic A");
    EXPECT_EQ(value("SELECT SESTAB FROM SESSIONS WHERE Session = 'Clinic B'").toString(), "DATA0002");
}

// Data3 is never refreshed. Copying its record source must carry both the SQL and its bound
// "Clinic B", or Data4's query would have no value for the ?.
TEST_F(DataControlTest, CopyingARecordSourceCopiesItsBoundValues)
{
    DataControl Data3, Data4;
    Data3.setDatabase(MainDb);
    Data3.setRecordSource("SELECT SESTAB FROM SESSIONS WHERE Session = ?", {"Clinic B"});
    Data4.setDatabase(MainDb);
    Data4.setRecordSource(Data3);
    Data4.Refresh();
    EXPECT_EQ(Data4.Recordset()["SESTAB"].Value().toString(), "DATA0002");
}

// Reposition fires only when the current record actually changes. Here that is Refresh (10000),
// MoveNext (10001), FindFirst (10007) and MoveLast (10019, the last of 20 rows). Move(0) and a
// failed FindFirst add nothing.
TEST_F(DataControlTest, RepositionRunsOnEveryChangeOfTheCurrentRecord)
{
    DataControl Data1;
    Data1.setDatabase(MainDb);
    Data1.setRecordSource("SELECT CODEMOD FROM DATA0001 ORDER BY CODEMOD");
    QStringList seen;
    Data1.onReposition([&] { seen << Data1.Recordset()["CODEMOD"].Value().toString(); });
    // Before the first Refresh the control has no recordset, and asking for it throws.
    EXPECT_THROW(Data1.Recordset(), dao::Error);
    Data1.Refresh();
    Data1.Recordset().MoveNext();
    Data1.Recordset().Move(0);  // the same record: no reposition
    Data1.Recordset().FindFirst("CODEMOD = ?", {"10007"});
    Data1.Recordset().FindFirst("CODEMOD = ?", {"99999"});  // no match, the record stays
    Data1.Recordset().MoveLast();
    EXPECT_EQ(seen, QStringList({"10000", "10001", "10007", "10019"}));
}

// STATUS by row is A, B, Null, A, B. The binding is set before Refresh, so Refresh itself reports
// the first "A", and the four moves add one change each.
TEST_F(DataControlTest, BoundLabelFollowsTheCurrentRecordAndCanBeReboundTwice)
{
    DataControl Data1;
    Data1.setDatabase(MainDb);
    Data1.setRecordSource("SELECT CODEMOD, STATUS FROM DATA0001 ORDER BY CODEMOD");
    BoundLabel lblData;
    QStringList changes;
    lblData.onChange([&] { changes << lblData.Caption(); });
    lblData.setBinding(&Data1, "STATUS");
    Data1.Refresh();
    EXPECT_EQ(lblData.Caption(), "A");
    Data1.Recordset().MoveNext();
    Data1.Recordset().MoveNext();  // Null shows as empty
    Data1.Recordset().MoveNext();  // A again
    Data1.Recordset().MoveNext();  // B ... no change event for the same text never arises here
    EXPECT_EQ(changes, QStringList({"A", "B", "", "A", "B"}));

    // Unbinding leaves the last caption (row 4's "B") and stops following the record, so MoveFirst
    // leaves it alone.
    lblData.setBinding(nullptr, QString());
    Data1.Recordset().MoveFirst();
    EXPECT_EQ(lblData.Caption(), "B");
    // Rebinding reads the current record at once: after MoveFirst that is row 0, "10000".
    lblData.setBinding(&Data1, "CODEMOD");
    EXPECT_EQ(lblData.Caption(), "10000");
}

TEST_F(DataControlTest, BoundTextBoxWritesItsEditBeforeTheRecordMoves)
{
    DataControl Data1;
    Data1.setDatabase(MainDb);
    Data1.setRecordSource("SELECT CODEMOD, DESCR FROM DATA0001 ORDER BY CODEMOD");
    BoundTextBox txt;
    txt.setBinding(&Data1, "DESCR");
    Data1.Refresh();
    EXPECT_EQ(txt.text(), "Code 0");
    // Only the keystroke marks the box as changed, but the write on the move takes the whole text,
    // including the part set by the program.
    txt.setText("Set by the program");  // not an edit of the user
    QTest::keyClicks(&txt, "!");
    EXPECT_TRUE(txt.DataChanged());
    // The pending edit is written to row 10000 before the move, and then the box shows the new
    // row's DESCR.
    Data1.Recordset().MoveNext();
    EXPECT_EQ(txt.text(), "Code 1");
    EXPECT_EQ(value("SELECT DESCR FROM DATA0001 WHERE CODEMOD = '10000'").toString(), "Set by the program!");
}

namespace {

// A grid over 16000 rows (codes 10000 to 25999), so moves must scroll the view. The bound "0"
// compares as text, and every code starts with "1", so the WHERE keeps all rows. Twice is a
// computed column.
class DBGridTest : public SeamTest {
protected:
    void SetUp() override
    {
        SeamTest::SetUp();
        path = makeFeeDb(dir, 16000);
        MainDb = dao::OpenDatabase(path);
        Data1.setDatabase(MainDb);
        Data1.setRecordSource(
            "SELECT Tag, CODEMOD, STATUS, DESCR, S1, Freq1 * 2 AS Twice FROM DATA0001 "
            "WHERE CODEMOD >= ? ORDER BY CODEMOD",
            {"0"});
        dbg.setDataSource(&Data1);
        Data1.Refresh();
        dbg.resize(1280, 800);
        dbg.show();
        // Each RowColChange logs the row and column left and the row reached.
        dbg.RowColChange = [this](qint64 LastRow, int LastCol) {
            log << QString("RowColChange %1 %2 -> %3").arg(LastRow).arg(LastCol).arg(dbg.currentRow());
        };
    }
    void TearDown() override
    {
        dbg.setDataSource(nullptr);
        MainDb.Close();
        SeamTest::TearDown();
    }
    QTemporaryDir dir;
    QString path;
    dao::Database MainDb;
    DataControl Data1;
    DBGrid dbg;
    QStringList log;
};

}  // namespace

TEST_F(DBGridTest, ColumnsFromTheFieldsAndTheirDisplay)
{
    // The grid makes one column per selected field, six here.
    ASSERT_EQ(dbg.ColumnCount(), 6);
    EXPECT_EQ(dbg.model()->headerData(1, Qt::Horizontal).toString(), "CODEMOD");
    EXPECT_EQ(dbg.model()->rowCount(), 16000);
    // With this format, row 3's 1234.5 shows as "1,234.50", row 2's 21 as "21.00", and row 4's
    // zero as "0.00".
    dbg.Columns(4).setNumberFormat("###,##0.00;;");
    dbg.Columns(4).setCaption("Fee 1");
    dbg.Columns(4).setAlignment(1);
    dbg.Columns(2).setVisible(false);
    // The width is kept as given (1500) while the view's column is 100 pixels wide, as the asserts
    // below check.
    dbg.Columns(1).setWidth(1500);
    EXPECT_EQ(dbg.cellText(3, 4), "1,234.50");
    EXPECT_EQ(dbg.cellText(4, 4), "0.00");  // an empty section takes the positive pattern
    EXPECT_EQ(dbg.cellText(2, 4), "21.00");
    EXPECT_EQ(dbg.model()->headerData(4, Qt::Horizontal).toString(), "Fee 1");
    EXPECT_EQ(dbg.model()->index(3, 4).data(Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_TRUE(dbg.isColumnHidden(2));
    EXPECT_EQ(dbg.columnWidth(1), 100);
    EXPECT_EQ(dbg.Columns(1).Width(), 1500);
    // Column 5 is Freq1 * 2, which has no table field behind it, so it cannot be edited. A locked
    // column cannot either, while the plain fee column S1 stays editable.
    EXPECT_FALSE(dbg.model()->flags(dbg.model()->index(0, 5)) & Qt::ItemIsEditable);  // computed
    dbg.Columns(1).setLocked(true);
    EXPECT_FALSE(dbg.model()->flags(dbg.model()->index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_TRUE(dbg.model()->flags(dbg.model()->index(0, 4)) & Qt::ItemIsEditable);
}

// Column 3 is made narrow enough that its description overflows, and column 1 wide enough that its
// code fits. Only the overflowing cell returns a tool tip.
TEST_F(DBGridTest, OnlyACutValueShowsWholeInATip)
{
    dbg.Columns(3).setWidth(600);
    dbg.Columns(1).setWidth(3000);
    const QString description = dbg.cellText(0, 3);
    ASSERT_GT(dbg.fontMetrics().horizontalAdvance(description), dbg.columnWidth(3));
    EXPECT_EQ(dbg.model()->index(0, 3).data(Qt::ToolTipRole).toString(), description);
    EXPECT_FALSE(dbg.model()->index(0, 1).data(Qt::ToolTipRole).isValid());
}

// Keys typed into the grid find a row by its first characters in the current column (the view's keyboard
// search): the grid shows the row found, also when the current column is a hidden one (the main grid's key).
TEST_F(DBGridTest, ARowFoundByTypingIsShown)
{
    // The current cell is in a hidden, locked column, which is where the view's own keyboard
    // search has to work from.
    dbg.setFocus();
    dbg.Columns(1).setLocked(true);
    dbg.Columns(1).setVisible(false);
    dbg.setCurrentIndex(dbg.model()->index(0, 1));
    ASSERT_EQ(dbg.FirstRow(), 0);
    // The first code starting with "2" is 20000, which is row 10000 (10000 + i). The find must
    // move the recordset there and bring that row inside the visible range.
    QTest::keyClicks(&dbg, "2");
    EXPECT_EQ(Data1.Recordset().AbsolutePosition(), 10000);
    EXPECT_EQ(dbg.currentRow(), 10000);
    EXPECT_LE(dbg.FirstRow(), 10000);
    EXPECT_GT(dbg.FirstRow() + dbg.VisibleRows(), 10000);
}

TEST_F(DBGridTest, ScrollsToTheLastRowAndBackFollowingTheRecordset)
{
    // 16000 rows put the last one at 15999, code 25999. The grid must follow the recordset's moves
    // and scroll so that row shows.
    Data1.Recordset().MoveLast();
    EXPECT_EQ(dbg.currentRow(), 15999);
    EXPECT_GE(dbg.FirstRow() + dbg.VisibleRows(), 16000);
    EXPECT_EQ(dbg.Columns(1).Text(), "25999");
    Data1.Recordset().MoveFirst();
    EXPECT_EQ(dbg.currentRow(), 0);
    EXPECT_EQ(dbg.FirstRow(), 0);
    EXPECT_EQ(log, QStringList({"RowColChange 0 0 -> 15999", "RowColChange 15999 0 -> 0"}));

    // Moving the grid moves the recordset.
    dbg.setCurrentIndex(dbg.model()->index(500, 3));
    EXPECT_EQ(Data1.Recordset().AbsolutePosition(), 500);
    EXPECT_EQ(log.last(), "RowColChange 0 0 -> 500");
    dbg.setCol(1);
    EXPECT_EQ(log.last(), "RowColChange 500 3 -> 500");

    // Marquee style 3 highlights the whole current row.
    dbg.setMarqueeStyle(3);
    EXPECT_TRUE(dbg.selectionModel()->isRowSelected(500, QModelIndex()));
    Data1.Recordset().Move(2);
    EXPECT_TRUE(dbg.selectionModel()->isRowSelected(502, QModelIndex()));
    EXPECT_FALSE(dbg.selectionModel()->isRowSelected(500, QModelIndex()));

    // The scroll and the wheel move the view, not the current row.
    const int visible = dbg.VisibleRows();
    EXPECT_GT(visible, 20);
    const int first = dbg.FirstRow();
    // Scroll moves FirstRow by whole rows and leaves the current record at 502.
    dbg.Scroll(0, visible);
    EXPECT_EQ(dbg.FirstRow(), first + visible);
    EXPECT_EQ(Data1.Recordset().AbsolutePosition(), 502);
    WheelFilter wheel(dbg);
    // An angle delta of +120 is one notch up. Through WheelFilter it moves the view back 3 rows
    // without touching the current record.
    QWheelEvent notch(QPointF(50, 50), dbg.viewport()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(dbg.viewport(), &notch);
    EXPECT_EQ(dbg.FirstRow(), first + visible - 3);
    EXPECT_EQ(Data1.Recordset().AbsolutePosition(), 502);
}

TEST_F(DBGridTest, EditedCellIsWrittenToTheTableRow)
{
    QStringList events;
    // Change reports the editor's text after each keystroke. AfterColUpdate runs once the value is
    // written, and here it stores Null in place of an empty value.
    dbg.Change = [&] { events << "Change " + dbg.Text(); };
    dbg.AfterColUpdate = [&](int col) {
        events << QString("AfterColUpdate %1").arg(col);
        if (dbg.Columns(col).Value().toString().isEmpty())
            dbg.Columns(col).setValue(dao::Variant::null());
    };
    dbg.setCurrentIndex(dbg.model()->index(7, 4));
    // The first typed key opens the editor and becomes its text, so the three Change events read
    // "9", "9." and "9.5". Row 7 is code 10007.
    QTest::keyClicks(&dbg, "9");  // typing starts the edit
    ASSERT_TRUE(dbg.isEditing());
    auto* editor = dbg.findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, ".5");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();  // the delegate takes Enter's edit in a queued call
    EXPECT_EQ(MainDb.scalar("SELECT S1 FROM DATA0001 WHERE CODEMOD = '10007'").toDouble(), 9.5);
    // No number format is set on column 4 in this test, so the stored 9.5 shows as "9.5".
    EXPECT_EQ(dbg.cellText(7, 4), "9.5");
    EXPECT_EQ(events, QStringList({"Change 9", "Change 9.", "Change 9.5", "AfterColUpdate 4"}));

    // An emptied cell becomes Null through AfterColUpdate.
    dbg.model()->setData(dbg.model()->index(8, 4), "", Qt::EditRole);
    EXPECT_TRUE(MainDb.scalar("SELECT S1 FROM DATA0001 WHERE CODEMOD = '10008'").isNull());
    // Written through the recordset the current record sees it too.
    Data1.Recordset().setAbsolutePosition(8);
    EXPECT_TRUE(Data1.Recordset()["S1"].Value().isNull());
}

TEST_F(DBGridTest, RefusedEditShowsTheStoredValueAndItsMessageCanBeSuppressed)
{
    // "abc" cannot become a REAL, so the grid shows the conversion message and keeps row 5's
    // stored 52.5.
    seam.expectMsgBox("Data type conversion error.", vbOKOnly);
    dbg.model()->setData(dbg.model()->index(5, 4), "abc", Qt::EditRole);
    EXPECT_EQ(dbg.cellText(5, 4), "52.5");
    EXPECT_EQ(MainDb.scalar("SELECT S1 FROM DATA0001 WHERE CODEMOD = '10005'").toDouble(), 52.5);

    int dataError = 0;
    // An Error handler that sets Response to 0 receives the error number (3421) instead of the
    // message, and the cell shows row 6's stored 63.
    dbg.Error = [&](int DataError, int& Response) {
        dataError = DataError;
        Response = 0;
    };
    dbg.model()->setData(dbg.model()->index(6, 4), "xyz", Qt::EditRole);
    EXPECT_EQ(dataError, 3421);
    EXPECT_EQ(dbg.cellText(6, 4), "63");
}

TEST_F(DBGridTest, WriteTheFileRefusesNeverLooksSaved)
{
    // The file refuses every change to the table, as a full disk or a read-only file does.
    MainDb.Execute("CREATE TRIGGER refuse BEFORE UPDATE ON DATA0001 BEGIN SELECT RAISE(ABORT, 'disk is full'); END");
    dbg.Columns(4).setNumberFormat("###,##0.00;;");
    int dataError = 0;
    // The handler leaves Response as it is, so the message is still shown; answerMsgBox supplies
    // its OK.
    dbg.Error = [&](int DataError, int&) { dataError = DataError; };
    seam.answerMsgBox(vbOK);
    dbg.setCurrentIndex(dbg.model()->index(5, 4));
    QTest::keyClick(&dbg, Qt::Key_F2);
    auto* editor = dbg.findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "77");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_NE(dataError, 0);
    // Exactly one message: the refused write is reported once, and the grid drops back to the
    // stored, formatted 52.50.
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_FALSE(dbg.isEditing());
    EXPECT_EQ(dbg.cellText(5, 4), "52.50");
    EXPECT_EQ(dbg.Text(), "52.50");
    EXPECT_EQ(dbg.model()->index(5, 4).data().toString(), "52.50");
    EXPECT_EQ(MainDb.scalar("SELECT S1 FROM DATA0001 WHERE CODEMOD = '10005'").toDouble(), 52.5);

    // Opened again, the cell offers what was typed, to be corrected; left without a write, that is dropped.
    QTest::keyClick(&dbg, Qt::Key_F2);
    ASSERT_TRUE(dbg.isEditing());
    EXPECT_EQ(dbg.Text(), "77");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(dbg.isEditing());
    EXPECT_EQ(dbg.cellValue(5, 4).toDouble(), 52.5);
    EXPECT_EQ(dbg.cellText(5, 4), "52.50");
}

// The model and the delegate go with the grid that owns them; the QPointers become null once it is
// destroyed.
TEST(DBGridLifetime, TheModelGoesWithTheGrid)
{
    QPointer<QAbstractItemModel> model;
    QPointer<QObject> delegate;
    {
        DBGrid grid;
        model = grid.model();
        delegate = grid.itemDelegate();
    }
    EXPECT_TRUE(model.isNull());
    EXPECT_TRUE(delegate.isNull());
}

TEST_F(DBGridTest, MouseDownArrivesBeforeTheCurrentCellChangeItCauses)
{
    // Button 1 is the left button. MouseDown must be logged before the RowColChange that the same
    // press causes.
    dbg.MouseDown = [&](int Button, int, double, double) { log << QString("MouseDown %1").arg(Button); };
    int heads = -1;
    dbg.HeadClick = [&](int col) { heads = col; };
    const QRect cell = dbg.visualRect(dbg.model()->index(2, 1));
    QTest::mouseClick(dbg.viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(log, QStringList({"MouseDown 1", "RowColChange 0 0 -> 2"}));
    EXPECT_EQ(Data1.Recordset()["CODEMOD"].Value().toString(), "10002");
    // Five pixels into section 3 of the header, so the click lands on column 3. A header click
    // reports the column and leaves the current row at 2.
    const int x = dbg.horizontalHeader()->sectionViewportPosition(3) + 5;
    QTest::mouseClick(dbg.horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
    EXPECT_EQ(heads, 3);
    EXPECT_EQ(dbg.currentRow(), 2);
}

TEST_F(DBGridTest, KeyDownCanRewriteTheEditedCellBeforeTheGridMoves)
{
    int keyDowns = 0;
    // Key codes 38 and 40 are Up and Down. The handler runs before the grid commits and moves, so
    // an emptied cell is written as 0 and not as Null.
    dbg.KeyDown = [&](int& KeyCode, int) {
        ++keyDowns;
        if ((KeyCode == 38 || KeyCode == 40) && dbg.Text().isEmpty())
            dbg.setText("0");
    };
    dbg.setCurrentIndex(dbg.model()->index(9, 4));
    QTest::keyClick(&dbg, Qt::Key_F2);
    auto* editor = dbg.findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Delete);
    EXPECT_EQ(dbg.Text(), "");
    keyDowns = 0;
    // One KeyDown per key: the Down arrow commits row 9 (code 10009) with the rewritten "0" and
    // moves to row 10.
    QTest::keyClick(editor, Qt::Key_Down);
    EXPECT_EQ(keyDowns, 1);
    EXPECT_EQ(dbg.currentRow(), 10);
    EXPECT_EQ(MainDb.scalar("SELECT S1 FROM DATA0001 WHERE CODEMOD = '10009'").toDouble(), 0.0);
    EXPECT_FALSE(MainDb.scalar("SELECT S1 FROM DATA0001 WHERE CODEMOD = '10009'").isNull());
}

TEST_F(DBGridTest, RightAlignedNumbersEndAtTheirCellsRightEdge)
{
    dbg.Columns(4).setNumberFormat("###,##0.00;;");
    dbg.Columns(4).setAlignment(1);
    // With the last column hidden, nothing is drawn to the right of the fee cell, so any ink found
    // there can only be the fee's text running over.
    dbg.Columns(5).setVisible(false);
    const QImage shot = dbg.viewport()->grab().toImage();
    const QRect cell = dbg.visualRect(dbg.model()->index(5, 4));
    // A pixel darker than mid grey counts as ink. Rows are scanned from two pixels inside the
    // cell's top to two inside its bottom, which skips the grid lines.
    auto inked = [&](int x0, int x1) {
        for (int x = x0; x < x1; ++x)
            for (int y = cell.top() + 2; y < cell.bottom() - 1; ++y)
                if (qGray(shot.pixel(x, y)) < 128)
                    return true;
        return false;
    };
    EXPECT_TRUE(inked(cell.right() - 15, cell.right() - 2));                           // "52.50" ends at the right
    EXPECT_FALSE(inked(cell.left() + 2, cell.left() + 30));                            // and does not start at the left
    EXPECT_FALSE(inked(cell.right() + 2, std::min(shot.width(), cell.right() + 40)));  // nor run into the next
}

namespace {

// A paint device that keeps the texts drawn on it, each with the box it was drawn in.
class TextRecorder : public QPaintDevice {
public:
    // A paint device with no pixels. Its engine records each text item drawn, with its left and
    // right edges in device coordinates, so the test can see what the delegate would draw without
    // rendering.
    explicit TextRecorder(const QWidget& like) : like_(like) {}
    struct Drawn {
        QString text;
        double left, right;
    };
    std::vector<Drawn> drawn;
    QPaintEngine* paintEngine() const override { return &engine_; }

protected:
    // A large 4000 by 4000 size, and the DPI of the given widget, so fonts measure as they do on
    // screen and nothing is clipped by the device's size.
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
        case PdmHeight:
            return 4000;
        case PdmDpiX:
        case PdmPhysicalDpiX:
            return like_.logicalDpiX();
        case PdmDpiY:
        case PdmPhysicalDpiY:
            return like_.logicalDpiY();
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(devicePixelRatioFScale());
        default:
            return 1;
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        explicit Engine(TextRecorder& owner) : owner_(owner) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawRects(const QRectF*, int) override {}
        // The position is mapped through the painter's transform to device coordinates; the right
        // edge is that x plus the item's width.
        void drawTextItem(const QPointF& p, const QTextItem& item) override
        {
            const QPointF at = painter()->transform().map(p);
            owner_.drawn.push_back({item.text(), at.x(), at.x() + item.width()});
        }
        Type type() const override { return QPaintEngine::User; }

    private:
        TextRecorder& owner_;
    };
    const QWidget& like_;
    // Mutable so the const paintEngine() can hand out the engine. The engine keeps a reference to
    // its owner to append what is drawn.
    mutable Engine engine_{*this};
};

}  // namespace

// A value wider than its cell is never cut into another number: the cell shows whole marks that say it does not
// fit, or the value whole. A text that is not a number is still cut at the cell's edge.
TEST_F(DBGridTest, ANumberWiderThanItsCellShowsMarksNeverAnotherNumber)
{
    enum class Shows { Whole, Marks, CutText };
    struct Case {
        const char* name;
        const char* assignment;  // of the first row
        int col;
        Shows shows;
    };
    const Case cases[] = {
        {"fits", "S1 = 52.5", 4, Shows::Whole},
        {"a million", "S1 = 1000000", 4, Shows::Marks},
        {"a half cent to a million", "S1 = 999999.995", 4, Shows::Marks},
        {"nine digits", "S1 = 123456789.125", 4, Shows::Marks},
        {"negative", "S1 = -123456789", 4, Shows::Marks},
        {"a number as text", "DESCR = '123,456,789,012.50'", 3, Shows::Marks},
        {"a text", "DESCR = 'Office visit of a new patient, complex'", 3, Shows::CutText},
    };
    dbg.Columns(4).setNumberFormat("###,##0.00;;");
    dbg.Columns(4).setAlignment(1);
    // 1000 is narrow enough that a million with the format, "1,000,000.00", does not fit.
    dbg.Columns(4).setWidth(1000);  // the main grid's schedule columns
    dbg.Columns(3).setAlignment(1);
    dbg.Columns(3).setWidth(1000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case's value goes into row 0 (code 10000), and Refresh reads it again so the grid's
        // row 0 shows it.
        MainDb.Execute(QStringLiteral("UPDATE DATA0001 SET %1 WHERE CODEMOD = '10000'").arg(c.assignment));
        Data1.Refresh();
        const QModelIndex index = dbg.model()->index(0, c.col);
        // The style option is built as the view builds one for that cell, so the delegate paints
        // with the cell's real rect and font.
        QStyleOptionViewItem option;
        option.initFrom(dbg.viewport());
        option.rect = dbg.visualRect(index);
        option.font = dbg.font();
        option.fontMetrics = dbg.fontMetrics();
        option.state = QStyle::State_Enabled;
        TextRecorder recorder(*dbg.viewport());
        {
            QPainter painter(&recorder);
            painter.setFont(dbg.font());
            dbg.itemDelegate()->paint(&painter, option, index);
        }
        // Each case must draw exactly one text: the value, the marks, or the cut text.
        ASSERT_EQ(recorder.drawn.size(), 1u);
        const TextRecorder::Drawn& d = recorder.drawn.front();
        const QString text = dbg.cellText(0, c.col);
        if (c.shows == Shows::CutText) {
            EXPECT_EQ(d.text, text);
            // A text that is not a number is drawn whole, wider than the cell, and cut at the edge
            // when the painter clips it.
            EXPECT_GT(d.right - d.left, option.rect.width());
            continue;
        }
        EXPECT_GE(d.left, option.rect.left()) << d.text.toStdString();
        EXPECT_LE(d.right, option.rect.right() + 1) << d.text.toStdString();
        if (c.shows == Shows::Whole) {
            EXPECT_EQ(d.text, text);
        } else {
            // The formatted value is wider than the cell less 6 pixels, so a "Marks" case is one
            // that truly does not fit.
            EXPECT_GT(dbg.fontMetrics().horizontalAdvance(text), option.rect.width() - 6);
            ASSERT_FALSE(d.text.isEmpty());
            EXPECT_EQ(d.text, QString(d.text.size(), QLatin1Char('#')));
            // As many marks as the cell holds.
            EXPECT_GT(d.right + dbg.fontMetrics().horizontalAdvance(QLatin1Char('#')), option.rect.right() - 3);
        }
    }
}

TEST_F(DBGridTest, MovesAndWritesThroughAPlainRecordsetReachTheControlAndItsGrid)
{
    int repositions = 0;
    Data1.onReposition([&] { ++repositions; });
    BoundTextBox txt;
    txt.setBinding(&Data1, "DESCR");
    BoundLabel fee;
    fee.setBinding(&Data1, "S1");
    // The "!" stays pending in the box; the next move of the record has to write it first.
    QTest::keyClicks(&txt, "!");  // typed on the first row, not yet written

    // Code that knows only a recordset: a copy of the data control's handle, used as a plain dao::Recordset&.
    dao::Recordset copy = Data1.Recordset();
    const auto moveTo = [](dao::Recordset& rs, const QString& code) { rs.FindFirst("CODEMOD = ?", {code}); };
    // The find moves to row 5. The pending "!" is written to 10000 first, and Reposition fires
    // once.
    moveTo(copy, "10005");
    EXPECT_EQ(repositions, 1);
    EXPECT_EQ(dbg.currentRow(), 5);
    EXPECT_EQ(txt.text(), "Code 5");
    EXPECT_EQ(MainDb.scalar("SELECT DESCR FROM DATA0001 WHERE CODEMOD = '10000'").toString(), "Code 0!");

    // RecordEdit wraps the edit, and Update writes it. The record does not change, so no
    // Reposition fires, while the bound label and the grid cell show the new fee.
    const auto setFee = [](dao::Recordset& rs, double fee) {
        dao::RecordEdit edit(rs);
        rs["S1"] = fee;
        edit.Update();
    };
    setFee(copy, 99.25);
    EXPECT_EQ(repositions, 1);  // the record stayed
    EXPECT_EQ(fee.Caption(), "99.25");
    EXPECT_EQ(dbg.cellText(5, 4), "99.25");
    EXPECT_EQ(dbg.currentRow(), 5);

    copy.MoveLast();
    EXPECT_EQ(repositions, 2);
    EXPECT_EQ(dbg.currentRow(), 15999);
    // Requery reads again and returns to row 0, firing Reposition; row 0's DESCR now includes the
    // earlier "!".
    copy.Requery();  // back to the first row, as Refresh
    EXPECT_EQ(repositions, 3);
    EXPECT_EQ(dbg.currentRow(), 0);
    EXPECT_EQ(txt.text(), "Code 0!");
}

TEST_F(DataControlTest, RefusedUpdateUnderRecordEditLeavesTheStoredValue)
{
    // The unique index makes a second 10000 a violation, which the dao layer reports as error
    // 3022.
    MainDb.Execute("CREATE UNIQUE INDEX DATA0001_CODEMODIndexx ON DATA0001 (CODEMOD)");
    DataControl Data1;
    Data1.setDatabase(MainDb);
    Data1.setRecordSource("SELECT CODEMOD, DESCR FROM DATA0001 ORDER BY CODEMOD");
    Data1.Refresh();
    dao::Recordset& rs = Data1.Recordset();
    rs.MoveNext();
    try {
        dao::RecordEdit edit(rs);
        rs["CODEMOD"] = "10000";  // taken by the first row
        rs["DESCR"] = "Changed";
        edit.Update();
        FAIL() << "the taken code was accepted";
    } catch (const dao::Error& e) {
        EXPECT_EQ(e.number, 3022);
    }
    // After the refused Update, the edit is over and the current record shows its stored values
    // again, not the assigned ones.
    EXPECT_FALSE(rs.editing());
    EXPECT_EQ(rs["CODEMOD"].Value().toString(), "10001");
    EXPECT_EQ(rs["DESCR"].Value().toString(), "Code 1");
    EXPECT_EQ(value("SELECT DESCR FROM DATA0001 WHERE CODEMOD = '10001'").toString(), "Code 1");

    {
        // An AddNew edit left without Update adds nothing: the table still has 20 rows, and the
        // record in view stays 10001.
        dao::RecordEdit added(rs, dao::RecordEdit::AddNew);
        rs["CODEMOD"] = "20000";
    }  // left without Update: nothing added
    EXPECT_EQ(value("SELECT count(*) FROM DATA0001").toLongLong(), 20);
    EXPECT_EQ(rs["CODEMOD"].Value().toString(), "10001");
}

// Tab (or Backtab) out of a cell whose edit the table refuses: one report, the grid stays in the cell with what
// was typed, and Qt has no edit to complain about. A corrected value then moves on as usual.
TEST_F(DBGridTest, TabOutOfARefusedEditReportsOnceAndStaysInTheCell)
{
    QStringList warnings;
    // qInstallMessageHandler takes a plain function pointer, so the lambda cannot capture. It
    // reaches the list through this static pointer, and the previous handler is put back before
    // the check at the end.
    static QStringList* sink = nullptr;
    sink = &warnings;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) { *sink << m; });
    // The cell's open editor (a closed one may still wait for its deferred delete).
    auto openEditor = [this]() -> QWidget* {
        for (QLineEdit* e : dbg.findChildren<QLineEdit*>())
            if (e->isVisible())
                return e;
        return &dbg;
    };
    // Response 0 replaces the message box, so each refusal is counted exactly once.
    int errors = 0;
    dbg.Error = [&](int, int& Response) {
        ++errors;
        Response = 0;
    };
    for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        SCOPED_TRACE(key == Qt::Key_Tab ? "Tab" : "Backtab");
        errors = 0;
        // The log is cleared again after setCurrentIndex, so the move there is not counted. Any
        // entry left later would mean Tab or Backtab moved the cell.
        log.clear();
        dbg.setCurrentIndex(dbg.model()->index(5, 4));
        log.clear();
        QTest::keyClicks(&dbg, "a");  // typing starts the edit
        ASSERT_TRUE(dbg.isEditing());
        // openEditor is asked again for each key because an editor closed by a refusal may linger
        // until its deferred delete, and only the visible one takes input.
        QTest::keyClicks(openEditor(), "bc");
        QTest::keyClick(openEditor(), key);
        QApplication::processEvents();
        EXPECT_EQ(errors, 1);
        EXPECT_TRUE(log.isEmpty()) << log.join(", ").toStdString();
        EXPECT_EQ(dbg.Col(), 4);
        EXPECT_TRUE(dbg.isEditing());
        EXPECT_EQ(dbg.Text(), "abc");
        EXPECT_EQ(MainDb.scalar("SELECT S1 FROM DATA0001 WHERE CODEMOD = '10005'").toDouble(), 52.5);

        // Corrected, the same key takes it in and leaves the cell's edit (the grid alone has nothing to move on to).
        QTest::keyClicks(openEditor(), "12");
        QTest::keyClick(openEditor(), key);
        QApplication::processEvents();
        EXPECT_EQ(errors, 1);
        EXPECT_FALSE(dbg.isEditing());
        EXPECT_EQ(dbg.Col(), 4);
        EXPECT_TRUE(log.isEmpty()) << log.join(", ").toStdString();
        EXPECT_EQ(MainDb.scalar("SELECT S1 FROM DATA0001 WHERE CODEMOD = '10005'").toDouble(), 12.0);
        // The cell is reset to 52.5 and re-read, so the second key starts from the same row as the
        // first.
        QTest::keyClick(openEditor(), Qt::Key_Escape);
        MainDb.Execute("UPDATE DATA0001 SET S1 = 52.5 WHERE CODEMOD = '10005'");
        Data1.Refresh();
    }
    // Esc after a refusal drops what was typed.
    dbg.setCurrentIndex(dbg.model()->index(6, 4));
    QTest::keyClicks(&dbg, "x");
    // Tab on the refused "x" keeps the edit open; Escape then drops it, leaving row 6's stored 63.
    QTest::keyClick(openEditor(), Qt::Key_Tab);
    QTest::keyClick(openEditor(), Qt::Key_Escape);
    EXPECT_FALSE(dbg.isEditing());
    EXPECT_EQ(dbg.cellValue(6, 4).toDouble(), 63.0);
    qInstallMessageHandler(previous);
    EXPECT_FALSE(warnings.join("\n").contains("editing failed")) << warnings.join("\n").toStdString();
}

// A Refresh of the record source read last keeps its rows while nothing was written; any write, by any path
// or any connection, or another source or value, reads again. Either way the first record is current and
// Reposition runs.
TEST_F(DataControlTest, RefreshReadsAgainOnlyWhenSourceOrDatabaseChanged)
{
    DataControl Data1;
    Data1.setDatabase(MainDb);
    int repositions = 0;
    Data1.onReposition([&] { ++repositions; });
    const QString sql = "SELECT CODEMOD, S1 FROM DATA0001 WHERE S1 >= ? ORDER BY CODEMOD";
    Data1.setRecordSource(sql, {10});
    Data1.Refresh();
    // statementCount counts statements the dao layer runs, so an unchanged count means Refresh
    // reused the rows it had.
    const qint64 statements = dao::statementCount();
    // Every call ends on the first record with one Reposition, whether or not the rows were read
    // again. It returns true only when the Refresh ran a statement.
    const auto refreshed = [&](const std::function<void()>& between) {
        Data1.Recordset().MoveLast();
        between();
        const qint64 before = dao::statementCount();
        const int reposBefore = repositions;
        Data1.Refresh();
        EXPECT_EQ(Data1.Recordset().AbsolutePosition(), 0);
        EXPECT_EQ(repositions, reposBefore + 1);
        return dao::statementCount() > before;
    };
    EXPECT_FALSE(refreshed([] {}));
    EXPECT_FALSE(refreshed([&] { Data1.setRecordSource(sql, {10}); }));
    EXPECT_EQ(dao::statementCount(), statements);
    EXPECT_FALSE(refreshed([&] {
        Data1.Recordset().Edit();  // an edit under way ends as a new recordset's would
        Data1.Recordset()["S1"] = 1;
    }));
    EXPECT_FALSE(Data1.Recordset().editing());
    // The first row with S1 at least 10 is row 1 (10.5); row 0 holds 0. The unsaved 1 was dropped
    // along with the edit.
    EXPECT_EQ(Data1.Recordset()["S1"].Value(), dao::Variant(10.5));

    struct Change {
        const char* name;
        std::function<void()> make;
    };
    const Change changes[] = {
        {"another value", [&] { Data1.setRecordSource(sql, {11}); }},
        {"the same value of another kind", [&] { Data1.setRecordSource(sql, {11.0}); }},
        {"a statement", [&] { MainDb.Execute("UPDATE DATA0001 SET S1 = 5000 WHERE CODEMOD = '10001'"); }},
        {"an edit through the recordset",
         [&] {
             Data1.Recordset().MoveFirst();
             Data1.Recordset().Edit();
             Data1.Recordset()["S1"] = 6000;
             Data1.Recordset().Update();
         }},
        {"a write rolled back",
         [&] {
             MainDb.BeginTrans();
             MainDb.Execute("DELETE FROM DATA0001 WHERE CODEMOD = '10002'");
             Data1.Refresh();
             EXPECT_EQ(Data1.Recordset().RecordCount(), 17);
             MainDb.Rollback();
         }},
        {"a table created", [&] { MainDb.Execute("CREATE TABLE X (A INTEGER)"); }},
        {"another connection",
         [&] {
             // A raw SQLite connection on the same file writes outside the dao layer, and Refresh
             // must still notice. Deleting 10019 leaves the final 17 rows, ending at 10018.
             sqlite3* other = nullptr;
             ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &other), SQLITE_OK);
             sqlite3_exec(other, "DELETE FROM DATA0001 WHERE CODEMOD = '10019'", nullptr, nullptr, nullptr);
             sqlite3_close(other);
         }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(refreshed(c.make));
        EXPECT_FALSE(refreshed([] {}));
    }
    EXPECT_EQ(Data1.Recordset().RecordCount(), 17);
    EXPECT_EQ(Data1.Recordset()["S1"].Value(), dao::Variant(6000.0));
    Data1.Recordset().MoveLast();
    EXPECT_EQ(Data1.Recordset()["CODEMOD"].Value().toString(), "10018");
}

namespace {

// A window with a notes box and a one-line box bound to the current code's row, as the program's windows have.
class frmBoundNotes : public Form {
public:
    // The boxes and the grid are children of the form, so they go with it. The positions keep them
    // from overlapping.
    frmBoundNotes() : Notes(new BoundMemoBox(this)), Descr(new BoundTextBox(this)), dbg(new DBGrid(this))
    {
        Descr->move(0, 120);
        dbg->setGeometry(0, 160, 600, 300);
    }
    DataControl Data1;
    BoundMemoBox* Notes;
    BoundTextBox* Descr;
    DBGrid* dbg;
};

struct BoundUnloadWay {
    const char* name;
    std::function<void(Form&)> close;
};

// The same fixture serves the parameterised test, one instance per way of closing, and the plain
// test after it.
class BoundBoxesUnloadTest : public DataControlTest, public ::testing::WithParamInterface<BoundUnloadWay> {
protected:
    void SetUp() override
    {
        DataControlTest::SetUp();
        MainDb.Execute("ALTER TABLE DATA0001 ADD COLUMN NOTES TEXT");
        // w is a QPointer, so it becomes null once the form is deleted; the tests check this to
        // know the window is gone.
        w = &load<frmBoundNotes>();
        w->Data1.setDatabase(MainDb);
        w->Data1.setRecordSource("SELECT CODEMOD, DESCR, NOTES, S1 FROM DATA0001 ORDER BY CODEMOD");
        w->Notes->setBinding(&w->Data1, "NOTES");
        w->Descr->setBinding(&w->Data1, "DESCR");
        w->dbg->setDataSource(&w->Data1);
        w->Data1.Refresh();
        // Row 1, code 10001, is the record that every typed value belongs to.
        w->Data1.Recordset().MoveNext();
        w->Show();
    }
    // Typed as the clerk types: a click into each box, then the keys.
    void typeInBoth()
    {
        QTest::mouseClick(w->Notes->viewport(), Qt::LeftButton);
        QTest::keyClicks(w->Notes, "Called payer");
        // The Return in the notes box is stored as "\r\n" between the two lines, as the check
        // after closing expects.
        QTest::keyClick(w->Notes, Qt::Key_Return);
        QTest::keyClicks(w->Notes, "call back Friday");
        QTest::mouseClick(w->Descr, Qt::LeftButton);
        QTest::keyClick(w->Descr, Qt::Key_End);
        QTest::keyClicks(w->Descr, " (edited)");
    }
    // The current code's fee, its cell of the grid left open in its edit.
    void typeInTheGrid()
    {
        w->dbg->setFocus();
        // Column 3 of this grid is S1 (the fourth field selected), so appending "5" to row 1's
        // 10.5 leaves "10.55" open in the editor.
        w->dbg->setCurrentIndex(w->dbg->model()->index(1, 3));
        QTest::keyClick(w->dbg, Qt::Key_F2);
        ASSERT_TRUE(w->dbg->isEditing());
        auto* editor = w->dbg->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_End);
        QTest::keyClicks(editor, "5");
    }
    QPointer<frmBoundNotes> w;
};

}  // namespace

// What the clerk typed into bound boxes and did not move away from is in the record once the window is gone,
// whichever way it went.
TEST_P(BoundBoxesUnloadTest, WhatWasTypedIsWrittenAsTheWindowGoes)
{
    typeInBoth();
    typeInTheGrid();
    GetParam().close(*w);
    settle();
    EXPECT_FALSE(w);
    EXPECT_EQ(value("SELECT NOTES FROM DATA0001 WHERE CODEMOD = '10001'").toString(),
              "Called payer\r\ncall back Friday");
    EXPECT_EQ(value("SELECT DESCR FROM DATA0001 WHERE CODEMOD = '10001'").toString(), "Code 1 (edited)");
    EXPECT_EQ(value("SELECT S1 FROM DATA0001 WHERE CODEMOD = '10001'").toDouble(), 10.55);
    // Only row 1 gains notes, so nothing was written to another record on the way out.
    EXPECT_EQ(value("SELECT COUNT(*) FROM DATA0001 WHERE NOTES IS NOT NULL").toLongLong(), 1);
}

INSTANTIATE_TEST_SUITE_P(Ways, BoundBoxesUnloadTest,
                         ::testing::Values(BoundUnloadWay{"Unload", [](Form& f) { f.Unload(); }},
                                           BoundUnloadWay{"CloseButton", [](Form& f) { f.close(); }},
                                           BoundUnloadWay{"UnloadWhileAnotherWindowIsActive",
                                                          [](Form& f) {
                                                              // Another window takes the activation, so the form
                                                              // is unloaded while it is not the active window.
                                                              QWidget other;
                                                              other.show();
                                                              other.activateWindow();
                                                              EXPECT_TRUE(QTest::qWaitForWindowActive(&other));
                                                              f.Unload();
                                                          }},
                                           BoundUnloadWay{"EveryWindowUnloaded",
                                                          [](Form&) { forms().unloadAll(vbAppWindows); }},
                                           BoundUnloadWay{"RunEndedInsideAWait",
                                                          [](Form&) {
                                                              // Before discardAll, the bound writes are made
                                                              // explicitly, since discarding alone is not expected
                                                              // to make them.
                                                              forms().writeEveryWindowsBound();
                                                              forms().discardAll();
                                                          }}),
                         [](const auto& info) { return std::string(info.param.name); });

// Another program holding the table while the window goes: the clerk reads the database's refusal while the
// window is still there; the window goes, and the record keeps what it held.
TEST_F(BoundBoxesUnloadTest, ARefusedWriteIsToldBeforeTheWindowGoes)
{
    typeInBoth();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the file's write lock and keeps it until the ROLLBACK below.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_busy_timeout(MainDb.handle(), 0);  // the other program holds its lock longer than the program waits

    bool shownWithTheWindow = false;
    seam.onMsgBox([&](const QString&) { shownWithTheWindow = w && w->isVisible(); });
    seam.expectMsgBox("database is locked", vbOKOnly);
    // Unload still reports true. The message box runs while the form is still visible, and the
    // form goes afterwards.
    EXPECT_TRUE(w->Unload());
    settle();
    EXPECT_TRUE(shownWithTheWindow);
    EXPECT_FALSE(w);

    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // The refused write left row 1 as it was: NOTES still Null and DESCR still "Code 1".
    EXPECT_TRUE(value("SELECT NOTES FROM DATA0001 WHERE CODEMOD = '10001'").isNull());
    EXPECT_EQ(value("SELECT DESCR FROM DATA0001 WHERE CODEMOD = '10001'").toString(), "Code 1");
}
