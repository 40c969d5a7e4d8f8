#include "export/FullDisk.h"
#include "platform/seam/GiveUp.h"
#include "support/FileSizeLimit.h"
#include "support/PdfText.h"
#include "support/SeamTest.h"
#include "support/StandardError.h"

#include "platform/dao/Error.h"
#include "platform/seam/Printer.h"
#include "platform/seam/QtSeam.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <optional>
#include <sys/resource.h>

namespace {

class PrinterTest : public ::testing::Test {
protected:
    QString pdf() const { return dir.filePath(QStringLiteral("out.pdf")); }
    QTemporaryDir dir;
};

// Lines that run past the foot of a page go on at the top of the next one, each line once and in order,
// also when a new page is asked for while a line is still being written.
TEST_F(PrinterTest, LinesPastThePageFootGoOnOnTheNextPage)
{
    platform::Printer p(pdf());
    p.setFontName(QStringLiteral("DejaVu Sans Mono"));
    p.setFontSize(10);
    QStringList written;
    for (int i = 1; i <= 200; ++i) {
        written << QStringLiteral("line %1").arg(i);
        p.Print(written.last());
    }
    p.Write(QStringLiteral("pending"));
    written << QStringLiteral("pending");
    p.NewPage();
    p.Print(QStringLiteral("after"));
    written << QStringLiteral("after");
    p.EndDoc();

    QStringList printed;
    for (const QStringList& page : p.printedPages())
        printed << page;
    EXPECT_EQ(printed, written);
    ASSERT_GE(p.printedPages().size(), 3u);
    EXPECT_EQ(p.printedPages().back(), QStringList({"after"}));
    EXPECT_EQ(pdftext::pageCount(pdf()), static_cast<int>(p.printedPages().size()));
    // Every sheet carries the lines the printer put on it.
    for (std::size_t k = 0; k < p.printedPages().size(); ++k)
        EXPECT_EQ(pdftext::filledLines(pdftext::page(pdf(), static_cast<int>(k) + 1)), p.printedPages()[k]) << k;
}

// Cancel, Escape or the close box of the printer dialog leave the printer as it was and tell the caller so; only
// OK makes the system printer chosen the one the document goes to, with the job chosen for it.
TEST_F(PrinterTest, OnlyAnAcceptedPrinterDialogChangesThePrinter)
{
    platform::Printer p(pdf());
    EXPECT_FALSE(p.takePrinterDialogAnswer(QDialog::Rejected, QStringLiteral("Office")));
    EXPECT_EQ(p.PrinterName(), QString());
    EXPECT_EQ(p.outputFile(), pdf());
    platform::PrintJob two;
    two.copies = 2;
    EXPECT_TRUE(p.takePrinterDialogAnswer(QDialog::Accepted, QStringLiteral("Office"), two));
    EXPECT_EQ(p.PrinterName(), QStringLiteral("Office"));
    EXPECT_TRUE(p.outputFile().isEmpty());
    EXPECT_FALSE(p.PdfTarget());
    EXPECT_EQ(p.Job().copies, 2);
    EXPECT_FALSE(p.takePrinterDialogAnswer(QDialog::Rejected, QStringLiteral("Office")));
    EXPECT_EQ(p.Job().copies, 2);
    // A printer chosen without the dialog (the reports' Select Printer) prints as that printer sets a job up.
    p.setPrinterName(QStringLiteral("Office"));
    EXPECT_EQ(p.Job().copies, 2);
    p.setPrinterName(QStringLiteral("Front desk"));
    EXPECT_EQ(p.Job().copies, 1);
}

// A page told how many lines it holds takes them all on one sheet, whatever the font size and orientation.
struct FitCase {
    const char* name;
    int orientation;
    double size;
    int lines;
};

class PageLinesTest : public PrinterTest, public ::testing::WithParamInterface<FitCase> {};

TEST_P(PageLinesTest, EveryLineOfAPageStaysOnItsSheet)
{
    const FitCase c = GetParam();
    platform::Printer p(pdf());
    p.setFontName(QStringLiteral("DejaVu Sans Mono"));
    p.setFontSize(c.size);
    p.setOrientation(c.orientation);
    p.setPageLines(c.lines);
    for (int page = 1; page <= 2; ++page) {
        if (page == 2)
            p.NewPage();
        for (int i = 1; i <= c.lines; ++i)
            p.Print(QStringLiteral("p%1 line %2").arg(page).arg(i));
    }
    p.EndDoc();
    ASSERT_EQ(p.printedPages().size(), 2u);
    EXPECT_EQ(p.printedPages()[0].size(), c.lines);
    EXPECT_EQ(p.printedPages()[1].size(), c.lines);
    ASSERT_EQ(pdftext::pageCount(pdf()), 2);
    const QStringList second = pdftext::filledLines(pdftext::page(pdf(), 2));
    ASSERT_EQ(second.size(), c.lines);
    EXPECT_EQ(second.front(), "p2 line 1");
    EXPECT_EQ(second.back(), QStringLiteral("p2 line %1").arg(c.lines));
}

INSTANTIATE_TEST_SUITE_P(Pages, PageLinesTest,
                         ::testing::Values(FitCase{"Portrait10", 1, 10, 62}, FitCase{"Landscape10", 2, 10, 62},
                                           FitCase{"Portrait14", 1, 14, 62}, FitCase{"Landscape12Long", 2, 12, 90},
                                           FitCase{"ShortPageKeepsItsFont", 1, 10, 13}),
                         [](const auto& info) { return std::string(info.param.name); });

// A PDF that the disk takes in part and then refuses stops at the page where it did, however many pages the run
// still had to print, and says the system's own cause, naming the file: no room left on the disk, or a write cut
// short by the limit on a file's size and the next one refused.
TEST_F(PrinterTest, APdfTheDiskRefusesPartWayStopsAtThatPageAndSaysWhy)
{
    const auto printPages = [](platform::Printer& p, int pages) {
        p.setFontName(QStringLiteral("DejaVu Sans Mono"));
        p.setFontSize(10);
        for (int page = 1; page <= pages; ++page) {
            if (page > 1)
                p.NewPage();
            for (int i = 1; i <= 60; ++i)
                p.Print(QStringLiteral("page %1 line %2 ").arg(page).arg(i) + QString(40, QChar(u'a' + i % 26)));
        }
        p.EndDoc();
    };
    // The bytes a page adds, from the same pages on a disk with room.
    constexpr int kPages = 300;
    qint64 sizes[2] = {};
    for (int k : {0, 1}) {
        platform::Printer whole;
        whole.setPdfTarget(true);
        whole.setOutputFile(pdf());
        printPages(whole, k == 0 ? 1 : kPages);
        sizes[k] = QFileInfo(pdf()).size();
    }
    const double perPage = double(sizes[1] - sizes[0]) / (kPages - 1);
    // Far less room than the whole document takes, and than the buffer the file is written through.
    constexpr qint64 kRoom = 16 * 1024;
    ASSERT_GT(perPage * kPages, 16.0 * kRoom);

    struct Case {
        const char* name;
        bool sizeLimit;  // else the disk keeps that room
        QString message;
    };
    FullDisk disk;
    REQUIRE_MOUNTED(disk);
    const QString target = disk.file(QStringLiteral("report.pdf"));
    const Case cases[] = {
        {"disk with little room", false, "Not enough space on disk to write '" + target + "'."},
        {"file size limit", true, "Path/File access error: '" + target + "' (File too large)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::Printer p;
        p.setPdfTarget(true);
        p.setOutputFile(target);
        std::optional<FileSizeLimit> limit;
        if (c.sizeLimit)
            limit.emplace(kRoom);
        else
            disk.leave(kRoom);
        QString said;
        try {
            printPages(p, kPages);
        } catch (const dao::Error& e) {
            said = e.description;
        }
        limit.reset();
        disk.empty();
        EXPECT_EQ(said.toStdString(), c.message.toStdString());
        // The pages that reached the disk, the one it refused, and no more (a page's share of what the file
        // writes at its end, its entry in the index, is not written until then).
        EXPECT_LE(static_cast<double>(p.printedPages().size()), 1.25 * kRoom / perPage + 2);
        EXPECT_EQ(disk.files(), QStringList());
    }
}

// A PDF document given up part-way, whichever way, is dropped where it stands: nothing of it is finished, the file
// it was staged in beside the file named is gone, nothing is left in the temporary folder, and a file of the name
// named keeps what it held. The next document is written whole.
class PdfGiveUpTest : public PrinterTest, public ::testing::WithParamInterface<GiveUp> {};

TEST_P(PdfGiveUpTest, APdfGivenUpLeavesNothingAndTheFileThereAsItWas)
{
    SKIP_A_GIVE_UP_THE_RUN_CANNOT_TRY(GetParam());
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const TemporaryFolder scoped(temp.path());
    const QByteArray old = "%PDF-1.4 the report printed last month";
    {
        QFile f(pdf());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(old);
    }
    const auto toPdf = [&](platform::Printer& p) {
        p.setPdfTarget(true);
        p.setOutputFile(pdf());
    };
    const QString said = printAndGiveUp(
        toPdf, GetParam(), [&] { return QStringLiteral("%1 file(s) beside it").arg(filesIn(dir.path()).size() - 1); });
    EXPECT_EQ(said.toStdString(), "1 file(s) beside it");
    EXPECT_EQ(filesIn(dir.path()).join(", ").toStdString(), "out.pdf");
    EXPECT_EQ(filesIn(temp.path()).join(", ").toStdString(), "");
    {
        QFile f(pdf());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), old);
    }
    platform::Printer printer;
    toPdf(printer);
    printer.Print(QStringLiteral("99213"));
    printer.EndDoc();
    EXPECT_TRUE(pdftext::page(pdf(), 1).contains("99213"));
    EXPECT_EQ(filesIn(dir.path()).join(", ").toStdString(), "out.pdf");
    EXPECT_EQ(filesIn(temp.path()).join(", ").toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(EveryGiveUp, PdfGiveUpTest, ::testing::ValuesIn(kEveryGiveUp), giveUpCaseName);

// The give-up with no memory left runs under an address-space limit, which holds where the allocator takes its
// memory from the system as it goes: there the process is given no more than the room. A build with the address
// sanitizer sets none, and a case that would set one without its skip ends its process at once, every time, and
// says why.
TEST(AddressSpaceLimitTest, IsSetWhereItHoldsAndNeverUnderTheSanitizer)
{
    constexpr rlim_t kRoom = rlim_t(1) << 20;
    StandardError err;
    const QString said = inChild([] {
        const MemoryLimit limit(kRoom);
        rlimit set{};
        ::getrlimit(RLIMIT_AS, &set);
        return set.rlim_cur != RLIM_INFINITY && set.rlim_cur <= addressSpaceInUse() + kRoom
                   ? QStringLiteral("limited")
                   : QStringLiteral("not limited");
    });
    const QByteArray written = err.written();
    if (kAddressSanitizer) {
        EXPECT_EQ(said.toStdString(), "the child ended by signal 6");
        EXPECT_TRUE(written.contains("An address-space limit was to be set in a build with the address sanitizer"))
            << written.toStdString();
    } else {
        EXPECT_EQ(said.toStdString(), "limited");
        EXPECT_EQ(written.toStdString(), "");
    }
}

// ---- Launching documents, addresses and help.

class HelpPageTest : public SeamTest {
protected:
    void SetUp() override
    {
        SeamTest::SetUp();
        helpFile = dir.filePath(QStringLiteral("morvex.chm"));
        QDir(dir.path()).mkpath(QStringLiteral("help/morvex"));
        QFile page(dir.filePath(QStringLiteral("help/morvex/170.html")));
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
        page.write("<html></html>");
    }
    QTemporaryDir dir;
    QString helpFile;
};

TEST_F(HelpPageTest, AHelpPageThatDoesNotOpenOrIsMissingSaysSo)
{
    const QString missing = QStringLiteral("No help page is installed for this topic (help/morvex/999.html).");
    struct Case {
        int context;
        int shell;  // the scripted launch result; 0: no launch expected
        const QString* message;
        int flags;
    };
    const Case cases[] = {{170, 42, nullptr, 0},
                          {170, 2, &platform::kHelpNotOpened, vbOKOnly},
                          {170, 31, &platform::kHelpNotOpened, vbOKOnly},
                          {999, 0, &missing, vbOKOnly + vbInformation}};
    for (const Case& c : cases) {
        const std::size_t before = seam.calls("Shell").size();
        if (c.shell)
            seam.shellResult(c.shell);
        if (c.message)
            seam.expectMsgBox(*c.message, c.flags);
        platform::openHelpPage(seam, helpFile, c.context);
        seam.verifyNothingLeft();
        EXPECT_EQ(seam.calls("Shell").size() - before, c.shell ? 1u : 0u) << c.context << ' ' << c.shell;
        if (c.shell) {
            EXPECT_EQ(seam.calls("Shell").back().text, dir.filePath(QStringLiteral("help/morvex/170.html")));
            EXPECT_EQ(seam.calls("Shell").back().detail, "Open");
        }
    }
}

// The desktop's opener reports whether an application took the file: an opener that fails, or none at all,
// is a failed launch, not a success.
TEST(QtSeamLaunch, TheOpenersExitDecidesTheResult)
{
    QTemporaryDir bin;
    const QString document = bin.filePath(QStringLiteral("fedreg.pdf"));
    QFile(document).open(QIODevice::WriteOnly);
    const QByteArray oldPath = qgetenv("PATH");
    auto opener = [&](const char* body) {
        const QString path = bin.filePath(QStringLiteral("xdg-open"));
        QFile::remove(path);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray("#!/bin/sh\n") + body + "\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    platform::QtSeam qt;
    qputenv("PATH", bin.path().toUtf8());
    opener("exit 0");
    EXPECT_GT(qt.ShellExecute("Open", document), 32);
    EXPECT_GT(qt.ShellExecute("Open", "https://www.example.com/updates"), 32);
    opener("exit 3");
    EXPECT_LE(qt.ShellExecute("Open", document), 32);
    EXPECT_LE(qt.ShellExecute("Open", "https://www.example.com/updates"), 32);
    EXPECT_EQ(qt.ShellExecute("Open", bin.filePath(QStringLiteral("missing.pdf"))), 2);
    QFile::remove(bin.filePath(QStringLiteral("xdg-open")));
    EXPECT_LE(qt.ShellExecute("Open", document), 32);
    qputenv("PATH", oldPath);
}

}  // namespace
