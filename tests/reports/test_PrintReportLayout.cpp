/*
 * Tests the print report's text layout against fixed parameters: where each column starts, how the
 * description width follows from PCOLS less the item widths, how pages are headed, footed and
 * numbered, how over-wide values wrap, and how values and half cents are formatted. Each test
 * seeds the table with oneRow or keepRows, sets parameters with setParms, builds the form with
 * builder from an item list, and calls print(w, n), which yields each page as a list of lines. The
 * wrap and read-back tests also read the printer's PDF output and compare its text with those
 * lines.
 */
#include "reports/PrintReportFixture.h"
#include "support/Skip.h"

#include <QProcess>

namespace {

using platform::forms;
using platform::setText;

TEST_F(PrintReportTest, ColumnsStartWhereTheWidthsPutThem)
{
    oneRow("DESC = 'A description of more than forty-one characters that is cut', NFTTOTAL = 2.5");
    setParms("PCOLS = 90");
    // Items 0, 1, 8 and 2 sum to 49 columns, so at PCOLS 90 the description gets 90 - 49 = 41
    // characters.
    frmReportz& w = builder({0, 1, 8, 2});
    const auto pages = print(w, 1);
    ASSERT_EQ(pages.size(), 1u);
    const QStringList& p = pages[0];
    EXPECT_EQ(p[2], "KELVA Morvex 2014");
    EXPECT_EQ(p[3], "Fees shown are computed from sample data and are not official Medicare amounts.");
    EXPECT_EQ(p[5], QString("     ").leftJustified(10) + QString(20, ' ').leftJustified(44) +
                        QString(" Total Non ").leftJustified(16) + " Non Facility");
    EXPECT_EQ(p[7].mid(10, 11), "Description");
    EXPECT_EQ(p[7].mid(54, 11), "KELVA Units");
    const QString row = p[kFirstRow];
    EXPECT_EQ(row.left(6), "99213 ");
    // The description starts at column 10, after the code, and is cut at the 41 characters left
    // over.
    EXPECT_EQ(row.mid(10, 41), QString("A description of more than forty-one characters that is cut").left(41));
    EXPECT_EQ(row.mid(54, 13), "         2.50");
    EXPECT_EQ(row.size(), 81);
    EXPECT_TRUE(row.at(80).isDigit());
    EXPECT_EQ(p.size(), 62);
    // The page number is indented 42 blanks at PCOLS 90; the next test shows PCOLS 91 gives the
    // same indent.
    EXPECT_EQ(p.last(), QString(42, ' ') + "Page 1");
}

TEST_F(PrintReportTest, WidthCheckAndDescriptionWidth)
{
    EXPECT_EQ(reports::widthSum({0, 1, 8, 2}), 49);
    EXPECT_EQ(reports::descriptionWidth(90, 49), 41);
    EXPECT_EQ(reports::widthSum({0, 2, 1}), 24);
    EXPECT_EQ(reports::descriptionWidth(90, 24), 66);
    EXPECT_EQ(reports::pageNumberIndent(90), 42);
    EXPECT_EQ(reports::pageNumberIndent(91), 42);

    // An 80-character description is longer than the 66 columns left by items summing to 24, so it
    // must be cut.
    oneRow("DESC = '" + QString(80, 'x') + "'");
    setParms("PCOLS = 90");
    // The description last starts at 25 and is cut at 66.
    auto pages = print(builder({0, 2, 1}), 1);
    // It runs from index 24 for 66 characters, ending at index 90, which equals PCOLS.
    EXPECT_EQ(pages[0][kFirstRow].mid(24), QString(66, 'x'));
    // Only the code.
    pages = print(builder({0}), 1);
    EXPECT_EQ(pages[0][kFirstRow], "99213 ");
    EXPECT_EQ(pages[0][7], " Code");

    // S equal to PCOLS is accepted with d = 20; one character more is refused and stores nothing.
    const std::vector<int> items = {0, 1, 8, 8, 4, 2};
    ASSERT_EQ(reports::widthSum(items), 84);
    setParms("PCOLS = 84");
    pages = print(builder(items), 1);
    // The description fills its 20 characters and is padded with 3 blanks, so the next amount
    // starts at index 33.
    EXPECT_EQ(pages[0][kFirstRow].mid(10, 23), QString(20, 'x') + "   ");
    EXPECT_EQ(pages[0][kFirstRow].mid(33, 13), "         2.03");
    setParms("PCOLS = 83, Last_Print = 'old'");
    seam.expectMsgBox(
        "There are too many items to print on this report.  Please remove an item from the right "
        "side list box.",
        vbOKOnly);
    // With PCOLS 83, one below the 84-column sum, the click must raise the too-many-items box
    // instead of printing.
    builder(items).btn(1)->click();
    EXPECT_EQ(parms("Last_Print").toString(), "old");
}

TEST_F(PrintReportTest, PagesHaveTheirHeadFootAndNumberLine)
{
    // At PLENGTH 52 a page holds 50 rows, so 120 rows print as 50, 50 and 20, and three pages are
    // expected.
    keepRows(120);
    setParms("PLENGTH = 52, PCOLS = 90");
    frmReportz& w = builder({0, 2});
    // The same form prints twice, so a second run must restart the page count and page numbers
    // rather than carry them over.
    for (int run = 0; run < 2; ++run) {
        const auto pages = print(w, 3);
        ASSERT_EQ(pages.size(), 3u);
        for (const QStringList& p : pages) {
            EXPECT_EQ(p.size(), 62);
            EXPECT_TRUE(p[61].startsWith(QString(42, ' ') + "Page "));
        }
        EXPECT_EQ(pages[2][61].trimmed(), "Page 3");
        for (int i = 0; i < 20; ++i)
            EXPECT_FALSE(pages[2][kFirstRow + i].trimmed().isEmpty()) << i;
        // The third page's lines after its 20 rows stay empty up to the 52-line length, not filled
        // with stray text.
        for (int i = 20; i < 52; ++i)
            EXPECT_TRUE(pages[2][kFirstRow + i].isEmpty()) << i;
        EXPECT_TRUE(w.btn(1)->isEnabled());
    }
    // 100 rows fill exactly two pages of 50, so no empty third page may follow.
    keepRows(100);
    EXPECT_EQ(print(w, 2).size(), 2u);
    // The busy count must be back to zero once printing ends.
    EXPECT_EQ(platform::busyCount(), 0);
}

// A value wider than its column puts the columns after it on a line of their own: that line is counted on its
// page, so the foot stays on its page and the pages announced are the pages printed.
TEST_F(PrintReportTest, ARowThatWrapsKeepsTheFootOnItsPage)
{
    struct Case {
        const char* name;
        int rows;     // PLENGTH 52: 50 lines of rows a page
        int wideRow;  // the row holding the wide amount, from 0
        int pages;
    };
    // 50 rows plus the wrapped line need 51 lines, one more than a page, giving 2 pages; 49 rows
    // plus it fit in 50.
    const Case cases[] = {
        {"full page, the wide row first", 50, 0, 2},
        {"full page, the wide row last", 50, 49, 2},
        {"one line of room for the wrapped line", 49, 20, 1},
    };
    setParms("PLENGTH = 52, PCOLS = 90");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        keepRows(c.rows);
        db().Execute(QStringLiteral("UPDATE %1 SET S1 = 1.5").arg(table));
        // The wide amount goes on the row at offset wideRow when the rows are ordered by CODEMOD.
        db().Execute(QStringLiteral("UPDATE %1 SET S1 = 123456789.125 WHERE CODEMOD = (SELECT CODEMOD FROM %1 ORDER "
                                    "BY CODEMOD LIMIT 1 OFFSET %2)")
                         .arg(table)
                         .arg(c.wideRow));
        // Code, "User Schedule 1" (8 characters wide) and the participating fee.
        const auto printed = print(builder({0, 12, 2}), c.pages);
        ASSERT_EQ(printed.size(), static_cast<std::size_t>(c.pages));
        const QString pdf = seam.printer().outputFile();
        ASSERT_EQ(pdftext::pageCount(pdf), c.pages);
        int rowLines = 0;
        for (int k = 1; k <= c.pages; ++k) {
            const QStringList sheet = pdftext::filledLines(pdftext::page(pdf, k));
            ASSERT_GE(sheet.size(), 7) << "sheet " << k;
            EXPECT_EQ(sheet.front(), "KELVA Morvex 2014") << "sheet " << k;
            EXPECT_EQ(sheet.back(), QStringLiteral("Page %1").arg(k));
            // Six filled lines on each sheet are not rows, so the rest count toward the rows
            // printed.
            rowLines += static_cast<int>(sheet.size()) - 6;
        }
        // Every row, and the wide one's second line with its fee.
        EXPECT_EQ(rowLines, c.rows + 1);
        const QString wide = pdftext::page(pdf, c.wideRow == 49 ? 2 : 1);
        // The amount 123456789.125 is expected to print rounded to 123456789.13.
        EXPECT_TRUE(wide.contains("123456789.13")) << qPrintable(wide);
    }
}

TEST_F(PrintReportTest, ValuesInTheirStyles)
{
    oneRow(
        "[MOD] = '26', CODEMOD = '99213 26', GLOBAL = '090', S1 = 12.5, S2 = NULL, S3 = 107400, Freq1 = 12, "
        "Freq2 = 12, USRDF = 'abc'");
    setParms("PCOLS = 200");
    auto pages = print(builder({0, 11, 12, 13, 14, 17, 22, 18}), 1);
    const QString row = pages[0][kFirstRow];
    EXPECT_EQ(row.left(10), "99213 26  ");
    // GLOBAL '090' prints as the number 90.00, right-aligned in 8 columns.
    EXPECT_EQ(row.mid(10, 8), "   90.00");
    EXPECT_EQ(row.mid(21, 8), "   12.50");
    // S2 is NULL, so its column prints as 8 blanks.
    EXPECT_EQ(row.mid(32, 8), "        ");
    EXPECT_EQ(row.mid(43, 9), "107400.00");  // wider than its 8: whole, without blanks
    EXPECT_EQ(row.mid(54, 9), "       12");
    EXPECT_EQ(row.mid(66, 9), "abc      ");
    EXPECT_EQ(row.mid(78), "      12");
    EXPECT_EQ(pages[0][6].mid(66, 10), "User Field");
    EXPECT_EQ(pages[0][7].mid(66, 9), "     6   ");

    db().Execute(QStringLiteral("UPDATE %1 SET GLOBAL = 'XXX'").arg(table));
    pages = print(builder({0, 11}), 1);
    // A GLOBAL that is not numeric, such as 'XXX', prints as text, right-aligned.
    EXPECT_EQ(pages[0][kFirstRow].mid(10), "     XXX");
}

// Every amount column prints a half cent as the grid shows it, whatever the double's last binary digits.
TEST_F(PrintReportTest, HalfCentsPrintAsTheGridShowsThem)
{
    oneRow();
    for (const HalfCent& c : kHalfCents) {
        SCOPED_TRACE(c.value);
        db().Execute(QStringLiteral("UPDATE %1 SET S1 = ?, S5 = ?").arg(table), {c.value, c.value});
        const auto pages = print(builder({0, 12, 16}), 1);
        const QString row = pages[0][kFirstRow];
        const QString plain = QString::fromLatin1(c.plain);
        // The amount is right-justified in 8 columns; a wider value takes its own width.
        EXPECT_EQ(row.mid(10, std::max<int>(8, plain.size())), plain.rightJustified(8)) << qPrintable(row);
        // The amounts in columns 12 and 16 must both print the same text for the same half cent.
        EXPECT_EQ(row.mid(10).split(' ', Qt::SkipEmptyParts), QStringList({plain, plain}));
    }
}

// Runs pdftotext in layout mode with "-" as the output, so the text comes back on standard output.
// It waits up to 30 seconds and returns whatever output was read.
QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST_F(PrintReportTest, LayoutOneReadsBackFromThePdf)
{
    // Skips the test when pdftotext is not found on the search path.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        SKIP_FOR(Lack::Means, "pdftotext is not installed");
    frmReportz& w = builder({0, 1, 8, 2});
    setText(w.txt(0), "99211");
    setText(w.txt(1), "99215");
    const auto pages = print(w, 1);
    ASSERT_EQ(pages.size(), 1u);
    const QString text = pdfText(seam.printer().outputFile());
    EXPECT_TRUE(text.contains("KELVA Morvex 2014"));
    for (int line = 5; line <= 7; ++line)
        EXPECT_TRUE(text.contains(pages[0][line].trimmed().section("  ", 0, 0))) << line;
    QString row;
    for (const QString& l : pages[0])
        if (l.startsWith("99213 "))
            row = l;
    ASSERT_FALSE(row.isEmpty());
    // Splitting on two or more blanks keeps values that contain single spaces whole, and lets the
    // PDF's column spacing differ.
    const QStringList fields = row.split(QRegularExpression("\\s{2,}"), Qt::SkipEmptyParts);
    QString pdfRow;
    for (const QString& l : text.split('\n'))
        if (l.trimmed().startsWith("99213"))
            pdfRow = l;
    ASSERT_FALSE(pdfRow.isEmpty());
    EXPECT_EQ(pdfRow.split(QRegularExpression("\\s{2,}"), Qt::SkipEmptyParts), fields);
}

}  // namespace
