#include "platform/seam/FeeReport.h"
#include "support/PdfText.h"
#include "support/PrintServer.h"
#include "support/SeamTest.h"

#include "platform/files/ownfiles.h"
#include "platform/report/ReportDocument.h"
#include "platform/seam/Printer.h"
#include "platform/seam/QtSeam.h"
#include "platform/seam/ReportPrint.h"

#include <functional>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPrintDialog>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QPrintPreviewWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>

namespace {

using platform::report::Control;
using platform::report::Design;
using platform::report::Document;
using platform::report::Kind;

class ReportPrintTest : public SeamTest {
protected:
    QTemporaryDir dir;
};

// The Print of a report's preview prints as every print of the program does: on the printer chosen in the
// seam's printer dialog, or into the PDF file named in the seam's save dialog; a cancel ends it with nothing
// printed.
TEST_F(ReportPrintTest, PreviewPrintGoesToThePrinterOrPdfFileChosenThroughTheSeam)
{
    const auto report = feeReport();
    struct Case {
        const char* name;
        std::function<void(ScriptedSeam&, const QString& folder)> script;
        bool printed;
        const char* pdf;      // the file that holds the report afterwards, in the folder; empty: the printer's
        bool sent = printed;  // the document reached the printer (which may refuse it)
    };
    const Case cases[] = {
        {"on the printer chosen", [](ScriptedSeam& s, const QString&) { s.choosePrinter("PDF2"); }, true, ""},
        {"printer dialog cancelled", [](ScriptedSeam& s, const QString&) { s.answerPrinterDialog(false); }, false,
         nullptr},
        {"to a PDF file",
         [](ScriptedSeam& s, const QString& folder) {
             s.printer().setPdfTarget(true);
             s.answerFileDialog(folder + "/fees");
             s.expectMsgBox("The report was written to " + folder + "/fees.pdf.", vbOKOnly);
         },
         true, "fees.pdf"},
        {"to a PDF file that is there",
         [](ScriptedSeam& s, const QString& folder) {
             s.printer().setPdfTarget(true);
             QFile old(folder + "/fees.pdf");
             old.open(QIODevice::WriteOnly);
             old.write("old");
             old.close();
             s.answerFileDialog(folder + "/fees");
             s.expectMsgBox(folder + "/fees.pdf already exists.\nDo you want to replace it?",
                            vbYesNo + vbExclamation + vbDefaultButton2, vbYes, QString("Confirm Save As"));
             s.expectMsgBox("The report was written to " + folder + "/fees.pdf.", vbOKOnly);
         },
         true, "fees.pdf"},
        {"PDF file not named",
         [](ScriptedSeam& s, const QString&) {
             s.printer().setPdfTarget(true);
             s.cancelFileDialog();
         },
         false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedSeam s;
        s.setPrinterNames({"PDF", "PDF2"});
        QTemporaryDir folder;
        c.script(s, folder.path());
        EXPECT_EQ(platform::printPreviewedReport(s, *report), c.printed);
        s.verifyNothingLeft();
        const QString pdf = c.pdf && *c.pdf ? folder.filePath(c.pdf) : s.printer().outputFile();
        if (c.sent) {
            EXPECT_EQ(pdftext::pageCount(pdf), 1);
            EXPECT_TRUE(pdftext::page(pdf, 1).contains("99203"));
        } else {
            EXPECT_FALSE(pdftext::page(pdf, 1).contains("99203"));
        }
        if (c.pdf && *c.pdf) {
            EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{c.pdf});
        }
    }
}

// A print server's refusal is told for its own job only: a later print that fails for another cause says that
// cause, not the refusal of the print before it.
TEST_F(ReportPrintTest, APrintersRefusalIsToldForItsOwnJobOnly)
{
    PrintServer* server = nullptr;
    REQUIRE_PRINT_SERVER(server);
    const auto report = feeReport();
    seam.printOnSystemPrinters();
    seam.choosePrinter(PrintServer::kRefusing);
    seam.expectMsgBox(
        "The printer Refusing refused the report; nothing was printed.\n\nThe print server says: "
        "Destination \"Refusing\" is not accepting jobs.",
        vbOKOnly + vbCritical);
    EXPECT_FALSE(platform::printPreviewedReport(seam, *report));
    // Then into a PDF file the writer refuses: a link to the program itself.
    seam.printer().setPdfTarget(true);
    const QString link = dir.filePath("report.pdf");
    ASSERT_TRUE(QFile::link(QCoreApplication::applicationFilePath(), link));
    seam.answerFileDialog(link);
    seam.expectMsgBox(QDir::toNativeSeparators(link) + " already exists.\nDo you want to replace it?",
                      vbYesNo + vbExclamation + vbDefaultButton2, vbYes, QString("Confirm Save As"));
    seam.expectMsgBox(ownfiles::targetRefusal(link), vbOKOnly);
    EXPECT_FALSE(platform::printPreviewedReport(seam, *report));
}

// The fee report shown in the program's real preview window, whose Print `press` finds and presses once (true
// when it did). Any other dialog that comes up is one of Qt's own print path (its print dialog, its "Export to
// PDF" file box): it is closed and counted. The preview is closed after ten seconds at the latest.
struct PreviewPress {
    bool pressed = false;
    bool qtPrintDialog = false;
};

PreviewPress showPreviewAndPressPrint(const std::function<bool(QDialog&)>& press)
{
    PreviewPress result;
    QElapsedTimer waited;
    waited.start();
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* dialog = qobject_cast<QDialog*>(modal);
        QDialog* preview = dialog && dialog->findChild<QPrintPreviewWidget*>() ? dialog : nullptr;
        if (dialog && !preview) {
            result.qtPrintDialog = true;
            dialog->reject();
            return;
        }
        if (!preview)
            return;
        if (!result.pressed)
            result.pressed = press(*preview);
        else if (waited.elapsed() > 10000)
            preview->reject();
    });
    poll.start();
    platform::QtSeam().PreviewReport("Fee Report", feeReport(), true);
    poll.stop();
    return result;
}

// Every tool of the preview window, clicked in turn: only its Print prints, and through the seam (here cancelled);
// none opens a dialog of Qt's own print path, and none turns the pages, whose paper is the report's design.
TEST_F(ReportPrintTest, NoToolOfThePreviewReachesAPrintPathOfQtsOwn)
{
    seam.answerPrinterDialog(false);
    QStringList clicked;
    const PreviewPress run = showPreviewAndPressPrint([&](QDialog& preview) {
        // Wide enough for the whole tool bar, as on the clerk's screen.
        if (preview.width() < 1400)
            preview.resize(1400, 800);
        std::vector<QToolButton*> tools;
        QToolButton* close = nullptr;
        for (QToolButton* button : preview.findChildren<QToolButton*>())
            if (button->defaultAction() && button->isVisible()) {
                if (button->defaultAction()->text() == "Close")
                    close = button;
                else
                    tools.push_back(button);
            }
        if (tools.empty())
            return false;
        // Clicked from the event loop: the poll goes on while what a click opens waits.
        QTimer::singleShot(0, &preview, [&clicked, tools, close, &preview] {
            for (QToolButton* tool : tools) {
                clicked << tool->defaultAction()->text();
                QTest::mouseClick(tool, Qt::LeftButton);
                QCoreApplication::processEvents();
            }
            if (close)
                QTest::mouseClick(close, Qt::LeftButton);
            else
                preview.reject();
        });
        return true;
    });
    EXPECT_TRUE(run.pressed);
    EXPECT_FALSE(run.qtPrintDialog) << "a dialog of Qt's own print path was shown";
    EXPECT_TRUE(clicked.contains("Print")) << qPrintable(clicked.join(", "));
    // Turning the pages would change neither the preview nor the paper: no tool offers it.
    EXPECT_FALSE(clicked.contains("Portrait") || clicked.contains("Landscape")) << qPrintable(clicked.join(", "));
    EXPECT_GE(clicked.size(), 10) << qPrintable(clicked.join(", "));
    EXPECT_EQ(seam.calls("PrinterDialog").size(), 1u);
}

// The preview window's own Print button: it asks the installed seam, and no dialog of Qt's own print path
// (its print dialog with a file box) is ever shown.
TEST_F(ReportPrintTest, ThePreviewWindowsPrintButtonAsksTheSeam)
{
    seam.setPrinterNames({"PDF", "PDF2"});
    seam.choosePrinter("PDF2");
    const PreviewPress run = showPreviewAndPressPrint([](QDialog& preview) {
        for (QAction* action : preview.findChildren<QAction*>())
            if (action->text() == "Print") {
                QTimer::singleShot(0, action, &QAction::trigger);
                return true;
            }
        return false;
    });
    EXPECT_TRUE(run.pressed);
    EXPECT_FALSE(run.qtPrintDialog) << "Qt's own print dialog was shown";
    EXPECT_EQ(seam.calls("PrinterDialog").size(), 1u);
    EXPECT_EQ(seam.printer().PrinterName(), "PDF2");
    EXPECT_TRUE(pdftext::page(seam.printer().outputFile(), 1).contains("99203"));
}

class QueueRefusalTest : public PrintServerTest {};

// Jobs sent to the print server's queues: one that refuses jobs is told in the server's words, and the next job,
// to a queue that takes it, is not taken for refused.
TEST_F(QueueRefusalTest, ARefusalIsToldForItsOwnJobOnly)
{
    const auto report = feeReport();
    platform::Printer printer;
    printer.setPrinterName(PrintServer::kRefusing);
    EXPECT_THROW(printer.PrintDocument(*report), dao::Error);
    EXPECT_TRUE(printer.JobRefusal().contains(PrintServer::kRefusing)) << qPrintable(printer.JobRefusal());
    printer.setPrinterName(PrintServer::kLetter);
    EXPECT_NO_THROW(printer.PrintDocument(*report));
    EXPECT_EQ(printer.JobRefusal(), QString());
}

}  // namespace
