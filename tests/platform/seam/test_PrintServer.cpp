#include "platform/seam/FeeReport.h"
#include "platform/seam/GiveUp.h"
#include "support/PdfText.h"
#include "support/PrintServer.h"
#include "support/SeamTest.h"
#include "support/StandardError.h"

#include "platform/Progress.h"
#include "platform/dao/Error.h"
#include "platform/report/ReportDocument.h"
#include "platform/seam/Printer.h"
#include "platform/seam/QtSeam.h"
#include "platform/seam/ReportPrint.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>
#include <map>

namespace {

const QString kRemoved = QStringLiteral(
    "The printer SheetA4 refused the report; nothing was printed.\n\nThe print server says: The printer or class does "
    "not exist.");

const QString kNothingPrinted = QStringLiteral("No printer is set up on this computer; nothing was printed.");

QSizeF points(QPageSize::PageSizeId paper, bool landscape = false)
{
    const QSizeF size = QPageSize(paper).size(QPageSize::Point);
    return landscape ? size.transposed() : size;
}

// What the clerk does in the Qt seam's printer dialog: picks a printer in its list, opens its Properties and acts
// there (ending them), and ends the dialog, after `beforeEnd` when there is one.
// The dialog is opened by `open`, the printer dialog's own command where none is given; a message box that shows
// instead fails the test and is closed.
struct DialogScript {
    QString choose = QString();
    std::function<void(QDialog& properties)> inProperties = nullptr;
    std::function<void()> beforeEnd = nullptr;
    bool ok = true;
    std::function<void(QPrintDialog& dialog)> inDialog = nullptr;
    std::function<bool()> open = nullptr;
};

bool runPrinterDialog(platform::QtSeam& qt, const DialogScript& script)
{
    bool chosen = script.choose.isEmpty();
    bool acted = !script.inDialog;
    bool propertiesAsked = !script.inProperties;
    bool propertiesDone = !script.inProperties;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            ADD_FAILURE() << "a message box instead of the printer dialog: " << box->text().toStdString();
            box->reject();
            return;
        }
        auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!modal)
            return;
        if (auto* print = qobject_cast<QPrintDialog*>(modal)) {
            if (!chosen) {
                auto* list = print->findChild<QComboBox*>("printers");
                ASSERT_NE(list, nullptr);
                list->setCurrentIndex(list->findText(script.choose));
                chosen = true;
                return;
            }
            if (!acted) {
                acted = true;
                script.inDialog(*print);
                return;
            }
            if (!propertiesAsked) {
                auto* properties = print->findChild<QPushButton*>("properties");
                if (properties && properties->isEnabled()) {
                    propertiesAsked = true;
                    QTimer::singleShot(0, properties, [properties] { properties->click(); });
                }
                return;
            }
            if (!propertiesDone)
                return;
            poll.stop();
            if (script.beforeEnd)
                script.beforeEnd();
            script.ok ? print->accept() : print->reject();
            return;
        }
        if (!propertiesDone && modal->findChild<QComboBox*>("pageSizeCombo")) {
            propertiesDone = true;
            script.inProperties(*modal);
        }
    });
    poll.start();
    const bool accepted = script.open ? script.open() : qt.PrinterDialog();
    poll.stop();
    return accepted;
}

QPageSize::PageSizeId paperShown(QDialog& properties)
{
    return properties.findChild<QComboBox*>("pageSizeCombo")->currentData().value<QPageSize>().id();
}

void showPaper(QDialog& properties, QPageSize::PageSizeId paper)
{
    auto* sizes = properties.findChild<QComboBox*>("pageSizeCombo");
    for (int i = 0; i < sizes->count(); ++i)
        if (sizes->itemData(i).value<QPageSize>().id() == paper)
            sizes->setCurrentIndex(i);
    ASSERT_EQ(paperShown(properties), paper);
}

class QtPrinterDialogTest : public PrintServerTest {
protected:
    QTemporaryDir dir;
};

// The printer chosen in the dialog is the one the program prints on afterwards.
TEST_F(QtPrinterDialogTest, ThePrinterChosenInTheDialogIsTheOneKept)
{
    platform::QtSeam qt;
    qt.printer().setPrinterName(PrintServer::kLetter);
    EXPECT_TRUE(runPrinterDialog(qt, {.choose = PrintServer::kA4}));
    EXPECT_EQ(qt.printer().PrinterName(), PrintServer::kA4);
}

// The Properties open on the orientation the reports print on; the orientation and paper the clerk sets there are
// what they print on afterwards, and a cancelled dialog changes nothing.
TEST_F(QtPrinterDialogTest, ThePaperAndOrientationSetInItsPropertiesAreKept)
{
    platform::QtSeam qt;
    // Sets landscape on `paper` in the Properties, and then ends the printer dialog with `ok`. Whether the
    // Properties showed landscape when they opened.
    auto run = [&](QPageSize::PageSizeId paper, bool ok) {
        bool landscapeShown = false;
        EXPECT_EQ(runPrinterDialog(qt, {.inProperties =
                                            [&](QDialog& properties) {
                                                auto* landscape = properties.findChild<QRadioButton*>("landscape");
                                                landscapeShown = landscape->isChecked();
                                                landscape->click();
                                                showPaper(properties, paper);
                                                properties.accept();
                                            },
                                        .ok = ok}),
                  ok);
        return landscapeShown;
    };
    EXPECT_FALSE(run(QPageSize::Legal, true));
    EXPECT_EQ(qt.printer().Orientation(), 2);
    EXPECT_EQ(qt.printer().Paper().id(), QPageSize::Legal);
    EXPECT_TRUE(run(QPageSize::A5, false));
    EXPECT_EQ(qt.printer().Orientation(), 2);
    EXPECT_EQ(qt.printer().Paper().id(), QPageSize::Legal);
}

// The paper set in Printer Setup's Properties is the one printed, to the queue and to a PDF file, although the
// queue's own default is another; every later dialog opens its Properties on it, and one ended without them
// keeps it.
TEST_F(QtPrinterDialogTest, ThePaperChosenLastIsPrintedAndEachDialogOpensOnIt)
{
    platform::QtSeam qt;
    qt.printer().setPrinterName(PrintServer::kA4);
    QPageSize::PageSizeId opened = QPageSize::Custom;
    ASSERT_TRUE(runPrinterDialog(qt, {.inProperties = [&](QDialog& properties) {
                                     opened = paperShown(properties);
                                     showPaper(properties, QPageSize::Legal);
                                     properties.accept();
                                 }}));
    EXPECT_EQ(opened, QPageSize::Letter) << "Properties opened on the queue's paper, not the one printed on";
    EXPECT_EQ(qt.printer().Paper().id(), QPageSize::Legal);

    ASSERT_TRUE(runPrinterDialog(qt, {}));
    EXPECT_EQ(qt.printer().Paper().id(), QPageSize::Legal) << "a dialog ended without its Properties changed the paper";
    ASSERT_TRUE(runPrinterDialog(qt, {.inProperties = [&](QDialog& properties) {
                                     opened = paperShown(properties);
                                     properties.reject();
                                 }}));
    EXPECT_EQ(opened, QPageSize::Legal);
    EXPECT_EQ(qt.printer().Paper().id(), QPageSize::Legal);

    qt.printer().Print("99203");
    qt.printer().EndDoc();
    EXPECT_EQ(pdfPageSize(server->printed(PrintServer::kA4)), points(QPageSize::Legal));
    const QString pdf = dir.filePath("report.pdf");
    qt.printer().setOutputFile(pdf);
    qt.printer().setPdfTarget(true);
    qt.printer().Print("99203");
    qt.printer().EndDoc();
    EXPECT_EQ(pdfPageSize(pdf), points(QPageSize::Legal));
}

// Picks an entry of the Properties' paper list; "Custom" with the width and height typed in inches, as the clerk
// turns the unit list and types into the boxes.
void pickPaper(QDialog& properties, const QString& entry, const QSizeF& inches)
{
    auto* sizes = properties.findChild<QComboBox*>("pageSizeCombo");
    sizes->setCurrentIndex(sizes->findText(entry));
    ASSERT_EQ(sizes->currentText(), entry);
    if (entry != "Custom")
        return;
    auto* units = properties.findChild<QComboBox*>("unitCombo");
    for (int tries = 0; tries < units->count() && units->currentData().value<QPageLayout::Unit>() != QPageLayout::Inch;
         ++tries)
        QTest::keyClick(units, units->currentIndex() < units->findData(QVariant::fromValue(QPageLayout::Inch))
                                   ? Qt::Key_Down
                                   : Qt::Key_Up);
    ASSERT_EQ(units->currentData().value<QPageLayout::Unit>(), QPageLayout::Inch);
    const std::pair<const char*, double> boxes[] = {{"pageWidth", inches.width()}, {"pageHeight", inches.height()}};
    for (const auto& [name, value] : boxes) {
        auto* box = properties.findChild<QDoubleSpinBox*>(name);
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, QString::number(value));
        ASSERT_DOUBLE_EQ(box->value(), value) << name;
    }
}

// Every paper the Properties offer is the one printed, the clerk's own size ("Custom") included: to the queue,
// as text lines and as a report document, and to a PDF file.
TEST_F(QtPrinterDialogTest, EveryPaperThePropertiesOfferIsPrintedAsChosen)
{
    const std::map<QString, QSizeF> offered = {{"US Letter", {612, 792}},
                                               {"US Legal", {612, 1008}},
                                               {"A4", {595, 842}},
                                               {"A5", {420, 595}},
                                               {"Custom", {360, 576}}};
    platform::QtSeam qt;
    qt.printer().setPrinterName(PrintServer::kA4);
    QStringList entries;
    runPrinterDialog(qt, {.inProperties =
                              [&](QDialog& properties) {
                                  auto* sizes = properties.findChild<QComboBox*>("pageSizeCombo");
                                  for (int i = 0; i < sizes->count(); ++i)
                                      entries << sizes->itemText(i);
                                  properties.reject();
                              },
                          .ok = false});
    QStringList expected;
    for (const auto& [entry, size] : offered)
        expected << entry;
    entries.sort();
    ASSERT_EQ(entries, expected);

    const QString pdf = dir.filePath("report.pdf");
    for (const auto& [entry, size] : offered) {
        SCOPED_TRACE(entry.toStdString());
        server->reset();
        ASSERT_TRUE(runPrinterDialog(qt, {.inProperties = [&](QDialog& properties) {
                                         pickPaper(properties, entry, QSizeF(5, 8));
                                         properties.accept();
                                     }}));
        qt.printer().Print("99203");
        qt.printer().EndDoc();
        EXPECT_EQ(pdfPageSize(server->printed(PrintServer::kA4)), size);
        server->reset();
        qt.printer().PrintDocument(*feeReport());
        EXPECT_EQ(pdfPageSize(server->printed(PrintServer::kA4)), size);
        qt.printer().setOutputFile(pdf);
        qt.printer().setPdfTarget(true);
        qt.printer().Print("99203");
        qt.printer().EndDoc();
        EXPECT_EQ(pdfPageSize(pdf), size);
        // The next Properties open on the paper chosen, and keep it when accepted as they open.
        ASSERT_TRUE(runPrinterDialog(qt, {.inProperties = [&](QDialog& properties) {
                                         EXPECT_EQ(properties.findChild<QComboBox*>("pageSizeCombo")->currentText(),
                                                   entry);
                                         properties.accept();
                                     }}));
        EXPECT_EQ(qt.printer().Paper().size(QPageSize::Point), size);
    }
}

// A queue chosen in the dialog and removed before Print is pressed: the job goes to no printer, and the clerk
// reads why in the print server's words; the default queue gets nothing.
TEST_F(QtPrinterDialogTest, AQueueRemovedWhileItsDialogIsOpenPrintsNowhere)
{
    platform::QtSeam qt;
    ASSERT_TRUE(runPrinterDialog(
        qt, {.choose = PrintServer::kA4, .beforeEnd = [&] { ASSERT_TRUE(server->removeQueue(PrintServer::kA4)); }}));
    EXPECT_EQ(qt.printer().PrinterName(), PrintServer::kA4);
    EXPECT_THROW(
        {
            qt.printer().Print("99203");
            qt.printer().EndDoc();
        },
        dao::Error);
    EXPECT_EQ(qt.printer().JobRefusal(), kRemoved);
    EXPECT_THROW(qt.printer().PrintDocument(*feeReport()), dao::Error);
    EXPECT_EQ(qt.printer().JobRefusal(), kRemoved);
    EXPECT_EQ(server->printed(PrintServer::kLetter), QString()) << "the job went to the default queue";
}

// What the printer dialog offers of a page selection or order, each tab of its options shown in turn: nothing. The
// copies and their collation are offered.
QStringList pageChoicesOffered(QPrintDialog& dialog)
{
    QStringList offered;
    auto* more = dialog.findChild<QPushButton*>();
    for (auto* button : dialog.findChildren<QPushButton*>())
        if (button->text().startsWith(QLatin1String("&Options")))
            more = button;
    QTest::mouseClick(more, Qt::LeftButton);
    auto* tabs = dialog.findChild<QTabWidget*>("tabs");
    if (!tabs)
        return {"no options"};
    for (int i = 0; i < tabs->count(); ++i) {
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(i).center());
        for (const char* name : {"gbPrintRange", "printAll", "printRange", "from", "to", "pagesRadioButton",
                                 "pagesLineEdit", "pageSetCombo", "printCurrentPage", "printSelection", "reverse"})
            if (auto* choice = dialog.findChild<QWidget*>(name); choice && choice->isVisible())
                offered << QString::fromLatin1(name);
    }
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(0).center());
    for (const char* name : {"copies", "collate"})
        if (auto* choice = dialog.findChild<QWidget*>(name); !choice || !choice->isVisible() || !choice->isEnabled())
            offered << QStringLiteral("no ") + QString::fromLatin1(name);
    return offered;
}

// Types the number of copies into the dialog's box and sets their collation, by keys.
void chooseCopies(QPrintDialog& dialog, int copies, bool collate)
{
    auto* box = dialog.findChild<QSpinBox*>("copies");
    ASSERT_NE(box, nullptr);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, QString::number(copies));
    ASSERT_EQ(box->value(), copies);
    auto* collated = dialog.findChild<QCheckBox*>("collate");
    ASSERT_NE(collated, nullptr);
    if (collated->isChecked() != collate) {
        collated->setFocus();
        QTest::keyClick(collated, Qt::Key_Space);
    }
    ASSERT_EQ(collated->isChecked(), collate);
}

// The printer dialog offers only what the print it starts honours: no page range, page set or reverse order (every
// report prints whole, in order), nor margins in its Properties (each report keeps its own). The copies chosen in
// it, collated or not, reach the print server with the job, for text lines and for the preview's print alike, and
// the next dialog opens on them.
TEST_F(QtPrinterDialogTest, TheCopiesChosenReachTheServerAndNoPageRangeIsOffered)
{
    struct Case {
        const char* name;
        bool collate;
        std::function<bool(platform::QtSeam&)> print;  // opens the dialog, and prints where it is accepted
    };
    const Case cases[] = {
        {"text lines, collated", true,
         [](platform::QtSeam& qt) {
             if (!qt.PrinterDialog())
                 return false;
             qt.printer().Print("99203");
             qt.printer().EndDoc();
             return true;
         }},
        {"the preview's print, not collated", false,
         [](platform::QtSeam& qt) { return platform::printPreviewedReport(qt, *feeReport()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server->reset();
        platform::QtSeam qt;
        qt.printer().setPrinterName(PrintServer::kA4);
        const QStringList before = server->jobs(PrintServer::kA4);
        QStringList offered;
        bool marginsOffered = true;
        ASSERT_TRUE(runPrinterDialog(qt, {.inProperties =
                                              [&](QDialog& properties) {
                                                  auto* margin = properties.findChild<QWidget*>("topMargin");
                                                  marginsOffered = margin && margin->isVisible();
                                                  properties.accept();
                                              },
                                          .inDialog =
                                              [&](QPrintDialog& dialog) {
                                                  offered = pageChoicesOffered(dialog);
                                                  chooseCopies(dialog, 2, c.collate);
                                              },
                                          .open = [&] { return c.print(qt); }}));
        EXPECT_EQ(offered.join(", ").toStdString(), "");
        EXPECT_FALSE(marginsOffered);
        ASSERT_EQ(server->jobs(PrintServer::kA4).size(), before.size() + 1);
        EXPECT_TRUE(pdftext::page(server->printed(PrintServer::kA4), 1).contains("99203"));
        const QStringList job = server->lastJob(PrintServer::kA4);
        EXPECT_TRUE(job.contains("copies (integer) = 2")) << job.join("\n").toStdString();
        EXPECT_EQ(job.contains("Collate (boolean) = true"), c.collate) << job.join("\n").toStdString();

        int shown = 0;
        bool collateShown = !c.collate;
        EXPECT_FALSE(runPrinterDialog(qt, {.ok = false, .inDialog = [&](QPrintDialog& dialog) {
                                               shown = dialog.findChild<QSpinBox*>("copies")->value();
                                               collateShown = dialog.findChild<QCheckBox*>("collate")->isChecked();
                                           }}));
        EXPECT_EQ(shown, 2);
        EXPECT_EQ(collateShown, c.collate);
    }
}

class PrinterOnServerTest : public PrintServerTest {};

// The words told about a removed queue are the server's answer about that queue, not those of an earlier job
// that another queue refused.
TEST_F(PrinterOnServerTest, ARemovedQueueIsToldInTheServersWordsAboutIt)
{
    platform::Printer printer;
    printer.setPrinterName(PrintServer::kRefusing);
    EXPECT_THROW(printer.PrintDocument(*feeReport()), dao::Error);
    EXPECT_TRUE(printer.JobRefusal().contains("is not accepting jobs")) << qPrintable(printer.JobRefusal());
    ASSERT_TRUE(server->removeQueue(PrintServer::kA4));
    printer.setPrinterName(PrintServer::kA4);
    EXPECT_THROW(
        {
            printer.Print("99203");
            printer.EndDoc();
        },
        dao::Error);
    EXPECT_EQ(printer.JobRefusal(), kRemoved);
    EXPECT_EQ(server->printed(PrintServer::kLetter), QString());
}

// A print server without printers: text lines and report documents alike are refused in plain words, to the
// printer chosen before the queues went as to the default one, with nothing on standard error.
TEST_F(PrinterOnServerTest, WithoutAnyPrinterNothingIsPrintedAndThatIsSaid)
{
    ASSERT_TRUE(server->removeEveryQueue());
    StandardError err;
    for (const QString& chosen : {QString(), PrintServer::kA4}) {
        SCOPED_TRACE(chosen.toStdString());
        platform::Printer printer;
        printer.setPrinterName(chosen);
        const std::function<void()> prints[] = {[&] {
                                                    printer.Print("99203");
                                                    printer.EndDoc();
                                                },
                                                [&] { printer.PrintDocument(*feeReport()); }};
        for (const auto& print : prints) {
            bool printerError = false;
            try {
                print();
            } catch (const dao::Error& e) {
                printerError = platform::isPrinterError(e);
            }
            EXPECT_TRUE(printerError);
            EXPECT_EQ(printer.JobRefusal(), kNothingPrinted);
        }
    }
    EXPECT_EQ(err.written().toStdString(), "");
}

// A document given up part-way, whichever way, is dropped where it stands: the queue is given no job, not even one
// cancelled, and the file the document was spooled to in the temporary folder while it was written is gone with it.
// Nothing is said on standard error. The next document prints as ever, and leaves nothing there either.
class QueueGiveUpTest : public PrinterOnServerTest, public ::testing::WithParamInterface<GiveUp> {};

TEST_P(QueueGiveUpTest, ADocumentGivenUpReachesNoQueueAndLeavesNoSpoolFile)
{
    SKIP_A_GIVE_UP_THE_RUN_CANNOT_TRY(GetParam());
    StandardError err;
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const TemporaryFolder scoped(temp.path());
    const auto toQueue = [](platform::Printer& p) { p.setPrinterName(PrintServer::kA4); };
    const QStringList jobs = server->jobs(PrintServer::kA4);
    const QString said = printAndGiveUp(
        toQueue, GetParam(), [&] { return QStringLiteral("%1 file(s) spooled").arg(filesIn(temp.path()).size()); });
    EXPECT_EQ(said.toStdString(), "1 file(s) spooled");
    EXPECT_EQ(filesIn(temp.path()).join(", ").toStdString(), "");
    EXPECT_EQ(server->jobs(PrintServer::kA4).join("\n").toStdString(), jobs.join("\n").toStdString());
    EXPECT_EQ(server->printed(PrintServer::kA4).toStdString(), "");
    platform::Printer printer;
    toQueue(printer);
    printer.Print(QStringLiteral("99213"));
    printer.EndDoc();
    EXPECT_TRUE(pdftext::page(server->printed(PrintServer::kA4), 1).contains("99213"));
    EXPECT_EQ(server->jobs(PrintServer::kA4).size(), jobs.size() + 1);
    EXPECT_EQ(filesIn(temp.path()).join(", ").toStdString(), "");
    EXPECT_EQ(err.written().toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(EveryGiveUp, QueueGiveUpTest, ::testing::ValuesIn(kEveryGiveUp), giveUpCaseName);

// Printer Setup on a print server without printers says so in plain words, and nothing is chosen.
TEST_F(QtPrinterDialogTest, WithoutAnyPrinterTheDialogSaysSo)
{
    ASSERT_TRUE(server->removeEveryQueue());
    platform::QtSeam qt;
    qt.printer().setPrinterName(PrintServer::kA4);
    QStringList shown;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            shown << box->text();
            box->button(QMessageBox::Ok)->click();
        } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            shown << "a dialog: " + dialog->windowTitle();
            dialog->reject();
        }
    });
    poll.start();
    StandardError err;
    EXPECT_FALSE(qt.PrinterDialog());
    poll.stop();
    EXPECT_EQ(shown, QStringList{platform::kNoPrinter});
    EXPECT_EQ(qt.printer().PrinterName(), PrintServer::kA4);
    // The offscreen platform of the tests says so of every window it shows.
    const QString written = QString::fromLocal8Bit(err.written())
                                .remove(QStringLiteral("This plugin does not support propagateSizeHints()\n"));
    EXPECT_EQ(written.toStdString(), "");
}

class PreviewOnServerTest : public SeamTest {
protected:
    void SetUp() override
    {
        SeamTest::SetUp();
        REQUIRE_PRINT_SERVER(server);
        seam.printOnSystemPrinters();
    }
    void TearDown() override
    {
        if (server)
            server->reset();
        SeamTest::TearDown();
    }
    PrintServer* server = nullptr;
};

// A preview's Print prints on the sheet its dialog shows: the dialog opens upright on the paper chosen last, and
// what is chosen in it is this print's alone: the text reports keep their paper and orientation.
TEST_F(PreviewOnServerTest, ThePreviewPrintsOnTheSheetItsDialogShowsAndKeepsItToThatJob)
{
    struct Case {
        const char* name;
        int orientation;  // the text reports'
        QPageSize::PageSizeId paper;
        std::function<void(ScriptedSeam&)> dialog;
        QSizeF printed;
    };
    const Case cases[] = {
        {"landscape US Legal chosen in the dialog", 1, QPageSize::Letter,
         [](ScriptedSeam& s) { s.choosePageLayout(2, QPageSize::Legal); }, points(QPageSize::Legal, true)},
        {"the dialog as it opens", 2, QPageSize::A4, [](ScriptedSeam& s) { s.answerPrinterDialog(true); },
         points(QPageSize::A4)},
    };
    const auto report = feeReport();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server->reset();
        seam.printer().setOrientation(c.orientation);
        seam.printer().setPaper(QPageSize(c.paper));
        c.dialog(seam);
        EXPECT_TRUE(platform::printPreviewedReport(seam, *report));
        const QString printed = server->printed(PrintServer::kLetter);
        EXPECT_EQ(pdfPageSize(printed), c.printed);
        EXPECT_TRUE(pdftext::page(printed, 1).contains("99203"));
        EXPECT_EQ(seam.printer().Orientation(), c.orientation);
        EXPECT_EQ(seam.printer().Paper().id(), c.paper);
    }
}

// A preview's Print whose printer fails between the report's pages gives the document up there: the queue is given
// no job, not even one cancelled, nothing spooled stays in the temporary folder, and the clerk reads the printer's
// error. The same print once the printer goes on prints every page, once, and leaves nothing behind either. A
// printer of a PDF file given up the same way leaves no file, and one of the name stays as it was.
TEST_F(PreviewOnServerTest, APrintThatFailsBetweenItsPagesIsDroppedAndTheNextPrintsWhole)
{
    StandardError err;
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const TemporaryFolder scoped(temp.path());
    const auto report = feeReport(400);
    ASSERT_GE(report->pageCount(), 5);
    const QStringList jobs = server->jobs(PrintServer::kLetter);
    for (const int failing : {2, 4, report->pageCount()}) {
        SCOPED_TRACE(failing);
        seam.printer().failAtPage(failing);
        seam.answerPrinterDialog(true);
        seam.expectMsgBox(QStringLiteral("Printer error"), vbOKOnly);
        EXPECT_FALSE(platform::printPreviewedReport(seam, *report));
        seam.verifyNothingLeft();
        EXPECT_EQ(seam.printer().Page(), 0);
        EXPECT_EQ(server->jobs(PrintServer::kLetter).join("\n").toStdString(), jobs.join("\n").toStdString());
        EXPECT_EQ(server->printed(PrintServer::kLetter).toStdString(), "");
        EXPECT_EQ(filesIn(temp.path()).join(", ").toStdString(), "");
    }
    seam.printer().failAtPage(0);
    seam.answerPrinterDialog(true);
    EXPECT_TRUE(platform::printPreviewedReport(seam, *report));
    seam.verifyNothingLeft();
    const QString printed = server->printed(PrintServer::kLetter);
    EXPECT_EQ(pdftext::pageCount(printed), report->pageCount());
    EXPECT_TRUE(pdftext::page(printed, report->pageCount()).contains(QString::number(99201 + 399)));
    EXPECT_EQ(server->jobs(PrintServer::kLetter).size(), jobs.size() + 1);
    EXPECT_EQ(filesIn(temp.path()).join(", ").toStdString(), "");

    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const QString pdf = out.filePath(QStringLiteral("report.pdf"));
    {
        QFile old(pdf);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the report printed last week");
    }
    platform::Printer toFile(pdf);
    toFile.failAtPage(3);
    EXPECT_THROW(toFile.PrintDocument(*report), dao::Error);
    EXPECT_EQ(filesIn(out.path()).join(", ").toStdString(), "report.pdf");
    QFile old(pdf);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll().toStdString(), "the report printed last week");
    EXPECT_EQ(filesIn(temp.path()).join(", ").toStdString(), "");
    EXPECT_EQ(err.written().toStdString(), "");
}

// A report document given up after its first page by a failure outside the printer's page step (thrown by what
// watches its progress, as a shortage or an error met drawing a sheet would be) sends nothing: the queue is given no
// job, nothing spooled stays in the temporary folder, the PDF staged beside the file named is gone and the file of
// the name stays as it was. The same report printed next on the same long-lived printer prints whole, once.
TEST_F(PreviewOnServerTest, AReportGivenUpOutsideItsPageStepSendsNothingAndTheNextPrintsWhole)
{
    class FailingProgress : public platform::Progress {
    public:
        explicit FailingProgress(std::function<void()> failure) : failure_(std::move(failure)) {}
        void setMaximum(double max) override { maximum_ = max; }
        double maximum() const override { return maximum_; }
        void setValue(double value) override
        {
            value_ = value;
            if (value >= 3)
                failure_();
        }
        double value() const override { return value_; }
        void setStepText(const QString&) override {}

    private:
        std::function<void()> failure_;
        double maximum_ = 0;
        double value_ = 0;
    };
    const std::pair<const char*, std::function<void()>> failures[] = {
        {"no memory", [] { throw std::bad_alloc(); }},
        {"an error", [] { throw dao::Error(3021, QStringLiteral("No current record.")); }},
    };
    StandardError err;
    QTemporaryDir temp;
    QTemporaryDir out;
    ASSERT_TRUE(temp.isValid() && out.isValid());
    const TemporaryFolder scoped(temp.path());
    const QString pdf = out.filePath(QStringLiteral("report.pdf"));
    {
        QFile old(pdf);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the report printed last week");
    }
    const auto readPdf = [&] {
        QFile f(pdf);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
    };
    const auto report = feeReport(400);
    ASSERT_GE(report->pageCount(), 5);
    platform::Printer toFile(pdf);
    struct Target {
        const char* name;
        platform::Printer& printer;
        std::function<QString()> printed;  // the last document printed whole, once sent
    };
    const Target targets[] = {
        {"the seam's printer", seam.printer(), [&] { return server->printed(PrintServer::kLetter); }},
        {"a PDF file", toFile, [&] { return pdf; }},
    };
    for (const Target& target : targets)
        for (const auto& [why, failure] : failures) {
            SCOPED_TRACE(std::string(target.name) + ", " + why);
            const QStringList jobs = server->jobs(PrintServer::kLetter);
            const QByteArray before = readPdf();
            FailingProgress progress(failure);
            EXPECT_ANY_THROW(target.printer.PrintDocument(*report, &progress));
            EXPECT_EQ(progress.value(), 3);
            EXPECT_EQ(target.printer.Page(), 0);
            EXPECT_EQ(server->jobs(PrintServer::kLetter).join("\n").toStdString(), jobs.join("\n").toStdString());
            EXPECT_EQ(server->printed(PrintServer::kLetter).toStdString(), "");
            EXPECT_EQ(filesIn(temp.path()).join(", ").toStdString(), "");
            EXPECT_EQ(filesIn(out.path()).join(", ").toStdString(), "report.pdf");
            EXPECT_EQ(readPdf(), before);

            target.printer.PrintDocument(*report);
            EXPECT_EQ(pdftext::pageCount(target.printed()), report->pageCount());
            EXPECT_TRUE(pdftext::page(target.printed(), report->pageCount()).contains(QString::number(99201 + 399)));
            EXPECT_EQ(server->jobs(PrintServer::kLetter).size(),
                      jobs.size() + (target.printer.outputFile().isEmpty() ? 1 : 0));
            EXPECT_EQ(filesIn(temp.path()).join(", ").toStdString(), "");
            EXPECT_EQ(filesIn(out.path()).join(", ").toStdString(), "report.pdf");
            server->reset();
        }
    EXPECT_EQ(err.written().toStdString(), "");
}

// A queue chosen in the preview's printer dialog and removed while it is open: nothing is printed, and that is
// said in the print server's words.
TEST_F(PreviewOnServerTest, AQueueRemovedWhileThePreviewsDialogIsOpenPrintsNowhere)
{
    seam.choosePrinter(PrintServer::kA4, [&] { ASSERT_TRUE(server->removeQueue(PrintServer::kA4)); });
    seam.expectMsgBox(kRemoved, vbOKOnly + vbCritical);
    EXPECT_FALSE(platform::printPreviewedReport(seam, *feeReport()));
    EXPECT_EQ(server->printed(PrintServer::kLetter), QString());
}

// A preview's Print on a print server without printers: the clerk is told so and offered a PDF file; No prints
// nothing, Yes writes the file, for that print only: the next print asks again, and once a printer is set up it
// prints on the printer chosen in the dialog. Queues that all go while the printer dialog is open print nothing,
// and that is said. Nothing reaches standard error.
TEST_F(PreviewOnServerTest, WithoutAnyPrinterTheClerkIsToldAndOfferedAPdfFile)
{
    const auto report = feeReport();
    QTemporaryDir dir;
    StandardError err;
    seam.choosePrinter(PrintServer::kA4, [&] { ASSERT_TRUE(server->removeEveryQueue()); });
    seam.expectMsgBox(kNothingPrinted, vbOKOnly + vbCritical);
    EXPECT_FALSE(platform::printPreviewedReport(seam, *report));
    seam.verifyNothingLeft();

    seam.printOnSystemPrinters();
    seam.expectMsgBox(platform::kNoPrinterPdf, vbYesNo + vbExclamation, vbNo);
    EXPECT_FALSE(platform::printPreviewedReport(seam, *report));
    seam.verifyNothingLeft();

    seam.expectMsgBox(platform::kNoPrinterPdf, vbYesNo + vbExclamation, vbYes);
    seam.answerFileDialog(dir.filePath("fees"));
    seam.expectMsgBox("The report was written to " + dir.filePath("fees.pdf") + ".", vbOKOnly);
    EXPECT_TRUE(platform::printPreviewedReport(seam, *report));
    seam.verifyNothingLeft();
    EXPECT_TRUE(pdftext::page(dir.filePath("fees.pdf"), 1).contains("99203"));

    seam.expectMsgBox(platform::kNoPrinterPdf, vbYesNo + vbExclamation, vbNo);
    EXPECT_FALSE(platform::printPreviewedReport(seam, *report));
    seam.verifyNothingLeft();

    // A printer set up since: the program sees it.
    server->reset();
    seam.setPrinterNames(platform::systemPrinterNames());
    seam.choosePrinter(PrintServer::kA4);
    EXPECT_TRUE(platform::printPreviewedReport(seam, *report));
    seam.verifyNothingLeft();
    EXPECT_TRUE(pdftext::page(server->printed(PrintServer::kA4), 1).contains("99203"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"fees.pdf"});
    EXPECT_EQ(err.written().toStdString(), "");
}

}  // namespace
