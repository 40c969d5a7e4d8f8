#include "reports/PrintReportFixture.h"

#include "platform/seam/FeeReport.h"
#include "platform/seam/GiveUp.h"
#include "support/MemoryShortage.h"
#include "support/PrintServer.h"
#include "update/FailingAllocations.h"

#include <QDir>
#include <QRegularExpression>
#include <climits>
#include <unistd.h>

namespace {

// A crash inside Qt while the program only drew on a page, with no memory left, is the toolkit's own and left to it.
// One the program led into by giving a document up or ending it (the document then finished, or sent) is the
// program's: its give-up must not need the toolkit's memory, nor finish anything. So is one whose functions
// cannot be named, as it cannot be told apart.
bool toolkitsOwn(const QString& outcome)
{
    static const QString kMark = QStringLiteral(": the toolkit's own crash under ");
    const qsizetype at = outcome.indexOf(kMark);
    if (at < 0 || outcome.endsWith(QLatin1String("no named function")))
        return false;
    const QString under = outcome.mid(at + kMark.size());
    for (const char* givingUp : {"Printer::KillDoc", "Printer::EndDoc", "Printer::fail", "Printer::~Printer",
                                 "PdfFile::", "Printer::dropSpool"})
        if (under.contains(QLatin1String(givingUp)))
            return false;
    return true;
}

// A print of a report to a PDF file with too little memory for it, at every room from none to enough: the
// shortage is told ("Out of memory"; a window activated meanwhile may say its own), the document is given up
// where it failed (nothing of it is left open to be finished later, no file written) and the program goes on
// with the Print button back and the cursor down. Never the unhandled error that ends the program.
TEST_F(PrintReportTest, APrintWithTooLittleMemoryIsGivenUpWhereItFailedAndTheProgramGoesOn)
{
    SKIP_WHERE_NO_ADDRESS_SPACE_LIMIT_HOLDS();
    keepRows(120);
    frmReportz& w = builder({0, 1, 2});
    seam.printer().setPdfTarget(true);
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    // Each try (a process of its own) prints into a folder of its own.
    const auto folder = [&] { return QDir(out.path()).filePath(QString::number(::getpid())); };
    const auto said = [&] {
        QStringList said = seam.messages().replaceInStrings(folder(), QStringLiteral("<folder>"));
        if (seam.printer().Page() != 0)
            said << QStringLiteral("document open");
        if (!w.btn(1)->isEnabled())
            said << QStringLiteral("Print disabled");
        if (platform::busyCount() != 0)
            said << QStringLiteral("cursor busy");
        const QStringList files = QDir(folder()).entryList(QDir::Files | QDir::Hidden);
        if (!files.isEmpty())
            said << files.join(QLatin1Char(','));
        return said.join(QStringLiteral(" | "));
    };
    const QString prompt = QStringLiteral("3 pages will be printed. Continue with printing?");
    const QString through =
        QStringLiteral("%1 | 3 pages were printed.\n\nThe report was written to <folder>/short.pdf. | short.pdf")
            .arg(prompt);
    const ShortageSweep sweep = sweepShortage(
        [&] {
            QDir().mkpath(folder());
            seam.answerMsgBox(vbOK);
            seam.answerFileDialog(QDir(folder()).filePath(QStringLiteral("short.pdf")));
            seam.declineEveryMsgBox();
            w.btn(1)->click();
        },
        said, through, rlim_t(256) << 20, 128 << 10);
    ASSERT_TRUE(sweep.through) << describe(sweep);
    const QRegularExpression told(
        QStringLiteral("^(%1 \\| )?Out of memory( \\| Out of memory)?$").arg(QRegularExpression::escape(prompt)));
    bool whilePrinting = false;
    for (auto it = sweep.rooms.cbegin(); it != sweep.rooms.cend(); ++it) {
        if (it.key() == through || toolkitsOwn(it.key()))
            continue;
        EXPECT_TRUE(told.match(it.key()).hasMatch()) << describe(sweep);
        whilePrinting = whilePrinting || it.key().startsWith(prompt);
    }
    // The shortage met the printing of the pages, not only the run's start.
    EXPECT_TRUE(whilePrinting) << describe(sweep);
}

}  // namespace

namespace {

// A crash inside Qt that is excused: the program's innermost function it happened under only drew a page's texts.
// One under the start or end of a document, a new sheet, or anything the printer does is the program's.
bool whileDrawing(const QString& outcome)
{
    static const QString kMark = QStringLiteral(": the toolkit's own crash under ");
    const qsizetype at = outcome.indexOf(kMark);
    if (at < 0)
        return false;
    const QString innermost = outcome.mid(at + kMark.size()).section(QStringLiteral(" < "), 0, 0);
    for (const char* drawing : {"Document::drawPage", "Document::drawSheet", "Lines::"})
        if (innermost.contains(QLatin1String(drawing)))
            return true;
    return false;
}

class DocumentShortageTest : public PrintServerTest {};

// A report document printed with too little memory for it, at every room from none to enough, by each way a
// document is printed: to a print server's queue and to a PDF file (the printer's and the document's own). Each try
// either prints the whole report, or tells the shortage in its own words and drops the document where it failed:
// the queue is given no job, no file the document was spooled to stays in the temporary folder, no PDF file is
// left. No crash is excused that the program's start, end or give-up of the document led into, only one inside the
// toolkit while a page's texts were drawn.
TEST_F(DocumentShortageTest, AReportPrintedWithTooLittleMemoryIsDroppedWhereItFailed)
{
    SKIP_WHERE_NO_ADDRESS_SPACE_LIMIT_HOLDS();
    const auto report = feeReport(400);
    ASSERT_GE(report->pageCount(), 5);
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    // Each try (a process of its own) spools and writes into folders of its own.
    const auto folder = [&](const char* what) {
        const QString path = QDir(work.path()).filePath(QStringLiteral("%1-%2").arg(what).arg(::getpid()));
        QDir().mkpath(path);
        return path;
    };
    const auto pdf = [&] { return QDir(folder("out")).filePath(QStringLiteral("report.pdf")); };
    struct Route {
        const char* name;
        std::function<void()> print;
        QString through;
    };
    const Route routes[] = {
        {"the printer to a queue",
         [&] {
             platform::Printer printer;
             printer.setPrinterName(PrintServer::kA4);
             printer.PrintDocument(*report);
         },
         QStringLiteral("printed")},
        {"the printer to a PDF file",
         [&] {
             platform::Printer printer(pdf());
             printer.PrintDocument(*report);
         },
         QStringLiteral("printed | report.pdf")},
        {"the document to a PDF file", [&] { report->writePdf(pdf()); }, QStringLiteral("printed | report.pdf")},
    };
    // What a run has loaded before it prints (the print server's part of Qt, the fonts) is there before each try.
    routes[0].print();
    for (const Route& route : routes) {
        SCOPED_TRACE(route.name);
        const qsizetype jobs = server->jobs(PrintServer::kA4).size();
        QString told;
        const ShortageSweep sweep = sweepShortage(
            [&] {
                qputenv("TMPDIR", QFile::encodeName(folder("spool")));
                try {
                    route.print();
                    told = QStringLiteral("printed");
                } catch (...) {
                    told = dao::trapped().description;
                }
            },
            [&] {
                QStringList said{told};
                const QStringList spooled = filesIn(folder("spool"));
                if (!spooled.isEmpty())
                    said << QStringLiteral("spooled: ") + spooled.join(QLatin1Char(','));
                const QStringList written = filesIn(folder("out"));
                if (!written.isEmpty())
                    said << written.join(QLatin1Char(','));
                return said.join(QStringLiteral(" | "));
            },
            route.through, rlim_t(64) << 20, 128 << 10);
        ASSERT_TRUE(sweep.through) << describe(sweep);
        for (auto it = sweep.rooms.cbegin(); it != sweep.rooms.cend(); ++it)
            EXPECT_TRUE(it.key() == route.through || it.key() == QLatin1String("Out of memory") ||
                        it.key() == QLatin1String("Printer error") || whileDrawing(it.key()))
                << describe(sweep);
        // The try that went through printed one job; no other reached the queue.
        EXPECT_EQ(server->jobs(PrintServer::kA4).size() - jobs, route.through == QLatin1String("printed") ? 1 : 0)
            << server->jobs(PrintServer::kA4).join(QLatin1Char('\n')).toStdString();
    }
}

// A print whose end fails, the document not handed to the print server, leaves nothing spooled: at failure points
// over the end of a print (every allocation from the n-th on fails), a try that tells its failure leaves no file in
// the temporary folder and no job in the queue.
TEST_F(DocumentShortageTest, APrintWhoseEndFailsLeavesNothingSpooled)
{
    if (!failing::available())
        SKIP_FOR(Lack::Sanitizer, "the sanitizer keeps the allocator for itself");
    const auto report = feeReport(400);
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const auto print = [&] {
        platform::Printer printer;
        printer.setPrinterName(PrintServer::kA4);
        printer.PrintDocument(*report);
    };
    print();
    const QString counted = inChild([&] {
        failing::failFrom(LONG_MAX);
        print();
        return QString::number(failing::stop());
    });
    const long asked = counted.toLong();
    ASSERT_GT(asked, 1000) << counted.toStdString();
    const qsizetype jobs = server->jobs(PrintServer::kA4).size();
    QMap<QString, QStringList> outcomes;
    qsizetype before = jobs;
    // The last allocations are the print server's library's own, sending the document: failing from there on, it
    // cannot take back the job it made either, which a shortage that passes lets it do.
    for (long n = asked - 800; n <= asked - 120; n += 16) {
        const QString outcome = inChild([&] {
            const QString spool = QDir(work.path()).filePath(QString::number(::getpid()));
            QDir().mkpath(spool);
            qputenv("TMPDIR", QFile::encodeName(spool));
            QString told = QStringLiteral("printed");
            failing::failFrom(n);
            try {
                print();
                failing::stop();
            } catch (...) {
                failing::stop();
                told = dao::trapped().description;
            }
            const QStringList spooled = filesIn(spool);
            return spooled.isEmpty() ? told : told + QStringLiteral(" | spooled: ") + spooled.join(QLatin1Char(','));
        });
        const qsizetype queued = server->jobs(PrintServer::kA4).size();
        outcomes[queued > before ? outcome + QStringLiteral(" | a job queued") : outcome] << QString::number(n);
        before = queued;
    }
    QStringList lines;
    for (auto it = outcomes.cbegin(); it != outcomes.cend(); ++it)
        lines << QStringLiteral("%1 (at %2 of %3)").arg(it.key(), it.value().join(QLatin1Char(','))).arg(asked);
    // A try the toolkit's own libraries ended by a crash is left to them.
    for (auto it = outcomes.cbegin(); it != outcomes.cend(); ++it)
        EXPECT_TRUE(!it.key().contains(QLatin1String("spooled")) || it.key().startsWith(QLatin1String("the child")))
            << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(outcomes.value(QStringLiteral("Out of memory")).isEmpty())
        << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(server->jobs(PrintServer::kA4).size() - jobs, outcomes.value(QStringLiteral("printed")).size())
        << lines.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
