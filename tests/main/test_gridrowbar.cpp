#include "support/StartedProgram.h"

#include "support/FocusLook.h"

#include "search/frmMedCrossCode.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTest>

#include <functional>
#include <optional>
#include <set>

namespace {

using enum testsupport::View;

// Where the clerk presses and releases the mouse: a widget of the grid and a point in it.
struct Spot {
    QWidget* on;
    QPoint at;
};

// The places of a grid that hold no cell, each found on the grid as it is laid out; none where the grid has no such
// place (its columns fill it, it has no scroll bar).
struct Place {
    const char* name;
    std::function<std::optional<Spot>(platform::DBGrid&)> find;
};

// The spot, where the clerk sees the widget (not under another control of the window); none elsewhere.
std::optional<Spot> seenSpot(QWidget* on, const QPoint& at)
{
    if (!on->rect().contains(at) || on->window()->childAt(on->mapTo(on->window(), at)) != on)
        return std::nullopt;
    return Spot{on, at};
}

int lastColumnEnd(platform::DBGrid& grid)
{
    int end = 0;
    for (int c = 0; c < grid.model()->columnCount(); ++c)
        if (!grid.isColumnHidden(c))
            end = std::max(end, grid.columnViewportPosition(c) + grid.columnWidth(c));
    return end;
}

const Place kPlaces[] = {
    {"below the last row",
     [](platform::DBGrid& grid) -> std::optional<Spot> {
         const int last = grid.model()->rowCount() - 1;
         const int below = grid.rowViewportPosition(last) + grid.rowHeight(last) + grid.rowHeight(last) / 2;
         return seenSpot(grid.viewport(), QPoint(grid.viewport()->width() / 2, below));
     }},
    {"right of the last column",
     [](platform::DBGrid& grid) -> std::optional<Spot> {
         return seenSpot(grid.viewport(),
                         QPoint(lastColumnEnd(grid) + 10, grid.rowViewportPosition(0) + grid.rowHeight(0) / 2));
     }},
    {"a column heading",
     [](platform::DBGrid& grid) -> std::optional<Spot> {
         QHeaderView* header = grid.horizontalHeader();
         const int column = grid.columnAt(grid.viewport()->width() / 2);
         return seenSpot(
             header->viewport(),
             QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2));
     }},
    {"the row headings below the last row",
     [](platform::DBGrid& grid) -> std::optional<Spot> {
         QHeaderView* header = grid.verticalHeader();
         const int last = grid.model()->rowCount() - 1;
         const int below = header->sectionViewportPosition(last) + 2 * header->sectionSize(last);
         if (!header->isVisible())
             return std::nullopt;
         return seenSpot(header->viewport(), QPoint(header->width() / 2, below));
     }},
    {"an end of the horizontal scroll bar",
     [](platform::DBGrid& grid) -> std::optional<Spot> {
         QScrollBar* bar = grid.horizontalScrollBar();
         if (!bar->isVisible())
             return std::nullopt;
         // Its far end where the clerk sees it, else its near end, the grid scrolled away from it as by the bar.
         const int middle = bar->height() / 2;
         if (std::optional<Spot> far = seenSpot(bar, QPoint(bar->width() - middle, middle))) {
             bar->setValue(bar->minimum());
             return far;
         }
         bar->setValue(bar->maximum());
         return seenSpot(bar, QPoint(middle, middle));
     }},
};

// A grid of the program as the clerk finds it on screen: its selection, and what shows of it.
class GridRowBarTest : public StartedProgram {
protected:
    void SetUp() override
    {
        StartedProgram::SetUp();
        withFirstSession();
    }
    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
            QTest::qWait(10);
        }
    }
    // The rows the grid holds selected: the row bar and the row's heading marked.
    static std::set<int> barRows(platform::DBGrid& grid)
    {
        std::set<int> rows;
        for (const QModelIndex& i : grid.selectionModel()->selectedIndexes())
            rows.insert(i.row());
        return rows;
    }
    static bool currentSelected(platform::DBGrid& grid)
    {
        return grid.selectionModel()->isSelected(grid.currentIndex());
    }
    // Each place the grid has is pressed and released on with the mouse; the bar stays on the current row, which
    // stays current. Then Down or Up moves the row: the bar goes with it, and nothing of the focus frame or the bar
    // stays on the row left.
    void clickEachPlace(platform::DBGrid& grid, const std::set<std::string>& expected)
    {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.window()));
        ASSERT_LT(grid.model()->rowCount(), grid.viewport()->height() / grid.rowHeight(0))
            << "the grid has no room below its rows";
        platform::SetFocus(&grid);
        settle();
        ASSERT_TRUE(grid.hasFocus());
        std::set<std::string> found;
        for (const Place& place : kPlaces) {
            const std::optional<Spot> spot = place.find(grid);
            if (!spot)
                continue;
            SCOPED_TRACE(place.name);
            found.insert(place.name);
            const int row = grid.currentRow();
            const int column = grid.Col();
            ASSERT_GE(row, 0);
            QTest::mousePress(spot->on, Qt::LeftButton, Qt::NoModifier, spot->at);
            settle();
            QTest::mouseRelease(spot->on, Qt::LeftButton, Qt::NoModifier, spot->at);
            settle();
            EXPECT_EQ(grid.currentRow(), row);
            EXPECT_EQ(grid.Col(), column);
            EXPECT_EQ(barRows(grid), std::set<int>{row});
            EXPECT_TRUE(currentSelected(grid));
            EXPECT_EQ(testsupport::rowsLeftOver(grid), std::set<int>{});

            platform::SetFocus(&grid);
            const bool down = row + 1 < grid.model()->rowCount();
            QTest::keyClick(&grid, down ? Qt::Key_Down : Qt::Key_Up);
            settle();
            EXPECT_EQ(grid.currentRow(), down ? row + 1 : row - 1);
            EXPECT_EQ(barRows(grid), std::set<int>{grid.currentRow()});
            EXPECT_TRUE(currentSelected(grid));
            EXPECT_EQ(testsupport::rowsLeftOver(grid), std::set<int>{});
        }
        EXPECT_EQ(found, expected) << "the places the grid was expected to have";
    }
    // Whether the grid draws the focus frame on its current row: the row drawn with the focus differs from the row
    // drawn without it. The grid keeps the focus.
    static bool framesTheCurrentRow(platform::DBGrid& grid)
    {
        const int row = grid.currentRow();
        const QRect band(0, grid.rowViewportPosition(row) - 1, grid.viewport()->width(), grid.rowHeight(row) + 2);
        const QImage framed = grid.viewport()->grab().toImage();
        grid.clearFocus();
        settle();
        const QImage plain = grid.viewport()->grab().toImage();
        platform::SetFocus(&grid);
        settle();
        return testsupport::drawsFocusMark(framed.copy(band), plain.copy(band));
    }
};

// The main grid on a handful of codes, as the start leaves it (its current cell in the hidden code column, the
// focus frame round the row); then a cell of the current row clicked.
TEST_F(GridRowBarTest, TheMainGridKeepsItsBarOnTheCurrentRowWhereverTheClerkClicks)
{
    db().Execute(
        QString("DELETE FROM \"%1\" WHERE CODEMOD NOT IN (SELECT CODEMOD FROM \"%1\" ORDER BY CODEMOD LIMIT 5)")
            .arg(first.table));
    startShown();
    settle();
    platform::DBGrid& grid = *main->dbg;
    ASSERT_TRUE(grid.isColumnHidden(grid.Col()));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.window()));
    platform::SetFocus(&grid);
    settle();
    EXPECT_TRUE(framesTheCurrentRow(grid)) << "no focus frame round the current row";
    clickEachPlace(grid, {"below the last row", "a column heading", "the row headings below the last row",
                          "an end of the horizontal scroll bar"});
    // A click on a shown cell of the current row makes it the current cell: the frame round the row goes, the
    // cell's comes, and the bar stays.
    ASSERT_TRUE(grid.isColumnHidden(grid.Col()));
    const int row = grid.currentRow();
    const int column = grid.columnAt(grid.viewport()->width() / 2);
    ASSERT_FALSE(grid.isColumnHidden(column));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(grid.columnViewportPosition(column) + grid.columnWidth(column) / 2,
                             grid.rowViewportPosition(row) + grid.rowHeight(row) / 2));
    settle();
    EXPECT_EQ(grid.currentRow(), row);
    EXPECT_EQ(grid.Col(), column);
    EXPECT_EQ(barRows(grid), std::set<int>{row});
    EXPECT_EQ(testsupport::rowsLeftOver(grid), std::set<int>{});
    EXPECT_TRUE(seam.messages().isEmpty()) << qPrintable(seam.messages().join(" | "));
}

// The NDC crosswalk's grid on the two drug codes of a J-code, opened from the J-code view with the mouse.
TEST_F(GridRowBarTest, TheCrosswalkGridKeepsItsBarOnTheCurrentRowWhereverTheClerkClicks)
{
    startShown();
    choose(JCodes);
    platform::setText(main->Text1(0), "90485");
    ASSERT_TRUE(main->Command5->isEnabled());
    bool shown = false;
    seam.onModal<frmMedCrossCode>([&](frmMedCrossCode& w) {
        shown = true;
        EXPECT_EQ(w.dbg->model()->rowCount(), 2);
        clickEachPlace(*w.dbg, {"below the last row", "right of the last column", "a column heading",
                                "the row headings below the last row"});
        w.btn(0)->click();
    });
    QTest::mouseClick(main->Command5, Qt::LeftButton);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(seam.messages().isEmpty()) << qPrintable(seam.messages().join(" | "));
}

}  // namespace
