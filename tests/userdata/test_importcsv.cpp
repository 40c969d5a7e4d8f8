// The comma-delimited readers of the user-column imports, on a small session table.
#include "support/SampleDb.h"

#include "db/schema.h"
#include "db/sessions.h"
#include "platform/dao/Error.h"
#include "userdata/importcsv.h"

#include <QFile>
#include <sqlite3.h>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

namespace {

using dao::Variant;
using userimport::Member;

// The columns the snapshot reads from each row; CODEMOD is left out because it is the row's key in
// the Table.
const QStringList kColumns = {"Tag",   "S1",    "S2",    "S3",    "S4",    "S5",
                              "Freq1", "Freq2", "Freq3", "Freq4", "Freq5", "USRDF"};
// Keys of the eight rows seeded for every test; the cases expect changes only on these, so a line
// whose key is none of them changes nothing.
const QStringList kCodes = {"00100", "G0102", "G010226", "0G01020", "1234F", "99213", "9921326", "0A1234B"};

// codemod -> column -> value text ("" for Null).
using Table = std::map<QString, std::map<QString, QString>>;

// Construction order matters here: the members are built first, then the constructor creates
// DATA0001 from DATA0000, and only after that does gtest call SetUp, whose inserts need the table.
class CsvReader : public ::testing::Test {
protected:
    // Every row starts with S1 1, S2 2 and Freq1 3, so a case that writes one of these columns
    // shows up as a changed value rather than a new one.
    void SetUp() override
    {
        for (const QString& c : kCodes)
            db::insertRow(fixture.db(), "DATA0001", {{"CODEMOD", c}, {"S1", 1.0}, {"S2", 2.0}, {"Freq1", 3.0}});
    }

    // Reads the whole table back into a Table keyed by CODEMOD and then column, the same form the
    // expected values are built in.
    Table snapshot()
    {
        Table t;
        dao::Recordset rs = fixture.db().OpenRecordset("SELECT * FROM DATA0001");
        for (; !rs.EOF(); rs.MoveNext())
            for (const QString& col : kColumns) {
                const Variant v = rs[col].Value();
                // A Null becomes an empty string, which shown then drops, so a Null cell and an
                // empty text compare equal.
                t[rs["CODEMOD"].Value().toString()][col] = v.isNull() ? QString() : dao::CStr(v);
            }
        return t;
    }

    // Each call numbers a new file (in1.csv, in2.csv, ...) in the temporary folder, so no case
    // reuses an earlier case's path; the file is closed when f goes out of scope, before the path
    // is handed back.
    QString write(const QByteArray& bytes)
    {
        const QString path = dir.filePath(QStringLiteral("in%1.csv").arg(++files));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    // Imports into DATA0001 of the fixture's database; the returned outcome or the thrown
    // dao::Error is what the tests check.
    userimport::CsvOutcome run(Member m, const QString& path)
    {
        return userimport::importCsv(m, path, fixture.db(), "DATA0001");
    }

    testsupport::FixtureDb fixture{{"DATA0000"}, false, false};
    QTemporaryDir dir;
    int files = 0;

public:
    CsvReader() { db::createSessionCodeTable(fixture.db(), "DATA0001", "DATA0000"); }
};

// The table as lines "CODEMOD column=value" of its non-empty values, readable in a failure.
std::vector<std::string> shown(const Table& t)
{
    // The std::map order sorts the lines by code, then column, so two tables with the same values
    // give equal vectors and a mismatch shows as differing lines such as "99213 S1=45.5".
    std::vector<std::string> out;
    for (const auto& [code, cols] : t)
        for (const auto& [col, value] : cols)
            if (!value.isEmpty())
                out.push_back((code + " " + col + "=" + value).toStdString());
    return out;
}

// One cell the case expects after the import, laid over the snapshot taken before it.
struct Change {
    const char* codemod;
    const char* column;
    const char* value;
};

// One file to import: the test joins its lines with each line end; outcome says whether importCsv
// should return Imported or Refused, or throw a dao::Error, and a case that does not name it
// expects Imported.
struct Case {
    const char* name;
    Member member;
    std::vector<const char*> lines;
    std::vector<Change> changes;
    enum { Imported, Refused, Fails } outcome = Imported;
};

const std::vector<Case>& cases()
{
    // Built once and shared by all three line-end passes. Refused and Fails cases list no changes:
    // a failing line must undo the rows written from the lines before it, as in "two fields more",
    // where 00100's S1 of 9 is not kept. Key examples: "100" with an empty modifier becomes 00100,
    // G0102 with modifier 26 becomes G010226, a Tag of x is stored as "+", and a quoted
    // "$1,234.50" is stored as 1234.5.
    static const std::vector<Case> c = {
        {"padded code", Member::Schedules, {"CPT,MOD,S1", "100,,12"}, {{"00100", "S1", "12"}}},
        {"code and modifier, tag",
         Member::Schedules,
         {"Code,Mod,S1,S2,Tag", "G0102,26,45.5,,x"},
         {{"G010226", "S1", "45.5"}, {"G010226", "Tag", "+"}}},
        {"modifier 0 cut from a six-character key",
         Member::Schedules,
         {"Code,Mod,S1", "G0102,0,7"},
         {{"G0102", "S1", "7"}}},
        {"modifier 0 kept by frequencies", Member::Frequencies, {"code,mod,freq1", "G0102,0,7"}, {}},
        {"six-character code", Member::Schedules, {"CPT,S1", "G01020,8"}, {{"0G01020", "S1", "8"}}},
        {"eight-character code skipped", Member::Schedules, {"CPT,S1", "12345678,8"}, {}},
        {"quoted money value",
         Member::Schedules,
         {"CPT,S1,S2", "99213,4,\"$1,234.50\""},
         {{"99213", "S1", "4"}, {"99213", "S2", "1234.5"}}},
        {"text that is no number left out", Member::Schedules, {"CPT,S1,S2", "99213,abc,45"}, {{"99213", "S2", "45"}}},
        {"marker line",
         Member::Schedules,
         {"CPT,S1", "XXXXXX,1,1", "99213,6", "00100,7"},
         {{"99213", "S1", "6"}, {"00100", "S1", "7"}}},
        {"marker as last line", Member::Schedules, {"CPT,S1", "99213,6", "xxxxxx"}, {{"99213", "S1", "6"}}},
        {"lines without digits 1-9",
         Member::Schedules,
         {"CPT,S1,Tag", "", ",,,", "ABCDE,,x", "1234F,0,x"},
         {{"1234F", "S1", "0"}, {"1234F", "Tag", "+"}}},
        {"short line leaves the rest", Member::Schedules, {"CPT,S1,S2", "99213,5"}, {{"99213", "S1", "5"}}},
        {"line not reaching the code", Member::Schedules, {"S1,CPT", "5,99213", "6"}, {{"99213", "S1", "5"}}},
        {"trailing comma",
         Member::Schedules,
         {"CPT,S1,S2", "99213,5,6,"},
         {{"99213", "S1", "5"}, {"99213", "S2", "6"}}},
        {"one field more than the header", Member::Schedules, {"CPT,S1", "99213,5,6"}, {{"99213", "S1", "5"}}},
        {"two fields more: nothing changed", Member::Schedules, {"CPT,S1", "00100,9", "99213,5,6,7"}, {}, Case::Fails},
        {"tags: anything but empty",
         Member::Schedules,
         {"CPT,S1,Tag", "99213,1, ", "00100,1,+", "1234F,1,"},
         {{"99213", "S1", "1"},
          {"99213", "Tag", "+"},
          {"00100", "S1", "1"},
          {"00100", "Tag", "+"},
          {"1234F", "S1", "1"}}},
        {"Percentage is a tag column",
         Member::Schedules,
         {"CPT,S1,Percentage", "99213,5,10"},
         {{"99213", "S1", "5"}, {"99213", "Tag", "+"}}},
        {"rightmost code and modifier win",
         Member::Schedules,
         {"Tag,CODEMOD,CPT,MOD,S1", ",9921326x,99213,26,5"},
         {{"9921326", "S1", "5"}}},
        {"user field with an apostrophe",
         Member::Schedules,
         {"CPT,S1,USRDF", "99213,,O'Neil"},
         {{"99213", "USRDF", "O'Neil"}}},
        {"apostrophe in a code", Member::Schedules, {"CPT,S1", "99'13,5"}, {}},
        {"blank user field left", Member::Schedules, {"CPT,S1,USRDF", "99213,5,  "}, {{"99213", "S1", "5"}}},
        {"only the header", Member::Schedules, {"CPT,S1"}, {}},
        {"empty file", Member::Schedules, {}, {}, Case::Refused},
        {"no value column", Member::Schedules, {"CPT,Description", "99213,x"}, {}, Case::Refused},
        {"no code column", Member::Schedules, {"Number,S1", "99213,5"}, {}, Case::Refused},
        {"quoted Code header", Member::Schedules, {"\"Code\",S1", "99213,5"}, {{"99213", "S1", "5"}}},
        {"quoted Code header: no frequency code",
         Member::Frequencies,
         {"\"Code\",Freq1", "99213,5"},
         {},
         Case::Refused},
        {"frequencies",
         Member::Frequencies,
         {"CPT,Freq1,Freq3", "99213,4,", "00100,,", "1234F,1.5,2"},
         {{"99213", "Freq1", "4"}, {"1234F", "Freq1", "1.5"}, {"1234F", "Freq3", "2"}}},
        {"frequency that is no number: nothing changed",
         Member::Frequencies,
         {"Code,Freq1", "00100,2", "99213,x'1"},
         {},
         Case::Fails},
        {"empty frequency file", Member::Frequencies, {}, {}, Case::Refused},
        {"user field too long: nothing changed",
         Member::Schedules,
         {"CPT,S1,USRDF", "00100,3,a", "99213,5,12345678901"},
         {},
         Case::Fails},
        {"quoted value over a line break is no number",
         Member::Schedules,
         {"Code,Mod,S1,S2", "99213,,\"77,7", "7\",88.88"},
         {{"99213", "S2", "88.88"}}},
        {"quoted user field as the exports write it",
         Member::Schedules,
         {"CPT,S1,USRDF", "99213,5,\"a, \"\"b\"\"\"", "00100,6"},
         {{"99213", "S1", "5"}, {"99213", "USRDF", "a \"b\""}, {"00100", "S1", "6"}}},
        {"quote never closed: nothing changed",
         Member::Schedules,
         {"CPT,S1", "00100,9", "99213,\"5", "1234F,1"},
         {},
         Case::Fails},
        {"quote never closed in frequencies",
         Member::Frequencies,
         {"CPT,Freq1", "00100,9", "99213,\"5"},
         {},
         Case::Fails},
    };
    return c;
}

TEST_F(CsvReader, LinesGiveTheirRowsWithEveryLineEnd)
{
    for (const char* end : {"\r", "\n", "\r\n"}) {
        for (const Case& c : cases()) {
            // Names the pass by its line end: "\r\n" has a second character and is reported as CR
            // LF, while a lone "\r" is reported as CR.
            SCOPED_TRACE(std::string(c.name) + (end[0] == '\n' ? " LF" : end[1] ? " CR LF" : " CR"));
            QByteArray bytes;
            // Every line, the last one included, gets the line end, so an empty line list gives an
            // empty file.
            for (const char* l : c.lines)
                bytes += QByteArray(l) + end;
            const QString path = write(bytes);
            // The expected table is taken before the outer transaction starts, from the same
            // seeded rows.
            Table expected = snapshot();
            for (const Change& ch : c.changes)
                expected[ch.codemod][ch.column] = ch.value;

            // The outer transaction is rolled back after each case, so every case starts from the
            // seeded rows whatever the import wrote.
            fixture.db().BeginTrans();
            switch (c.outcome) {
            case Case::Imported:
                EXPECT_EQ(run(c.member, path), userimport::CsvOutcome::Imported);
                break;
            case Case::Refused:
                EXPECT_EQ(run(c.member, path), userimport::CsvOutcome::Refused);
                break;
            case Case::Fails:
                EXPECT_THROW(run(c.member, path), dao::Error);
                break;
            }
            // A depth of 1 shows that the import closed its own work inside the test's
            // transaction, whether it returned or threw, and neither committed nor ended the outer
            // one.
            EXPECT_EQ(fixture.db().transactionDepth(), 1);
            EXPECT_EQ(shown(snapshot()), shown(expected));
            fixture.db().Rollback();
        }
    }
}

TEST_F(CsvReader, AnUnreadableLineIsNamedByItsLineInTheFile)
{
    struct L {
        const char* bytes;
        const char* named;
    };
    const L cases[] = {
        {"CPT,S1\r\n00100,\"a\r\nb\"\r\n99213,\"5\r\n", "Line 4 of the file"},
        {"CPT,S1\n\n\"00100\",\"1\"\n99213,1,2,3\n", "Line 4 of the file"},
        {"CPT,S1\r\r99213,\"1\r\r\r", "Line 3 of the file"},
    };
    for (const L& c : cases) {
        SCOPED_TRACE(c.bytes);
        const Table before = snapshot();
        try {
            run(Member::Schedules, write(c.bytes));
            ADD_FAILURE() << "no error";
        } catch (const dao::Error& e) {
            EXPECT_TRUE(e.description.startsWith(c.named)) << e.description.toStdString();
        }
        // No transaction is opened in this test, so the unchanged table has to come from the
        // import itself.
        EXPECT_EQ(shown(snapshot()), shown(before));
    }
}

// A line's update that fails names the line and its value only where the table refused that value (a rule of the
// table); the database engine running out of memory on it is the run's failure, told as 7 "Out of memory" alone.
// Either way nothing of the file is in.
TEST_F(CsvReader, OnlyARefusalOfTheTableNamesTheLineAndAShortageIsToldAsItself)
{
    // trigger is the statement run inside the trigger, noRoom limits the heap for that case, and
    // told is the whole description expected.
    const struct {
        const char* name;
        const char* trigger;
        bool noRoom;
        int number;
        const char* told;
    } cases[] = {
        {"Refused", "SELECT RAISE(ABORT, 'refused')", false, 1811,
         "refused Line 3 of the file, code 99213, value \"7\"."},
        {"EngineShortOfMemory", "SELECT length(randomblob(16000000))", true, 7, "Out of memory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fixture.db().Execute(QStringLiteral("CREATE TRIGGER fails BEFORE UPDATE OF Freq1 ON DATA0001 "
                                            "WHEN NEW.CODEMOD = '99213' BEGIN %1; END")
                                 .arg(QString::fromLatin1(c.trigger)));
        const Table before = snapshot();
        const QString file = write("CPT,Freq1\r\n00100,6\r\n99213,7\r\n");
        // A negative argument reads the current hard heap limit without changing it, so it can be
        // restored afterwards.
        const sqlite3_int64 was = sqlite3_hard_heap_limit64(-1);
        if (c.noRoom)
            sqlite3_hard_heap_limit64(sqlite3_memory_used() + (sqlite3_int64(4) << 20));
        QString told;
        int number = 0;
        bool named = false;
        try {
            run(Member::Frequencies, file);
        } catch (const dao::Error& e) {
            told = e.description;
            number = e.number;
            // Only a CsvLineError counts as naming the line; the shortage must come as a plain
            // dao::Error.
            named = dynamic_cast<const userimport::CsvLineError*>(&e) != nullptr;
        }
        // The limit is restored before any check, so it does not stay in force for the rest of the
        // test run.
        sqlite3_hard_heap_limit64(was);
        EXPECT_EQ(told.toStdString(), c.told);
        EXPECT_EQ(named, !c.noRoom);
        if (!c.noRoom)
            EXPECT_EQ(number % 256, 19);  // the table's constraint
        else
            EXPECT_EQ(number, c.number);
        EXPECT_EQ(shown(snapshot()), shown(before));
        // Dropped so that the next case can create a trigger of the same name.
        fixture.db().Execute(QStringLiteral("DROP TRIGGER fails"));
    }
}

// A refusal must leave the importer ready for the next file: the second import into the same
// database succeeds.
TEST_F(CsvReader, AfterARefusedFileACorrectedOneImports)
{
    const QString bad = write("CPT,Description\r\n99213,x\r\n");
    const QString good = write("CPT,S3\r\n99213,9\r\n");
    EXPECT_EQ(run(Member::Schedules, bad), userimport::CsvOutcome::Refused);
    EXPECT_EQ(run(Member::Schedules, good), userimport::CsvOutcome::Imported);
    EXPECT_EQ(snapshot()["99213"]["S3"], "9");
    EXPECT_TRUE(QFile::remove(bad));  // the refused file was closed
}

TEST_F(CsvReader, MissingFile)
{
    // The two members report a missing file differently: schedules refuse it and frequencies
    // throw.
    EXPECT_EQ(run(Member::Schedules, dir.filePath("none.csv")), userimport::CsvOutcome::Refused);
    EXPECT_THROW(run(Member::Frequencies, dir.filePath("none.csv")), dao::Error);
}

TEST_F(CsvReader, Windows1252AndUtf8UserFields)
{
    // The byte 0xE9 is not valid UTF-8 and the file has no byte order mark, so it must be read as
    // Windows-1252 é; the missing S1 is left alone, as in the short-line case.
    const QString latin = write("CPT,USRDF,S1\r\n99213,Caf\xe9\r\n");
    // Starts with the UTF-8 byte order mark EF BB BF, and C3 A9 is é in UTF-8; the header still
    // has to be recognised, since the row's USRDF is checked.
    const QString utf8 = write(
        "\xEF\xBB\xBF"
        "CPT,USRDF,S1\r\n00100,Caf\xC3\xA9\r\n");
    run(Member::Schedules, latin);
    run(Member::Schedules, utf8);
    // Both files give the same stored text.
    EXPECT_EQ(snapshot()["99213"]["USRDF"], QString::fromUtf8("Caf\xC3\xA9"));
    EXPECT_EQ(snapshot()["00100"]["USRDF"], QString::fromUtf8("Caf\xC3\xA9"));
}

// With 10 as the limit, these cases show how a field is read. Spaces stay in plain fields. A space
// before a quoted field and text after it are dropped. Inside quotes, "$1,000" reads as 1000, a
// doubled quote becomes one, and a line break is kept. An apostrophe is dropped. An empty field
// after the last comma is not returned, so ",," gives two fields and an empty line gives none.
TEST(CsvSplit, QuotedAndPlainFields)
{
    struct S {
        const char* line;
        QStringList fields;
    };
    const S cases[] = {
        {"a, b ,c", {"a", " b ", "c"}},
        {" \"x\"tail,5", {"x", "5"}},
        {"\"12\",\"$1,000\"", {"12", "1000"}},
        {"\"a\"\"b\"x,\"1,\r\n2\"", {"a\"b", "1\r\n2"}},
        {"\"it's\",", {"its"}},
        {",,", {"", ""}},
        {"", {}},
    };
    for (const S& c : cases) {
        SCOPED_TRACE(c.line);
        QStringList got;
        for (const Variant& v : userimport::splitCsvLine(QString::fromUtf8(c.line), 10, 2))
            got << dao::CStr(v);
        EXPECT_EQ(got, c.fields);
    }
    // With 2 as the second argument, three filled fields throw while a trailing comma after two
    // fields does not, since the empty last field is dropped; an unclosed quote throws too.
    EXPECT_THROW(userimport::splitCsvLine("1,2,3", 2, 2), dao::Error);
    EXPECT_THROW(userimport::splitCsvLine("\"open,5", 10, 2), dao::Error);
    EXPECT_NO_THROW(userimport::splitCsvLine("1,2,", 2, 2));
}

// Roles come from text contained in a header name, ignoring case, with 0-based positions and -1
// for none: "CPT Code" is the code, "Fees1" contains S1 and "usrdf" is the user field. CODEMOD,
// which contains MOD, becomes the modifier, and of two code columns the rightmost wins, as in "
// code,FREQ2,Code".
TEST(CsvHeader, RolesByContainedText)
{
    const userimport::CsvHeader h = userimport::csvHeader("Tag,CODEMOD,Fees1,CPT Code,usrdf,S5", Member::Schedules);
    EXPECT_EQ(h.fields, 6);
    EXPECT_EQ(h.code, 3);
    EXPECT_EQ(h.mod, 1);
    EXPECT_EQ(h.value[0], 2);
    EXPECT_EQ(h.value[4], 5);
    EXPECT_EQ(h.tag, 0);
    EXPECT_EQ(h.usrdf, 4);
    const userimport::CsvHeader f = userimport::csvHeader(" code,FREQ2,Code", Member::Frequencies);
    EXPECT_EQ(f.code, 2);
    EXPECT_EQ(f.value[1], 1);
    EXPECT_EQ(f.tag, -1);
    // A trailing empty header name still counts, so "CPT,S1," has 3 fields, unlike splitCsvLine,
    // which drops an empty last field.
    EXPECT_EQ(userimport::csvHeader("CPT,S1,", Member::Schedules).fields, 3);
}

}  // namespace
