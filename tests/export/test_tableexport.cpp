/*
 * Drives the export dialog to write one session's fee table to .xls, .wk1, .dbf and .mdb files,
 * then reads those files back. prepare seeds three codes and the session's ten schedule and
 * frequency names. SetUp sets WorkGpci, PracGpci, MalpGpci and ConvFactor to 1, so each fee equals
 * its RVU total. exportTo sets the option, answers the file dialog and presses Continue; exportOk
 * and exportFailing first queue the message answers the export will need. Results are checked
 * through SheetJS, ssconvert, the Python dbf package and the dao layer. A failed export must leave
 * no partial file and must keep an earlier one.
 */
#include "ExportDialogTest.h"

#include "db/schema.h"
#include "export/ExprtInd.h"
#include "platform/jet/DriverTable.h"
#include "platform/jet/dbase.h"
#include "support/oracles.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The seeded DESC is 200 characters, "Say \"hi\" " plus 191 'd's. It comes out with its quotes as
// spaces and cut to 150 characters.
const QString kDescWritten = "Say  hi  " + QString(141, 'd');

// Three codes at factors of 1: 00100 pays 0.50 (non-facility and facility alike).
class TableExportTest : public ExportDialogTest {
protected:
    void prepare(dao::Database& d) override
    {
        // Clears the table so that these three rows are its only codes, and every reader sees a
        // header plus three rows.
        d.Execute("DELETE FROM " + table);
        // For 00100, the all-capital USRDF is expected to read back empty, the 200-character LDESC
        // cut to 150, and the CRLF in NOTES as two spaces.
        db::insertRow(d, table,
                      {{"Tag", "+"},
                       {"CODEMOD", "00100"},
                       {"CPT", "00100"},
                       {"STATUS", "A"},
                       {"DESC", "Say \"hi\" " + QString(191, 'd')},
                       {"LDESC", QString(200, 'L')},
                       {"WORKZ", 0.25},
                       {"NF98WORK", 0.25},
                       {"F98WORK", 0.25},
                       {"MRVU", 0},
                       {"calcflag", 1},
                       {"NFTPERVU", 0.25},
                       {"FTPERVU", 0.5},
                       {"NFTTOTAL", 0.5},
                       {"FTTOTAL", 0.5},
                       {"NFRBPERVU", 0.1},
                       {"FRBPERVU", 0.2},
                       {"NFRBTOTAL", 0.3},
                       {"GLOBAL", "090"},
                       {"S1", 10.5},
                       {"S2", 20},
                       {"Freq1", 3},
                       {"NOTES", "a\r\nb"},
                       {"USRDF", "XXXXXXX"},
                       {"NON_PE_OPPS", 1.5}});
        // For 0010026, the empty NOTES is expected back as Null and the lower-case USRDF as
        // written.
        db::insertRow(d, table,
                      {{"CODEMOD", "0010026"},
                       {"CPT", "00100"},
                       {"MOD", "26"},
                       {"DESC", "Short"},
                       {"WORKZ", 1},
                       {"NF98WORK", 1},
                       {"F98WORK", 1},
                       {"MRVU", 0},
                       {"calcflag", 1},
                       {"NOTES", ""},
                       {"USRDF", "xxxxxxx"}});
        // 99213 has no RVUs, so its amounts read back blank.
        db::insertRow(d, table, {{"CODEMOD", "99213"}, {"CPT", "99213"}, {"calcflag", 0}});
        // S3NAME 'a]b' must survive as is in the Access column name.
        d.Execute(
            "UPDATE SESSIONS SET S1NAME = 'Office', S2NAME = 'Home Visit', S3NAME = 'a]b', S4NAME = 'S4', "
            "S5NAME = 'S5', F1NAME = 'Freq A', F2NAME = 'F2', F3NAME = 'F3', F4NAME = 'F4', F5NAME = 'F5' "
            "WHERE SESTAB = ?",
            {table});
    }
    void SetUp() override
    {
        ExportDialogTest::SetUp();
        g().WorkGpci = g().PracGpci = g().MalpGpci = g().ConvFactor = 1.0;
    }
    // Exports all columns of every code to the named file; the messages are the caller's.
    void exportTo(const QString& name)
    {
        frmExportInfo& w = load<frmExportInfo>();
        platform::setOptionValue(w.Option2(0), true);
        // The answer is queued before Continue is pressed, because the dialog opens during the
        // press.
        seam.answerFileDialog(target(name));
        pressContinue(w);
        settle();
    }
    // An export that ends with two messages, answered OK.
    QStringList exportFailing(const QString& name)
    {
        // Both OK answers are queued before exporting, and only the messages shown after `before`
        // are returned.
        const qsizetype before = seam.messages().size();
        seam.answerMsgBox(vbOK);
        seam.answerMsgBox(vbOK);
        exportTo(name);
        return seam.messages().mid(before);
    }
    void exportOk(const QString& name)
    {
        seam.expectMsgBox("File exported successfully", vbOKOnly);
        exportTo(name);
    }
    static dao::Variant cell(const jet::Rows& rows, int row, const QString& column)
    {
        // Row 0 is the header, and the column is matched without case. A row shorter than the
        // header, as when a reader drops trailing empty cells, gives Null; an unknown column
        // records a failure and also gives Null.
        for (std::size_t c = 0; c < rows[0].size(); ++c)
            if (rows[0][c].toString().compare(column, Qt::CaseInsensitive) == 0)
                return c < rows[std::size_t(row)].size() ? rows[std::size_t(row)][c] : dao::Variant();
        ADD_FAILURE() << "no column " << column.toStdString();
        return {};
    }
};

TEST_F(TableExportTest, FourTypesHoldTheFieldTablesValues)
{
    for (const char* name : {"fees.xls", "fees.wk1", "fees.dbf", "fees.mdb"})
        exportOk(name);
    EXPECT_EQ(count(), 1004);

    REQUIRE_TOOL(oracle::Tool::SheetJS);
    REQUIRE_TOOL(oracle::Tool::Ssconvert);
    REQUIRE_TOOL(oracle::Tool::PythonDbf);
    const QStringList sheets{target("fees.xls"), target("fees.wk1")};
    std::vector<std::pair<const char*, jet::Rows>> read;
    const auto sheetjs = oracle::sheetjsRead(sheets + QStringList{target("fees.dbf")});
    read.emplace_back("SheetJS xls", sheetjs[0]);
    read.emplace_back("SheetJS wk1", sheetjs[1]);
    QString messages;
    const auto ssconvert = oracle::ssconvertRead(sheets, &messages);
    // An ssconvert complaint about corruption or invalid content fails the test even when every
    // cell reads right.
    EXPECT_FALSE(messages.contains("corrupted") || messages.contains("Invalid")) << messages.toStdString();
    read.emplace_back("ssconvert xls", ssconvert[0]);
    read.emplace_back("ssconvert wk1", ssconvert[1]);
    for (const auto& [who, rows] : read) {
        SCOPED_TRACE(who);
        // The header plus the three codes in Codemod order: 00100, 0010026, 99213.
        ASSERT_EQ(rows.size(), 4u);
        EXPECT_EQ(cell(rows, 1, "Codemod"), dao::Variant("00100"));
        EXPECT_TRUE(cell(rows, 1, "Mod").isNull());
        EXPECT_EQ(cell(rows, 1, "Desc"), dao::Variant(kDescWritten));
        // The RVU and the six fees are number cells, rounded as their texts show them, which a sum adds up.
        for (const char* amount : {"NFTPERVU", "QNPART", "QNNPART", "QNLC", "QFPART", "QFNPART", "QFLC"})
            EXPECT_EQ(cell(rows, 1, amount).type(), dao::Variant::Type::Double) << amount;
        EXPECT_EQ(cell(rows, 1, "NFTPERVU"), dao::Variant(0.25));
        EXPECT_EQ(cell(rows, 1, "QNPART"), dao::Variant(0.5));
        EXPECT_EQ(cell(rows, 1, "QFPART"), dao::Variant(0.5));
        EXPECT_EQ(cell(rows, 1, "FTPERVU"), dao::Variant(0.5));
        EXPECT_EQ(cell(rows, 1, "S1"), dao::Variant(10.5));
        EXPECT_EQ(cell(rows, 1, "Freq1"), dao::Variant(3.0));
        EXPECT_EQ(cell(rows, 1, "NON_PE_OPPS"), dao::Variant(1.5));
        EXPECT_TRUE(cell(rows, 1, "USRDF").isNull());
        EXPECT_EQ(cell(rows, 1, "Notes"), dao::Variant("a  b"));
        EXPECT_EQ(cell(rows, 1, "LDesc"), dao::Variant(QString(150, 'L')));
        EXPECT_EQ(cell(rows, 2, "USRDF"), dao::Variant("xxxxxxx"));
        EXPECT_TRUE(cell(rows, 2, "Notes").isNull());
        EXPECT_TRUE(cell(rows, 3, "QNPART").isNull());  // no RVUs: no amount
    }
    // SheetJS on the dBASE file: numbers as numbers, texts as written.
    const jet::Rows& dbf = sheetjs[2];
    ASSERT_EQ(dbf.size(), 4u);
    EXPECT_EQ(cell(dbf, 1, "CODEMOD"), dao::Variant("00100"));
    EXPECT_EQ(cell(dbf, 1, "NFTPERVU"), dao::Variant(0.25));
    EXPECT_EQ(cell(dbf, 1, "QNPART"), dao::Variant(0.5));
    // dBASE pads character fields, so each text is compared after rstrip. The all-X USRDF must
    // read as empty, the numbers must match within 1e-9, and the table must hold three records.
    oracle::runPython(
        "import dbf, sys\n"
        "t = dbf.Table(sys.argv[1]); t.open()\n"
        "r = t[0]\n"
        "want = {'codemod': '00100', 'desc': sys.argv[2], 'notes': 'a  b', 'usrdf': ''}\n"
        "for k, v in want.items():\n"
        "    got = getattr(r, k).rstrip()\n"
        "    if got != v: sys.exit('%s: %r' % (k, got))\n"
        "if abs(r.nftpervu - 0.25) > 1e-9 or abs(r.qnpart - 0.5) > 1e-9 or abs(r.s1 - 10.5) > 1e-9: "
        "sys.exit('numbers')\n"
        "if t[1].usrdf.rstrip() != 'xxxxxxx' or len(t) != 3: sys.exit('second row')\n",
        {target("fees.dbf"), kDescWritten});

    // The Access file, through the layer: exportF with the session's names at its end.
    dao::Database mdb = dao::OpenDatabase(target("fees.mdb"), "");
    // Only exportF is expected; no table named export is left in the file.
    EXPECT_FALSE(mdb.hasTable("export"));
    const dao::TableDef f = mdb.tableDef("exportF");
    QStringList tail;
    // The last ten fields are the five schedule and five frequency names in SESSIONS order, and
    // each is a Double column.
    for (std::size_t i = f.fields.size() - 10; i < f.fields.size(); ++i) {
        tail << f.fields[i].name;
        EXPECT_EQ(f.fields[i].type, dao::FieldType::Double) << f.fields[i].name.toStdString();
    }
    EXPECT_EQ(tail, QStringList({"Office", "Home Visit", "a]b", "S4", "S5", "Freq A", "F2", "F3", "F4", "F5"}));
    dao::Recordset rs = mdb.OpenRecordset("SELECT * FROM exportF ORDER BY Codemod");
    EXPECT_EQ(rs.Fields("Codemod").Value(), dao::Variant("00100"));
    EXPECT_EQ(rs.Fields("QNPART").Value().toDouble(), 0.5);
    EXPECT_EQ(rs.Fields("NFTPERVU").Value().toDouble(), 0.25);
    EXPECT_EQ(rs.Fields("Office").Value().toDouble(), 10.5);
    EXPECT_EQ(rs.Fields("Home Visit").Value().toDouble(), 20.0);
    EXPECT_EQ(rs.Fields("Freq A").Value().toDouble(), 3.0);
    EXPECT_TRUE(rs.Fields("USRDF").Value().isNull());
}

// A failure renaming the schedule columns leaves no file of the chosen name: the half-renamed copy is no export.
TEST_F(TableExportTest, RenamingFailuresLeaveNoFile)
{
    struct Case {
        const char* name;
        const char* update;
        const char* description;
    };
    // S2NAME OFFICE equals S1NAME Office apart from case, which is reported as a duplicate column
    // name; the second case makes F3NAME empty.
    for (const Case& c : {Case{"equal names", "S2NAME = 'OFFICE'", "duplicate column name"},
                          Case{"empty name", "F3NAME = ''", "'' is not a valid name"}}) {
        db().Execute(QString("UPDATE SESSIONS SET %1 WHERE SESTAB = ?").arg(c.update), {table});
        const qint64 before = count();
        // For example, "equal names" gives equal_names.mdb.
        const QString file = QString("%1.mdb").arg(c.name).replace(' ', '_');
        const QStringList messages = exportFailing(file);
        ASSERT_EQ(messages.size(), 2) << c.name;
        EXPECT_TRUE(messages[0].contains(c.description)) << messages[0].toStdString();
        EXPECT_EQ(messages[1], "error creating export file");
        // count() rises by one on a failed rename, while it stays the same for the refused
        // overwrite, the failed attach and the overfull sheet.
        EXPECT_EQ(count(), before + 1);
        // The folder must hold no files at all, hidden ones included, so neither the target nor a
        // half-renamed copy remains.
        EXPECT_EQ(QDir(QFileInfo(target(file)).absolutePath()).entryList(QDir::Files | QDir::Hidden), QStringList())
            << c.name;
        // Both names are restored after each case, so the next case fails only for its own change.
        db().Execute("UPDATE SESSIONS SET S2NAME = 'Home Visit', F3NAME = 'F3' WHERE SESTAB = ?", {table});
    }
}

TEST_F(TableExportTest, TargetsAndTheirRefusals)
{
    // A name without "." gets the chosen filter's type, whatever letters it ends in.
    for (const char* name : {"feesxls", "feeswk1", "feesdbf"}) {
        // None of these names has a dot, and each comes out as name.xls, even feeswk1 and feesdbf.
        exportOk(name);
        EXPECT_FALSE(QFile::exists(target(name))) << name;
        EXPECT_GT(QFileInfo(target(QString(name) + ".xls")).size(), 0) << name;
    }
    // The dBASE target is the chosen file itself; a fees.dbf beside it keeps its bytes.
    QFile::copy(folder.file("export.dbf"), target("fees.dbf"));
    const QByteArray beside = bytes(target("fees.dbf"));
    exportOk("fees.2014.dbf");
    EXPECT_EQ(bytes(target("fees.dbf")), beside);
    EXPECT_EQ(jet::readDbf(target("fees.2014.dbf")).rows.size(), 3u);

    // An existing Access file: No keeps it, Yes replaces it.
    QFile keep(target("old.mdb"));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.write("mine");
    keep.close();
    const qint64 before = count();
    // Answering No to the overwrite question ends with "No Export Performed", leaving the four
    // bytes "mine" in place and count() unchanged.
    seam.expectMsgBox(
        "Exporting to an existing access database will overwrite the entire database.  Do you wish to continue?",
        vbYesNo, vbNo);
    seam.expectMsgBox("No Export Performed", vbOKOnly);
    exportTo("old.mdb");
    EXPECT_EQ(bytes(target("old.mdb")), QByteArray("mine"));
    EXPECT_EQ(count(), before);
    // The Yes is queued for the overwrite question, and exportOk then expects the success message.
    // The replaced file must open as an Access database holding exportF.
    seam.answerMsgBox(vbYes);
    exportOk("old.mdb");
    EXPECT_TRUE(dao::OpenDatabase(target("old.mdb"), "").hasTable("exportF"));
}

TEST_F(TableExportTest, DamagedTemplateFailsTheAttach)
{
    // Overwrites the folder's export.xls template so that attaching to the output fails.
    QFile damaged(folder.file("export.xls"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write("not a worksheet");
    damaged.close();
    const qint64 before = count();
    const QStringList messages = exportFailing("fees.xls");
    ASSERT_EQ(messages.size(), 2);
    // The first message names the target, the sheet fees$ and the Excel 4.0 connect type. The
    // second only has to be non-empty; count() must stay the same and ExprtInd must not be left
    // loaded.
    EXPECT_EQ(messages[0], "Error attaching to output database\r\nDB:" + target("fees.xls") +
                               " RecordSource:fees$ DBTYPE:Excel 4.0;");
    EXPECT_FALSE(messages[1].isEmpty());
    EXPECT_EQ(count(), before);
    EXPECT_FALSE(forms().isLoaded<ExprtInd>());
}

// A session of 16,384 codes: one row more than a worksheet holds below its header.
class FullSheetTest : public TableExportTest {
protected:
    void prepare(dao::Database& d) override
    {
        d.Execute("DELETE FROM " + table);
        // The recursive query numbers 1 to 16384, and printf pads each number to five digits,
        // 00001 to 16384, each code with RVUs of 1.
        d.Execute(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 16384) "
            "INSERT INTO " +
            table +
            " (CODEMOD, CPT, WORKZ, NF98WORK, F98WORK, MRVU, calcflag, NFTPERVU) "
            "SELECT printf('%05d', i), printf('%05d', i), 1, 1, 1, 0, 1, 1 FROM n");
    }
    qint64 sheetRows(const QString& name)
    {
        // Opens the fees$ sheet through the Excel driver and counts its rows with SQL.
        auto t = jet::DriverTable::open(jet::Driver::Excel, target(name), "fees$");
        return t->database().scalar("SELECT count(*) FROM " + dao::quoteIdentifier(t->tableName())).toLongLong();
    }
};

TEST_F(FullSheetTest, RowPastTheSheetFailsAndKeepsTheOldFile)
{
    // The earlier fees.xls holds 17 bytes of text, which the failed export must leave as they
    // were.
    QFile old(target("fees.xls"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an earlier export");
    old.close();
    const qint64 before = count();
    const QStringList messages = exportFailing("fees.xls");
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0], "An Error occurred while exporting data");
    EXPECT_EQ(count(), before);
    EXPECT_EQ(bytes(target("fees.xls")), QByteArray("an earlier export"));
    // fees.xls must be the only file in the folder, with nothing else left beside it.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), QStringList{"fees.xls"});
    // Without the last code the sheet takes them all.
    db().Execute("DELETE FROM " + table + " WHERE CODEMOD = '16384'");
    exportOk("fees.xls");
    EXPECT_EQ(sheetRows("fees.xls"), 16383);
}

}  // namespace
