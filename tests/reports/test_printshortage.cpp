#include "reports/PrintReportFixture.h"

#include "support/MemoryShortage.h"

#include <QDir>
#include <QRegularExpression>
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
    if (kAddressSanitizer)
        SKIP_FOR(Lack::Sanitizer, "the sanitizer reserves more address space than any limit");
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
