/*
 * Exercises dao::Recordset against the fixture's database: moving and bookmarking, reading field
 * kinds, finding with bound values, editing, adding and deleting through tables and queries, and
 * refusing writes it cannot make. Each test opens a recordset from db and drives it through the
 * calls a caller would make. It then checks both what the recordset shows and, through db.scalar,
 * what the table holds. Edits run as Edit or AddNew, then writes through operator[], then Update
 * or CancelUpdate. Errors are checked by number through errorNumber.
 */
#include "DaoFixture.h"

namespace {

// Runs fn and returns the number of the dao::Error it throws, or 0 when it returns normally; any
// other exception passes through to the test.
template <typename Fn>
int errorNumber(Fn&& fn)
{
    try {
        fn();
    } catch (const dao::Error& e) {
        return e.number;
    }
    return 0;
}

class RecordsetTest : public DaoFixture {
protected:
    // The shape of the main fee query: passed-through columns and a computed one, over one table.
    dao::Recordset feeQuery()
    {
        // Ordered by CODEMOD, the rows come as 99211, 99212, A0021, G0008, which the tests below
        // rely on; NPART is computed, so it reads as a Double but cannot be written.
        return db.OpenRecordset(
            "SELECT Tag, CODEMOD, [DESC], WORKZ, (round(WORKZ * 37.3374, 2) * calcflag) as NPART, "
            "FLAG FROM CODES ORDER BY CODEMOD");
    }
};

TEST_F(RecordsetTest, MovesAndTheEnds)
{
    dao::Recordset rs = feeQuery();
    EXPECT_EQ(rs.RecordCount(), 4);
    EXPECT_FALSE(rs.BOF());
    EXPECT_EQ(rs["CODEMOD"].Value().toString(), "99211");
    rs.MoveLast();
    EXPECT_EQ(rs[1].Value().toString(), "G0008");
    // Positions count from 0, so the last of 4 records is 3; past the end the position is -1.
    EXPECT_EQ(rs.AbsolutePosition(), 3);
    rs.MoveNext();
    EXPECT_TRUE(rs.EOF());
    EXPECT_EQ(rs.AbsolutePosition(), -1);
    EXPECT_EQ(errorNumber([&] { rs["CODEMOD"].Value(); }), 3021);
    EXPECT_EQ(errorNumber([&] { rs.MoveNext(); }), 3021);
    // From the end-of-file position, two steps back land on index 2, A0021, the third of the four
    // records.
    rs.Move(-2);
    EXPECT_EQ(rs["CODEMOD"].Value().toString(), "A0021");
    // Moving further back than the first record leaves the recordset at BOF without raising an
    // error.
    rs.Move(-10);
    EXPECT_TRUE(rs.BOF());
    rs.setAbsolutePosition(1);
    // The bookmark of the record at position 1, 99212, brings the cursor back there after
    // MoveFirst.
    const qint64 mark = rs.Bookmark();
    rs.MoveFirst();
    rs.setBookmark(mark);
    EXPECT_EQ(rs["CODEMOD"].Value().toString(), "99212");
    EXPECT_EQ(errorNumber([&] { rs.Fields("NOPE"); }), 3265);

    // A query with no rows starts at both BOF and EOF, and even MoveFirst reports error 3021, as
    // reading past EOF does.
    dao::Recordset empty = db.OpenRecordset("SELECT * FROM CODES WHERE CODEMOD = 'none'");
    EXPECT_TRUE(empty.BOF());
    EXPECT_TRUE(empty.EOF());
    EXPECT_EQ(empty.RecordCount(), 0);
    EXPECT_EQ(errorNumber([&] { empty.MoveFirst(); }), 3021);
}

TEST_F(RecordsetTest, FieldsReportKindsAndValues)
{
    dao::Recordset rs = feeQuery();
    EXPECT_EQ(rs["CODEMOD"].Type(), dao::FieldType::Text);
    EXPECT_EQ(rs["CODEMOD"].Size(), 7);
    EXPECT_EQ(rs["DESC"].Name(), "DESC");
    EXPECT_EQ(rs["NPART"].Type(), dao::FieldType::Double);
    EXPECT_DOUBLE_EQ(rs["NPART"].Value().toDouble(), 6.72);
    // Tag is Null in the first row, so the value is Null, not an empty text.
    EXPECT_TRUE(rs["Tag"].Value().isNull());
    EXPECT_EQ(rs["FLAG"].Type(), dao::FieldType::YesNo);
    // Columns passed through from CODES are editable; the computed NPART is not.
    EXPECT_TRUE(rs["WORKZ"].editable());
    EXPECT_FALSE(rs["NPART"].editable());
}

TEST_F(RecordsetTest, FindWithBoundValue)
{
    dao::Recordset rs = feeQuery();
    rs.MoveLast();
    // Bound values fill the ? placeholders in order.
    rs.FindFirst("CODEMOD = ?", {"99999"});
    EXPECT_TRUE(rs.NoMatch());
    EXPECT_EQ(rs["CODEMOD"].Value().toString(), "G0008");  // a miss keeps the current record

    rs.MoveFirst();
    rs.MoveNext();
    rs.FindFirst("CODEMOD = ?", {"a0021"});  // text compares without letter case
    EXPECT_FALSE(rs.NoMatch());
    EXPECT_EQ(rs.AbsolutePosition(), 2);

    rs.MoveFirst();
    // LIKE takes * as its wildcard here; FindNext starts after the current record 99211, so the
    // first match is 99212.
    rs.FindNext("DESC LIKE ? AND WORKZ > ?", {"office*", 0.2});
    EXPECT_EQ(rs["CODEMOD"].Value().toString(), "99212");
    rs.FindNext("DESC LIKE ?", {"office*"});
    EXPECT_TRUE(rs.NoMatch());
    EXPECT_EQ(errorNumber([&] { rs.FindPrevious("calcflag = 1"); }), 1);  // a column the query does not read
    // FindLast searches from the end, so 99212 is the last row whose NPART exceeds 5.
    rs.FindLast("NPART > ?", {5});
    EXPECT_EQ(rs["CODEMOD"].Value().toString(), "99212");
    rs.FindPrevious("WORKZ IS NULL");
    EXPECT_TRUE(rs.NoMatch());
}

TEST_F(RecordsetTest, EditThroughAQueryWritesTheTableRow)
{
    dao::Recordset rs = feeQuery();
    ASSERT_TRUE(rs.updatable());
    rs.FindFirst("CODEMOD = ?", {"99212"});
    rs.Edit();
    // Writes to a query column go to the CODES row behind the current record.
    rs["Tag"] = "+";
    rs["WORKZ"] = "1.5";  // a number in a text is stored as the number
    EXPECT_EQ(rs["WORKZ"].Value().toDouble(), 1.5);
    rs.Update();
    EXPECT_EQ(rs["Tag"].Value().toString(), "+");
    EXPECT_EQ(db.scalar("SELECT Tag FROM CODES WHERE CODEMOD = '99212'").toString(), "+");
    // typeof reports real, so the text 1.5 was converted before it was stored.
    EXPECT_EQ(db.scalar("SELECT typeof(WORKZ) FROM CODES WHERE CODEMOD = '99212'").toString(), "real");

    // setCell writes row 0, 99211, without Edit or Update, so two rows now carry +.
    rs.setCell(0, 0, "+");
    EXPECT_EQ(rs.cell(0, 0).toString(), "+");
    EXPECT_EQ(db.scalar("SELECT count(*) FROM CODES WHERE Tag = '+'").toLongLong(), 2);
    EXPECT_EQ(errorNumber([&] { rs.setCell(0, 4, 1.0); }), 3164);  // computed
    // After Update the record is no longer being edited, so a write without Edit fails with 3020.
    EXPECT_EQ(errorNumber([&] { rs["Tag"] = "x"; }), 3020);        // no Edit
}

// One write attempt on the first record: the field, the value assigned, the error expected and,
// when accepted, what the table then holds.
struct WriteCase {
    const char* field;
    dao::Variant value;
    int error;            // 0: accepted
    dao::Variant stored;  // as the table then holds it
};

TEST_F(RecordsetTest, WritesFollowTheColumnKind)
{
    // calcflag 2.5 stores 2, since halves round to the even integer; FLAG stores both 1 and True
    // as -1; an empty text stores Null in a numeric column but stays empty in a text column; SEEN
    // reads 12/4/2003 month first and stores 2003-12-04.
    const WriteCase cases[] = {
        {"WORKZ", "", 0, dao::Variant()},  // as a statement stores it
        {"WORKZ", "abc", 3421, {}},
        {"WORKZ", " 12.50 ", 0, 12.5},
        {"WORKZ", dao::Variant(), 0, dao::Variant()},
        {"calcflag", "", 0, dao::Variant()},
        {"calcflag", 2.5, 0, 2},
        {"FLAG", 1, 0, -1},
        {"FLAG", "True", 0, -1},
        {"FLAG", 0.0, 0, 0},
        {"FLAG", "x", 3421, {}},
        {"SEEN", "12/4/2003", 0, "2003-12-04"},
        {"SEEN", "soon", 3421, {}},
        {"DESC", "", 0, ""},
        {"DESC", 0.5, 0, "0.5"},
        {"CODEMOD", "TOOLONGCODE", 3163, {}},
    };
    // Opened by table name; every case starts from the first record, which the check reads back as
    // rowid 1.
    dao::Recordset rs = db.OpenRecordset("CODES");
    for (const auto& c : cases) {
        rs.MoveFirst();
        rs.Edit();
        const int err = errorNumber([&] { rs[c.field] = c.value; });
        EXPECT_EQ(err, c.error) << c.field << " = " << c.value.toString().toStdString();
        if (err == 0) {
            rs.Update();
            EXPECT_EQ(db.scalar(QString("SELECT [%1] FROM CODES WHERE rowid = 1").arg(c.field)), c.stored)
                << c.field << " = " << c.value.toString().toStdString();
        } else {
            // CancelUpdate ends the edit that the refused write left open, so the next case starts
            // from a fresh Edit.
            rs.CancelUpdate();
        }
    }
    // The last accepted writes were FLAG = 0.0 and SEEN = 12/4/2003, so FLAG reads back as false
    // and SEEN as a Date.
    rs.MoveFirst();
    EXPECT_EQ(rs["FLAG"].Value(), dao::Variant(false));
    EXPECT_EQ(rs["SEEN"].Value().type(), dao::Variant::Type::Date);
}

TEST_F(RecordsetTest, AddNewAndDeleteOverATable)
{
    // PLIMCOL has a table default, which AddNew leaves to the engine when the column is not
    // written.
    db.Execute("CREATE TABLE SESSIONS (Session TEXT(50) COLLATE NOCASE, PLIMCOL INTEGER DEFAULT 19)");
    dao::Recordset rs = db.OpenRecordset("SESSIONS");
    EXPECT_TRUE(rs.EOF());
    rs.AddNew();
    rs["Session"] = "Default";
    rs.Update();
    rs.AddNew();
    rs["Session"] = "Second";
    // CancelUpdate discards the second new row, so only Default is stored.
    rs.CancelUpdate();
    EXPECT_EQ(rs.RecordCount(), 1);
    // LastModified gives the bookmark of the row that Update last added, here Default.
    rs.setBookmark(rs.LastModified());
    EXPECT_EQ(rs["Session"].Value().toString(), "Default");
    EXPECT_EQ(rs["PLIMCOL"].Value().toLongLong(), 19);  // the table's default, read back
    EXPECT_EQ(db.scalar("SELECT count(*) FROM SESSIONS").toLongLong(), 1);

    dao::Recordset codes = db.OpenRecordset("SELECT * FROM CODES ORDER BY CODEMOD");
    codes.MoveNext();
    // Delete removes 99212; the cursor stays on the deleted row, so reading it fails with 3167
    // until a move.
    codes.Delete();
    EXPECT_EQ(errorNumber([&] { codes["CODEMOD"].Value(); }), 3167);
    // MoveNext goes on from the deleted row to A0021.
    codes.MoveNext();
    EXPECT_EQ(codes["CODEMOD"].Value().toString(), "A0021");
    EXPECT_EQ(codes.RecordCount(), 3);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM CODES WHERE CODEMOD = '99212'").toLongLong(), 0);
}

TEST_F(RecordsetTest, AddNewLoopsKeepTheDefaultsOfWhatEachRowLeavesOut)
{
    db.Execute("CREATE TABLE D (A TEXT(5), B INTEGER DEFAULT 7, C REAL DEFAULT 1.5, Y YESNO)");
    dao::Recordset rs = db.OpenRecordset("SELECT * FROM D");
    // statementCount measures the statements run from here: one insert per Update, 6 in all, since
    // no new row is read back at insert time.
    const qint64 before = dao::statementCount();
    // Odd i sets B to i, so rows 1, 3 and 5 hold 1, 3, 5 and the rest take the default 7; i = 2
    // and 5 write an empty text to C, stored as Null and shown empty, while the rest keep 1.5;
    // only i = 4 sets Y, and 3 reads back as True.
    for (int i = 0; i < 6; ++i) {
        rs.AddNew();
        rs["A"] = QString::number(i);
        if (i % 2)
            rs["B"] = i;
        if (i % 3 == 2)
            rs["C"] = "";
        if (i == 4)
            rs["Y"] = 3;
        rs.Update();
    }
    EXPECT_EQ(dao::statementCount() - before, 6) << "a new row is read back only when it is read";
    QStringList shown, stored;
    for (int r = 0; r < rs.rowCount(); ++r)
        shown << QStringList({rs.cell(r, 0).toString(), rs.cell(r, 1).toString(), rs.cell(r, 2).toString(),
                              rs.cell(r, 3).toString()})
                     .join('|');
    // Reading the cells of the six new rows costs one statement per row, 6 more, 12 in all.
    EXPECT_EQ(dao::statementCount() - before, 12);
    for (dao::Recordset again = db.OpenRecordset("SELECT * FROM D"); !again.EOF(); again.MoveNext())
        stored << QStringList({again[0].Value().toString(), again[1].Value().toString(), again[2].Value().toString(),
                               again[3].Value().toString()})
                      .join('|');
    EXPECT_EQ(shown, stored);
    EXPECT_EQ(stored, QStringList({"0|7|1.5|", "1|1|1.5|", "2|7||", "3|3|1.5|", "4|7|1.5|True", "5|5||"}));
}

TEST_F(RecordsetTest, OrderByColumnNumberStillSortsByThatColumn)
{
    // ORDER BY 2 names the second selected column, CODEMOD, so descending order puts G0008 first
    // and 99211 last, and the query stays updatable.
    dao::Recordset rs = db.OpenRecordset("SELECT WORKZ, CODEMOD FROM CODES ORDER BY 2 DESC");
    ASSERT_TRUE(rs.updatable());
    EXPECT_EQ(rs["CODEMOD"].Value().toString(), "G0008");
    rs.MoveLast();
    EXPECT_EQ(rs["CODEMOD"].Value().toString(), "99211");
}

TEST_F(RecordsetTest, QueriesThatCannotBeWrittenSaySo)
{
    // An aggregate, a DISTINCT and a join of CODES with itself each give a read-only recordset:
    // Edit fails with 3027 and column 0 is not editable.
    for (const char* sql : {"SELECT count(*) AS n FROM CODES", "SELECT DISTINCT calcflag FROM CODES",
                            "SELECT a.CODEMOD, b.CODEMOD AS other FROM CODES a, CODES b"}) {
        dao::Recordset rs = db.OpenRecordset(sql);
        EXPECT_FALSE(rs.updatable()) << sql;
        EXPECT_EQ(errorNumber([&] { rs.Edit(); }), 3027) << sql;
        EXPECT_FALSE(rs.editable(0));
    }
}

TEST_F(RecordsetTest, ParametersRequeryAndSharedCursor)
{
    dao::Recordset rs = db.OpenRecordset("SELECT CODEMOD FROM CODES WHERE calcflag = ? ORDER BY CODEMOD", {1});
    EXPECT_EQ(rs.RecordCount(), 3);
    // A copied Recordset shares its cursor: moving the copy to the last of three records moves rs
    // to position 2.
    dao::Recordset same = rs;
    same.MoveLast();
    EXPECT_EQ(rs.AbsolutePosition(), 2);
    db.Execute("UPDATE CODES SET calcflag = 1");
    // After the UPDATE all four rows match the bound 1; Requery reruns the query and returns to
    // the first record.
    rs.Requery();
    EXPECT_EQ(rs.RecordCount(), 4);
    EXPECT_EQ(rs.AbsolutePosition(), 0);
    // Closing one copy closes the shared cursor, so the other copy fails with 3420.
    rs.Close();
    EXPECT_EQ(errorNumber([&] { same.RecordCount(); }), 3420);
}

TEST_F(RecordsetTest, GridAccessLeavesTheCurrentRecord)
{
    dao::Recordset rs = feeQuery();
    // cell and fieldName address rows and columns by index and leave the current record where
    // MoveNext put it, at position 1.
    rs.MoveNext();
    EXPECT_EQ(rs.rowCount(), 4);
    EXPECT_EQ(rs.fieldName(4), "NPART");
    EXPECT_EQ(rs.cell(3, 1).toString(), "G0008");
    EXPECT_TRUE(rs.cell(3, 4).isNull());
    EXPECT_TRUE(rs.editable(0));
    EXPECT_FALSE(rs.editable(4));
    EXPECT_EQ(rs.AbsolutePosition(), 1);
}

TEST_F(RecordsetTest, ZeroLengthTextsAreOrdinaryValues)
{
    // Alone, and as the first text the recordset reads.
    dao::Recordset only = db.OpenRecordset("SELECT '' AS a");
    // A query whose only value is a zero-length text still reports Text, not Null.
    EXPECT_EQ(only[0].Value().type(), dao::Variant::Type::Text);
    EXPECT_EQ(only[0].Value().toString(), "");

    // First, middle and last of a row, and between texts of other rows.
    dao::Recordset rs = db.OpenRecordset(
        "SELECT '' AS a, 'x' AS b, '' AS c, '' AS d UNION ALL "
        "SELECT 'y', '', 'z', '' UNION ALL SELECT '', '', '', ''");
    // Expected texts, row by row; none may come back as Null.
    const char* expected[3][4] = {{"", "x", "", ""}, {"y", "", "z", ""}, {"", "", "", ""}};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col) {
            EXPECT_FALSE(rs.cell(row, col).isNull()) << row << "," << col;
            EXPECT_EQ(rs.cell(row, col).toString(), expected[row][col]) << row << "," << col;
        }
    // The bound empty text matches row 1, whose b is empty, and not row 0, whose b is x.
    rs.FindFirst("b = ?", {QString("")});
    ASSERT_FALSE(rs.NoMatch());
    EXPECT_EQ(rs.AbsolutePosition(), 1);

    // Written by setCell and by Update as the first text of a recordset that has read none (Tag is Null
    // everywhere), then found again: the zero-length text is a text, not Null.
    dao::Recordset tags = db.OpenRecordset("SELECT Tag FROM CODES ORDER BY CODEMOD");
    // setCell writes row 0 without Edit; the last record gets the same through Edit and Update, so
    // two rows hold the empty text.
    tags.setCell(0, 0, QString(""));
    EXPECT_EQ(tags.cell(0, 0).type(), dao::Variant::Type::Text);
    tags.MoveLast();
    tags.Edit();
    tags[0] = QString("");
    tags.Update();
    EXPECT_EQ(db.scalar("SELECT count(*) FROM CODES WHERE Tag = ''").toLongLong(), 2);
    // FindFirst finds row 0, and FindNext, starting after it, skips to row 3.
    tags.FindFirst("Tag = ''");
    EXPECT_FALSE(tags.NoMatch());
    EXPECT_EQ(tags.AbsolutePosition(), 0);
    tags.FindNext("Tag = ?", {QString("")});
    EXPECT_EQ(tags.AbsolutePosition(), 3);
}

TEST_F(RecordsetTest, WriteThroughAStaleRecordsetIsRefusedAndNeverLandsOnANewerRow)
{
    db.Execute("CREATE TABLE T (CODEMOD TEXT(7) COLLATE NOCASE, S1 REAL)");
    db.Execute("INSERT INTO T VALUES ('AAA', 1), ('BBB', 2)");
    // The grid reads AAA and BBB; BBB is then deleted and ZZZ inserted, and ZZZ takes the freed
    // rowid 2.
    dao::Recordset grid = db.OpenRecordset("SELECT CODEMOD, S1 FROM T ORDER BY CODEMOD");
    db.Execute("DELETE FROM T WHERE CODEMOD = 'BBB'");
    db.Execute("INSERT INTO T VALUES ('ZZZ', 26)");
    ASSERT_EQ(db.scalar("SELECT rowid FROM T WHERE CODEMOD = 'ZZZ'").toLongLong(), 2);  // BBB's rowid

    // Row 1 still holds BBB's rowid; the write is refused with 3167 rather than landing on ZZZ,
    // and Update and Delete are refused the same way.
    EXPECT_EQ(errorNumber([&] { grid.setCell(1, 1, 5.0); }), 3167);
    grid.MoveLast();
    grid.Edit();
    grid["S1"] = 6.0;
    EXPECT_EQ(errorNumber([&] { grid.Update(); }), 3167);
    grid.CancelUpdate();
    EXPECT_EQ(errorNumber([&] { grid.Delete(); }), 3167);
    // ZZZ keeps 26 and the table still has two rows, so no refused write reached it.
    EXPECT_EQ(db.scalar("SELECT S1 FROM T WHERE CODEMOD = 'ZZZ'").toDouble(), 26);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM T").toLongLong(), 2);

    // A row deleted and not replaced.
    db.Execute("DELETE FROM T WHERE CODEMOD = 'AAA'");
    // With AAA deleted and nothing on its rowid, row 0 is refused the same way.
    EXPECT_EQ(errorNumber([&] { grid.setCell(0, 1, 5.0); }), 3167);
    grid.MoveFirst();
    grid.Edit();
    grid["S1"] = 7.0;
    EXPECT_EQ(errorNumber([&] { grid.Update(); }), 3167);
    grid.CancelUpdate();

    // Read again, the recordset writes the rows it now holds; a row it added itself on a freed rowid is its own.
    grid.Requery();
    // After Requery, row 0 is ZZZ, so this write goes through.
    grid.setCell(0, 1, 27.0);
    dao::Recordset own = db.OpenRecordset("T");
    // own deletes its first record, ZZZ, then adds NEW; own may edit NEW because it added the row
    // itself.
    own.Delete();
    own.AddNew();
    own["CODEMOD"] = "NEW";
    own.Update();
    own.setBookmark(own.LastModified());
    own.Edit();
    own["S1"] = 9.0;
    own.Update();
    EXPECT_EQ(db.scalar("SELECT S1 FROM T WHERE CODEMOD = 'NEW'").toDouble(), 9);
    EXPECT_EQ(errorNumber([&] { grid.setCell(0, 1, 28.0); }), 3167);  // ZZZ is gone, NEW took its rowid
    // The refused setCell left NEW's value 9 unchanged.
    EXPECT_EQ(db.scalar("SELECT S1 FROM T WHERE CODEMOD = 'NEW'").toDouble(), 9);
}

}  // namespace
