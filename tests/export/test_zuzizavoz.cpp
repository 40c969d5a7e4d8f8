/*
 * Tests the frmExportELIG sheet export, and both fee wizards together on screen. The helpers open
 * the window with a schedule option chosen, script the seam's answers to the save dialog and
 * message boxes, and click the export button. A success closes the window; a refusal keeps it open
 * with the busy cursor fully lowered. Cases read the written sheets back with two outside readers,
 * refuse reserved, mistyped and oversized targets, caption the options from the session row, and
 * keep an old file on a full disk.
 */
#include "TwoCodeSessionFixture.h"
#include "FullDisk.h"

#include "ExportFixture.h"
#include "export/ExprtInd.h"
#include "export/zuzizavoz/FeeScheduleWizard.h"
#include "support/oracles.h"
#include "support/ReadableTexts.h"
#include "support/Skip.h"

#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QThread>

namespace {

// Shown for the sheet's own template name and for any name starting with EXPORT, matched without
// regard to case, as ELLEG.XLS and Exports.xls below show.
const QString kRefused =
    "You can not select files: elleg.xls or any of the export template files (files begining with EXPORT.??"
    "?) as the export file.  Please pick another file name.";

class ZuzizavozTest : public PredefinedFixture {
protected:
    void SetUp() override
    {
        PredefinedFixture::SetUp();
        setNames("S3NAME = 'Third'");
    }
    frmExportELIG& openSheet(int option = 0)
    {
        frmExportELIG& w = load<frmExportELIG>();
        platform::setOptionValue(w.Option1(option), true);
        return w;
    }
    void exportSheet(int option, const QString& path)
    {
        frmExportELIG& w = openSheet(option);
        seam.answerFileDialog(path);
        seam.expectMsgBox("File exported successfully", vbOKOnly);
        w.Command1(1)->click();
        EXPECT_FALSE(forms().isLoaded<frmExportELIG>()) << qPrintable(path);
        settle();
    }
    // After a refusal the window stays loaded and the busy count must be back at zero, so the
    // attempt leaves no hourglass raised.
    void fails(const QString& path, const QString& message)
    {
        frmExportELIG& w = openSheet();
        seam.answerFileDialog(path);
        seam.expectMsgBox(message, vbOKOnly);
        w.Command1(1)->click();
        EXPECT_TRUE(forms().isLoaded<frmExportELIG>()) << qPrintable(path);
        EXPECT_EQ(platform::busyCount(), 0);
        EXPECT_EQ(seam.mousePointer(), vbDefault);
    }
};

TEST_F(ZuzizavozTest, SheetsReadBackByTheOracles)
{
    REQUIRE_TOOL(oracle::Tool::SheetJS);
    REQUIRE_TOOL(oracle::Tool::Ssconvert);
    // Count 1234 proposes elleg234, with no extension, and is spent to 1235.
    setCount(1234);
    exportSheet(0, target("first.xls"));
    const auto save = seam.calls("FileSave").back();
    EXPECT_EQ(save.text, "elleg234");
    EXPECT_EQ(save.title, "Zuzizavoz Export");
    EXPECT_EQ(save.detail, "Excel 4.0 (*.xls)|*.xls @ ");  // "(Default)": the dialog's own folder
    EXPECT_EQ(count(), 1235);
    exportSheet(3, target("fourth.xls"));
    // A second period: the worksheet's one sheet is found whatever the name before "$".
    exportSheet(1, target("fees.v2.xls"));
    const QStringList files = {target("first.xls"), target("fourth.xls"), target("fees.v2.xls")};
    // Options 0, 3 and 1 write the first, fourth and second schedules. A Null fee, which the 26
    // row has in the fourth and second schedules, reads back as an empty cell, while a zero stays
    // 0.
    const std::vector<std::vector<std::vector<QString>>> expected = {
        {{"code", "Mod", "Allowed Amt"}, {"00100", "", "10"}, {"00100", "26", "1.25"}},
        {{"code", "Mod", "Allowed Amt"}, {"00100", "", "0"}, {"00100", "26", ""}},
        {{"code", "Mod", "Allowed Amt"}, {"00100", "", "20.5"}, {"00100", "26", ""}},
    };
    QString messages;
    const std::vector<jet::Rows> bySheetJs = oracle::sheetjsRead(files, &messages);
    const std::vector<jet::Rows> bySsconvert = oracle::ssconvertRead(files, &messages);
    // Both readers' warnings go into one string; neither may speak of a corrupt or invalid file.
    EXPECT_FALSE(messages.contains("corrupt") || messages.contains("Invalid")) << qPrintable(messages);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        expectCells(bySheetJs[i], expected[i], "SheetJS");
        expectCells(bySsconvert[i], expected[i], "ssconvert");
    }
    // Amounts are written as numbers and codes as text, so 00100 keeps its leading zeros when read
    // back.
    EXPECT_EQ(bySheetJs[0][1][2].type(), dao::Variant::Type::Double);
    EXPECT_EQ(bySheetJs[0][1][0].type(), dao::Variant::Type::Text);
}

TEST_F(ZuzizavozTest, RefusedCancelledAndUntypedTargets)
{
    setCount(1234);
    for (const char* name : {"ELLEG.XLS", "Exports.xls"})
        fails(target(name), kRefused);
    {
        // Unlike the WLT window, a cancel here is told with a message; no count is spent.
        frmExportELIG& w = openSheet();
        seam.cancelFileDialog();
        seam.expectMsgBox("No Export Performed- Cancel was selected.", vbOKOnly);
        w.Command1(1)->click();
    }
    fails(target("fees.txt"), "Error creating file- '" + target("fees.txt") +
                                  "' does not end in a file type this export writes.  Please pick a name ending "
                                  "in .xls (Excel 4.0).");
    for (const char* name : {"ELLEG.XLS", "Exports.xls", "fees.txt"})
        EXPECT_FALSE(QFile::exists(target(name))) << name;
    EXPECT_EQ(count(), 1234);
    // A name without "." gets the sheet's type.
    exportSheet(0, target("fooxls"));
    EXPECT_FALSE(QFile::exists(target("fooxls")));
    EXPECT_TRUE(QFile::exists(target("fooxls.xls")));
}

// More codes than the sheet holds refuse the export whole: no sheet of the chosen name.
TEST_F(ZuzizavozTest, TheSheetsLastRowRefusesTheWholeExport)
{
    // Adds 16382 generated codes, A00001 upward, to the fixture's rows: more than one sheet takes.
    db().Execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 16382) INSERT INTO " +
                 table + " (CODEMOD, CPT, S1) SELECT printf('A%05d', i), printf('A%05d', i), i FROM n");
    setCount(1234);
    frmExportELIG& w = openSheet();
    seam.answerFileDialog(target("big.xls"));
    seam.answerMsgBox(vbOK);
    w.Command1(1)->click();
    // After the error message, ExprtInd is not left loaded, the count is unspent and nothing
    // exists under the chosen name.
    EXPECT_TRUE(seam.messages().back().startsWith("Error writing excel File- ")) << qPrintable(seam.messages().back());
    EXPECT_EQ(count(), 1234);
    EXPECT_FALSE(forms().isLoaded<ExprtInd>());
    EXPECT_FALSE(QFile::exists(target("big.xls")));
}

TEST_F(ZuzizavozTest, OptionsCaptionedFromTheSessionRow)
{
    // A Null name ends the captioning; the export still writes the chosen schedule.
    setNames("S3NAME = NULL");
    // The message is scripted before the window loads, because captioning runs at load. Captioning
    // stops at the Null third name, so the third option stays blank, yet the fourth option still
    // selects s4name.
    seam.expectMsgBox("Error retrieving session information", vbOKOnly);
    frmExportELIG& w = openSheet(3);
    EXPECT_EQ(w.Option1(0)->text(), "Office fee");
    EXPECT_EQ(w.Option1(1)->text(), " Late  fee");
    EXPECT_EQ(w.Option1(2)->text(), "");
    EXPECT_EQ(w.scheduleKey(), "s4name");
    w.Unload();
    settle();

    // A name holding an apostrophe is read like any other.
    setNames("S3NAME = 'Third', Session = ?", {"O'Brien"});
    frmMain& main = forms().get<frmMain>();
    {
        // Renames the main window's current session entry with its signals blocked, so no session
        // switch runs and only the shown name holds the apostrophe.
        const QSignalBlocker block(main.Combo1);
        main.Combo1->setItemText(main.Combo1->currentIndex(), "O'Brien");
    }
    frmExportWLT& wlt = load<frmExportWLT>();
    EXPECT_EQ(wlt.Option1(4)->text(), "Cash");
    wlt.Show();
    QApplication::processEvents();
    testsupport::saveShot(&wlt, "frmExportWLT");
    EXPECT_EQ(testsupport::cutTexts(&wlt), QStringList());
    frmExportELIG& sheet = openSheet();
    EXPECT_EQ(sheet.Caption(), "Zuzizavoz Export Wizard");
    EXPECT_EQ(sheet.Label1->text(), "Choose User Defined Schedule");
    EXPECT_EQ(sheet.Option1(2)->text(), "Third");
    sheet.Show();
    QApplication::processEvents();
    testsupport::saveShot(&sheet, "frmExportELIG");
    EXPECT_EQ(testsupport::cutTexts(&sheet), QStringList());
}

}  // namespace

namespace {

// Both wizards over the main window on the sample session, each writing its file of the second schedule: a WLT
// file and a sheet. Every run checks the files; a look by hand (under Xvfb, KELVA_SHOTS naming a folder) also
// saves the screen with each wizard on it, and the files, into that folder.
class FeeWizardsOnScreen : public ExportDialogTest {
protected:
    // S2 = 12.25 + 3.5 × rowid gives 15.75, 19.25 and 22.75 for the three codes, which are 1575,
    // 1925 and 2275 in the WLT file.
    void prepare(dao::Database& d) override { d.Execute("UPDATE " + table + " SET S2 = 12.25 + rowid * 3.5"); }
    void SetUp() override
    {
        ExportDialogTest::SetUp();
        QFile::copy(QDir(KELVA_DATA_DIR).filePath("elleg.xls"), folder.file("elleg.xls"));
    }
    void grab(const QString& name)
    {
        // A checking run has no folder to save into, so it neither waits nor grabs.
        if (shots.isEmpty())
            return;
        // About 400 ms of event processing lets the windows paint before the whole screen, window
        // 0, is grabbed.
        for (int i = 0; i < 20; ++i) {
            QApplication::processEvents();
            QThread::msleep(20);
        }
        QGuiApplication::primaryScreen()->grabWindow(0).save(QDir(shots).filePath(name));
    }
    // Both wizards, as the clerk goes through them, writing into `into`.
    void writeBoth(const QString& into)
    {
        frmExportWLT& wlt = load<frmExportWLT>();
        wlt.Show();
        wlt.move(300, 200);
        platform::setOptionValue(wlt.Option1(1), true);
        grab("wlt_wizard.png");
        seam.answerFileDialog(QDir(into).filePath("sample_wlt.txt"));
        seam.expectMsgBox("File exported successfully", vbOKOnly);
        wlt.Command1(1)->click();
        settle();
        frmExportELIG& sheet = load<frmExportELIG>();
        sheet.Show();
        sheet.move(300, 200);
        platform::setOptionValue(sheet.Option1(1), true);
        grab("zuzizavoz_wizard.png");
        seam.answerFileDialog(QDir(into).filePath("sample_zuzizavoz.xls"));
        seam.expectMsgBox("File exported successfully", vbOKOnly);
        sheet.Command1(1)->click();
        settle();
    }

    QString shots;  // where a look by hand saves the screen; empty in a run that checks
};

TEST_F(FeeWizardsOnScreen, BothWizardsWriteTheirFiles)
{
    writeBoth(out.path());
    EXPECT_EQ(seam.messages(), QStringList({"File exported successfully", "File exported successfully"}));
    EXPECT_FALSE(forms().isLoaded<frmExportWLT>());
    EXPECT_FALSE(forms().isLoaded<frmExportELIG>());
    // The second schedule's fees (12.25 + 3.5 a row) in cents.
    EXPECT_EQ(QString::fromLatin1(bytes(target("sample_wlt.txt"))),
              "00100    1575     000\r\n00111    1925     000\r\n00115    2275     000\r\n");
    // Only the sheet's first two bytes are checked here; its cells are read back by the oracle
    // test.
    EXPECT_TRUE(bytes(target("sample_zuzizavoz.xls")).startsWith(QByteArray("\x09\x04", 2)));
}

// The same as the clerk sees it, asked for by hand.
TEST_F(FeeWizardsOnScreen, BothWizardsAsTheClerkSeesThem)
{
    shots = qEnvironmentVariable("KELVA_SHOTS");
    // Runs only when KELVA_SHOTS names a folder and the display is an X server, as under Xvfb.
    if (shots.isEmpty() || QGuiApplication::platformName() != "xcb")
        SKIP_FOR(Lack::ByHand, "a look under Xvfb only");
    writeBoth(shots);
}

TEST_F(ZuzizavozTest, OverwriteOnAFullDiskKeepsTheOldSheet)
{
    FullDisk disk;
    REQUIRE_MOUNTED(disk);
    const QByteArray old = "an earlier sheet";
    disk.put("fees.xls", old);
    disk.fill();
    setCount(1234);
    frmExportELIG& w = openSheet();
    seam.answerFileDialog(disk.file("fees.xls"));
    seam.answerMsgBox(vbOK);
    w.Command1(1)->click();
    // The sheet fails at creation rather than at writing, as the WLT file does. The old sheet
    // keeps its bytes, no other file is left and the count stays unspent.
    EXPECT_TRUE(seam.messages().last().startsWith("Error creating file- ")) << qPrintable(seam.messages().last());
    EXPECT_EQ(bytes(disk.file("fees.xls")), old);
    EXPECT_EQ(disk.files(), QStringList{"fees.xls"});
    EXPECT_EQ(count(), 1234);
    EXPECT_EQ(platform::busyCount(), 0);
    settle();
    disk.empty();
    exportSheet(0, disk.file("fees.xls"));
    // On the emptied disk the same name is overwritten with a new sheet.
    EXPECT_TRUE(bytes(disk.file("fees.xls")).startsWith(QByteArray("\x09\x04", 2)));
    EXPECT_EQ(disk.files(), QStringList{"fees.xls"});
}

}  // namespace
