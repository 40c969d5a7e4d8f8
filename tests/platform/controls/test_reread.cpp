/*
 * Checks that re-reading a data control after its table changes shows the new values in its bound
 * grid while keeping the rows, position, column width and reposition count. The fixture binds a
 * DataControl to a five-row codes table and a DBGrid to the control. open() must run before each
 * check: it loads a query, moves to position 3 and zeroes the counter. Positions count from zero,
 * so 3 is the fourth row.
 */
#include "support/SeamTest.h"

#include "platform/controls/DBGrid.h"
#include "platform/controls/DataControl.h"
#include "platform/dao/Database.h"

#include <QTemporaryDir>

using namespace platform;

namespace {

// A grid over the untagged codes of a five-row table, on its fourth row; a tag written around it.
class RereadTest : public SeamTest {
protected:
    void SetUp() override
    {
        SeamTest::SetUp();
        db = dao::CreateDatabase(dir.filePath("kelva.mdb"));
        db.Execute("CREATE TABLE codes (Tag TEXT(1) COLLATE NOCASE, CODEMOD TEXT(7) COLLATE NOCASE, S1 REAL)");
        db.Execute(
            "INSERT INTO codes VALUES (NULL, '10000', 1), (NULL, '10001', 2), (NULL, '10002', 3), "
            "(NULL, '10003', 4), ('+', '10004', 5)");
        Data1.setDatabase(db);
        // Counts each reposition the control reports, so a re-read that moved the row can be told
        // from one that did not.
        Data1.onReposition([this] { ++repositions; });
        dbg.setDataSource(&Data1);
    }
    void TearDown() override
    {
        dbg.setDataSource(nullptr);
        db.Close();
        SeamTest::TearDown();
    }
    void open(const QString& source)
    {
        Data1.setRecordSource(source);
        Data1.Refresh();
        Data1.Recordset().setAbsolutePosition(3);
        dbg.Columns(1).setWidth(1995);  // a designed width, which a re-read must keep
        // Zeroed last so the moves open() itself made are not counted.
        repositions = 0;
    }

    QTemporaryDir dir;
    dao::Database db;
    DataControl Data1;
    DBGrid dbg;
    int repositions = 0;
};

}  // namespace

TEST_F(RereadTest, TagsShowAtOnceOnTheSameRowsAndRow)
{
    open("SELECT Tag, CODEMOD, S1 * 2 AS Twice FROM codes WHERE Tag IS NULL ORDER BY CODEMOD");
    // Rows 10001 and 10003 now fail the WHERE clause, yet the re-read keeps all four rows and only
    // shows their new tags.
    db.Execute("UPDATE codes SET Tag = '+' WHERE CODEMOD IN ('10001', '10003')");
    Data1.Reread();
    EXPECT_EQ(Data1.Recordset().RecordCount(), 4);  // the rows stay those of the query
    EXPECT_EQ(Data1.Recordset().AbsolutePosition(), 3);
    EXPECT_EQ(dbg.currentRow(), 3);
    EXPECT_EQ(dbg.cellText(1, 0), "+");
    EXPECT_EQ(dbg.cellText(3, 0), "+");
    EXPECT_EQ(dbg.cellText(2, 0), "");
    // Row 3 is 10003, whose S1 of 4 doubles to 8.
    EXPECT_EQ(dbg.cellText(3, 2), "8");
    EXPECT_EQ(dbg.Columns(1).Width(), 1995);
    EXPECT_EQ(repositions, 0);
}

TEST_F(RereadTest, RowsOfNoSingleTableAreQueriedAgainOnTheSamePosition)
{
    open("SELECT a.Tag, a.CODEMOD, b.S1 FROM codes a INNER JOIN codes b ON a.CODEMOD = b.CODEMOD ORDER BY a.CODEMOD");
    db.Execute("UPDATE codes SET Tag = '+' WHERE CODEMOD = '10003'");
    Data1.Reread();
    EXPECT_EQ(Data1.Recordset().AbsolutePosition(), 3);
    EXPECT_EQ(dbg.cellText(3, 0), "+");
    EXPECT_EQ(repositions, 0);

    // Leaves only 10000 and 10001, so position 3 no longer exists and the re-read falls to the
    // last row, 1, reporting one reposition.
    db.Execute("DELETE FROM codes WHERE CODEMOD >= '10002'");
    Data1.Reread();
    EXPECT_EQ(Data1.Recordset().AbsolutePosition(), 1);  // fewer rows: the last one
    EXPECT_EQ(repositions, 1);
}
