/*
 * Tests the NDC crosswalk window against a crosswalk table cut to three known rows, with the main
 * window started and its code box set without running the box's own lookup. Each test loads the
 * window and activates it by direct calls. It drives the view-mode button, grid edits or an
 * export, then checks the rows shown, the stored data, the seam's recorded dialogs and messages,
 * and the export count in PARMS_CL. The export tests queue the save dialog's answer before calling
 * ExportCrosswalk. CSV output is compared byte for byte with kExpectedCsv and re-parsed by a
 * separate reader. Failures are forced with a write-limited device injected through openTextFile,
 * with a full disk, and with a clashing table in the export template.
 */
#include "support/StartedProgram.h"

#include "export/FullDisk.h"

#include "search/crosswalkexport.h"
#include "search/frmMedCrossCode.h"

#include <QBuffer>
#include <QFile>
#include <QSignalBlocker>
#include <QTemporaryDir>

namespace {

// One crosswalk row in the table's insert column order. The four numeric columns are Variants so a
// row can give Null, as the second row does for its package quantity.
struct CrosswalkRow {
    const char* hcpcs;
    const char* shortDesc;
    const char* dosage;
    const char* labeler;  // nullptr: Null
    const char* ndc;
    const char* drug;
    dao::Variant pkgSize, pkgQty, billUnits, billUnitsPkg;
};

// A null pointer becomes an empty Variant, which the insert stores as Null. The CSV test expects
// the same empty Variant to read back as an empty field.
dao::Variant text(const char* s)
{
    return s ? dao::Variant(QString::fromUtf8(s)) : dao::Variant();
}

// Two NDCs of J9100 (a comma, a double quote, two Nulls) and one of J9200, in stored order.
const CrosswalkRow kRows[] = {
    {"J9100", "Cytarabine 100 mg", "100 MG", "Acme, Inc.", "00001-0001-01", "Drug \"A\"", 10.0, 1.0, 1.0, 10.0},
    {"J9100", "Cytarabine 100 mg", "100 MG", nullptr, "00001-0001-02", "Drug B", 2.5, dao::Variant(), 1.0, 2.5},
    {"J9200", "Other drug 1 mg", "1 MG", "Beta Labs", "00002-0002-01", "Other drug", 1.0, 1.0, 1.0, 1.0},
};

// Every field is quoted and lines end in CR LF. The header ends in an extra empty quoted field,
// and each data row ends in a trailing comma, so both parse to ten fields. The embedded quote in
// Drug "A" is doubled, and the Nulls become "". The doubles print without trailing zeros: 10.0 as
// "10", 2.5 as "2.5".
const QByteArray kExpectedCsv =
    "\"HCPCS Code\",\"Labeler Name\",\"NDC\",\"HCPCS DOSAGE\",\"Drug Name\",\"Package Size\",\"Package Quantity\","
    "\"Billable Units\",\"Billable Units Per Package\",\"\"\r\n"
    "\"J9100\",\"Acme, Inc.\",\"00001-0001-01\",\"100 MG\",\"Drug \"\"A\"\"\",\"10\",\"1\",\"1\",\"10\",\r\n"
    "\"J9100\",\"\",\"00001-0001-02\",\"100 MG\",\"Drug B\",\"2.5\",\"\",\"1\",\"2.5\",\r\n"
    "\"J9200\",\"Beta Labs\",\"00002-0002-01\",\"1 MG\",\"Other drug\",\"1\",\"1\",\"1\",\"1\",\r\n";

// The message for a refused target name. The refusal test shows it covers the name in either case
// and any name beginning with "export" in any case.
const char* const kRefused =
    "You can not select files: KELVA.MDB or any of the export template files (files begining with EXPORT.??"
    "?) as "
    "the export file.  Please pick another file name.";

// An RFC 4180 reader, written apart from the program's own: records end in CR LF, a quoted field doubles its
// quotes.
std::vector<QStringList> readRfc4180(const QByteArray& bytes)
{
    std::vector<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    // Walks the input byte by byte, and each byte becomes one Latin-1 character, which suits the
    // ASCII rows here. Text after the last CR LF is never pushed as a record.
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (quoted) {
            // Inside quotes, a doubled quote stands for one literal quote, and the second one is
            // skipped.
            if (c == '"' && i + 1 < bytes.size() && bytes[i + 1] == '"') {
                field += QLatin1Char('"');
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += QLatin1Char(c);
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            record << field;
            field.clear();
        } else if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            record << field;
            records.push_back(record);
            record.clear();
            field.clear();
            ++i;
        } else {
            field += QLatin1Char(c);
        }
    }
    return records;
}

// Accepts `room` bytes, then refuses every write.
class FailingDevice : public QIODevice {
public:
    // Opened write-only in the constructor, so writes are accepted as soon as it is built.
    explicit FailingDevice(qint64 room) : room_(room) { open(QIODevice::WriteOnly); }
    QByteArray written;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 len) override
    {
        // A write that would overflow the room is refused whole and appends nothing, so `written`
        // never holds part of a chunk.
        if (written.size() + len > room_)
            return -1;
        written.append(data, len);
        return len;
    }

private:
    qint64 room_;
};

// An unreadable or missing file yields an empty array, so the comparisons fail on content rather
// than aborting.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// The main window on a first session, the crosswalk cut down to the three rows above, the code box on J9100.
class CrosswalkTest : public StartedProgram {
protected:
    void SetUp() override
    {
        StartedProgram::SetUp();
        dao::Database d = db();
        // Clears the shipped rows so the tests see exactly kRows, inserted in the order the grid
        // and exports are expected to list them.
        d.Execute("DELETE FROM crosswalk");
        for (const CrosswalkRow& r : kRows)
            d.Execute("INSERT INTO crosswalk VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                      {text(r.hcpcs), text(r.shortDesc), text(r.dosage), text(r.labeler), text(r.ndc), text(r.drug),
                       r.pkgSize, r.pkgQty, r.billUnits, r.billUnitsPkg});
        // The main window is started only after the rows are in place, so it sees the three-row
        // table.
        startMain();
        settleStarted();
        setCodeBox("J9100");
        // Every export target is built inside this temporary folder, so a folder that could not be
        // created stops the test here.
        ASSERT_TRUE(out.isValid());
    }
    void TearDown() override
    {
        // Each test must leave the platform's busy count at zero, including exports that fail or
        // are cancelled partway.
        EXPECT_EQ(platform::busyCount(), 0);
        StartedProgram::TearDown();
    }
    // The code box as the J-code grid's row change leaves it, without the box's own lookup.
    void setCodeBox(const QString& code)
    {
        // The blocker holds back the box's change signals until it goes out of scope, so the
        // lookup bound to them does not run.
        const QSignalBlocker quiet(main->Text1(0));
        main->Text1(0)->setText(code);
    }
    frmMedCrossCode& open()
    {
        // Loaded and activated by direct calls rather than shown modally, so a test can drive the
        // window and inspect it after it acts.
        auto& w = load<frmMedCrossCode>();
        w.Form_Activate();
        return w;
    }
    // The window in all mode, the save dialog answered with `name` in the output folder.
    frmMedCrossCode& readyToExport(const QString& name, int filterIndex = 0)
    {
        // The first mode click lists all rows and enables the export button. The file dialog's
        // answer is queued before the export asks for it.
        auto& w = open();
        w.btn_Click(3);
        seam.answerFileDialog(out.filePath(name), filterIndex);
        return w;
    }
    // Counts the rows of the recordset behind the grid, which is what the mode switch and the code
    // lookup change.
    static qint64 rowsShown(frmMedCrossCode& w) { return w.Data1.Recordset().RecordCount(); }
    qint64 count() { return parms("ExportCnt").toLongLong(); }
    // The update has no WHERE clause, so it sets ExportCnt on every PARMS_CL row.
    void setCount(qint64 n) { db().Execute("UPDATE PARMS_CL SET ExportCnt = " + QString::number(n)); }
    // A successful export unloads the window, while a refusal, cancel or failure keeps it loaded,
    // so the tests check this registry lookup.
    static bool stillOpen() { return platform::forms().loadedOrNull<frmMedCrossCode>() != nullptr; }

    QTemporaryDir out;
};

TEST_F(CrosswalkTest, OpensOnTheCodeBoxCodeFromTheJCodeButton)
{
    bool shown = false;
    // The hook runs when Command5_Click shows the window modally. The checks happen inside it, and
    // button 0 then closes the window so the modal call returns.
    seam.onModal<frmMedCrossCode>([&](frmMedCrossCode& w) {
        shown = true;
        EXPECT_EQ(w.Caption(), "National Drug Code (NDC) Crosswalk");
        EXPECT_EQ(w.dsp(0)->text(), "J9100");
        EXPECT_EQ(w.Text1->text(), "Cytarabine 100 mg");
        EXPECT_EQ(rowsShown(w), 2);
        EXPECT_TRUE(w.btn(4)->isEnabled());
        EXPECT_FALSE(w.btn(1)->isEnabled());
        EXPECT_FALSE(w.btn.contains(2));
        EXPECT_EQ(w.dbg->HeadLines(), 3);
        ASSERT_EQ(w.dbg->ColumnCount(), 10);
        const int widths[] = {700, 0, 900, 3000, 1500, 2250, 800, 800, 800, 800};
        for (int i = 0; i < 10; ++i) {
            // Only column 1 is hidden. Its width is not checked.
            EXPECT_EQ(w.dbg->Columns(i).Visible(), i != 1) << i;
            if (i != 1) {
                // Widths are compared within 7 because the grid keeps them as whole pixels.
                EXPECT_NEAR(w.dbg->Columns(i).Width(), widths[i], 7) << i;  // whole pixels
            }
        }
        EXPECT_EQ(w.dbg->Columns(0).Caption(), "HCPCS Code");
        w.btn(0)->click();
    });
    main->Command5_Click();
    EXPECT_TRUE(shown);
    // Once the modal call returns, the window is no longer loaded.
    EXPECT_FALSE(stillOpen());
}

TEST_F(CrosswalkTest, SwitchingTheModeTwiceReturnsToTheCodesRows)
{
    auto& w = open();
    // In all mode the button's caption offers the way back to the code, all three rows show, the
    // export button (1) is enabled and button 4 is disabled.
    w.btn(3)->click();
    EXPECT_EQ(w.btn(3)->text(), "View Drug codes for: J9100");
    EXPECT_EQ(rowsShown(w), 3);
    EXPECT_FALSE(w.btn(4)->isEnabled());
    EXPECT_TRUE(w.btn(1)->isEnabled());
    EXPECT_FALSE(w.dbg->Columns(1).Visible());

    w.btn(3)->click();
    EXPECT_EQ(w.btn(3)->text(), "View All Drug Codes");
    EXPECT_EQ(rowsShown(w), 2);
    EXPECT_TRUE(w.btn(4)->isEnabled());
    EXPECT_FALSE(w.btn(1)->isEnabled());
    EXPECT_EQ(w.dsp(0)->text(), "J9100");
    EXPECT_EQ(w.Text1->text(), "Cytarabine 100 mg");
    EXPECT_TRUE(seam.messages().isEmpty());
}

TEST_F(CrosswalkTest, CodeBoxTextsWithoutRowsListNothing)
{
    // One code carries an apostrophe and one matches no row. Both must list nothing without
    // raising a message, and all mode still shows all three rows.
    for (const QString& code : {QStringLiteral("J9'100"), QStringLiteral("J0000")}) {
        SCOPED_TRACE(code.toStdString());
        setCodeBox(code);
        auto& w = open();
        EXPECT_EQ(rowsShown(w), 0);
        EXPECT_EQ(w.dsp(0)->text(), code);
        EXPECT_TRUE(w.Text1->text().isEmpty());
        w.btn_Click(3);
        EXPECT_EQ(rowsShown(w), 3);
        w.btn_Click(3);
        EXPECT_EQ(rowsShown(w), 0);
        // The window is closed and settled each round so the next code gets a freshly loaded
        // window.
        w.btn_Click(0);
        settle();
    }
    EXPECT_TRUE(seam.messages().isEmpty());
}

TEST_F(CrosswalkTest, GridEditsAreStoredInTheCrosswalk)
{
    auto& w = open();
    // The first row in stored order has NDC 00001-0001-01. Edit and Update on the grid's recordset
    // must reach the crosswalk table itself.
    w.Data1.Recordset().Edit();
    w.Data1.Recordset()["Drug Name"].setValue(dao::Variant("Drug A2"));
    w.Data1.Recordset().Update();
    EXPECT_EQ(db().scalar("SELECT [Drug Name] FROM crosswalk WHERE NDC = '00001-0001-01'").toString(), "Drug A2");
}

// ---- Export: the count, the dialog and the names.

TEST_F(CrosswalkTest, CountProposesItsLastThreeDigitsAndAdvances)
{
    // Each case gives the count before, the name the save dialog proposes (a fixed prefix plus the
    // count's last three digits), and the count after a successful CSV export.
    struct Case {
        qint64 before;
        const char* proposed;
        qint64 after;
    };
    // Worked cases: 1234 proposes "…234" and becomes 1235, and 2000 proposes "…000" and becomes
    // 2001. With 2001 the proposal is "…001", but the count is expected to drop to 1001.
    for (const Case c : {Case{1234, "morvex234", 1235}, Case{2000, "morvex000", 2001}, Case{2001, "morvex001", 1001}}) {
        SCOPED_TRACE(c.before);
        setCount(c.before);
        auto& w = readyToExport(QStringLiteral("drugs%1.csv").arg(c.before));
        seam.expectMsgBox("File exported successfully", vbOKOnly);
        w.btn(1)->click();
        // The seam's last FileSave call holds what the dialog was given: the proposed name, the
        // title, and the filter list with the starting folder after " @ ".
        const auto dialog = seam.calls("FileSave").back();
        EXPECT_EQ(dialog.text, c.proposed);
        EXPECT_EQ(dialog.title, "Export");
        EXPECT_EQ(dialog.detail, "Access 2000 (*.mdb)|*.mdb|Comma Delimited Text (*.csv)|*.csv @ " + folder.path());
        EXPECT_EQ(count(), c.after);
        EXPECT_FALSE(stillOpen());
        settle();
    }
}

TEST_F(CrosswalkTest, RefusedNamesWriteNothing)
{
    setCount(1500);
    for (const char* name : {"kelva.mdb", "KELVA.MDB", "export.csv", "Exporter.mdb"}) {
        SCOPED_TRACE(name);
        auto& w = readyToExport(name);
        seam.expectMsgBox(kRefused, vbOKOnly);
        // ExportCrosswalk is called directly. A refused name must create no file, leave the count
        // and keep the window open.
        w.ExportCrosswalk();
        EXPECT_FALSE(QFile::exists(out.filePath(name)));
        EXPECT_EQ(count(), 1500);
        EXPECT_TRUE(stillOpen());
        w.btn_Click(0);
        settle();
    }
    // A name holding "Export" other than at its start is accepted and written.
    auto& w = readyToExport("MyExport.csv");
    seam.expectMsgBox("File exported successfully", vbOKOnly);
    w.ExportCrosswalk();
    EXPECT_TRUE(QFile::exists(out.filePath("MyExport.csv")));
}

TEST_F(CrosswalkTest, TheKindComesFromTheLastThreeCharacters)
{
    struct Case {
        const char* chosen;
        int filterIndex;
        const char* written;
        bool csv;
    };
    // ".MDB" and ".CSV" are kept as typed in either case. "drugscsv" has no dot and gets ".mdb"
    // appended. A name without a kind takes it from the filter index: 0 and 1 give .mdb, 2 gives
    // .csv.
    for (const Case c : {Case{"DRUGS.MDB", 0, "DRUGS.MDB", false}, Case{"drugs.CSV", 0, "drugs.CSV", true},
                         Case{"drugscsv", 0, "drugscsv.mdb", false}, Case{"morvex234", 1, "morvex234.mdb", false},
                         Case{"morvex235", 2, "morvex235.csv", true}}) {
        SCOPED_TRACE(c.chosen);
        auto& w = readyToExport(c.chosen, c.filterIndex);
        // The two kinds report success with different messages.
        seam.expectMsgBox(c.csv ? "File exported successfully" : "Export Completed", vbOKOnly);
        w.ExportCrosswalk();
        const QByteArray bytes = fileBytes(out.filePath(c.written));
        if (c.csv)
            EXPECT_EQ(bytes, kExpectedCsv);
        else
            EXPECT_TRUE(bytes.startsWith("SQLite format 3"));
        // When a suffix was added, no file may exist under the name as typed.
        if (QString(c.chosen) != c.written) {
            EXPECT_FALSE(QFile::exists(out.filePath(c.chosen)));
        }
        settle();
    }
}

TEST_F(CrosswalkTest, CancelledDialogExportsNothing)
{
    setCount(1500);
    auto& w = open();
    w.btn_Click(3);
    // A cancelled dialog must produce both messages in this order, write nothing, leave the count
    // and keep the window open.
    seam.cancelFileDialog();
    seam.expectMsgBox("Cancel was selected.", vbOKOnly);
    seam.expectMsgBox("No Export Performed", vbOKOnly);
    w.ExportCrosswalk();
    EXPECT_TRUE(stillOpen());
    EXPECT_EQ(count(), 1500);
}

// ---- Export: the CSV file.

TEST_F(CrosswalkTest, CsvReadsBackFieldForField)
{
    auto& w = readyToExport("drugs.csv");
    seam.expectMsgBox("File exported successfully", vbOKOnly);
    w.ExportCrosswalk();
    const QByteArray bytes = fileBytes(out.filePath("drugs.csv"));
    EXPECT_EQ(bytes, kExpectedCsv);

    // Re-parsing with the separate reader checks the quoting as well as the bytes: one header
    // record and three data records.
    const std::vector<QStringList> records = readRfc4180(bytes);
    ASSERT_EQ(records.size(), 4u);
    // The header's extra empty field comes from the trailing "" in the header line.
    EXPECT_EQ(records[0], QStringList(crosswalkexport::csvHeader()) << "");
    for (std::size_t r = 0; r < 3; ++r) {
        const CrosswalkRow& row = kRows[r];
        // Built from kRows: the Null labeler and the Null package quantity come out empty, and the
        // doubles go through toString, matching "10" and "2.5" in the expected text.
        const QStringList expected = {row.hcpcs,
                                      text(row.labeler).toString(),
                                      row.ndc,
                                      row.dosage,
                                      row.drug,
                                      row.pkgSize.toString(),
                                      row.pkgQty.toString(),
                                      row.billUnits.toString(),
                                      row.billUnitsPkg.toString(),
                                      ""};
        EXPECT_EQ(records[r + 1], expected) << r;
    }
}

TEST_F(CrosswalkTest, EmptyCrosswalkGivesTheHeaderAndAdvancesTheCount)
{
    db().Execute("DELETE FROM crosswalk");
    setCount(1234);
    auto& w = readyToExport("drugs.csv");
    seam.expectMsgBox("File exported successfully", vbOKOnly);
    w.ExportCrosswalk();
    // With no rows, the file is exactly the header line up to and including its CR LF, and the
    // count still advances from 1234 to 1235.
    EXPECT_EQ(fileBytes(out.filePath("drugs.csv")), kExpectedCsv.left(kExpectedCsv.indexOf("\r\n") + 2));
    EXPECT_EQ(count(), 1235);
}

TEST_F(CrosswalkTest, StreamFailingHalfwayReportsAndKeepsTheCount)
{
    setCount(1234);
    auto& w = readyToExport("drugs.csv");
    FailingDevice* device = nullptr;
    w.openTextFile = [&](const QString&) {
        // The room is the byte offset where the J9200 row begins in the expected text, so the
        // header and both J9100 rows fit and the failure comes partway through the rows.
        auto d = std::make_unique<FailingDevice>(kExpectedCsv.indexOf("\"J9200\""));
        device = d.get();
        return d;
    };
    // A stream failure gives these two messages in order. The count stays at 1234, the window
    // stays open and the working directory ends on the program folder.
    seam.expectMsgBox("Path/File access error: '" + out.filePath("drugs.csv") + "'", vbOKOnly);
    seam.expectMsgBox("Error writing Text File", vbOKOnly);
    w.ExportCrosswalk();
    EXPECT_EQ(count(), 1234);
    EXPECT_TRUE(stillOpen());
    EXPECT_EQ(QDir::currentPath(), folder.path());
}

// On a full disk the comma-delimited file says the disk's cause, as every export does, and leaves the clerk's file.
// The rows are more than the file holds back before it writes: the disk refuses a row's write, not only the close.
TEST_F(CrosswalkTest, CsvOnAFullDiskSaysTheDisksCause)
{
    FullDisk disk;
    REQUIRE_MOUNTED(disk);
    disk.put("drugs.csv", "the clerk's file");
    disk.fill();
    // Nine doublings take the three rows to 3 × 2^9 = 1536, enough that the disk refuses a row's
    // write, not only the close.
    for (int i = 0; i < 9; ++i)
        db().Execute("INSERT INTO crosswalk SELECT * FROM crosswalk");
    setCount(1234);
    auto& w = open();
    w.btn_Click(3);
    seam.answerFileDialog(disk.file("drugs.csv"));
    seam.expectMsgBox("Not enough space on disk to write '" + disk.file("drugs.csv") + "'.", vbOKOnly);
    seam.expectMsgBox("Error writing Text File", vbOKOnly);
    w.ExportCrosswalk();
    EXPECT_EQ(count(), 1234);
    QFile f(disk.file("drugs.csv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The clerk's earlier file keeps its content, and no other file is left behind on the disk.
    EXPECT_EQ(f.readAll(), "the clerk's file");
    EXPECT_EQ(disk.files(), QStringList{"drugs.csv"});
}

// ---- Export: the Access file.

TEST_F(CrosswalkTest, AccessTargetHoldsNdExportWithNullsKept)
{
    setCount(1234);
    auto& w = readyToExport("drugs.mdb");
    seam.expectMsgBox("Export Completed", vbOKOnly);
    w.ExportCrosswalk();
    EXPECT_EQ(count(), 1235);
    EXPECT_FALSE(stillOpen());

    dao::Database target = dao::OpenDatabase(out.filePath("drugs.mdb"));
    // The target holds one table, "ND Export", whose columns are crosswalkexport::columns() in
    // order. Unlike the CSV, it keeps the Nulls, shown as <null>.
    EXPECT_EQ(target.TableNames(), QStringList{"ND Export"});
    QStringList names;
    for (const dao::FieldDef& f : target.tableDef("ND Export").fields)
        names << f.name;
    EXPECT_EQ(names, crosswalkexport::columns());
    EXPECT_EQ(testsupport::tableRows(target, "ND Export", "rowid"),
              (QStringList{"J9100|Acme, Inc.|00001-0001-01|100 MG|Drug \"A\"|10|1|1|10",
                           "J9100|<null>|00001-0001-02|100 MG|Drug B|2.5|<null>|1|2.5",
                           "J9200|Beta Labs|00002-0002-01|1 MG|Other drug|1|1|1|1"}));
    // Package size is stored with text type in the Access target.
    EXPECT_EQ(target.scalar("SELECT typeof([PKG SIZE]) FROM [ND Export]").toString(), "text");
}

TEST_F(CrosswalkTest, FailedCreateLeavesTheMainDatabaseCurrent)
{
    {
        // Gives the export template a table that clashes with the one the export creates. The
        // inner scope closes this handle before the export runs.
        dao::Database templ = dao::OpenDatabase(folder.file("export.mdb"));
        templ.Execute("CREATE TABLE [ND Export] (x TEXT)");
    }
    setCount(1234);
    auto& w = readyToExport("drugs.mdb");
    // The first message, whatever its text, is answered OK and must be non-empty. The general
    // error message follows, the count stays and the window stays open.
    seam.answerMsgBox(vbOK);
    seam.expectMsgBox("An Error occurred while exporting data", vbOKOnly);
    w.ExportCrosswalk();
    EXPECT_FALSE(seam.messages().front().isEmpty());
    EXPECT_EQ(count(), 1234);
    EXPECT_TRUE(stillOpen());

    // An update through g().MainDb must show in count(), which reads through the fixture's db().
    // This proves the failed create left MainDb on the main database.
    g().MainDb.Execute("UPDATE PARMS_CL SET ExportCnt = 777");
    EXPECT_EQ(count(), 777);
}
