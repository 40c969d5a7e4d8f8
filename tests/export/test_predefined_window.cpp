/*
 * Drives the predefined export window through the fixture. The tests cover how it opens from the
 * session dialog and returns to it, the proposed file name and the export counter, own-file
 * refusals, cancelling, file types it does not write, Null amounts, tagged exports, and Access
 * columns named after the session. They also cover the worksheet's row limit and a full disk. Each
 * test first queues its file-dialog answers and expected message boxes on `seam`, then clicks
 * Command1(2) to export. After every file is written it calls settle before the next export.
 * count() reads the counter that the proposed name comes from.
 */
#include "TwoCodeSessionFixture.h"
#include "FullDisk.h"

#include "support/oracles.h"
#include "support/ReadableTexts.h"
#include "support/Skip.h"

#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QThread>

namespace {

// Adds one routine for the two tests that export while both windows are shown.
class PredefinedWindowTest : public PredefinedFixture {
protected:
    // The layout window over the session dialog, exporting layout 2 as text and layout 5 as a sheet into `into`; where
    // `shots` names a folder (a look by hand), the screen with both windows is saved there first.
    void exportOverTheDialog(const QString& into, const QString& shots)
    {
        // The dialog and the window are placed at fixed, different positions so the window partly
        // covers the dialog.
        frmExportInfo& dialog = load<frmExportInfo>();
        dialog.Show();
        dialog.move(40, 40);
        frmPredefinedExport& w = open(1);
        w.Show();
        w.move(200, 120);
        if (!shots.isEmpty()) {
            // Events are run twenty times, about 400 ms in all, so both windows are painted before
            // the screen is grabbed.
            for (int i = 0; i < 20; ++i) {
                QApplication::processEvents();
                QThread::msleep(20);
            }
            // Window id 0 grabs the whole screen, so both windows appear in one picture.
            QGuiApplication::primaryScreen()->grabWindow(0).save(QDir(shots).filePath("predefined_over_dialog.png"));
        }
        exportTo(1, QDir(into).filePath("layout2.csv"));
        settle();
        // Index 4 is layout 5, which is written as a worksheet after the layout 2 CSV has settled.
        frmPredefinedExport& w5 = open(4);
        w5.Show();
        exportTo(4, QDir(into).filePath("layout5.xls"));
    }
};

// The message must match this text exactly, character for character.
const QString kRefused =
    "You can not select files: KELVA.MDB or any of the export template files (files begining with EXPORT.??"
    "?) as the export file.  Please pick another file name.";
// The file dialog's filter is given as description and pattern pairs separated by "|".
const QString kFilter = "Excel 4.0 (*.xls)|*.xls|Access (*.mdb)|*.mdb|Comma Delimited Text (*.csv)|*.csv";

TEST_F(PredefinedWindowTest, OpensFromTheDialogAndGoesBackToIt)
{
    frmExportInfo& dialog = load<frmExportInfo>();
    dialog.Show();
    // The dialog's Option1(1) choice must appear as Option1(1) in the window it opens.
    platform::setOptionValue(dialog.Option1(1), true);
    bool opened = false;
    // Clicking the dialog's Option2(2) opens the window modally, and this handler runs while the
    // window is open.
    seam.onModal<frmPredefinedExport>([&](frmPredefinedExport& w) {
        opened = true;
        EXPECT_EQ(w.Caption(), "Predefined Columns Data Exportation");
        EXPECT_EQ(w.Option2(0)->text(), "Partipating Fees (Non Facility)");
        EXPECT_TRUE(w.Option1(1)->isChecked());
        EXPECT_TRUE(w.Option2(0)->isChecked());
        EXPECT_FALSE(dialog.isVisible());
        // A layout is chosen and then cancelled, to show that the choice does not reach the
        // dialog.
        platform::setOptionValue(w.Option2(3), true);
        w.Command1(1)->click();  // Cancel
    });
    dialog.Option2(2)->click();
    ASSERT_TRUE(opened);
    EXPECT_FALSE(forms().isLoaded<frmPredefinedExport>());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.Option2(0)->isChecked());
    EXPECT_EQ(dialog.Option2(0)->text(), "Export all columns ");
    EXPECT_TRUE(dialog.Option1(1)->isChecked());

    // Opened again: layout 1 whatever was chosen before; a completed export leaves the dialog hidden.
    platform::setOptionValue(dialog.Option1(0), true);
    seam.onModal<frmPredefinedExport>([&](frmPredefinedExport& w) {
        EXPECT_TRUE(w.Option1(0)->isChecked());
        EXPECT_TRUE(w.Option2(0)->isChecked());
        // The answers are queued before the export click, because the window asks for them during
        // that click.
        seam.answerFileDialog(target("again.csv"));
        seam.expectMsgBox("Export Completed", vbOKOnly);
        w.Command1(2)->click();
    });
    dialog.Option2(2)->click();
    EXPECT_FALSE(forms().isLoaded<frmPredefinedExport>());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(dialog.Option2(0)->isChecked());
    EXPECT_TRUE(QFile::exists(target("again.csv")));
}

// The window is shown at its own size, and cutTexts must find no text cut off. Each of the six
// labels must match its layout's label.
TEST_F(PredefinedWindowTest, ReadsWholeAtItsSize)
{
    frmPredefinedExport& w = open(5);
    w.Show();
    QApplication::processEvents();
    testsupport::saveShot(&w, "frmPredefinedExport");
    EXPECT_EQ(testsupport::cutTexts(&w), QStringList());
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(w.Label1(i)->text(), QString::fromLatin1(predefined::layout(i).label));
    EXPECT_EQ(w.Label1(5)->text(),
              "Code, Mod, Short Descriptions, S1, S2, S3, S4, S5, Freq1, Freq2, Freq3, Freq4, Freq5");
}

TEST_F(PredefinedWindowTest, CountsProposeTheNameAndAdvance)
{
    struct Case {
        qint64 count;
        const char* name;
        qint64 next;
    };
    // The proposed name is "morvex" plus the last three digits of the counter, so 1234 proposes
    // "morvex234" and 2000 proposes "morvex000". After a written export the counter goes up by
    // one, except that 2001 goes to 1001.
    for (const Case& c :
         {Case{1234, "morvex234", 1235}, Case{2000, "morvex000", 2001}, Case{2001, "morvex001", 1001}}) {
        setCount(c.count);
        exportTo(0, target(QString("n%1.csv").arg(c.count)));
        const auto saves = seam.calls("FileSave");
        EXPECT_EQ(saves.back().text, c.name);
        EXPECT_EQ(saves.back().title, "Export");
        // The dialog's recorded detail must be the filter, then " @ ", then the program folder.
        EXPECT_EQ(saves.back().detail, kFilter + " @ " + folder.path());
        EXPECT_EQ(count(), c.next);
        EXPECT_EQ(platform::busyCount(), 0);
        // After the export the current directory must be the program folder again.
        EXPECT_EQ(QDir::currentPath(), QDir(folder.path()).canonicalPath());
        settle();
    }
}

TEST_F(PredefinedWindowTest, RefusedCancelledAndUnwrittenTypesWriteNothing)
{
    setCount(1234);
    // One code is tagged so that the tagged export below reaches the file dialog.
    db().Execute("UPDATE " + table + " SET Tag = '+' WHERE CODEMOD = (SELECT min(CODEMOD) FROM " + table + ")");
    // All three names are refused, whatever their letter case, and each time the window stays
    // loaded.
    for (const char* name : {"kelva.MDB", "Export.xls", "exportpre3.xls"}) {
        frmPredefinedExport& w = open(0);
        seam.answerFileDialog(target(name));
        seam.expectMsgBox(kRefused, vbOKOnly);
        w.Command1(2)->click();
        EXPECT_FALSE(QFile::exists(target(name))) << name;
        EXPECT_TRUE(forms().isLoaded<frmPredefinedExport>());
    }
    {
        // The second argument selects tagged codes. After a cancel the window keeps layout 3 and
        // the tagged choice.
        frmPredefinedExport& w = open(2, true);
        seam.cancelFileDialog();
        seam.expectMsgBox("No Export Performed", vbOKOnly);
        seam.expectMsgBox("Cancel was selected.", vbOKOnly);
        w.Command1(2)->click();
        EXPECT_TRUE(w.Option2(2)->isChecked());
        EXPECT_TRUE(w.Option1(1)->isChecked());
    }
    // A name that does not end in .xls, .mdb or .csv fails, writes nothing and leaves the counter
    // at 1234.
    exportFails(0, target("morvex.234"), "Error creating file",
                "'" + target("morvex.234") +
                    "' does not end in a file type this export writes.  Please pick a name ending in .xls (Excel "
                    "4.0), .mdb (Access) or .csv (Comma Delimited Text).");
    EXPECT_FALSE(QFile::exists(target("morvex.234")));
    EXPECT_EQ(count(), 1234);
    EXPECT_EQ(platform::busyCount(), 0);
    EXPECT_EQ(QDir::currentPath(), QDir(folder.path()).canonicalPath());
}

// A Null fee: layouts 1 to 3 stop at its row in CSV, layout 4 writes zeros; the worksheet leaves it empty.
TEST_F(PredefinedWindowTest, NullAmounts)
{
    // The amounts of the second code, 00100 with modifier 26, are set to Null.
    db().Execute("UPDATE " + table +
                 " SET NF98WORK = NULL, F98WORK = NULL, WORKZ = NULL, MRVU = NULL, "
                 "FTPERVU = NULL, FTTOTAL = NULL WHERE CODEMOD = '0010026'");
    setCount(1234);
    // The layout 1 CSV stops at the Null amount and leaves no partial file, and the counter does
    // not move.
    exportFails(0, target("null1.csv"), "Error writing Text File", "Invalid use of Null");
    EXPECT_FALSE(QFile::exists(target("null1.csv")));
    EXPECT_EQ(count(), 1234);
    settle();
    // Layout 4 writes a 0 for each Null RVU and keeps 0.00 for the fee.
    exportTo(3, target("null4.csv"));
    EXPECT_TRUE(
        QString::fromLatin1(bytes(target("null4.csv"))).endsWith("\"00100\",\"26\",\"Plain\",0,0,0,0,0.00,XXX\r\n"));
    settle();
    REQUIRE_TOOL(oracle::Tool::SheetJS);
    // Layout 3's worksheet still has its header and both codes, and the Null fee cell is empty or
    // missing.
    exportTo(2, target("null3.xls"));
    const std::vector<jet::Rows> read = oracle::sheetjsRead({target("null3.xls")});
    ASSERT_EQ(read[0].size(), 3u);
    EXPECT_TRUE(read[0][2].size() < 4 || read[0][2][3].isNull());
    EXPECT_EQ(read[0][2][1].toString(), "26");
}

TEST_F(PredefinedWindowTest, TaggedWithNoneTaggedSaysSoAndAsksForNoFile)
{
    setCount(1234);
    // Tagged exports of layouts 6 and 1 with nothing tagged only show the message. No file dialog
    // opens, the counter stays the same and the output folder stays empty.
    for (int layout : {5, 0}) {
        frmPredefinedExport& w = open(layout, true);
        seam.expectMsgBox("No codes are tagged.", vbOKOnly);
        w.Command1(2)->click();
        EXPECT_TRUE(forms().isLoaded<frmPredefinedExport>()) << layout;
        EXPECT_TRUE(seam.calls("FileSave").empty()) << layout;
        EXPECT_EQ(platform::busyCount(), 0);
    }
    EXPECT_EQ(count(), 1234);
    EXPECT_TRUE(QDir(out.path()).entryList(QDir::Files).isEmpty());
}

// The session's names become the Access table's columns as they stand; names the engine cannot take apart
// fail the export, and no file takes the chosen name.
TEST_F(PredefinedWindowTest, AccessColumnsNamedAfterTheSession)
{
    // The names include brackets, punctuation and a leading space, and they must reach the table
    // unchanged.
    setNames("S1NAME = ?, S2NAME = ?, S3NAME = ?, S4NAME = ?", {"Fee ] one", ".a!b`c", " lead", "[x]"});
    exportTo(4, target("names.mdb"));
    dao::Database d = dao::OpenDatabase(target("names.mdb"));
    const dao::TableDef def = d.tableDef("Predefined Export");
    QStringList names;
    for (const dao::FieldDef& f : def.fields)
        names << f.name;
    EXPECT_EQ(names, QStringList({"CPT", "MOD", "DESC", "Fee ] one", ".a!b`c", " lead", "[x]", "Cash"}));
    // The row with a Null MOD is the first code, and its first-schedule fee is 10, as in layout
    // 5's CSV.
    EXPECT_EQ(d.scalar("SELECT \"Fee ] one\" FROM \"Predefined Export\" WHERE MOD IS NULL").toString(), "10");
    d.Close();
    settle();

    // The two visit names differ only in letter case, and the engine refuses that as a duplicate
    // column name for layout 6.
    setNames("S3NAME = 'Third', F1NAME = 'Visits', F2NAME = 'VISITS'");
    // An earlier file is removed first, so the check below shows that this failed export left
    // nothing behind.
    QFile::remove(target("equal.mdb"));
    exportFails(5, target("equal.mdb"), "Error creating file");
    EXPECT_TRUE(seam.messages().back().contains("duplicate column name", Qt::CaseInsensitive))
        << qPrintable(seam.messages().back());
    EXPECT_FALSE(QFile::exists(target("equal.mdb")));
}

TEST_F(PredefinedWindowTest, OppsViewCarriesTheStoredTotals)
{
    {
        // Signals are blocked while the view is switched, so the combo box's change handler does
        // not run.
        const QSignalBlocker block(forms().get<frmMain>().cmboCurrentView);
        forms().get<frmMain>().cmboCurrentView->setCurrentIndex(
            forms().get<frmMain>().cmboCurrentView->findText("KELVA OPPS"));
    }
    ASSERT_EQ(forms().get<frmMain>().cmboCurrentView->currentText(), "KELVA OPPS");
    exportTo(1, target("opps.mdb"));
    dao::Database d = dao::OpenDatabase(target("opps.mdb"));
    dao::Recordset rs = d.OpenRecordset("SELECT CPT, NFTTOTAL, QNPART FROM \"Predefined Export\"");
    ASSERT_FALSE(rs.EOF());
    EXPECT_EQ(rs.Fields(0).Value().toString(), "00100");
    // In this view the total reads as 69.5 and the fee as 69.50, and only the first code is
    // exported.
    EXPECT_EQ(rs.Fields(1).Value().toString(), "69.5");
    EXPECT_EQ(rs.Fields(2).Value().toString(), "69.50");
    rs.MoveNext();
    EXPECT_TRUE(rs.EOF());
}

// The worksheet holds 16,384 rows with its header: a session of more codes refuses the export whole, and no
// sheet takes the chosen name.
TEST_F(PredefinedWindowTest, TheSheetsLastRowRefusesTheWholeExport)
{
    // 16,382 codes from A00001 to A16382 are added to the fixture's two, making 16,384. With the
    // header that is one row more than the worksheet holds.
    db().Execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 16382) INSERT INTO " +
                 table +
                 " (CODEMOD, CPT, WORKZ, NF98WORK, MRVU, calcflag) SELECT printf('A%05d', i), printf('A%05d', i), 1, "
                 "1, 0, 1 FROM n");
    ASSERT_EQ(db().scalar("SELECT COUNT(*) FROM " + table).toLongLong(), 16384);
    setCount(1234);
    exportFails(0, target("big.xls"), "Error creating file");
    // The refusal message must give the count 16383.
    EXPECT_TRUE(seam.messages().back().contains("16383")) << qPrintable(seam.messages().back());
    EXPECT_EQ(count(), 1234);
    EXPECT_FALSE(QFile::exists(target("big.xls")));
}

TEST_F(PredefinedWindowTest, ExportsOverTheSessionDialog)
{
    exportOverTheDialog(out.path(), QString());
    // Each of the two exports ends with its own completion message. The CSV begins with its
    // header, and the worksheet's first two bytes are checked.
    EXPECT_EQ(seam.messages(), QStringList({"Export Completed", "Export Completed"}));
    EXPECT_TRUE(bytes(target("layout2.csv")).startsWith("\"CPT\""));
    EXPECT_TRUE(bytes(target("layout5.xls")).startsWith(QByteArray("\x09\x04", 2)));
}

// As a user sees it, asked for by hand: the layout window over the session dialog, saved when KELVA_SHOTS names
// a folder.
TEST_F(PredefinedWindowTest, ScreenOfBothWindows)
{
    // The screenshot is taken only when KELVA_SHOTS names a folder and the program runs on X
    // (xcb).
    const QString shots = qEnvironmentVariable("KELVA_SHOTS");
    if (shots.isEmpty() || QGuiApplication::platformName() != "xcb")
        SKIP_FOR(Lack::ByHand, "a look under Xvfb only");
    exportOverTheDialog(shots, shots);
}

// On a full disk each format fails and leaves the file that was there as it was; with room again the same
// exports replace it.
TEST_F(PredefinedWindowTest, OverwriteOnAFullDiskKeepsTheOldFile)
{
    // Each format is written over an earlier file on a filled disk. Each export fails with its
    // format's message, leaves the old bytes in place and leaves no extra file.
    FullDisk disk;
    REQUIRE_MOUNTED(disk);
    const QStringList names = {"fees.csv", "fees.mdb", "fees.xls"};
    const QByteArray old = "an earlier export";
    for (const QString& n : names)
        disk.put(n, old);
    disk.fill();
    setCount(1234);
    for (const QString& n : names) {
        exportFails(0, disk.file(n), n.endsWith(".csv") ? "Error writing Text File" : "Error creating file");
        EXPECT_EQ(bytes(disk.file(n)), old) << qPrintable(n);
        settle();
    }
    EXPECT_EQ(count(), 1234);
    EXPECT_EQ(disk.files(), names);
    disk.empty();
    for (const QString& n : names) {
        exportTo(0, disk.file(n));
        EXPECT_NE(bytes(disk.file(n)), old) << qPrintable(n);
        settle();
    }
    EXPECT_EQ(disk.files(), names);
    // Three exports are written once the disk has room again, so the counter goes from 1234 to
    // 1237.
    EXPECT_EQ(count(), 1237);
}

}  // namespace
