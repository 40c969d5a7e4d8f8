#include "support/PdfText.h"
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
#include <QPrintPreviewDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>
#include <QtTest/QTest>

namespace {

using platform::report::Control;
using platform::report::Design;
using platform::report::Document;
using platform::report::Kind;

// A report of three rows under the heading "Fee Report".
std::shared_ptr<const Document> feeReport()
{
    Design d;
    d.pageHeader.height = 400;
    Control title;
    title.name = "Title";
    title.text = "Fee Report";
    title.width = 3000;
    title.height = 300;
    d.pageHeader.controls = {title};
    Control code;
    code.name = "Code";
    code.kind = Kind::Field;
    code.column = "code";
    code.width = 2000;
    code.height = 240;
    d.detail.height = 240;
    d.detail.controls = {code};
    return std::make_shared<Document>(
        d, QStringList{"code"},
        std::vector<std::vector<dao::Variant>>{{QString("99201")}, {QString("99202")}, {QString("99203")}});
}

class ReportPrintTest : public SeamTest {
protected:
    QTemporaryDir dir;
};

// The Print of a report's preview prints as every print of the program does: on the printer chosen in the
// seam's printer dialog, or into the PDF file named in the seam's save dialog; a printer that refuses the report
// and a cancel each end it with nothing printed.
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
    const QString refusal = "Destination \"PDF2\" is not accepting jobs.";
    const Case cases[] = {
        {"on the printer chosen", [](ScriptedSeam& s, const QString&) { s.choosePrinter("PDF2"); }, true, ""},
        {"printer dialog cancelled", [](ScriptedSeam& s, const QString&) { s.answerPrinterDialog(false); }, false,
         nullptr},
        {"printer refuses",
         [&](ScriptedSeam& s, const QString&) {
             s.printer().refuseJobs(refusal);
             s.choosePrinter("PDF2");
             s.expectMsgBox(
                 "The printer PDF2 refused the report; nothing was printed.\n\nThe print server says: " + refusal,
                 vbOKOnly + vbCritical);
         },
         false, nullptr, true},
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
    const auto report = feeReport();
    const QString refusal = "Destination \"PDF2\" is not accepting jobs.";
    seam.setPrinterNames({"PDF", "PDF2"});
    seam.printer().refuseJobs(refusal);
    seam.choosePrinter("PDF2");
    seam.expectMsgBox("The printer PDF2 refused the report; nothing was printed.\n\nThe print server says: " + refusal,
                      vbOKOnly + vbCritical);
    EXPECT_FALSE(platform::printPreviewedReport(seam, *report));
    // Then into a PDF file the writer refuses: a link to the program itself.
    seam.printer().refuseJobs(QString());
    seam.printer().setPdfTarget(true);
    const QString link = dir.filePath("report.pdf");
    ASSERT_TRUE(QFile::link(QCoreApplication::applicationFilePath(), link));
    seam.answerFileDialog(link);
    seam.expectMsgBox(QDir::toNativeSeparators(link) + " already exists.\nDo you want to replace it?",
                      vbYesNo + vbExclamation + vbDefaultButton2, vbYes, QString("Confirm Save As"));
    seam.expectMsgBox(ownfiles::targetRefusal(link), vbOKOnly);
    EXPECT_FALSE(platform::printPreviewedReport(seam, *report));
}

// The Print of the preview's tool bar, clicked, reads "Drucken": Qt's own text for it is not the text the
// program would look for (another language, another Qt). It still goes through the seam.
class RenamedPrint : public QTranslator {
public:
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        // Only the first asking, the dialog's own as it makes its button.
        if (qstrcmp(context, "QPrintPreviewDialog") == 0 && qstrcmp(source, "Print") == 0 && asked++ == 0)
            return QStringLiteral("Drucken");
        return QString();
    }
    bool isEmpty() const override { return false; }
    mutable int asked = 0;
};

// The fee report shown in the program's real preview window, whose Print `press` finds and presses once (true
// when it did). Any other dialog that comes up is one of Qt's own print path (its print dialog, its "Export to
// PDF" file box): it is closed and counted. The preview is closed after ten seconds at the latest.
struct PreviewPress {
    bool pressed = false;
    bool qtPrintDialog = false;
};

PreviewPress showPreviewAndPressPrint(const std::function<bool(QPrintPreviewDialog&)>& press)
{
    PreviewPress result;
    QElapsedTimer waited;
    waited.start();
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* preview = qobject_cast<QPrintPreviewDialog*>(modal);
        if (auto* dialog = qobject_cast<QDialog*>(modal); dialog && !preview) {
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

TEST_F(ReportPrintTest, ThePreviewsPrintIsKnownWhateverItsText)
{
    RenamedPrint translation;
    QCoreApplication::installTranslator(&translation);
    seam.setPrinterNames({"PDF", "PDF2"});
    seam.choosePrinter("PDF2");
    const PreviewPress run = showPreviewAndPressPrint([](QPrintPreviewDialog& preview) {
        // Wide enough for the whole tool bar, as on the clerk's screen.
        if (preview.width() < 1400)
            preview.resize(1400, 800);
        for (QToolButton* button : preview.findChildren<QToolButton*>())
            if (button->defaultAction() && button->defaultAction()->text() == "Drucken" && button->isVisible()) {
                // Clicked from the event loop: the poll goes on while what the click opens waits.
                QTimer::singleShot(0, button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
                return true;
            }
        return false;
    });
    QCoreApplication::removeTranslator(&translation);
    EXPECT_TRUE(run.pressed);
    EXPECT_FALSE(run.qtPrintDialog) << "Qt's own print dialog was shown";
    EXPECT_EQ(seam.calls("PrinterDialog").size(), 1u);
    EXPECT_TRUE(pdftext::page(seam.printer().outputFile(), 1).contains("99203"));
}

// The preview window's own Print button: it asks the installed seam, and no dialog of Qt's own print path
// (its print dialog with a file box) is ever shown.
TEST_F(ReportPrintTest, ThePreviewWindowsPrintButtonAsksTheSeam)
{
    seam.setPrinterNames({"PDF", "PDF2"});
    seam.choosePrinter("PDF2");
    const PreviewPress run = showPreviewAndPressPrint([](QPrintPreviewDialog& preview) {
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

// The seam's printer dialog: the printer chosen in it is the one the program prints on afterwards. Needs two
// printers on the print server that KELVA_TEST_CUPS_SERVER names (the tests see no other).
TEST(PrinterDialog, ThePrinterChosenInTheDialogIsTheOneKept)
{
    const QStringList printers = platform::systemPrinterNames();
    if (printers.size() < 2)
        GTEST_SKIP() << "two printers are needed, on the print server that KELVA_TEST_CUPS_SERVER names";
    platform::QtSeam qt;
    qt.printer().setPrinterName(printers[0]);
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        auto* list = dialog->findChild<QComboBox*>("printers");
        if (list)
            list->setCurrentIndex(list->findText(printers[1]));
        dialog->accept();
    });
    poll.start();
    EXPECT_TRUE(qt.PrinterDialog());
    poll.stop();
    EXPECT_EQ(qt.printer().PrinterName(), printers[1]);
}

}  // namespace
