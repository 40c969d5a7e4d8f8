#include "reports/PrintReportFixture.h"

#include "reports/SelectPrinter.h"
#include "support/PrintServer.h"

#include "platform/seam/ReportPrint.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

using platform::forms;
using platform::setText;

class PdfTargetTest : public PrintReportTest {
protected:
    SelectPrinter& settings() { return load<SelectPrinter>(); }
    static QStringList targets(const SelectPrinter& s)
    {
        QStringList out;
        for (int i = 0; i < s.Combo1->count(); ++i)
            out << s.Combo1->itemText(i);
        return out;
    }
    QTemporaryDir dir;
};

// Without a printer the settings offer a PDF file and the report is written to the file the person names.
TEST_F(PdfTargetTest, WithoutAPrinterTheReportGoesToAPdfFile)
{
    keepRows(60);
    SelectPrinter& s = settings();
    EXPECT_EQ(targets(s), QStringList({"PDF File"}));
    EXPECT_EQ(s.Combo1->currentText(), "PDF File");
    s.Command1->click();
    ASSERT_TRUE(seam.printer().PdfTarget());

    frmReportz& w = builder({0, 2});
    seam.expectMsgBox("2 pages will be printed. Continue with printing?", vbOKCancel, vbOK, kTitle);
    seam.answerFileDialog(dir.filePath("fees"));
    seam.expectMsgBox("2 pages were printed.\n\nThe report was written to " + dir.filePath("fees.pdf") + ".", vbOKOnly,
                      vbOK, kTitle);
    w.btn(1)->click();
    EXPECT_TRUE(seam.calls("PrinterDialog").empty());
    const auto save = seam.calls("FileSave");
    ASSERT_EQ(save.size(), 1u);
    EXPECT_EQ(save[0].title, "Save Report As PDF");
    EXPECT_TRUE(save[0].detail.startsWith("PDF (*.pdf)|*.pdf"));
    EXPECT_EQ(pdftext::pageCount(dir.filePath("fees.pdf")), 2);
    EXPECT_EQ(pdftext::filledLines(pdftext::page(dir.filePath("fees.pdf"), 2)).back(), "Page 2");

    // Cancelling the file's name prints nothing and says nothing more.
    seam.expectMsgBox("2 pages will be printed. Continue with printing?", vbOKCancel, vbOK, kTitle);
    seam.cancelFileDialog();
    const std::size_t before = seam.printer().printedPages().size();
    w.btn(1)->click();
    EXPECT_EQ(seam.printer().printedPages().size(), before);
    EXPECT_TRUE(w.btn(1)->isEnabled());
    EXPECT_EQ(platform::busyCount(), 0);
}

// The file a report goes to is the name typed with ".pdf" added; the question about replacing a file, if any, is
// about that file, and the end message names it. No to the question shows the dialog again.
TEST_F(PdfTargetTest, TheQuestionAndTheMessageNameTheFileWritten)
{
    oneRow();
    seam.printer().setPdfTarget(true);
    frmReportz& w = builder({0, 2});
    struct Case {
        const char* typed;
        const char* written;
        bool exists;        // the written file is there before
        bool replace;       // the answer to the question
        const char* other;  // a file of the typed name that must stay as it was
    };
    const Case cases[] = {
        {"rpt7", "rpt7.pdf", true, true, nullptr},
        {"rpt7", "rpt7.pdf", true, false, nullptr},
        {"exportpre6.xls", "exportpre6.xls.pdf", false, false, "exportpre6.xls"},
        {"Fees.PDF", "Fees.PDF", false, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        QTemporaryDir folder;
        const QString written = folder.filePath(c.written);
        for (const char* name : {c.exists ? c.written : nullptr, c.other})
            if (name) {
                QFile f(folder.filePath(name));
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write("kept");
            }
        seam.expectMsgBox("1 pages will be printed. Continue with printing?", vbOKCancel, vbOK, kTitle);
        seam.answerFileDialog(folder.filePath(c.typed));
        if (c.exists)
            seam.expectMsgBox(written + " already exists.\nDo you want to replace it?",
                              vbYesNo + vbExclamation + vbDefaultButton2, c.replace ? vbYes : vbNo,
                              QString("Confirm Save As"));
        if (c.exists && !c.replace) {
            seam.cancelFileDialog();
        } else {
            seam.expectMsgBox("1 pages were printed.\n\nThe report was written to " + written + ".", vbOKOnly, vbOK,
                              kTitle);
        }
        w.btn(1)->click();
        seam.verifyNothingLeft();
        const auto save = seam.calls("FileSave");
        EXPECT_FALSE(save.back().flags & cdlOFNOverwritePrompt);
        auto bytes = [&](const QString& name) {
            QFile f(folder.filePath(name));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        if (c.exists && !c.replace) {
            EXPECT_EQ(bytes(c.written), "kept");
        } else {
            EXPECT_EQ(pdftext::pageCount(written), 1);
        }
        if (c.other) {
            EXPECT_EQ(bytes(c.other), "kept");
        }
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), c.other ? 2 : 1);
    }
}

// With printers the PDF file stands beside them; the target chosen is the one the reports print on.
TEST_F(PdfTargetTest, ThePdfFileStandsBesideThePrinters)
{
    seam.setPrinterNames({"Office", "Front Desk"});
    SelectPrinter& s = settings();
    EXPECT_EQ(targets(s), QStringList({"Office", "Front Desk", "PDF File"}));
    EXPECT_EQ(s.Combo1->currentText(), "Office");
    s.Combo1->setCurrentIndex(2);
    s.Command1->click();
    EXPECT_TRUE(seam.printer().PdfTarget());

    SelectPrinter& again = settings();
    EXPECT_EQ(again.Combo1->currentText(), "PDF File");
    again.Combo1->setCurrentText("Front Desk");
    again.Command1->click();
    EXPECT_FALSE(seam.printer().PdfTarget());
    EXPECT_EQ(seam.printer().PrinterName(), "Front Desk");
}

// Landscape chosen at "Printer Setup" holds for a report written to a PDF file chosen afterwards in the print
// settings: the file's sheets are landscape, and the report is remembered so.
TEST_F(PdfTargetTest, ALandscapeReportWrittenToAPdfFile)
{
    keepRows(60);
    seam.setPrinterNames({"PDF"});
    frmReportz& w = builder({0, 1, 2});
    seam.choosePageLayout(2);
    w.btn(2)->click();  // Printer Setup
    SelectPrinter& s = settings();
    s.Combo1->setCurrentText("PDF File");
    s.Command1->click();
    seam.expectMsgBox("2 pages will be printed. Continue with printing?", vbOKCancel, vbOK, kTitle);
    seam.answerFileDialog(dir.filePath("fees"));
    seam.expectMsgBox("2 pages were printed.\n\nThe report was written to " + dir.filePath("fees.pdf") + ".", vbOKOnly,
                      vbOK, kTitle);
    w.btn(1)->click();
    const QString info = pdftext::run(QStringLiteral("pdfinfo"), {dir.filePath("fees.pdf")});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+792 x 612 pts")))) << qPrintable(info);
    EXPECT_TRUE(parms("Last_Print").toString().startsWith("00000,ZZZZZZ,1,"));
}

// The printer chosen last decides, wherever it was chosen: the printer dialog (Printer Setup or the one a print
// shows) and "Print To:" show and change the same choice, and the report goes to it.
TEST_F(PdfTargetTest, ThePrinterChosenLastIsTheOneBothShow)
{
    PrintServer* server = nullptr;
    REQUIRE_PRINT_SERVER(server);
    seam.printOnSystemPrinters();
    keepRows(1);
    SelectPrinter& s = settings();
    s.Combo1->setCurrentText("PDF File");
    s.Command1->click();

    frmReportz& w = builder({0});
    seam.choosePrinter(PrintServer::kA4);
    w.btn(2)->click();  // Printer Setup
    EXPECT_FALSE(seam.printer().PdfTarget());
    EXPECT_EQ(seam.printer().PrinterName(), PrintServer::kA4);
    EXPECT_EQ(settings().Combo1->currentText(), PrintServer::kA4);
    forms().get<SelectPrinter>().Unload();

    SelectPrinter& again = settings();
    again.Combo1->setCurrentText(PrintServer::kLetter);
    again.Command1->click();
    EXPECT_EQ(seam.printer().PrinterName(), PrintServer::kLetter);
    // The print shows the printer dialog (on SheetLetter); choosing SheetA4 there, the report goes to SheetA4, and
    // so does the next one.
    seam.expectMsgBox("1 pages will be printed. Continue with printing?", vbOKCancel, vbOK, kTitle);
    seam.choosePrinter(PrintServer::kA4);
    seam.expectMsgBox("1 pages were printed.", vbOKOnly, vbOK, kTitle);
    w.btn(1)->click();
    EXPECT_EQ(seam.printer().PrinterName(), PrintServer::kA4);
    EXPECT_EQ(settings().Combo1->currentText(), PrintServer::kA4);
    seam.verifyNothingLeft();
    EXPECT_TRUE(pdftext::page(server->printed(PrintServer::kA4), 1).contains("Page 1"));
    EXPECT_EQ(server->printed(PrintServer::kLetter), QString());
    server->reset();
}

// A printer that was never given a target, on a system without printers: the clerk is told so, and Yes prints into
// a PDF file, that time only: the next print asks again.
TEST_F(PrintReportTest, WithNoPrinterAtAllThePrintOffersThePdfFile)
{
    QTemporaryDir dir;
    oneRow();
    seam.printer().setOutputFile(QString());
    frmReportz& w = builder({0, 2});
    seam.expectMsgBox("1 pages will be printed. Continue with printing?", vbOKCancel, vbOK, kTitle);
    seam.expectMsgBox(platform::kNoPrinterPdf, vbYesNo + vbExclamation, vbYes);
    seam.answerFileDialog(dir.filePath("one.pdf"));
    seam.expectMsgBox("1 pages were printed.\n\nThe report was written to " + dir.filePath("one.pdf") + ".", vbOKOnly,
                      vbOK, kTitle);
    w.btn(1)->click();
    seam.verifyNothingLeft();
    EXPECT_FALSE(seam.printer().PdfTarget());
    ASSERT_EQ(pdftext::pageCount(dir.filePath("one.pdf")), 1);
    EXPECT_TRUE(pdftext::page(dir.filePath("one.pdf"), 1).contains("99213"));

    seam.expectMsgBox("1 pages will be printed. Continue with printing?", vbOKCancel, vbOK, kTitle);
    seam.expectMsgBox(platform::kNoPrinterPdf, vbYesNo + vbExclamation, vbNo);
    w.btn(1)->click();
    seam.verifyNothingLeft();
    EXPECT_TRUE(seam.calls("PrinterDialog").empty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"one.pdf"});
}

}  // namespace
