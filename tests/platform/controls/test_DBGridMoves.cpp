#include "support/FocusLook.h"
#include "support/SeamTest.h"

#include "platform/controls/DBGrid.h"
#include "platform/controls/DataControl.h"
#include "platform/controls/focusmarks.h"
#include "platform/dao/Database.h"

#include <QApplication>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTest>

#include <set>

using namespace platform;

namespace {

// A grid of 40 codes as the program's grids are laid out: a tag column, the code's key hidden, a description
// and a fee; seven and a half rows in view, so that the eighth is cut by the grid's bottom edge.
class GridMovesTest : public SeamTest {
protected:
    void SetUp() override
    {
        SeamTest::SetUp();
        db = dao::CreateDatabase(dir.filePath("moves.mdb"));
        db.Execute("CREATE TABLE CODES (Tag TEXT(1), CODEMOD TEXT(7), DESCR TEXT(50), S1 REAL)");
        db.Execute(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < 40) "
            "INSERT INTO CODES (CODEMOD, DESCR, S1) SELECT CAST(10000 + i AS TEXT), 'Code ' || i, i FROM n");
        data.setDatabase(db);
        data.setRecordSource("SELECT Tag, CODEMOD, DESCR, S1 FROM CODES ORDER BY CODEMOD");
        grid.setDataSource(&data);
        data.Refresh();
        for (int c = 0; c < grid.ColumnCount(); ++c)
            grid.Columns(c).setWidth(900);
        grid.Columns(kKey).setVisible(false);
        grid.resize(500, 300);
        grid.show();
        // The height leaves half a row below the seventh.
        const int rowHeight = grid.verticalHeader()->defaultSectionSize();
        grid.resize(500, grid.height() + rowHeight * 7 + rowHeight / 2 - grid.viewport()->height());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
        ASSERT_EQ(grid.viewport()->height() / rowHeight, 7);
        ASSERT_GT(grid.viewport()->height() % rowHeight, 0);
        grid.setFocus();
        grid.RowColChange = [this](qint64 LastRow, int LastCol) {
            moves << QString("%1 %2 -> %3 %4").arg(LastRow).arg(LastCol).arg(grid.currentRow()).arg(grid.Col());
        };
    }
    void TearDown() override
    {
        grid.setDataSource(nullptr);
        db.Close();
        SeamTest::TearDown();
    }
    // The rows the grid shows selected (its row bar).
    std::set<int> barRows()
    {
        std::set<int> rows;
        for (const QModelIndex& i : grid.selectionModel()->selectedIndexes())
            rows.insert(i.row());
        return rows;
    }
    // Puts the current cell on a row and column from the top of the list, as the program does.
    void startAt(int row, int col)
    {
        grid.setFirstRow(0);
        grid.setCurrentIndex(grid.model()->index(row, col));
        moves.clear();
    }
    // The middle of what shows of a cell.
    QPoint cellSpot(int row, int col)
    {
        return (grid.visualRect(grid.model()->index(row, col)) & grid.viewport()->rect()).center();
    }
    bool rowWhole(int row)
    {
        const QRect r = grid.visualRect(grid.model()->index(row, kDescr));
        return r.top() >= 0 && r.bottom() < grid.viewport()->height();
    }

    static constexpr int kTag = 0;
    static constexpr int kKey = 1;
    static constexpr int kDescr = 2;
    static constexpr int kFee = 3;
    QTemporaryDir dir;
    dao::Database db;
    DataControl data;
    DBGrid grid;
    QStringList moves;
};

// The program may leave the current cell in the hidden key column: the keys that move the row move it from
// there as they do from a shown column of the same row, and the row handling runs for the move.
TEST_F(GridMovesTest, KeysMoveTheRowFromAHiddenColumnAsFromAShownOne)
{
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {
        {"Down", Qt::Key_Down, {}},
        {"Up", Qt::Key_Up, {}},
        {"PgDn", Qt::Key_PageDown, {}},
        {"PgUp", Qt::Key_PageUp, {}},
        {"Home", Qt::Key_Home, {}},
        {"End", Qt::Key_End, {}},
        {"Ctrl+Home", Qt::Key_Home, Qt::ControlModifier},
        {"Ctrl+End", Qt::Key_End, Qt::ControlModifier},
    };
    int moved = 0;
    for (const auto& k : keys) {
        for (int start : {0, 6, 7, 20, 39}) {
            SCOPED_TRACE(QString("%1 from row %2").arg(k.name).arg(start).toStdString());
            startAt(start, kDescr);
            QTest::keyClick(&grid, k.key, k.modifiers);
            const int shownRow = grid.currentRow();
            const int shownCol = grid.Col();
            const int shownFirst = grid.FirstRow();

            startAt(start, kKey);
            QTest::keyClick(&grid, k.key, k.modifiers);
            EXPECT_EQ(grid.currentRow(), shownRow);
            // A move between rows keeps the column; one to another column reaches the same shown one.
            EXPECT_EQ(grid.Col(), shownCol == kDescr ? kKey : shownCol);
            EXPECT_EQ(grid.FirstRow(), shownFirst);
            EXPECT_EQ(data.Recordset().AbsolutePosition(), shownRow);
            if (shownRow != start || shownCol != kDescr) {
                ++moved;
                EXPECT_EQ(moves,
                          QStringList{QString("%1 %2 -> %3 %4").arg(start).arg(kKey).arg(shownRow).arg(grid.Col())});
                EXPECT_TRUE(rowWhole(shownRow));
                EXPECT_EQ(barRows(), std::set<int>{shownRow});
            }
        }
    }
    EXPECT_EQ(moved, 36);  // at either end of the list some keys have nowhere to go
}

// The row bar is on the current row whatever made it current, also where the view's own press handling would
// select by the pointer's place: a click on the row cut by the bottom edge, a double-click on it, a click whose
// row handling moves the list to another row.
TEST_F(GridMovesTest, TheRowBarIsOnTheCurrentRowAfterAClickOnTheRowCutByTheEdge)
{
    grid.setMarqueeStyle(3);
    int doubleClicks = 0;
    std::vector<int> clickedRows;
    grid.Click = [&] { clickedRows.push_back(grid.currentRow()); };
    grid.DblClick = [&] { ++doubleClicks; };
    const int cut = 7;
    ASSERT_FALSE(rowWhole(cut));

    // A click: the row clicked is current, bears the bar, and comes whole into view once the click is over.
    startAt(2, kDescr);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cellSpot(cut, kDescr));
    EXPECT_EQ(grid.currentRow(), cut);
    EXPECT_EQ(barRows(), std::set<int>{cut});
    EXPECT_EQ(clickedRows, std::vector<int>{cut});
    QTRY_VERIFY(rowWhole(cut));
    EXPECT_EQ(grid.currentRow(), cut);
    EXPECT_EQ(barRows(), std::set<int>{cut});
    EXPECT_EQ(moves, QStringList{QString("2 %1 -> %2 %1").arg(kDescr).arg(cut)});

    // A double-click: one move, to the row double-clicked.
    startAt(2, kDescr);
    clickedRows.clear();
    ASSERT_FALSE(rowWhole(cut));
    // As the mouse makes one: a press and a release, the second press and its release.
    const QPoint at = cellSpot(cut, kFee);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(doubleClicks, 1);
    EXPECT_EQ(clickedRows, std::vector<int>{cut});
    EXPECT_EQ(grid.currentRow(), cut);
    EXPECT_EQ(barRows(), std::set<int>{cut});
    QTRY_VERIFY(rowWhole(cut));
    EXPECT_EQ(moves, QStringList{QString("2 %1 -> %2 %3").arg(kDescr).arg(cut).arg(kFee)});

    // A click whose row handling goes back to the first row, as the program's first row change does.
    startAt(2, kDescr);
    grid.RowColChange = [&](qint64, int) {
        if (grid.currentRow() != 0)
            data.Recordset().MoveFirst();
    };
    grid.setFirstRow(3);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cellSpot(5, kDescr));
    EXPECT_EQ(grid.currentRow(), 0);
    EXPECT_EQ(data.Recordset().AbsolutePosition(), 0);
    EXPECT_EQ(barRows(), std::set<int>{0});
    EXPECT_TRUE(rowWhole(0));
}

// The grid as the program's windows show it, the focus marked as the desktop marks it: with the current cell in the
// hidden key column, a dotted frame round the current row.
class GridFocusFrameTest : public GridMovesTest {
protected:
    void SetUp() override
    {
        GridMovesTest::SetUp();
        markEveryFocus();
        grid.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
    }
    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
            QTest::qWait(10);
        }
    }
};

// The frame goes with the current row as the keys move it from the hidden column: the screen shows it on the row
// reached and nothing of it on the row left, also where the selection (the hidden cell) changes nothing drawn.
TEST_F(GridFocusFrameTest, TheFrameGoesWithTheCurrentRowFromAHiddenColumn)
{
    startAt(2, kKey);
    grid.viewport()->update();  // the whole grid drawn again, as when its window comes to the front
    settle();
    ASSERT_TRUE(grid.hasFocus());
    const QImage framed = grid.viewport()->grab().toImage();
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_PageDown, Qt::Key_Up, Qt::Key_PageUp}) {
        const int from = grid.currentRow();
        QTest::keyClick(&grid, key);
        settle();
        SCOPED_TRACE(QString("%1 from row %2").arg(QKeySequence(key).toString()).arg(from).toStdString());
        ASSERT_EQ(grid.Col(), kKey);
        ASSERT_NE(grid.currentRow(), from);
        EXPECT_EQ(testsupport::rowsLeftOver(grid), std::set<int>{});
    }
    // The frame is there to leave: the row drawn with the focus differs from the row drawn without it.
    grid.clearFocus();
    settle();
    startAt(2, kKey);
    const QRect row2(0, grid.rowViewportPosition(2) - 1, grid.viewport()->width(), grid.rowHeight(2) + 2);
    EXPECT_TRUE(testsupport::drawsFocusMark(framed.copy(row2), grid.viewport()->grab().toImage().copy(row2)));
}

}  // namespace
