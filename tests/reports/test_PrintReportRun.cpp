#include "reports/PrintReportFixture.h"

#include "support/PrintServer.h"
#include "support/StandardError.h"

#include "platform/seam/ReportPrint.h"

namespace {

using platform::forms;
using platform::setText;

TEST_F(PrintReportTest, LastPrintIsStoredBeforeThePrompt)
{
    oneRow("Tag = '+'");
    frmReportz& w = builder({0, 1, 2});
    seam.expectMsgBox("1 pages will be printed. Continue with printing?", vbOKCancel, vbCancel, kTitle);
    const std::size_t before = seam.printer().printedPages().size();
    w.btn(1)->click();
    EXPECT_EQ(parms("Last_Print").toString(), "00000,ZZZZZZ,0,Code,Description,Non Facility Participating Fee");
    EXPECT_EQ(seam.printer().printedPages().size(), before);
    EXPECT_TRUE(w.btn(1)->isEnabled());

    platform::setCheckValue(w.chk, 1);
    seam.printer().setOrientation(2);
    seam.expectMsgBox("1 pages will be printed. Continue with printing?", vbOKCancel, vbCancel, kTitle);
    w.btn(1)->click();
    EXPECT_EQ(parms("Last_Print").toString(), "Tag,Tag,1,Code,Description,Non Facility Participating Fee");

    // A bound holding an apostrophe is a value, not SQL.
    platform::setCheckValue(w.chk, 0);
    seam.printer().setOrientation(1);
    setText(w.txt(0), "9921'");
    seam.expectMsgBox("1 pages will be printed. Continue with printing?", vbOKCancel, vbCancel, kTitle);
    w.btn(1)->click();
    EXPECT_EQ(parms("Last_Print").toString(), "9921',ZZZZZZ,0,Code,Description,Non Facility Participating Fee");
}

TEST_F(PrintReportTest, EndsOfARun)
{
    keepRows(120);
    frmReportz& w = builder({0, 2});
    // No rows.
    setText(w.txt(0), "ZZZZZ");
    seam.expectMsgBox("No records found with your selections", vbOKOnly);
    w.btn(1)->click();
    EXPECT_TRUE(w.btn(1)->isEnabled());
    setText(w.txt(0), "00000");

    // The printer fails when page 3 starts: the document is given up whole, so no page of it was printed.
    seam.printer().failAtPage(3);
    seam.expectMsgBox("3 pages will be printed. Continue with printing?", vbOKCancel, vbOK, kTitle);
    seam.answerPrinterDialog(true);
    seam.expectMsgBox("0 pages were printed.", vbOKOnly, vbOK, kTitle);
    w.btn(1)->click();
    seam.printer().failAtPage(0);
    EXPECT_TRUE(w.btn(1)->isEnabled());
    EXPECT_EQ(platform::busyCount(), 0);

    // A failing query: its description, through the command's trap.
    g().CurSesTab = "NO_SUCH_TABLE";
    seam.answerMsgBox(vbOK);
    w.btn(1)->click();
    EXPECT_TRUE(seam.messages().last().contains("NO_SUCH_TABLE", Qt::CaseInsensitive));
    EXPECT_TRUE(w.btn(1)->isEnabled());
    EXPECT_EQ(platform::busyCount(), 0);
}

// The print server refuses the whole document: nothing was printed, and that is said as a failure naming the
// printer and the server's cause.
TEST_F(PrintReportTest, ADocumentTheQueueRefusesIsSaidToHavePrintedNothing)
{
    PrintServer* server = nullptr;
    REQUIRE_PRINT_SERVER(server);
    keepRows(120);
    frmReportz& w = builder({0, 2});
    seam.printOnSystemPrinters();
    seam.expectMsgBox("3 pages will be printed. Continue with printing?", vbOKCancel, vbOK, kTitle);
    seam.choosePrinter(PrintServer::kRefusing);
    seam.expectMsgBox(
        "The printer Refusing refused the report; nothing was printed.\n\nThe print server says: "
        "Destination \"Refusing\" is not accepting jobs.",
        vbOKOnly + vbCritical, vbOK, kTitle);
    w.btn(1)->click();
    EXPECT_TRUE(w.btn(1)->isEnabled());
    EXPECT_EQ(platform::busyCount(), 0);
}

// A report that fails between its pages on a system printer is given up where it stands: no job reaches the queue,
// the clerk is not told of pages that never came out, and the next report prints whole.
TEST_F(PrintReportTest, AReportThatFailsBetweenItsPagesSendsTheQueueNothing)
{
    PrintServer* server = nullptr;
    REQUIRE_PRINT_SERVER(server);
    keepRows(120);
    frmReportz& w = builder({0, 2});
    const QString prompt = "3 pages will be printed. Continue with printing?";
    server->reset();
    seam.printOnSystemPrinters();
    seam.printer().failAtPage(3);
    seam.expectMsgBox(prompt, vbOKCancel, vbOK, kTitle);
    seam.choosePrinter(PrintServer::kA4);
    seam.expectMsgBox("0 pages were printed.", vbOKOnly, vbOK, kTitle);
    w.btn(1)->click();
    seam.verifyNothingLeft();
    seam.printer().failAtPage(0);
    EXPECT_EQ(server->jobs(PrintServer::kA4), QStringList());
    EXPECT_TRUE(w.btn(1)->isEnabled());
    EXPECT_EQ(platform::busyCount(), 0);

    seam.printOnSystemPrinters();
    seam.expectMsgBox(prompt, vbOKCancel, vbOK, kTitle);
    seam.choosePrinter(PrintServer::kA4);
    seam.expectMsgBox("3 pages were printed.", vbOKOnly, vbOK, kTitle);
    w.btn(1)->click();
    seam.verifyNothingLeft();
    EXPECT_EQ(server->jobs(PrintServer::kA4).size(), 1);
    EXPECT_EQ(pdftext::pageCount(server->printed(PrintServer::kA4)), 3);
}

// A print server without printers: the clerk reads so in plain words, never that pages were printed, and may
// write the report to a PDF file instead (No prints nothing and says nothing more); queues that all go while the
// printer dialog is open print nothing, and that is said. Nothing reaches standard error.
TEST_F(PrintReportTest, WithoutAnyPrinterTheClerkIsToldAndOfferedAPdfFile)
{
    PrintServer* server = nullptr;
    REQUIRE_PRINT_SERVER(server);
    keepRows(120);
    frmReportz& w = builder({0, 2});
    QTemporaryDir dir;
    seam.printOnSystemPrinters();
    StandardError err;
    const QString prompt = "3 pages will be printed. Continue with printing?";
    seam.expectMsgBox(prompt, vbOKCancel, vbOK, kTitle);
    seam.choosePrinter(PrintServer::kA4, [&] { ASSERT_TRUE(server->removeEveryQueue()); });
    seam.expectMsgBox("No printer is set up on this computer; nothing was printed.", vbOKOnly + vbCritical, vbOK,
                      kTitle);
    w.btn(1)->click();
    seam.verifyNothingLeft();

    seam.printOnSystemPrinters();
    seam.expectMsgBox(prompt, vbOKCancel, vbOK, kTitle);
    seam.expectMsgBox(platform::kNoPrinterPdf, vbYesNo + vbExclamation, vbNo);
    w.btn(1)->click();
    seam.verifyNothingLeft();

    seam.expectMsgBox(prompt, vbOKCancel, vbOK, kTitle);
    seam.expectMsgBox(platform::kNoPrinterPdf, vbYesNo + vbExclamation, vbYes);
    seam.answerFileDialog(dir.filePath("fees"));
    seam.expectMsgBox("3 pages were printed.\n\nThe report was written to " + dir.filePath("fees.pdf") + ".", vbOKOnly,
                      vbOK, kTitle);
    w.btn(1)->click();
    seam.verifyNothingLeft();
    EXPECT_EQ(pdftext::pageCount(dir.filePath("fees.pdf")), 3);
    EXPECT_TRUE(w.btn(1)->isEnabled());
    EXPECT_EQ(platform::busyCount(), 0);
    EXPECT_EQ(err.written().toStdString(), "");
}

// A PDF file the disk does not take whole, or whose pages fail, replaces nothing: the file that was there stays
// byte for byte, nothing is left beside it, and the clerk reads why instead of the pages printed.
TEST_F(PrintReportTest, APdfNotWrittenWholeLeavesTheFileThatWasThere)
{
    struct Case {
        const char* name;
        qint64 roomLeft;  // -1: the disk keeps its room
        int failAtPage;
    };
    for (const Case& c : {Case{"nearly full disk", 16 * 1024, 0}, Case{"page 3 fails", -1, 3}}) {
        SCOPED_TRACE(c.name);
        FullDisk disk;
        REQUIRE_MOUNTED(disk);
        const QByteArray old = "%PDF-1.4 the report printed last month";
        disk.put("old.pdf", old);
        if (c.roomLeft >= 0)
            disk.leave(c.roomLeft);
        const QString path = disk.file("old.pdf");
        frmReportz& w = builder({0, 1, 2});
        seam.printer().setPdfTarget(true);
        seam.printer().failAtPage(c.failAtPage);
        seam.answerMsgBox(vbOK);
        seam.answerFileDialog(path);
        seam.expectMsgBox(path + " already exists.\nDo you want to replace it?",
                          vbYesNo + vbExclamation + vbDefaultButton2, vbYes, QString("Confirm Save As"));
        seam.expectMsgBox(c.roomLeft >= 0 ? "Not enough space on disk to write '" + path + "'."
                                          : "The report could not be written to " + path + ".",
                          vbOKOnly + vbExclamation, vbOK, kTitle);
        w.btn(1)->click();
        seam.verifyNothingLeft();
        seam.printer().failAtPage(0);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), old);
        EXPECT_EQ(disk.files(), QStringList{"old.pdf"});
        EXPECT_TRUE(w.btn(1)->isEnabled());
        EXPECT_EQ(platform::busyCount(), 0);
        w.Unload();
    }
}

// Cancel (or Escape) in the printer dialog ends the run wherever the report was opened from: nothing is printed,
// no further message, the Print button is back and the pointer normal; the last report is still remembered.
TEST_F(PrintReportTest, CancelInThePrinterDialogPrintsNothing)
{
    struct Case {
        const char* name;
        std::function<void()> open;  // opens the builder, which the scripted modal show drives
        bool printerSetupFirst;      // Printer Setup used before Print
    };
    const Case cases[] = {
        {"custom report from the Reports menu", [this] { main->mnuReports_Click(14); }, false},
        {"preselected report from the Reports menu", [this] { main->mnuReports_Click(0); }, false},
        {"preselected report through the chooser",
         [this] {
             frmReports& chooser = load<frmReports>();
             chooser.Show();
             chooser.rptopt(4)->click();
             chooser.Command1->click();
             chooser.Command2->click();
         },
         false},
        {"custom report after Printer Setup", [this] { main->mnuReports_Click(14); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool ran = false;
        seam.onModal<frmReportz>([&](frmReportz& w) {
            ran = true;
            setText(w.txt(0), "99201");
            setText(w.txt(1), "ZZZZZ");
            if (c.printerSetupFirst) {
                seam.choosePrinter("Office Laser");
                w.btn(2)->click();
            }
            seam.answerMsgBox(vbOK);
            seam.answerPrinterDialog(false);
            w.btn(1)->click();
            EXPECT_TRUE(w.btn(1)->isEnabled());
            EXPECT_EQ(platform::busyCount(), 0);
            EXPECT_TRUE(parms("Last_Print").toString().startsWith("99201,ZZZZZ,"));
            w.btn(0)->click();
        });
        const QStringList before = seam.messages();
        const std::size_t dialogsBefore = seam.calls("PrinterDialog").size();
        c.open();
        settle();
        ASSERT_TRUE(ran);
        EXPECT_EQ(seam.calls("PrinterDialog").size() - dialogsBefore, c.printerSetupFirst ? 2u : 1u);
        const QStringList shown = seam.messages().mid(before.size());
        ASSERT_EQ(shown.size(), 1) << shown.join(" | ").toStdString();
        EXPECT_TRUE(shown[0].endsWith(" pages will be printed. Continue with printing?")) << shown[0].toStdString();
        EXPECT_TRUE(seam.printer().printedPages().empty());
        EXPECT_FALSE(QFileInfo::exists(seam.printer().outputFile()));
        seam.verifyNothingLeft();
    }
}

TEST_F(PrintReportTest, OppsPrintsTheViewsAmountsForTheLocality)
{
    // The view follows the session's locality: the report prints the rows of the one it stores.
    platform::setComboText(main->cmboCurrentView, "KELVA OPPS");
    settle();
    const auto expected = db().scalar(
        "SELECT NFTTOTAL FROM DATAOPPSVIEW AS v, PARMS_CL AS p WHERE v.carrier = p.CARRIER "
        "AND v.locality = p.Loc AND v.CPT = '12387'");
    ASSERT_FALSE(expected.isNull());
    frmReportz& w = builder({0, 2});
    setText(w.txt(0), "12387");
    setText(w.txt(1), "12387");
    const auto pages = print(w, 1);
    EXPECT_EQ(pages[0][kFirstRow].mid(10).trimmed(), QString::number(expected.toDouble(), 'f', 2));
}

}  // namespace
