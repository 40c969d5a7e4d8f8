#include "support/StartedProgram.h"

#include "db/feequery.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QTest>

#include <set>

namespace {

namespace col = db::feecol;

// The program started on the small sample and shown, the main grid as the start leaves it; no code has notes.
class MainGridByHandTest : public StartedProgram {
protected:
    void SetUp() override
    {
        StartedProgram::SetUp();
        withFirstSession();
        db().Execute(QString("UPDATE \"%1\" SET NOTES = NULL, Tag = NULL").arg(first.table));
        startShown();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    }
    platform::DBGrid* grid() { return main->dbg; }
    // Where the clerk clicks a cell: the middle of what shows of it, the grid first scrolled sideways to it as
    // the clerk scrolls it.
    QPoint spot(int row, int column)
    {
        const QModelIndex cell = grid()->model()->index(row, column);
        const QRect at = grid()->visualRect(cell);
        if (at.left() < 0 || at.right() >= grid()->viewport()->width())
            grid()->horizontalScrollBar()->setValue(grid()->horizontalScrollBar()->value() + at.left());
        return (grid()->visualRect(cell) & grid()->viewport()->rect()).center();
    }
    void click(int row, int column)
    {
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, Qt::NoModifier, spot(row, column));
        settle();
    }
    // A double-click as the mouse makes one: a press and a release, then the second press and its release.
    void doubleClick(int row, int column)
    {
        const QPoint at = spot(row, column);
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(grid()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        settle();
    }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), k, modifiers);
        settle();
    }
    QString codeOfRow(int row) { return main->Data1.Recordset().cell(row, col::CodeMod).toString(); }
    // The code box as the row handling writes it: the code, a blank, the modifier.
    QString codeBoxOf(int row)
    {
        const dao::Recordset& rs = main->Data1.Recordset();
        return rs.cell(row, col::Cpt).toString() + ' ' + rs.cell(row, col::Mod).toString();
    }
    dao::Variant stored(const QString& column, const QString& codemod)
    {
        return db().scalar(QString("SELECT %1 FROM \"%2\" WHERE CODEMOD = ?").arg(column, first.table), {codemod});
    }
    // The rows drawn with the row bar, read off the grid as shown: most of the row's middle line in the bar's
    // colour (the texts cover the rest).
    std::set<int> barRows()
    {
        const QImage shown = grid()->viewport()->grab().toImage();
        const QRgb bar = grid()->palette().color(QPalette::Active, QPalette::Highlight).rgb();
        const int rowHeight = grid()->verticalHeader()->defaultSectionSize();
        std::set<int> rows;
        for (int row = grid()->FirstRow(); row < grid()->model()->rowCount(); ++row) {
            const int top = (row - grid()->FirstRow()) * rowHeight;
            if (top >= shown.height())
                break;
            const int y = (top + std::min(top + rowHeight, shown.height())) / 2;
            int inBar = 0;
            for (int x = 0; x < shown.width(); ++x)
                inBar += QColor(shown.pixel(x, y)).rgb() == bar ? 1 : 0;
            if (inBar > shown.width() / 2)
                rows.insert(row);
        }
        return rows;
    }
    // Types a note into the notes box as the clerk does: a click into it, then the keys.
    void typeNote(const QString& note)
    {
        QTest::mouseClick(main->txt(1)->viewport(), Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), main->txt(1));
        QTest::keyClicks(main->txt(1), note);
        ASSERT_EQ(main->txt(1)->text(), note);
    }
};

// A note typed on a row without one stays in the box through every change of cell within the row, by the mouse
// or by keys, and is stored when the row moves; a stored note is shown as stored.
TEST_F(MainGridByHandTest, ANoteTypedOnARowWithoutOneIsKeptThroughItsRowsCells)
{
    const struct {
        const char* name;
        std::function<void(int row)> within;
    } ways[] = {
        {"a click on S2", [&](int row) { click(row, col::S1 + 1); }},
        {"a click on the description", [&](int row) { click(row, col::Desc); }},
        {"a double-click on S1",
         [&](int row) {
             doubleClick(row, col::S1);
             if (grid()->isEditing())
                 key(Qt::Key_Escape);
         }},
        {"Right and Left",
         [&](int) {
             platform::SetFocus(grid());
             key(Qt::Key_Right);
             key(Qt::Key_Left);
         }},
    };
    int row = 0;
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        click(row, col::Cpt);
        const QString code = codeOfRow(row);
        ASSERT_EQ(main->Data1.Recordset().Fields(col::CodeMod).Value().toString(), code);
        const QString note = QString("Note then %1").arg(way.name);
        typeNote(note);
        way.within(row);
        EXPECT_EQ(grid()->currentRow(), row);
        EXPECT_EQ(main->txt(1)->text(), note);
        click(row + 1, col::Desc);
        EXPECT_EQ(stored("NOTES", code).toString(), note);
        EXPECT_EQ(main->txt(1)->text(), "");
        ++row;
    }

    // A row with a stored note shows it whichever of its cells is current.
    click(0, col::S1 + 1);
    EXPECT_EQ(main->txt(1)->text(), QString("Note then a click on S2"));
    click(0, col::Desc);
    EXPECT_EQ(main->txt(1)->text(), QString("Note then a click on S2"));
    EXPECT_TRUE(seam.messages().isEmpty()) << qPrintable(seam.messages().join(" | "));
}

// Typed, then other cells of the row clicked: the note is stored when the program ends.
TEST_F(MainGridByHandTest, ANoteTypedThenOtherCellsOfItsRowIsStoredWhenTheProgramEnds)
{
    click(3, col::Desc);
    const QString code = codeOfRow(3);
    typeNote("Note then S2");
    click(3, col::S1 + 1);
    click(3, col::Desc);
    EXPECT_EQ(main->txt(1)->text(), QString("Note then S2"));
    EXPECT_TRUE(main->close());
    settle();
    if (programEnded())
        CloseProgramFiles();
    EXPECT_EQ(stored("NOTES", code).toString(), QString("Note then S2"));
}

// From the start, as the program leaves the main grid (its current cell in the hidden code column), the keys
// move the row at once, and the row handling shows each code reached.
TEST_F(MainGridByHandTest, TheKeysMoveTheRowFromTheStart)
{
    ASSERT_TRUE(grid()->isColumnHidden(grid()->Col())) << "the start left the grid in column " << grid()->Col();
    ASSERT_EQ(grid()->currentRow(), 0);
    ASSERT_EQ(QApplication::focusWidget(), grid());
    const int rows = grid()->model()->rowCount();
    ASSERT_GT(rows, 2 * grid()->VisibleRows());
    const auto at = [&](int row) {
        EXPECT_EQ(grid()->currentRow(), row);
        EXPECT_EQ(main->Data1.Recordset().AbsolutePosition(), row);
        EXPECT_EQ(main->Text1(0)->text(), codeBoxOf(row));
        EXPECT_EQ(barRows(), std::set<int>{row});
    };
    key(Qt::Key_Down);
    at(1);
    key(Qt::Key_Down);
    at(2);
    key(Qt::Key_Up);
    at(1);
    key(Qt::Key_PageDown);
    const int paged = grid()->currentRow();
    EXPECT_GT(paged, grid()->VisibleRows() - 2);
    at(paged);
    key(Qt::Key_Down);
    at(paged + 1);
    key(Qt::Key_Up);
    at(paged);
    key(Qt::Key_PageUp);
    EXPECT_LT(grid()->currentRow(), paged);
    at(grid()->currentRow());
    key(Qt::Key_End, Qt::ControlModifier);
    at(rows - 1);
    key(Qt::Key_Home, Qt::ControlModifier);
    at(0);
    EXPECT_TRUE(seam.messages().isEmpty()) << qPrintable(seam.messages().join(" | "));
}

// A click on the row cut by the grid's bottom edge: that row is the current one and bears the row bar, before
// and after the grid has brought it whole into view.
TEST_F(MainGridByHandTest, AClickOnTheRowCutByTheBottomEdgePutsTheBarOnIt)
{
    const int rowHeight = grid()->verticalHeader()->defaultSectionSize();
    const int whole = grid()->viewport()->height() / rowHeight;
    ASSERT_GT(grid()->viewport()->height() % rowHeight, 0) << "no row is cut by the edge";
    for (int first : {0, 5}) {
        SCOPED_TRACE(first);
        grid()->setFirstRow(first);  // scrolled there as by the grid's scroll bar
        const int cut = first + whole;
        click(cut, col::Desc);
        EXPECT_EQ(grid()->currentRow(), cut);
        EXPECT_EQ(main->Text1(0)->text(), codeBoxOf(cut));
        EXPECT_EQ(barRows(), std::set<int>{cut});
        QTRY_COMPARE(grid()->FirstRow(), first + 1);
        EXPECT_EQ(grid()->currentRow(), cut);
        EXPECT_EQ(main->Text1(0)->text(), codeBoxOf(cut));
        EXPECT_EQ(barRows(), std::set<int>{cut});
    }
    EXPECT_TRUE(seam.messages().isEmpty()) << qPrintable(seam.messages().join(" | "));
}

}  // namespace
