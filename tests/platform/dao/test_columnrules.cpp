#include "platform/dao/Database.h"
#include "platform/dao/Recordset.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <functional>
#include <limits>
#include <tuple>

namespace {

// What a write leaves: the error number, or what the column then holds as SQLite stores it.
struct Outcome {
    Outcome(int number = 0, QString value = {}) : error(number), stored(std::move(value)) {}
    int error;
    QString stored;  // "<typeof>:<value>"
    bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Outcome& o)
{
    return os << (o.error ? "error " + std::to_string(o.error) : o.stored.toStdString());
}

class ColumnRulesTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    dao::Database db;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        db = dao::CreateDatabase(dir.filePath("rules.mdb"));
        db.CreateTable({"W",
                        {{"T", dao::FieldType::Text, 10},
                         {"I", dao::FieldType::Long, 0},
                         {"R", dao::FieldType::Double, 0},
                         {"Y", dao::FieldType::YesNo, 0}},
                        {}});
    }

    void copyRowsCases();

    Outcome stored(const QString& column)
    {
        const QString c = dao::quoteIdentifier(column);
        const dao::Variant type = db.scalar("SELECT typeof(" + c + ") FROM W WHERE rowid = 1");
        const dao::Variant v = db.scalar("SELECT quote(" + c + ") FROM W WHERE rowid = 1");
        return {0, type.toString() + ":" + v.toString()};
    }

    template <class F>
    Outcome outcome(const QString& column, F&& write)
    {
        db.Execute("DELETE FROM W");
        db.Execute("INSERT INTO W (rowid) VALUES (1)");
        try {
            write();
        } catch (const dao::Error& e) {
            EXPECT_EQ(
                db.scalar("SELECT count(*) FROM W WHERE " + dao::quoteIdentifier(column) + " IS NOT NULL").toLongLong(),
                0)
                << "a refused write left its value";
            return {e.number, {}};
        }
        return stored(column);
    }
};

TEST_F(ColumnRulesTest, StatementsAndRecordsetsRefuseTheSameWritesWithTheSameNumbers)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const dao::Variant values[] = {QString("abcdefghijk"),
                                   QString("1e20"),
                                   QString("9300000000000000000"),
                                   QString("1e309"),
                                   nan,
                                   inf,
                                   -inf,
                                   QString(""),
                                   QString("7"),
                                   QString("-1e20")};
    struct Expected {
        const char* column;
        Outcome outcomes[std::size(values)];
    };
    const Expected table[] = {
        {"T",
         {{3163},
          {0, "text:'1e20'"},
          {3163},
          {0, "text:'1e309'"},
          {3349},
          {3349},
          {3349},
          {0, "text:''"},
          {0, "text:'7'"},
          {0, "text:'-1e20'"}}},
        {"I", {{3421}, {3349}, {3349}, {3349}, {3349}, {3349}, {3349}, {0, "null:NULL"}, {0, "integer:7"}, {3349}}},
        {"R",
         {{3421},
          {0, "real:1.0e+20"},
          {0, "real:9.3e+18"},
          {3349},
          {3349},
          {3349},
          {3349},
          {0, "null:NULL"},
          {0, "real:7.0"},
          {0, "real:-1.0e+20"}}},
        {"Y",
         {{3421},
          {0, "integer:-1"},
          {0, "integer:-1"},
          {3349},
          {3349},
          {3349},
          {3349},
          {0, "null:NULL"},
          {0, "integer:-1"},
          {0, "integer:-1"}}},
    };
    for (const Expected& e : table) {
        const QString col = e.column;
        for (std::size_t k = 0; k < std::size(values); ++k) {
            const dao::Variant& v = values[k];
            SCOPED_TRACE(col.toStdString() + " = " + v.toString().toStdString());
            const Outcome statement =
                outcome(col, [&] { db.Execute("UPDATE W SET " + dao::quoteIdentifier(col) + " = ?", {v}); });
            const Outcome inserted = outcome(col, [&] {
                db.Execute("DELETE FROM W");
                db.Execute("INSERT INTO W (rowid, " + dao::quoteIdentifier(col) + ") VALUES (1, ?)", {v});
            });
            const Outcome edited = outcome(col, [&] {
                dao::Recordset rs = db.OpenRecordset("W");
                rs.Edit();
                try {
                    rs[col] = v;
                } catch (const dao::Error&) {
                    rs.CancelUpdate();
                    throw;
                }
                rs.Update();
            });
            const Outcome cell = outcome(col, [&] {
                dao::Recordset rs = db.OpenRecordset("SELECT * FROM W");
                rs.setCell(0, int(QStringList({"T", "I", "R", "Y"}).indexOf(col)), v);
            });
            EXPECT_EQ(statement, e.outcomes[k]);
            EXPECT_EQ(inserted, e.outcomes[k]);
            EXPECT_EQ(edited, e.outcomes[k]);
            EXPECT_EQ(cell, e.outcomes[k]);
        }
    }
}

TEST_F(ColumnRulesTest, AnUpdateOfOtherColumnsLeavesAnOldOverlongTextAlone)
{
    db.Execute("INSERT INTO W (T, I) VALUES ('short', 1)");
    // A text written before the rules held (by another program), longer than its column.
    db.Execute("DROP TRIGGER \"kelva_rules_W_bu\"");
    db.Execute("UPDATE W SET T = 'much too long text'");
    db.ApplyColumnRules("W");
    EXPECT_NO_THROW(db.Execute("UPDATE W SET I = 2, T = T"));
    EXPECT_EQ(db.scalar("SELECT I FROM W").toLongLong(), 2);
    try {
        db.Execute("UPDATE W SET T = 'still much too long'");
        FAIL() << "an overlong text was written";
    } catch (const dao::Error& e) {
        EXPECT_EQ(e.number, 3163);
        EXPECT_EQ(e.description,
                  "The field is too small to accept the amount of data you attempted to add.  "
                  "Try inserting or pasting less data.");
    }
}

// CopyRows and CopySelectedRows against the statement they stand for, on sources of W's columns written
// without the rules (a table, a TEMP table, a query), in a file of other programs and in the program's own:
// the same rows under the same rowids, or the same error and nothing copied, and the rules hold afterwards.
TEST_F(ColumnRulesTest, CopyRowsEndsAsTheInsertStatementDoes)
{
    for (const bool own : {false, true}) {
        SCOPED_TRACE(own ? "own file" : "file of other programs");
        if (own)
            db.SetPassword("secret");
        copyRowsCases();
    }
}

void ColumnRulesTest::copyRowsCases()
{
    const auto raw = [&](const QString& sql) {
        const QByteArray text = sql.toUtf8();
        ASSERT_EQ(sqlite3_exec(db.handle(), text.constData(), nullptr, nullptr, nullptr), SQLITE_OK)
            << text.constData();
    };
    const auto contents = [&](const QString& table) {
        QStringList rows;
        dao::Recordset rs = db.OpenRecordset(
            "SELECT rowid, quote(T), typeof(I), quote(I), typeof(R), quote(R), "
            "quote(Y) FROM " +
            table + " ORDER BY rowid");
        for (; !rs.EOF(); rs.MoveNext()) {
            QStringList row;
            for (int i = 0; i < rs.FieldCount(); ++i)
                row << rs.Fields(i).Value().toString();
            rows << row.join('|');
        }
        return rows;
    };
    struct Case {
        const char* name;
        const char* rows;  // values of (rowid, T, I, R, Y)
        bool targetHasRow;
        int error;
    };
    const Case cases[] = {
        {"mended and renumbered", "(3, 'a', '', '', 5), (8, '', 2, '2.5', 0), (9, NULL, NULL, NULL, '')", false, 0},
        {"into a table with rows", "(3, 'a', '', '', 5), (4, 'b', 1, 1, -1)", true, 0},
        {"an overlong text first", "(1, 'a', 1, 1, 0), (2, 'abcdefghijk', 1, 1, 0), (3, 'b', 'x', 1, 0)", false, 3163},
        {"a text in a number first", "(1, 'abcdefghijk', 'x', 1, 0)", false, 3421},
        {"a number too large", "(1, 'a', 1, 1, 0), (2, 'b', 1e300 * 1e300, 1, 0)", false, 3349},
        {"broken rows into a table with rows", "(1, 'a', 'x', 1, 0)", true, 3421},
        {"a fraction and a yes/no among many", nullptr, false, 0},
        {"one overlong text among many", "(1500, 'abcdefghijk', 1, 1, 0)", false, 3163},
        {"one text in a number among many", "(2999, 'last', 1, 'x', 0)", false, 3421},
        {"an overlong text before a text in a number", "(700, 'late', 'x', 1, 0), (40, 'abcdefghijk', 1, 1, 0)", false,
         3163},
        {"a blob in a number among many", "(10, 'blob', X'00', 1, 0)", false, 3421},
    };
    // The sources: a table, a TEMP table, a query of its own order, a query with a placeholder, and a query
    // that names the table its new values come from.
    enum Via { Statement, Table, TempTable, Query, QueryWithParameter, QueryOfNewValues, kVias };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool many = QByteArray(c.name).endsWith("among many");
        raw("DROP TABLE IF EXISTS S");
        raw("DROP TABLE IF EXISTS temp.TS");
        raw("CREATE TABLE S (T TEXT(10), I INTEGER, R REAL, Y YESNO)");
        raw("CREATE UNIQUE INDEX S_T ON S (T)");  // as the target's: SQLite may then copy rowids as they are
        if (many)                                 // a few thousand rows the rules take, mends among them
            raw("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) INSERT INTO S "
                "(rowid, T, I, R, Y) SELECT i * 2, 'r' || i, CASE WHEN i = 2000 THEN 2.5 ELSE i END, i / 4.0, "
                "CASE WHEN i = 2500 THEN 7 ELSE -(i % 2) END FROM n");
        if (c.rows)
            raw(QString("INSERT OR REPLACE INTO S (rowid, T, I, R, Y) VALUES %1").arg(c.rows));
        raw("CREATE TEMP TABLE TS AS SELECT rowid AS k, * FROM S");
        std::pair<int, QString> outcomes[kVias];
        QStringList copied[kVias];
        for (int via = Statement; via < kVias; ++via) {
            SCOPED_TRACE(via);
            db.Execute("DROP TABLE IF EXISTS C");
            db.Execute("CREATE TABLE C (T TEXT(10), I INTEGER, R REAL, Y YESNO)");
            db.Execute("CREATE UNIQUE INDEX C_T ON C (T)");
            if (c.targetHasRow)
                db.Execute("INSERT INTO C (T) VALUES ('z')");
            try {
                switch (via) {
                case Statement:
                    db.Execute("INSERT INTO C SELECT * FROM S");
                    break;
                case Table:
                    db.CopyRows("C", "S");
                    break;
                case TempTable:
                    raw("CREATE TEMP TABLE TC AS SELECT T, I, R, Y FROM TS ORDER BY k");
                    db.CopyRows("C", "TC");
                    break;
                case Query:
                    db.CopySelectedRows("C", "SELECT T, I, R, Y FROM temp.TS ORDER BY k");
                    break;
                case QueryWithParameter:
                    db.CopySelectedRows("C", "SELECT T, I, R, Y FROM temp.TS WHERE k > ? ORDER BY k", {-1});
                    break;
                default:
                    db.CopySelectedRows("C", "SELECT T, I, R, Y FROM temp.TS ORDER BY k", {}, "TS");
                    break;
                }
                outcomes[via] = {0, QString::number(db.RecordsAffected())};
            } catch (const dao::Error& e) {
                outcomes[via] = {e.number, e.description};
            }
            raw("DROP TABLE IF EXISTS temp.TC");
            copied[via] = contents("C");
            EXPECT_THROW(db.Execute("INSERT INTO C (T, I) VALUES ('q', 'text')"), dao::Error) << "no rules after";
        }
        EXPECT_EQ(outcomes[Statement].first, c.error);
        if (c.error) {
            EXPECT_EQ(copied[Statement].size(), c.targetHasRow ? 1 : 0) << "nothing copied";
        } else if (!c.targetHasRow) {
            EXPECT_GT(copied[Statement].size(), 0);
        }
        for (int via = Table; via < kVias; ++via) {
            EXPECT_EQ(outcomes[via], outcomes[Statement]) << via;
            EXPECT_EQ(copied[via], copied[Statement]) << via;
        }
    }
}

// Rows written past the rules (raw SQL into a table without them) are found by what the rules would do.
TEST_F(ColumnRulesTest, RowsKeepRulesWhenNothingWouldBeRefusedOrMended)
{
    const struct {
        const char* name;
        const char* row;
        bool kept;
    } cases[] = {
        {"plain values", "('a', 1, 2.5, -1)", true},         {"Nulls", "(NULL, NULL, NULL, NULL)", true},
        {"a yes/no to mend", "('a', 1, 2.5, 5)", false},     {"a fraction in a Long", "('a', 1.5, 2.5, 0)", false},
        {"a text in a number", "('a', 'x', 2.5, 0)", false}, {"an overlong text", "('abcdefghijk', 1, 2.5, 0)", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(
            sqlite3_exec(db.handle(), "DROP TABLE IF EXISTS S; CREATE TABLE S (T TEXT(10), I INTEGER, R REAL, Y YESNO)",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
        const QByteArray insert = QByteArray("INSERT INTO S VALUES ('b', 2, 3, 0), ") + c.row;
        ASSERT_EQ(sqlite3_exec(db.handle(), insert.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        EXPECT_EQ(db.RowsKeepRules("S"), c.kept);
    }
}

TEST_F(ColumnRulesTest, AFullDiskAndAReadOnlyFileSayWhatTheyAre)
{
    db.Execute("INSERT INTO W (T) VALUES ('x')");
    const qint64 pages = db.scalar("PRAGMA page_count").toLongLong();
    db.Execute(QString("PRAGMA max_page_count = %1").arg(pages));
    try {
        db.Execute(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
            "INSERT INTO W (T) SELECT printf('%.10d', i) FROM n");
        FAIL() << "the file grew past its limit";
    } catch (const dao::Error& e) {
        EXPECT_EQ(e.number, 3026);
        EXPECT_EQ(e.description, "Not enough space on disk.");
    }
    EXPECT_EQ(db.scalar("SELECT count(*) FROM W").toLongLong(), 1);
    db.Close();

    dao::Database ro = dao::OpenDatabase(dir.filePath("rules.mdb"), false, true);
    for (const char* sql : {"INSERT INTO W (T) VALUES ('y')", "UPDATE W SET T = 'z'", "DELETE FROM W"}) {
        try {
            ro.Execute(sql);
            ADD_FAILURE() << sql << " wrote a read-only file";
        } catch (const dao::Error& e) {
            EXPECT_EQ(e.number, 3027) << sql;
            EXPECT_EQ(e.description, "Cannot update. Database or object is read-only.");
        }
    }
}

// Every write path of the layer, each giving the column the value written as statement text (`sql`) or as a
// field value (`value`): what the column holds afterwards, or the error number.
// Run on a file of other programs (rules in plain SQL) and on the program's own, password file (rules as the
// layer's functions).
class WritePathsTest : public ColumnRulesTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        ColumnRulesTest::SetUp();
        if (GetParam())
            db.SetPassword("secret");
    }

    struct Path {
        const char* name;
        bool statement;  // takes the statement text; the others take the field value
        std::function<void(WritePathsTest&, const QString& col, const QString& sql, const dao::Variant& value)> write;
    };

    static std::vector<Path> paths()
    {
        const auto column = [](const QString& col) { return int(QStringList({"T", "I", "R", "Y"}).indexOf(col)); };
        return {
            {"INSERT", true,
             [](WritePathsTest& t, const QString& col, const QString& sql, const dao::Variant&) {
                 t.db.Execute("DELETE FROM W");
                 t.db.Execute("INSERT INTO W (rowid, " + dao::quoteIdentifier(col) + ") VALUES (1, " + sql + ")");
             }},
            {"UPDATE", true,
             [](WritePathsTest& t, const QString& col, const QString& sql, const dao::Variant&) {
                 t.db.Execute("UPDATE W SET " + dao::quoteIdentifier(col) + " = " + sql);
             }},
            {"CopyRows", true,
             [](WritePathsTest& t, const QString& col, const QString& sql, const dao::Variant&) {
                 t.db.Execute("DELETE FROM W");
                 const QByteArray raw = ("DROP TABLE IF EXISTS S; CREATE TABLE S (T, I, R, Y); INSERT INTO S (rowid, " +
                                         dao::quoteIdentifier(col) + ") VALUES (1, " + sql + ")")
                                            .toUtf8();
                 ASSERT_EQ(sqlite3_exec(t.db.handle(), raw.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
                 t.db.CopyRows("W", "S");
             }},
            {"Edit/Update", false,
             [](WritePathsTest& t, const QString& col, const QString&, const dao::Variant& v) {
                 dao::Recordset rs = t.db.OpenRecordset("W");
                 rs.Edit();
                 rs[col] = v;
                 rs.Update();
             }},
            {"AddNew/Update", false,
             [](WritePathsTest& t, const QString& col, const QString&, const dao::Variant& v) {
                 t.db.Execute("DELETE FROM W");
                 dao::Recordset rs = t.db.OpenRecordset("SELECT * FROM W");
                 rs.AddNew();
                 rs[col] = v;
                 rs.Update();
                 const int k = int(QStringList({"T", "I", "R", "Y"}).indexOf(col));
                 EXPECT_EQ(rs.cell(0, k), t.db.OpenRecordset("W").cell(0, k))
                     << "the recordset shows what the row holds";
             }},
            {"setCell", false,
             [column](WritePathsTest& t, const QString& col, const QString&, const dao::Variant& v) {
                 dao::Recordset rs = t.db.OpenRecordset("SELECT * FROM W");
                 rs.setCell(0, column(col), v);
             }},
        };
    }

    Outcome through(const Path& path, const QString& col, const QString& sql, const dao::Variant& value)
    {
        return outcome(col, [&] { path.write(*this, col, sql, value); });
    }
};

TEST_P(WritePathsTest, EveryPathStoresAFractionInALongColumnAsTheEngineRoundsIt)
{
    struct Case {
        const char* sql;
        dao::Variant value;
        const char* stored;
    };
    const Case cases[] = {
        {"'.5'", QString(".5"), "integer:0"},
        {"0.5", 0.5, "integer:0"},
        {"1.5", 1.5, "integer:2"},
        {"'2.5'", QString("2.5"), "integer:2"},
        {"-2.5", -2.5, "integer:-2"},
        {"-3.5", QString("-3.5"), "integer:-4"},
        {"2.4999", 2.4999, "integer:2"},
        {"-0.6", -0.6, "integer:-1"},
        {"7.0", 7.0, "integer:7"},
        {"4503599627370495.5", 4503599627370495.5, "integer:4503599627370496"},
    };
    for (const Path& path : paths())
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(path.name) + " " + c.sql);
            EXPECT_EQ(through(path, "I", c.sql, c.value), Outcome(0, c.stored));
        }
    // The other number columns keep the fraction (a yes/no column any non-zero as -1).
    for (const Path& path : paths()) {
        SCOPED_TRACE(path.name);
        EXPECT_EQ(through(path, "R", "'.5'", QString(".5")), Outcome(0, "real:0.5"));
        EXPECT_EQ(through(path, "Y", "'.5'", QString(".5")), Outcome(0, "integer:-1"));
    }
}

TEST_P(WritePathsTest, EveryPathRefusesABlobInANumberColumn)
{
    // A statement's blob literal; a recordset brings the same bytes as a text.
    const dao::Variant bytes = QString::fromLatin1("\x00\xFF", 2);
    for (const Path& path : paths())
        for (const char* col : {"I", "R", "Y"}) {
            SCOPED_TRACE(std::string(path.name) + " " + col);
            EXPECT_EQ(through(path, col, "X'00FF'", bytes), Outcome(3421));
        }
}

TEST_P(WritePathsTest, EveryPathReportsADuplicateKeyInTheEnginesWords)
{
    const QString jetText =
        "The changes you requested to the table were not successful because they would create "
        "duplicate values in the index, primary key, or relationship. Change the data in the "
        "field or fields that contain duplicate data, remove the index, or redefine the index to "
        "permit duplicate entries and try again.";
    db.CreateTable({"K",
                    {{"T", dao::FieldType::Text, 10}, {"I", dao::FieldType::Long, 0}},
                    {{"PrimaryKey", {"T"}, true, true}, {"IIndex", {"I"}, true, false}}});
    db.Execute("CREATE TABLE N (id INTEGER PRIMARY KEY, T TEXT(10))");
    const auto refill = [&] {
        db.Execute("DELETE FROM K");
        db.Execute("INSERT INTO K (T, I) VALUES ('a', 1), ('b', 2)");
        db.Execute("DELETE FROM N");
        db.Execute("INSERT INTO N (id, T) VALUES (1, 'a'), (2, 'b')");
    };
    const std::pair<const char*, std::function<void()>> writes[] = {
        {"INSERT primary key", [&] { db.Execute("INSERT INTO K (T, I) VALUES ('a', 3)"); }},
        {"INSERT unique index",
         [&] {
             db.Execute("INSERT INTO K (T, I) VALUES (?, ?)", {"c", 2});
         }},
        {"INSERT rowid key", [&] { db.Execute("INSERT INTO N (id, T) VALUES (2, 'c')"); }},
        {"UPDATE", [&] { db.Execute("UPDATE K SET I = 1 WHERE T = 'b'"); }},
        {"AddNew/Update",
         [&] {
             dao::Recordset rs = db.OpenRecordset("K");
             rs.AddNew();
             rs["T"] = "A";  // text compares without regard to case
             rs["I"] = 9;
             rs.Update();
         }},
        {"Edit/Update",
         [&] {
             dao::Recordset rs = db.OpenRecordset("SELECT * FROM K ORDER BY T");
             rs.MoveLast();
             rs.Edit();
             rs["I"] = 1;
             rs.Update();
         }},
        {"setCell", [&] { db.OpenRecordset("SELECT * FROM N ORDER BY id").setCell(1, 0, 1); }},
        {"CopyRows into rows", [&] { db.CopyRows("K", "K2"); }},
        {"CopyRows into an empty table",
         [&] {
             db.Execute("DELETE FROM K");
             db.Execute("INSERT INTO K2 SELECT * FROM K2");
             db.CopyRows("K", "K2");
         }},
    };
    for (const auto& [name, write] : writes) {
        SCOPED_TRACE(name);
        refill();
        db.Execute("DROP TABLE IF EXISTS K2");
        db.Execute("CREATE TABLE K2 (T TEXT(10), I INTEGER)");
        db.Execute("INSERT INTO K2 (T, I) VALUES ('b', 5)");
        const QStringList before = {db.scalar("SELECT group_concat(T || I) FROM K").toString(),
                                    db.scalar("SELECT group_concat(id || T) FROM N").toString()};
        try {
            write();
            ADD_FAILURE() << "the duplicate was written";
        } catch (const dao::Error& e) {
            EXPECT_EQ(e.number, 3022);
            EXPECT_EQ(e.description, jetText);
        }
        if (QString(name) != "CopyRows into an empty table") {
            EXPECT_EQ(QStringList({db.scalar("SELECT group_concat(T || I) FROM K").toString(),
                                   db.scalar("SELECT group_concat(id || T) FROM N").toString()}),
                      before);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Files, WritePathsTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Own" : "Other"; });

// The rules of a table as the file keeps them: in the program's own file short, in any other one plain SQL that
// another program writing the file runs too.
TEST(ColumnRuleForms, OwnFilesKeepShortRulesAndOtherFilesRulesEveryProgramRuns)
{
    QTemporaryDir dir;
    std::vector<dao::FieldDef> fields;
    for (int i = 0; i < 15; ++i)
        for (auto [prefix, type, size] : {std::tuple{"T", dao::FieldType::Text, 10},
                                          {"R", dao::FieldType::Double, 0},
                                          {"I", dao::FieldType::Long, 0},
                                          {"Y", dao::FieldType::YesNo, 0}})
            fields.push_back({QString("%1%2").arg(prefix).arg(i), type, size});
    qint64 length[2] = {};
    for (bool own : {false, true}) {
        SCOPED_TRACE(own ? "own" : "other");
        const QString path = dir.filePath(own ? "own.mdb" : "other.mdb");
        {
            dao::Database db = dao::CreateDatabase(path);
            db.CreateTable({"W", fields, {}});
            if (own) {
                db.SetPassword("secret");
                // Back and forth: the form follows the password.
                db.SetPassword("");
                db.SetPassword("secret");
            }
        }
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &raw), SQLITE_OK);
        const auto run = [&](const char* sql) {
            const int rc = sqlite3_exec(raw, sql, nullptr, nullptr, nullptr);
            return rc == SQLITE_OK ? QString() : QString::fromUtf8(sqlite3_errmsg(raw));
        };
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(raw, "SELECT sum(length(sql)), count(*) FROM sqlite_master WHERE type = 'trigger'",
                                     -1, &st, nullptr),
                  SQLITE_OK);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        length[own] = sqlite3_column_int64(st, 0);
        EXPECT_EQ(sqlite3_column_int(st, 1), 4);
        sqlite3_finalize(st);
        EXPECT_EQ(run("SELECT count(*) FROM W"), "") << "every program reads the file";
        if (!own) {
            EXPECT_EQ(run("INSERT INTO W (R3) VALUES ('abc')"), "Data type conversion error.");
            EXPECT_EQ(run("INSERT INTO W (T1, I2, Y3) VALUES ('abcdefghijk', 1, 1)"),
                      "The field is too small to accept the amount of data you attempted to add.  Try inserting or "
                      "pasting less data.");
            EXPECT_EQ(run("INSERT INTO W (T1, I2, Y3, R4) VALUES ('a', 2.5, 5, '')"), "");
        }
        sqlite3_close(raw);

        // The program's connections keep the same rules either way.
        dao::Database db = dao::OpenDatabase(path, own ? ";PWD=secret" : "");
        if (own)
            db.Execute("INSERT INTO W (T1, I2, Y3, R4) VALUES ('a', 2.5, 5, '')");
        EXPECT_THROW(db.Execute("UPDATE W SET T1 = 'abcdefghijk'"), dao::Error);
        db.Execute("UPDATE W SET T1 = 'A', I2 = 3.5");
        EXPECT_EQ(db.scalar("SELECT quote(T1) || quote(I2) || quote(Y3) || quote(R4) FROM W").toString(), "'A'4-1NULL");
    }
    EXPECT_LT(length[1] * 4, length[0]) << "own " << length[1] << ", other " << length[0];
}

}  // namespace
