/*
 * Drives the code-table export windows end to end through the fixture's seam. Each test first sets
 * the file dialog answers and the expected message boxes, then presses Continue. It then checks
 * the written file, the stored export count, whether the window stayed loaded, the busy count and
 * the current directory. memberCases pairs each menu item with the exact table and CSV bytes its
 * export must produce from the fixture rows. The same cases drive the byte comparison and the
 * check by two independent CSV readers, and the other tests cover row choice, cancel, bad names,
 * failures, counts, overwrite, window setup and a full disk.
 */
#include "SmallCodeTablesFixture.h"
#include "FullDisk.h"

#include "platform/jet/delimited.h"
#include "support/oracles.h"
#include "support/ReadableTexts.h"

#include <QApplication>
#include <QDir>
#include <QFile>

namespace {

const QString kRefused =
    "You can not select files: KELVA.MDB or any of the export template files (files begining with EXPORT.??"
    "?) as the export file.  Please pick another file name.";
// Description and pattern entries alternate, separated by "|". The save dialog's detail is
// expected to be this text followed by " @ " and the starting folder.
const QString kFilter = "Access 2000 (*.mdb)|*.mdb|Comma Delimited Text (*.csv)|*.csv";

// Each member on the fixture rows: its Access table (columns in order, rows as texts, Null as <null>) and its
// CSV file byte for byte.
struct MemberCase {
    // Menu item number. It is passed to openItem and put into the target names item<n>.mdb and
    // item<n>.csv.
    int item;
    // The only table the .mdb may contain. It also labels every failure message for this member.
    QString table;
    // Column names in table order. They differ from the CSV headers in places (for example "Desc"
    // against "Description" for ASC), so the two outputs are checked against separate lists.
    QStringList columns;
    // Each row's fields joined by "|" in rowid order, with "<null>" for a null. This is the form
    // testsupport::tableRows returns, which the comparison depends on.
    QStringList rows;
    // Exact bytes. Every field is quoted, embedded quotes are doubled and lines end in CRLF. The
    // header ends with an empty quoted field, and each data row ends with a trailing comma.
    QByteArray csv;
};

// The vector is a function-local static, so it is built once and keeps one order for every caller.
// The reader check depends on that order: csvFiles is filled in this order, and result i is
// matched against memberCases()[i].
const std::vector<MemberCase>& memberCases()
{
    // The cases pin down where the CSV differs from the table. DRG's null "DRG Rate" is written as
    // "0", while other nulls become empty. The JCD CSV has an "LC" column the table lacks. ASC
    // rates such as "1,234.50" and ".50" are written as given.
    static const std::vector<MemberCase> cases = {
        {5,
         "DRG Export",
         {"Tag", "DRG", "MDC", "DRGTYPE", "IND", "DESC", "GMLOS", "AMLOS", "ARW", "DRG Rate"},
         {"+|1|01|SURG|A|Say \"hi\", twice|2.5|3|0.0025|12.5", "<null>|2|04|MED|B|Plain|1.5|2|<null>|<null>"},
         "\"Tag\",\"DRG\",\"MDC\",\"DRGTYPE\",\"IND\",\"DESC\",\"GMLOS\",\"AMLOS\",\"ARW\",\"DRG Rate\",\"\"\r\n"
         "\"+\",\"1\",\"01\",\"SURG\",\"A\",\"Say \"\"hi\"\", twice\",\"2.5\",\"3\",\"0.0025\",\"12.5\",\r\n"
         "\"\",\"2\",\"04\",\"MED\",\"B\",\"Plain\",\"1.5\",\"2\",\"\",\"0\",\r\n"},
        {4,
         "ASC Export",
         {"Tag", "CODE", "Desc", "mult", "comment", "pay_ind", "weight", "windex", "ASCPAYRATE"},
         {"<null>|Z0001|Knee, left|Y|C|A2|1.25|1|1,234.50", "+|A0001|Say \"hi\"|N|<null>|G2|0.01|1|.50",
          "<null>|M0001|No rate|<null>|<null>|<null>|<null>|1|<null>"},
         "\"Tag\",\"CODE\",\"Description\",\"Multiplier\",\"Comment\",\"PayIndicator\",\"Weight\",\"Windex\","
         "\"ASCPAYRATE\",\"\"\r\n"
         "\"\",\"Z0001\",\"Knee, left\",\"Y\",\"C\",\"A2\",\"1.25\",\"1\",\"1,234.50\",\r\n"
         "\"+\",\"A0001\",\"Say \"\"hi\"\"\",\"N\",\"\",\"G2\",\"0.01\",\"1\",\".50\",\r\n"
         "\"\",\"M0001\",\"No rate\",\"\",\"\",\"\",\"\",\"1\",\"\",\r\n"},
        {3,
         "JCD Export",
         {"Tag", "HCPCS", "Mod", "DOSAGE", "ASP", "PAR", "NONPAR", "Description", "Codemod", "ESRD_Limit",
          "Vaccine_AWP_percent", "VaccineLimit", "Infusion_AWP_percent", "DMEInfusion_Limit", "Blood_AWP_percent",
          "BloodLimit"},
         {"+|J0001|<null>|1 MG|10.5|10|9.5|Plain|J0001|<null>|<null>|<null>|<null>|<null>|<null>|7",
          "<null>|J0002|<null>|10 MG|13|12.5|11.88|Drug, \"B\"|J0002|1.5|0.95|<null>|<null>|<null>|<null>|<null>"},
         "\"Tag\",\"HCPCS\",\"Mod\",\"Dosage\",\"ASP Fee\",\"PAR\",\"NONPAR\",\"LC\",\"Description\",\"Codemod\","
         "\"ESRD_Limit\",\"Vaccine_AWP_percent\",\"VaccineLimit\",\"Infusion_AWP_percent\",\"DMEInfusion_Limit\","
         "\"Blood_AWP_percent\",\"BloodLimit\",\"\"\r\n"
         "\"+\",\"J0001\",\"\",\"1 MG\",\"10.5\",\"10\",\"9.5\",\"10.92\",\"Plain\",\"J0001\",\"\",\"\",\"\",\"\",\"\","
         "\"\",\"7\",\r\n"
         "\"\",\"J0002\",\"\",\"10 MG\",\"13\",\"12.5\",\"11.88\",\"13.66\",\"Drug, \"\"B\"\"\",\"J0002\",\"1.5\","
         "\"0.95\",\"\",\"\",\"\",\"\",\"\",\r\n"},
        {1,
         "DMEPOS Export",
         {"Tag", "HCPCS", "MOD", "MOD2", "JURIS", "CATG", "Ceiling", "Floor", "State", "Description", "Codemod"},
         {"<null>|E0002|NU|KH|D|IN|30|10|20.25|Cane, \"quad\"|E0002NU",
          "+|E0001|<null>|<null>|<null>|<null>|<null>|<null>|<null>|No fee|E0001"},
         "\"Tag\",\"HCPCS\",\"Mod\",\"Mod2\",\"JURIS\",\"CATG\",\"Ceiling\",\"Floor\",\"STATE\",\"Description\","
         "\"Codemod\",\"\"\r\n"
         "\"\",\"E0002\",\"NU\",\"KH\",\"D\",\"IN\",\"30\",\"10\",\"20.25\",\"Cane, \"\"quad\"\"\",\"E0002NU\",\r\n"
         "\"+\",\"E0001\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"No fee\",\"E0001\",\r\n"},
        {2,
         "Lab Fees Export",
         {"Tag", "HCPCS", "MOD", "NationalLimit", "MidPoint", "labfloor", "STATE", "Description", "Codemod"},
         {"+|80001|QW|<null>|<null>|<null>|3.25|Test|80001QW",
          "<null>|80002|<null>|12|11|5|9.5|Panel, \"basic\"|80002"},
         "\"Tag\",\"HCPCS\",\"Mod\",\"NationalLimit\",\"MidPoint\",\"LabFloor\",\"STATE\",\"Description\","
         "\"Codemod\",\"\"\r\n"
         "\"+\",\"80001\",\"QW\",\"\",\"\",\"\",\"3.25\",\"Test\",\"80001QW\",\r\n"
         "\"\",\"80002\",\"\",\"12\",\"11\",\"5\",\"9.5\",\"Panel, \"\"basic\"\"\",\"80002\",\r\n"},
        {6,
         "Locality Export",
         {"State", "ST", "DESC", "county", "carrier", "loccode", "work", "pract", "malp"},
         {"ALABAMA|AL|STATEWIDE|ALL \"67\", COUNTIES|10102|00|1|0.87|0.5",
          "NATIONAL VALUES|**|NATIONAL VALUES|<null>|<null>|<null>|1|1|1",
          "NEW YORK|NY|MANHATTAN|NEW YORK|13202|01|1.094|1.404|1.052"},
         "\"STATE\",\"ST\",\"DESC\",\"COUNTY\",\"CARRIER\",\"LOCCODE\",\"WORK\",\"PRACT\",\"MALP\",\"\"\r\n"
         "\"ALABAMA\",\"AL\",\"STATEWIDE\",\"ALL \"\"67\"\", COUNTIES\",\"10102\",\"00\",\"1\",\"0.87\",\"0.5\",\r\n"
         "\"NATIONAL VALUES\",\"**\",\"NATIONAL VALUES\",\"\",\"\",\"\",\"1\",\"1\",\"1\",\r\n"
         "\"NEW YORK\",\"NY\",\"MANHATTAN\",\"NEW YORK\",\"13202\",\"01\",\"1.094\",\"1.404\",\"1.052\",\r\n"},
        {7,
         "ZIP_GPCI Export",
         {"ZIPCODE", "CARRIER", "LOCALITY", "RURAL IND", "VERSION", "WORK", "PRACT", "MALP", "STATE", "COUNTY", "DESC"},
         {"35004|10102|00|<null>|20141|1|0.87|0.5|ALABAMA|ALL \"67\", COUNTIES|STATEWIDE",
          "10001|13202|01|R|20141|1.094|1.404|1.052|NEW YORK|NEW YORK|MANHATTAN"},
         "\"ZIPCODE\",\"CARRIER\",\"LOCALITY\",\"RURAL IND\",\"VERSION\",\"WORK\",\"PRACT\",\"MALP\",\"STATE\","
         "\"COUNTY\",\"DESC\",\"\"\r\n"
         "\"35004\",\"10102\",\"00\",\"\",\"20141\",\"1\",\"0.87\",\"0.5\",\"ALABAMA\",\"ALL \"\"67\"\", COUNTIES\","
         "\"STATEWIDE\",\r\n"
         "\"10001\",\"13202\",\"01\",\"R\",\"20141\",\"1.094\",\"1.404\",\"1.052\",\"NEW YORK\",\"NEW YORK\","
         "\"MANHATTAN\",\r\n"},
        {8,
         "OPPS Export",
         {"CPT", "MOD", "OPPS Non Facility Fee", "OPPS Facility Fee"},
         {"99213|<null>|45.5|30.25", "99214|26|<null>|12"},
         "\"CPT\",\"Mod\",\"OPPS Non Facility Fee\",\"OPPS Facility Fee\",\"\"\r\n"
         "\"99213\",\"\",\"45.5\",\"30.25\",\r\n"
         "\"99214\",\"26\",\"\",\"12\",\r\n"},
    };
    // The static lives for the whole program, so the returned reference stays valid across tests.
    return cases;
}

// Field names come in table-definition order, so comparing with MemberCase::columns checks the
// order as well as the names.
QStringList columnNames(dao::Database& file, const QString& table)
{
    QStringList names;
    for (const dao::FieldDef& f : file.tableDef(table).fields)
        names << f.name;
    return names;
}

// A reader's cell equals the text written: a number equals a text that reads as that number once its
// thousands commas are gone (the readers take "1,234.50" for a number too).
void expectFields(const jet::Rows& read, const QByteArray& csv, const QString& who)
{
    // The expected bytes are split with the project's own delimited parser. Latin-1 decoding maps
    // each byte to one character. The header line is one of the parsed rows, so the reader must
    // return it as a row too.
    const auto lines = jet::parseDelimited(QString::fromLatin1(csv));
    // On a row-count mismatch, ASSERT_EQ returns from this helper, so the indexing below never
    // leaves the reader's rows.
    ASSERT_EQ(read.size(), lines.size()) << qPrintable(who);
    // Only expected fields are visited, so any extra cells a reader returns past them go
    // unchecked.
    for (std::size_t r = 0; r < lines.size(); ++r) {
        for (std::size_t c = 0; c < lines[r].size(); ++c) {
            const QString want = lines[r][c].text;
            // A cell the reader did not return becomes a null Variant. That passes only where the
            // expected text is empty, for instance when a reader drops a trailing empty field.
            const dao::Variant got = c < read[r].size() ? read[r][c] : dao::Variant();
            const QString where = QString("%1 row %2 col %3").arg(who).arg(r).arg(c);
            // An empty expected field accepts either a null cell or an empty string, since readers
            // differ in which they give.
            if (want.isEmpty()) {
                EXPECT_TRUE(got.isNull() || got.toString().isEmpty()) << qPrintable(where);
            } else if (got.type() == dao::Variant::Type::Double) {
                double n = 0;
                EXPECT_TRUE(dao::parseNumber(QString(want).remove(','), &n) && std::abs(n - got.toDouble()) < 1e-9)
                    << qPrintable(where) << ": " << qPrintable(want) << " read as " << got.toDouble();
            } else {
                // Any other cell must match the expected text exactly.
                EXPECT_EQ(got.toString(), want) << qPrintable(where);
            }
        }
    }
}

TEST_F(CodeTableExportTest, EveryMemberWritesItsTableAndItsCsvFile)
{
    QStringList csvFiles;
    // The count is pre-incremented before each comparison. The first member's .mdb export
    // therefore expects 1235 and its CSV 1236, and after all eight members the count is 1250.
    qint64 expectedCount = 1234;
    for (const MemberCase& c : memberCases()) {
        const QString who = c.table;
        // Separate names per item and per format, so no export overwrites an earlier one that is
        // checked later.
        const QString mdb = target(QString("item%1.mdb").arg(c.item));
        const QString csv = target(QString("item%1.csv").arg(c.item));

        // The dialog answer and the expected box are set up before pressContinue, because the
        // export asks for them during the press.
        seam.answerFileDialog(mdb);
        seam.expectMsgBox("Export Completed", vbOKOnly);
        pressContinue(openItem(c.item));
        // A successful export unloads the window, so the CSV export below opens the item again.
        EXPECT_FALSE(loaded(c.item)) << qPrintable(who);
        EXPECT_EQ(count(), ++expectedCount) << qPrintable(who);
        {
            // The block limits the handle's lifetime to the checks on this file.
            dao::Database file = dao::OpenDatabase(mdb);
            EXPECT_EQ(file.TableNames(), QStringList{c.table}) << qPrintable(who);
            EXPECT_EQ(columnNames(file, c.table), c.columns) << qPrintable(who);
            // Rows are read in rowid order, so the expected rows must be listed in insertion
            // order.
            EXPECT_EQ(testsupport::tableRows(file, c.table, "rowid"), c.rows) << qPrintable(who);
            // Text columns hold texts, whatever the source held.
            for (const dao::FieldDef& f : file.tableDef(c.table).fields) {
                // SQLite's typeof over the non-null values, comma-joined without repeats. A column
                // holding only reals gives "real", a mixed column gives something like "real,text"
                // (which fails), and an all-null column gives an empty text.
                const QString kinds = file.scalar(QString("SELECT group_concat(DISTINCT typeof(%1)) FROM %2 WHERE %1 "
                                                          "IS NOT NULL")
                                                      .arg(dao::quoteIdentifier(f.name), dao::quoteIdentifier(c.table)))
                                          .toString();
                // Only these two columns are expected to store reals. Every other column,
                // numeric-looking ones included, must store text.
                const bool number = f.name == "ESRD_Limit" || f.name == "BloodLimit";
                EXPECT_TRUE(kinds.isEmpty() || kinds == (number ? "real" : "text"))
                    << qPrintable(who + "." + f.name + ": " + kinds);
            }
            file.Close();
        }
        seam.answerFileDialog(csv);
        seam.expectMsgBox("File exported successfully", vbOKOnly);
        pressContinue(openItem(c.item));
        EXPECT_FALSE(loaded(c.item)) << qPrintable(who);
        EXPECT_EQ(count(), ++expectedCount) << qPrintable(who);
        // The CSV must match byte for byte, quoting and line endings included.
        EXPECT_EQ(bytes(csv), c.csv) << qPrintable(who);
        csvFiles << csv;
        // The comparison uses the canonical path because currentPath is canonical. Without it, a
        // symlinked temp folder would fail even when the directory is right.
        EXPECT_EQ(QDir::currentPath(), QDir(out.path()).canonicalPath()) << qPrintable(who);
        settle();
    }

    // The independent readers take every field back as written.
    REQUIRE_TOOL(oracle::Tool::SheetJS);
    REQUIRE_TOOL(oracle::Tool::Ssconvert);
    // Both readers get all files at once. The size checks below make sure there is one result per
    // member before indexing by position.
    const auto bySheetJs = oracle::sheetjsRead(csvFiles);
    QString messages;
    const auto bySsconvert = oracle::ssconvertRead(csvFiles, &messages);
    // ssconvert's messages are searched only for the words "Invalid" and "corrupt". Any other
    // warning passes.
    EXPECT_FALSE(messages.contains("Invalid") || messages.contains("corrupt")) << qPrintable(messages);
    ASSERT_EQ(bySheetJs.size(), memberCases().size());
    ASSERT_EQ(bySsconvert.size(), memberCases().size());
    for (std::size_t i = 0; i < memberCases().size(); ++i) {
        expectFields(bySheetJs[i], memberCases()[i].csv, "SheetJS " + memberCases()[i].table);
        expectFields(bySsconvert[i], memberCases()[i].csv, "ssconvert " + memberCases()[i].table);
    }
}

TEST_F(CodeTableExportTest, TheRowChoiceIsReadWhereTheMemberReadsIt)
{
    struct Case {
        int item;
        bool tagged;
        QStringList firstColumn;  // of the table's rows
    };
    // Nothing of DATAOPPSVIEW is tagged for the Lab case below.
    const Case cases[] = {
        {5, true, {"+"}},                                       // DRG: the tagged row only
        {2, true, {"+"}},                                       // Lab
        {8, true, {"99214"}},                                   // OPPS: tagged and of the current locality
        {8, false, {"99213", "99214"}},                         // OPPS without the choice: every code of the locality
        {6, true, {"ALABAMA", "NATIONAL VALUES", "NEW YORK"}},  // localities ignore the choice
        {7, true, {"35004", "10001"}},                          // ZIP codes too
    };
    // Numbers the targets rows1.mdb, rows2.mdb and so on, so each case writes a fresh file.
    int n = 0;
    for (const Case& c : cases) {
        const QString mdb = target(QString("rows%1.mdb").arg(++n));
        CodeTableWindow& w = openItem(c.item);
        // Option1(1) is the tagged choice and Option1(0) the every-row choice. Exactly one is set
        // before exporting.
        platform::setOptionValue(w.Option1(c.tagged ? 1 : 0), true);
        seam.answerFileDialog(mdb);
        seam.expectMsgBox("Export Completed", vbOKOnly);
        pressContinue(w);
        dao::Database file = dao::OpenDatabase(mdb);
        // QStringList::value gives an empty name rather than failing when the file holds no table.
        const QString table = file.TableNames().value(0);
        QStringList first;
        for (const QString& row : testsupport::tableRows(file, table, "rowid"))
            first << row.section('|', 0, 0);
        EXPECT_EQ(first, c.firstColumn) << c.item << " " << c.tagged;
        file.Close();
        settle();
    }
}

TEST_F(CodeTableExportTest, TaggedChoiceWithNothingTaggedStillSucceeds)
{
    // Clears every TAG in DRG and LAB, so the tagged choice matches no row in either.
    for (const char* t : {"DRG", "LAB"})
        db().Execute(QString("UPDATE %1 SET TAG = NULL").arg(t));
    CodeTableWindow& drg = openItem(5);
    platform::setOptionValue(drg.Option1(1), true);
    seam.answerFileDialog(target("none.mdb"));
    seam.expectMsgBox("Export Completed", vbOKOnly);
    pressContinue(drg);
    dao::Database file = dao::OpenDatabase(target("none.mdb"));
    EXPECT_EQ(file.TableNames(), QStringList{"DRG Export"});
    // Even with no matching rows the table is created, holding nothing, and the export still
    // reports completion.
    EXPECT_TRUE(testsupport::tableRows(file, "DRG Export", "rowid").isEmpty());
    file.Close();

    CodeTableWindow& lab = openItem(2);
    platform::setOptionValue(lab.Option1(1), true);
    seam.answerFileDialog(target("none.csv"));
    seam.expectMsgBox("File exported successfully", vbOKOnly);
    pressContinue(lab);
    // With no rows the CSV is only the header line, and the export is still reported as
    // successful.
    EXPECT_EQ(bytes(target("none.csv")),
              "\"Tag\",\"HCPCS\",\"Mod\",\"NationalLimit\",\"MidPoint\",\"LabFloor\","
              "\"STATE\",\"Description\",\"Codemod\",\"\"\r\n");
    // Both exports succeeded, so the count rose by two from 1234.
    EXPECT_EQ(count(), 1236);
}

TEST_F(CodeTableExportTest, CancelAndUnknownTypesEndAsEachMemberReportsFailures)
{
    struct Case {
        int item;
        bool description;  // the error's description comes first
    };
    // For items 3, 5 and 8 the description box comes first. For the others it comes after "Error
    // creating file", and on cancel they show no "Cancel was selected." box at all.
    const Case cases[] = {{1, false}, {2, false}, {3, true}, {4, false}, {5, true}, {6, false}, {7, false}, {8, true}};
    for (const Case& c : cases) {
        CodeTableWindow& w = openItem(c.item);
        // Cancelling must end with "No Export Performed" and write nothing.
        seam.cancelFileDialog();
        if (c.description)
            seam.expectMsgBox("Cancel was selected.", vbOKOnly);
        seam.expectMsgBox("No Export Performed", vbOKOnly);
        pressContinue(w);

        // A name of a type the export does not write: nothing is written, and the message names it and the types
        // written.
        seam.answerFileDialog(target("morvex.234"));
        // ".234" is neither .mdb nor .csv, so the export must refuse it and name both accepted
        // types.
        const QString unwritten = "'" + target("morvex.234") +
                                  "' does not end in a file type this export writes.  Please pick a name ending "
                                  "in .mdb (Access 2000) or .csv (Comma Delimited Text).";
        if (c.description)
            seam.expectMsgBox(unwritten, vbOKOnly);
        seam.expectMsgBox("Error creating file", vbOKOnly);
        if (!c.description)
            seam.expectMsgBox(unwritten, vbOKOnly);
        pressContinue(w);

        // After either failure the window stays open with its caption unchanged, the count is
        // untouched, the busy count is back to zero and the directory is restored.
        EXPECT_TRUE(loaded(c.item)) << c.item;
        EXPECT_EQ(w.Caption(), exportmenu::setting(c.item)->caption) << c.item;
        EXPECT_EQ(count(), 1234) << c.item;
        EXPECT_EQ(platform::busyCount(), 0) << c.item;
        EXPECT_EQ(QDir::currentPath(), QDir(out.path()).canonicalPath()) << c.item;
        // The program's database is still the main database.
        g().MainDb.Execute("UPDATE PARMS_CL SET ExportCnt = 1234");
        // Exactly one PARMS_CL row must show the value written through MainDb.
        EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM PARMS_CL WHERE ExportCnt = 1234").toLongLong(), 1) << c.item;
        // Command1(1) closes the window, and it must then be unloaded.
        w.Command1(1)->click();
        EXPECT_FALSE(loaded(c.item)) << c.item;
        settle();
    }
    // After cancels and refused types for all eight items, the output folder holds no file.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), QStringList());
}

// A failure after the new file is made leaves no file of the chosen name: what the run wrote is not the table.
TEST_F(CodeTableExportTest, FailuresAfterTheFileIsMadeLeaveNoFileOfItsName)
{
    struct Case {
        const char* name;
        int item;
        const char* file;
        // Runs before the window opens and puts the fixture into the failing state for this case.
        std::function<void()> prepare;
        // The boxes expected, in the order they appear.
        QStringList messages;
    };
    // Two failures come from bad box values and two from a state parameter the rate table has no
    // entry for. Between them they cover both formats.
    const Case cases[] = {
        {"base rate no number",
         5,
         "rate.mdb",
         [this] { setBoxes("12a", "1"); },
         {"Type mismatch", "An Error occurred while exporting data"}},
        {"wage index with a quote", 4, "windex.csv", [this] { setBoxes("5000", "1'0"); }, {"Error writing Text File"}},
        {"J-code state the table lacks",
         3,
         "state.csv",
         [this] { setParm("JCDSTATE", "ZZ"); },
         {"Item not found in this collection.", "Error writing Text File"}},
        {"Lab state the table lacks",
         2,
         "state.mdb",
         [this] { setParm("LABSTATE", "CA"); },
         {"An Error occurred while exporting data"}},
    };
    for (const Case& c : cases) {
        c.prepare();
        CodeTableWindow& w = openItem(c.item);
        seam.answerFileDialog(target(c.file));
        for (const QString& m : c.messages)
            seam.expectMsgBox(m, vbOKOnly);
        pressContinue(w);
        EXPECT_TRUE(loaded(c.item)) << c.name;
        EXPECT_EQ(count(), 1234) << c.name;
        EXPECT_EQ(platform::busyCount(), 0) << c.name;
        EXPECT_EQ(QDir::currentPath(), QDir(out.path()).canonicalPath()) << c.name;
        // Hidden files are listed too, so a leftover hidden temporary file also fails the check.
        EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList()) << c.name;
        w.Command1(1)->click();
        settle();
        // Restores the box values the first two cases change, so later cases start from the usual
        // values.
        setBoxes("5000", "1");
    }
}

TEST_F(CodeTableExportTest, DmeposChecksTheCopyBeforeWritingAndCountsAfterItsCsvMessage)
{
    // A damaged template: the copy cannot be opened, and the message names it.
    QFile::rename(folder.file("export.mdb"), folder.file("export.good"));
    {
        // Overwrites the template with 4096 bytes of 'x', so any copy made from it cannot be
        // opened as a database.
        QFile bad(folder.file("export.mdb"));
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write(QByteArray(4096, 'x'));
    }
    CodeTableWindow& w = openItem(1);
    seam.answerFileDialog(target("dme.mdb"));
    // DMEPOS checks the copy before writing, and its message names the target, record source and
    // type, separated by CRLF.
    seam.expectMsgBox(
        "Error attaching to output database\r\nDB:" + target("dme.mdb") + " RecordSource:export DBTYPE:Access",
        vbOKOnly);
    pressContinue(w);
    // The failed export must leave the count unchanged.
    EXPECT_EQ(count(), 1234);
    // Another member meets the same copy later, at the table.
    CodeTableWindow& lab = openItem(2);
    seam.answerFileDialog(target("lab.mdb"));
    // Lab does not check the copy early. It fails only when it reaches the table, and then shows
    // just the generic message.
    seam.expectMsgBox("An Error occurred while exporting data", vbOKOnly);
    pressContinue(lab);
    // The damaged file is removed before the rename, because QFile::rename does not replace an
    // existing file.
    QFile::remove(folder.file("export.mdb"));
    QFile::rename(folder.file("export.good"), folder.file("export.mdb"));

    // The CSV message and the closing come before the count is stored; other members store it first.
    for (const int item : {1, 2}) {
        CodeTableWindow& t = openItem(item);
        qint64 atUnload = -1;
        // Records the count at the moment the window unloads, for comparison after the press.
        QObject::connect(&t, &platform::Form::unloaded, [&] { atUnload = count(); });
        seam.answerFileDialog(target(QString("count%1.csv").arg(item)));
        seam.expectMsgBox("File exported successfully", vbOKOnly);
        pressContinue(t);
        // For DMEPOS the unload comes before the count is stored, so at unload the count is one
        // below its final value. For Lab the count is already stored and the two are equal.
        EXPECT_EQ(atUnload, item == 1 ? count() - 1 : count()) << item;
        settle();
    }
}

TEST_F(CodeTableExportTest, CountsNamesAndRefusedFiles)
{
    struct Case {
        qint64 count;
        int item;
        const char* proposed;
        qint64 stored;
    };
    // Each case gives the count before, the item, the proposed name and the count after. The
    // proposed name carries the count's last three digits (2000 gives morvex000). After 2001 the
    // stored count is 1001, not 2002.
    for (const Case& c :
         {Case{999, 5, "morvex999", 1000}, Case{2000, 1, "morvex000", 2001}, Case{2001, 8, "morvex001", 1001},
          Case{1234, 6, "locality234", 1235}, Case{1234, 7, "zipcode234", 1235}, Case{1234, 2, "morvex234", 1235}}) {
        setCount(c.count);
        seam.answerFileDialog(target("count.csv"));
        seam.expectMsgBox("File exported successfully", vbOKOnly);
        pressContinue(openItem(c.item));
        // The last recorded FileSave call is the one made by this export.
        const auto saves = seam.calls("FileSave");
        EXPECT_EQ(saves.back().text, c.proposed);
        EXPECT_EQ(saves.back().title, "Export");
        EXPECT_EQ(saves.back().detail, kFilter + " @ " + folder.path());
        EXPECT_EQ(count(), c.stored) << c.proposed;
        settle();
    }

    setCount(1234);
    QDir other(out.path());
    other.mkdir("sub");
    // Refused whatever the folder and the letter case: a name beginning "Exports", the named
    // database in a subfolder, and "export1" with an upper-case extension.
    for (const QString& name : {target("Exports.csv"), other.filePath("sub/KELVA.mdb"), target("export1.MDB")}) {
        CodeTableWindow& w = openItem(4);
        seam.answerFileDialog(name);
        seam.expectMsgBox(kRefused, vbOKOnly);
        pressContinue(w);
        // A refused name must not be created, and the window must stay open.
        EXPECT_FALSE(QFile::exists(name)) << qPrintable(name);
        EXPECT_TRUE(loaded(4));
        EXPECT_EQ(platform::busyCount(), 0);
        EXPECT_EQ(QDir::currentPath(), QDir(out.path()).canonicalPath());
    }
    // None of the refused attempts stored a count.
    EXPECT_EQ(count(), 1234);
}

// Only the completion boxes are expected, so any confirmation box before replacing an existing
// file would fail the test.
TEST_F(CodeTableExportTest, AnExistingTargetIsReplacedWithoutAQuestion)
{
    for (const char* name : {"old.mdb", "old.csv"}) {
        QFile f(target(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old content that is no database");
    }
    seam.answerFileDialog(target("old.mdb"));
    seam.expectMsgBox("Export Completed", vbOKOnly);
    pressContinue(openItem(8));
    seam.answerFileDialog(target("old.csv"));
    seam.expectMsgBox("File exported successfully", vbOKOnly);
    pressContinue(openItem(8));
    // The old junk file must now open as a database with only the OPPS table.
    EXPECT_EQ(dao::OpenDatabase(target("old.mdb")).TableNames(), QStringList{"OPPS Export"});
    EXPECT_TRUE(bytes(target("old.csv")).startsWith("\"CPT\""));
}

TEST_F(CodeTableExportTest, TheMenuSettingsConfigureTheWindows)
{
    for (int item = 1; item <= 8; ++item) {
        const exportmenu::Setting& s = *exportmenu::setting(item);
        CodeTableWindow& w = openItem(item);
        EXPECT_EQ(w.Caption(), s.caption) << item;
        EXPECT_EQ(w.Option1(0)->text(), s.allCaption) << item;
        // The tagged option is visible only when the menu setting says Shown.
        EXPECT_EQ(w.Option1(1)->isVisibleTo(&w), s.tagged == exportmenu::TaggedChoice::Shown) << item;
        if (s.tagged == exportmenu::TaggedChoice::Shown) {
            EXPECT_EQ(w.Option1(1)->text(), s.taggedCaption) << item;
        }
        if (s.selectAll) {
            EXPECT_TRUE(w.Option1(0)->isChecked()) << item;
        }
        // CR characters in the note are turned into LF before comparing with the label's text.
        EXPECT_EQ(w.Label1(0)->text(), QString(s.note).replace('\r', '\n')) << item;
        QApplication::processEvents();
        testsupport::saveShot(&w, QString("codetables_item%1").arg(item));
        // cutTexts must report nothing for any of the eight windows.
        EXPECT_EQ(testsupport::cutTexts(&w), QStringList()) << item;
    }
    // One window for the seven families; the Lab family after DMEPOS keeps the user's tagged choice.
    auto& other = dynamic_cast<frmExportOther&>(openItem(1));
    platform::setOptionValue(other.Option1(1), true);
    // Item 2 must return the very same window object as item 1, not a new one.
    EXPECT_EQ(&openItem(2), static_cast<CodeTableWindow*>(&other));
    EXPECT_TRUE(other.Option1(1)->isChecked());
    EXPECT_TRUE(other.Option2(1)->isChecked());
    EXPECT_FALSE(other.Option2(0)->isChecked());
    // Localities hide the tagged choice and select all; DRG shows it again.
    openItem(6);
    EXPECT_FALSE(other.Option1(1)->isVisibleTo(&other));
    EXPECT_TRUE(other.Option1(0)->isChecked());
    openItem(5);
    EXPECT_TRUE(other.Option1(1)->isVisibleTo(&other));
    EXPECT_EQ(other.Option1(1)->text(), "Tagged DRG Codes");
    EXPECT_TRUE(other.Option2(4)->isChecked());

    // OPPS opens with every code chosen each time.
    CodeTableWindow& opps = openItem(8);
    platform::setOptionValue(opps.Option1(1), true);
    openItem(8);
    EXPECT_TRUE(opps.Option1(0)->isChecked());

    // Help at context 10 whatever the family; Cancel closes, and the next opening is a fresh window.
    other.Command1(0)->click();
    opps.Command1(0)->click();
    ASSERT_EQ(seam.calls("Help").size(), 2u);
    for (const auto& call : seam.calls("Help")) {
        EXPECT_EQ(call.text, folder.file("morvex.chm"));
        EXPECT_EQ(call.flags, 10);
    }
    // The window's data control points at the main database.
    EXPECT_EQ(other.Data(1).DatabaseName(), folder.mainDb());
    other.Command1(1)->click();
    opps.Command1(1)->click();
    EXPECT_FALSE(loaded(1));
    EXPECT_FALSE(loaded(8));
    settle();
    // After Cancel closed the windows, the next opening starts with the tagged choice unchecked.
    CodeTableWindow& fresh = openItem(3);
    EXPECT_FALSE(fresh.Option1(1)->isChecked());
}

TEST_F(CodeTableExportTest, OverwriteOnAFullDiskKeepsTheOldFile)
{
    FullDisk disk;
    REQUIRE_MOUNTED(disk);
    const QStringList names = {"old.csv", "old.mdb"};
    const QByteArray old = "old content that is no database";
    for (const QString& n : names)
        disk.put(n, old);
    // The disk is filled after the old files are placed, so the replacement cannot be written.
    disk.fill();
    for (const QString& n : names) {
        seam.answerFileDialog(disk.file(n));
        // The two boxes the failure raises are answered with OK, and their texts are not checked.
        seam.answerMsgBox(vbOK);
        seam.answerMsgBox(vbOK);
        pressContinue(openItem(8));
        EXPECT_TRUE(loaded(8)) << qPrintable(n);
        // The failed overwrite must leave the old bytes in place.
        EXPECT_EQ(bytes(disk.file(n)), old) << qPrintable(n);
        openItem(8).Command1(1)->click();
        settle();
    }
    EXPECT_EQ(count(), 1234);
    // No temporary or partial file may remain beside the two old files.
    EXPECT_EQ(disk.files(), names);
    // With space free again, both overwrites succeed, and the disk still holds just the two names.
    disk.empty();
    seam.answerFileDialog(disk.file("old.mdb"));
    seam.expectMsgBox("Export Completed", vbOKOnly);
    pressContinue(openItem(8));
    seam.answerFileDialog(disk.file("old.csv"));
    seam.expectMsgBox("File exported successfully", vbOKOnly);
    pressContinue(openItem(8));
    EXPECT_EQ(dao::OpenDatabase(disk.file("old.mdb")).TableNames(), QStringList{"OPPS Export"});
    EXPECT_TRUE(bytes(disk.file("old.csv")).startsWith("\"CPT\""));
    EXPECT_EQ(disk.files(), names);
}

}  // namespace
