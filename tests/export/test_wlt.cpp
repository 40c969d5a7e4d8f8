/*
 * Tests the WLT fee export in two ways: the line writer alone, through wlt::cents and
 * wlt::writeLines, and the frmExportWLT window driven through the scripted seam, which answers its
 * save dialog and message boxes. The window tests check the name proposed from the export count
 * and export path, and how the count advances. They also check that only a written file spends the
 * count, and that a failure leaves the window, the count and any old file as they were.
 */
#include "TwoCodeSessionFixture.h"
#include "FullDisk.h"

#include "export/zuzizavoz/FeeScheduleWizard.h"
#include "export/zuzizavoz/WltFeeLine.h"

#include <QFile>
#include <QTemporaryDir>
#include <unistd.h>

namespace {

using wlt::FeeRow;

// Gathers every line writeLines hands its callback into one string, so a case compares the whole
// file text, CRLF endings included.
QString lines(const std::vector<FeeRow>& rows)
{
    QString text;
    wlt::writeLines(rows, [&](const QByteArray& line) { text += QString::fromLatin1(line); });
    return text;
}

TEST(WltFeeLineTest, CentsInSevenPlaces)
{
    struct Case {
        dao::Variant fee;
        const char* cents;
    };
    // Each fee becomes seven right-aligned characters in cents. 1.235 gives 123.5 with one decimal
    // kept, and 45.67 gives a whole 4567 with no point. 0 prints as 000 and a Null as seven
    // blanks. 100000 gives eight digits, the one case wider than the field.
    for (const Case& c :
         {Case{0.0, "    000"}, Case{1.235, "  123.5"}, Case{0.125, "   12.5"}, Case{114.994, "11499.4"},
          Case{45.67, "   4567"}, Case{dao::Variant(), "       "}, Case{100000.0, "10000000"}})
        EXPECT_EQ(wlt::cents(c.fee), c.cents) << c.fee.toString().toStdString();
    // A wider value moves the rest of the line.
    EXPECT_EQ(lines({{"99999", {}, 100000.0}}), "99999 10000000     000\r\n");
    // A Null fee leaves its field blank, yet the absent professional component still prints as
    // 000.
    EXPECT_EQ(lines({{"99999", {}, {}}}), "99999             000\r\n");
}

TEST(WltFeeLineTest, ProfessionalComponentPairing)
{
    struct Case {
        const char* name;
        std::vector<FeeRow> rows;
        const char* text;
    };
    // A line is the code right-aligned in five places, then the fee and the professional-component
    // fee, each after one space. A 26 row of the same code fills the second field of the plain
    // row's line, and a TC row after such a pair writes nothing. Without a 26 row, the TC row gets
    // a line of its own with 000. The last two cases check that a lone row or a pair at the end of
    // the list is still written.
    const Case cases[] = {
        {"pair and TC",
         {{"70450", {}, 30.0}, {"70450", "26", 10.0}, {"70450", "TC", 20.0}},
         "70450    3000    1000\r\n"},
        {"no pair", {{"70451", {}, 30.0}, {"70451", "TC", 20.0}}, "70451    3000     000\r\n70451    2000     000\r\n"},
        {"last row alone",
         {{"70450", {}, 30.0}, {"70450", "26", 10.0}, {"99213", {}, 45.67}},
         "70450    3000    1000\r\n99213    4567     000\r\n"},
        {"last row a pair",
         {{"99213", {}, 45.67}, {"99214", {}, 30.0}, {"99214", "26", 12.5}},
         "99213    4567     000\r\n99214    3000    1250\r\n"},
        {"short code", {{"123", {}, 1.0}}, "  123     100     000\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lines(c.rows), c.text) << c.name;
}

class WltWindowTest : public PredefinedFixture {
protected:
    void SetUp() override
    {
        PredefinedFixture::SetUp();
        setNames("S3NAME = 'Third'");
    }
    frmExportWLT& openWlt(int option = 0)
    {
        frmExportWLT& w = load<frmExportWLT>();
        platform::setOptionValue(w.Option1(option), true);
        return w;
    }
};

TEST_F(WltWindowTest, WritesTheScheduleAndCloses)
{
    setCount(2000);
    frmExportWLT& w = openWlt(0);
    EXPECT_EQ(w.Caption(), "WLT Export Wizard");
    EXPECT_EQ(w.Option1(0)->text(), "Office fee");
    seam.answerFileDialog(target("fees.txt"));
    seam.expectMsgBox("File exported successfully", vbOKOnly);
    w.Command1(1)->click();
    // The fixture's code 00100 holds 10.00 and its 26 row 1.25, so one line carries 1000 and 125.
    // Count 2000 proposes WLT000.txt and becomes 2001 once the file is written.
    EXPECT_EQ(QString::fromLatin1(bytes(target("fees.txt"))), "00100    1000     125\r\n");
    const auto saves = seam.calls("FileSave");
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].text, "WLT000.txt");
    EXPECT_EQ(saves[0].title, "Select the path to export to.");
    EXPECT_EQ(saves[0].detail, "Text (*.txt)|*.txt @ " + folder.path());
    EXPECT_EQ(count(), 2001);
    EXPECT_FALSE(forms().isLoaded<frmExportWLT>());
    EXPECT_EQ(seam.mousePointer(), vbDefault);
}

TEST_F(WltWindowTest, ProposedNamesAndCounts)
{
    QTemporaryDir exports;
    struct Case {
        qint64 count;
        QString exportPath;
        QString proposed;
        qint64 next;
    };
    // The proposed name takes the count's last three digits, behind the export path unless that is
    // "(Default)", where the name stands bare. After 2001 the count wraps to 1001.
    const Case cases[] = {
        {1234, exports.path() + "/", exports.path() + "/WLT234.txt", 1235},
        {2000, "(Default)", "WLT000.txt", 2001},
        {2001, "(Default)", "WLT001.txt", 1001},
    };
    for (const Case& c : cases) {
        setCount(c.count);
        db().Execute("UPDATE PARMS_CL SET exportpath = ?", {c.exportPath});
        frmExportWLT& w = openWlt();
        seam.answerFileDialog(target(QString("w%1.txt").arg(c.count)));
        seam.expectMsgBox("File exported successfully", vbOKOnly);
        w.Command1(1)->click();
        EXPECT_EQ(seam.calls("FileSave").back().text, c.proposed);
        EXPECT_EQ(count(), c.next);
        settle();
    }
    // Cancel: no message, the window closes, the count stays.
    frmExportWLT& w = openWlt();
    seam.cancelFileDialog();
    w.Command1(1)->click();
    EXPECT_FALSE(forms().isLoaded<frmExportWLT>());
    EXPECT_EQ(count(), 1001);
}

// Only the dialog's Cancel closes the window quietly: another failure of the dialog is told as the export's
// error, and nothing is written under the name proposed, nor the number spent.
TEST_F(WltWindowTest, ADialogFailureOtherThanCancelIsToldAndNothingIsWritten)
{
    class FailingDialog : public ScriptedSeam {
    public:
        bool ShowFileDialog(platform::FileDialogKind, platform::FileDialogState&) override
        {
            throw dao::Error(dao::errPathAccess, QStringLiteral("Path/File access error: '/home/u'"));
        }
    } failing;
    setCount(2000);
    frmExportWLT& w = openWlt();
    // The throwing seam stands in for the fixture's only during the click. The previous one is
    // restored before checking that every scripted answer was used. The message reports the thrown
    // error by its number.
    platform::Seam* const previous = platform::setSeam(&failing);
    failing.expectMsgBox("Errors Occured during export attempt: 75", vbOKOnly);
    w.Command1(1)->click();
    EXPECT_EQ(failing.mousePointer(), vbDefault);
    platform::setSeam(previous);
    failing.verifyNothingLeft();
    EXPECT_FALSE(QFile::exists(folder.file("WLT000.txt")));
    EXPECT_EQ(count(), 2000);
}

// The main database and the templates are never replaced, by their own paths or through a linked folder: the
// window stays open for another name and the number is not spent.
TEST_F(WltWindowTest, TheProgramsOwnFilesAreNoTargets)
{
    QTemporaryDir links;
    const QString linked = links.filePath("linked");
    // The symlink gives a second path into the program folder, so own files are offered both by
    // their real path and through the link, and each must be refused.
    ASSERT_EQ(::symlink(QFile::encodeName(folder.path()).constData(), QFile::encodeName(linked).constData()), 0);
    const QByteArray before = bytes(folder.file("export.mdb"));
    setCount(1234);
    for (const QString& path :
         {folder.mainDb(), linked + "/kelva.mdb", folder.file("export.mdb"), linked + "/KVDIS.TXT"}) {
        frmExportWLT& w = openWlt();
        seam.answerFileDialog(path);
        seam.expectMsgBox(
            path + " is one of KELVA Morvex's own files and cannot be replaced.  Please choose another name.",
            vbOKOnly);
        w.Command1(1)->click();
        EXPECT_TRUE(forms().isLoaded<frmExportWLT>());
        EXPECT_EQ(count(), 1234);
        EXPECT_EQ(seam.mousePointer(), vbDefault);
    }
    EXPECT_EQ(bytes(folder.file("export.mdb")), before);
    // Still the database in use.
    EXPECT_EQ(g().MainDb.scalar("SELECT COUNT(*) FROM PARMS_CL").toLongLong(), 1);
}

TEST_F(WltWindowTest, OverwriteOnAFullDiskKeepsTheOldFile)
{
    FullDisk disk;
    REQUIRE_MOUNTED(disk);
    const QByteArray old = "an earlier fee file";
    disk.put("fees.txt", old);
    disk.fill();
    frmExportWLT& w = openWlt();
    seam.answerFileDialog(disk.file("fees.txt"));
    seam.answerMsgBox(vbOK);
    w.Command1(1)->click();
    EXPECT_TRUE(seam.messages().last().startsWith("Error writing Text File -> ")) << qPrintable(seam.messages().last());
    EXPECT_EQ(bytes(disk.file("fees.txt")), old);
    // Only the old file remains: the failed write leaves no partial or side file on the disk.
    EXPECT_EQ(disk.files(), QStringList{"fees.txt"});
    EXPECT_EQ(seam.mousePointer(), vbDefault);
    ASSERT_TRUE(w.Unload());
    settle();
    // With space again, a new window writes under the same name, so the failure left nothing
    // behind to block it.
    disk.empty();
    frmExportWLT& again = openWlt();
    seam.answerFileDialog(disk.file("fees.txt"));
    seam.expectMsgBox("File exported successfully", vbOKOnly);
    again.Command1(1)->click();
    EXPECT_EQ(QString::fromLatin1(bytes(disk.file("fees.txt"))), "00100    1000     125\r\n");
    EXPECT_EQ(disk.files(), QStringList{"fees.txt"});
}

}  // namespace
