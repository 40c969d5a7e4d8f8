#include "reports/PrintReportFixture.h"

#include "reports/SelectPrinter.h"

#include <QTemporaryDir>

namespace {

using platform::forms;
using platform::setText;

struct SheetCase {
    const char* name;
    int rows;         // 0: the codes 99201 to 99215
    int lines;        // PLENGTH
    int orientation;  // 1 portrait, 2 landscape
    double size;      // PFSIZE
};

// Enough rows of the whole sample for many pages.
class ReportSheetsTest : public PrintReportTest, public ::testing::WithParamInterface<SheetCase> {
protected:
    ReportSheetsTest() : PrintReportTest(testsupport::SampleSize::Full) {}
};

// Every page of the report is one sheet: its head, its rows and its page number; the counts the program
// announces and reports are the sheets printed.
TEST_P(ReportSheetsTest, EveryPageIsOneSheetWithItsNumber)
{
    const SheetCase c = GetParam();
    setParms(QStringLiteral("PLENGTH = %1, PFSIZE = %2, PCOLS = 90").arg(c.lines).arg(c.size));
    if (c.rows)
        keepRows(c.rows);
    frmReportz& w = builder({0, 1, 8, 2});
    if (!c.rows) {
        setText(w.txt(0), "99201");
        setText(w.txt(1), "99215");
    }
    seam.printer().setOrientation(c.orientation);
    const qint64 rows = c.rows ? c.rows
                               : db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CPT BETWEEN '99201' AND "
                                                            "'99215'")
                                                 .arg(table))
                                     .toLongLong();
    ASSERT_GT(rows, 0);
    const int perPage = c.lines - 2;
    const int pages = static_cast<int>((rows + perPage - 1) / perPage);
    const auto printed = print(w, pages);
    ASSERT_EQ(printed.size(), static_cast<std::size_t>(pages));

    const QString pdf = seam.printer().outputFile();
    ASSERT_EQ(pdftext::pageCount(pdf), pages);
    qint64 left = rows;
    for (int k = 1; k <= pages; ++k) {
        const QStringList sheet = pdftext::filledLines(pdftext::page(pdf, k));
        ASSERT_GE(sheet.size(), 7) << "sheet " << k;
        EXPECT_EQ(sheet.front(), "KELVA Morvex 2014") << "sheet " << k;
        EXPECT_EQ(sheet.back(), QStringLiteral("Page %1").arg(k));
        // Title, notice, three heading lines and the page number; the rest are the page's rows.
        EXPECT_EQ(sheet.size() - 6, std::min<qint64>(left, perPage)) << "sheet " << k;
        left -= perPage;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Reports, ReportSheetsTest,
    ::testing::Values(SheetCase{"OneRangePage", 0, 52, 1, 10}, SheetCase{"OneRangePageLandscape", 0, 52, 2, 10},
                      SheetCase{"TwoPages", 100, 52, 1, 10}, SheetCase{"ManyPages", 420, 52, 1, 10},
                      SheetCase{"ManyPagesLandscapeLargeFont", 130, 52, 2, 14}, SheetCase{"LongPages", 150, 70, 1, 10}),
    [](const auto& info) { return std::string(info.param.name); });

// The words of page n of a PDF, each with its left and right edge, and the page's width, in points.
struct PdfWords {
    double pageWidth = 0;
    struct Word {
        QString text;
        double left, right;
    };
    std::vector<Word> words;
};
PdfWords pdfWords(const QString& pdf, int n)
{
    const QString html =
        pdftext::run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(n),
                                                   QStringLiteral("-l"), QString::number(n), pdf, QStringLiteral("-")});
    PdfWords out;
    const QRegularExpressionMatch page = QRegularExpression(QStringLiteral("<page width=\"([0-9.]+)\"")).match(html);
    out.pageWidth = page.captured(1).toDouble();
    const QRegularExpression word(
        QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out.words.push_back({m.captured(3), m.captured(1).toDouble(), m.captured(2).toDouble()});
    }
    return out;
}

// Every sheet of the PDF carries the text of its printed page, each word within the quarter inch margins.
void expectSheetsWhole(const std::vector<QStringList>& printed, const QString& pdf)
{
    ASSERT_EQ(pdftext::pageCount(pdf), static_cast<int>(printed.size()));
    for (int k = 1; k <= static_cast<int>(printed.size()); ++k) {
        QStringList expected;
        for (const QString& line : printed[k - 1])
            if (!line.trimmed().isEmpty())
                expected << line.simplified();
        QStringList sheet;
        for (const QString& line : pdftext::filledLines(pdftext::page(pdf, k)))
            sheet << line.simplified();
        EXPECT_EQ(sheet, expected) << "sheet " << k;
        const PdfWords words = pdfWords(pdf, k);
        ASSERT_GT(words.pageWidth, 0);
        ASSERT_FALSE(words.words.empty());
        double right = 0;
        for (const auto& word : words.words)
            right = std::max(right, word.right);
        EXPECT_LE(right, words.pageWidth - 18 + 0.5) << "sheet " << k;
    }
}

// The widest line of a report reaches the paper whole: a last column that the width check leaves out of its sum,
// and an amount wider than its column, in a smaller type where the page is too narrow at the type chosen; the pages
// announced are the pages printed.
TEST_F(PrintReportTest, EveryColumnReachesThePaper)
{
    struct Case {
        const char* name;
        int last;
        const char* font;  // nullptr: the default font
        double size;       // 0: the default size
        int orientation;
    };
    const Case cases[] = {
        {"the limiting fee last", 4, nullptr, 0, 1},  {"a million last", 16, nullptr, 0, 1},
        {"a wide font", 4, "DejaVu Sans Mono", 0, 1}, {"a wide font, a million last", 16, "DejaVu Sans Mono", 0, 1},
        {"landscape", 16, "DejaVu Sans Mono", 0, 2},
    };
    keepRows(60);
    db().Execute(QStringLiteral("UPDATE %1 SET S4 = 12.5, S5 = 1000000, Freq1 = 3, USRDF = 'XXXXXXX'").arg(table));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setParms(QStringLiteral("DEFPRT = ?, PCOLS = Null, PLENGTH = Null, PFSIZE = ?"),
                 {c.font ? dao::Variant(QString::fromLatin1(c.font)) : dao::Variant(),
                  c.size > 0 ? dao::Variant(c.size) : dao::Variant()});
        frmReportz& w = builder({0, 1, 9, 11, 15, 17, 22, c.last});
        seam.printer().setOrientation(c.orientation);
        const auto printed = print(w, 2);
        ASSERT_EQ(printed.size(), 2u);
        expectSheetsWhole(printed, seam.printer().outputFile());
        // The case itself: its last heading or amount runs past 90 characters.
        const QString& widest = c.last == 4 ? printed[0][7] : printed[0][kFirstRow];
        EXPECT_TRUE(widest.endsWith(c.last == 4 ? "Limiting Fee" : "1000000.00")) << widest.toStdString();
        EXPECT_GT(widest.size(), 97);
        w.Unload();
        settle();
    }
}

// The paper and orientation chosen in the printer dialog's Properties, at "Printer Setup" or in the dialog that
// Print shows, are the report's: its sheets are of that paper and orientation, every column of the widest custom
// report on them, and the report is remembered with the orientation it printed in.
TEST_F(PrintReportTest, ThePaperAndOrientationChosenInThePrinterDialogPrint)
{
    struct Layout {
        int orientation;
        QPageSize::PageSizeId paper;
    };
    struct Case {
        const char* name;
        std::optional<Layout> setup;  // "Printer Setup" answered with that layout; none: not pressed
        std::optional<Layout> print;  // the dialog that Print shows; none: OK as it shows
        const char* stored;           // the orientation field of Last_Print
        const char* pageSize;         // pdfinfo's "Page size", a pattern
    };
    const Case cases[] = {
        {"landscape at Printer Setup", Layout{2, QPageSize::Letter}, std::nullopt, "1", "792 x 612 pts"},
        {"landscape at Print", std::nullopt, Layout{2, QPageSize::Letter}, "1", "792 x 612 pts"},
        {"legal landscape at Printer Setup", Layout{2, QPageSize::Legal}, std::nullopt, "1", "1008 x 612 pts"},
        {"landscape at Setup, portrait at Print", Layout{2, QPageSize::Letter}, Layout{1, QPageSize::Letter}, "0",
         "612 x 792 pts"},
        {"A4 portrait at Printer Setup", Layout{1, QPageSize::A4}, std::nullopt, "0", "595[.0-9]* x 84[12][.0-9]* pts"},
    };
    keepRows(60);
    db().Execute(QStringLiteral("UPDATE %1 SET S4 = 12.5, S5 = 1000000, Freq1 = 3, USRDF = 'XXXXXXX'").arg(table));
    const std::vector<int> items = {0, 1, 9, 11, 15, 17, 22, 16};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frmReportz& w = builder(items);
        if (c.setup) {
            seam.choosePageLayout(c.setup->orientation, c.setup->paper);
            QTest::mouseClick(w.btn(2), Qt::LeftButton);
        }
        seam.expectMsgBox("2 pages will be printed. Continue with printing?", vbOKCancel, vbOK, kTitle);
        if (c.print)
            seam.choosePageLayout(c.print->orientation, c.print->paper);
        else
            seam.answerPrinterDialog(true);
        seam.expectMsgBox("2 pages were printed.", vbOKOnly, vbOK, kTitle);
        const std::size_t before = seam.printer().printedPages().size();
        QTest::mouseClick(w.btn(1), Qt::LeftButton);
        const auto& all = seam.printer().printedPages();
        const std::vector<QStringList> printed(all.begin() + before, all.end());
        ASSERT_EQ(printed.size(), 2u);
        const QString pdf = seam.printer().outputFile();
        const QString info = pdftext::run(QStringLiteral("pdfinfo"), {pdf});
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+") + c.pageSize)))
            << qPrintable(info);
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page rot:\\s+0\\n")))) << qPrintable(info);
        expectSheetsWhole(printed, pdf);
        EXPECT_TRUE(printed[0][kFirstRow].endsWith("1000000.00")) << qPrintable(printed[0][kFirstRow]);
        EXPECT_EQ(parms("Last_Print").toString().section(',', 2, 2), c.stored);
        w.Unload();
        settle();
    }
}

}  // namespace
