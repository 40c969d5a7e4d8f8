#include "reports/ReportsFixture.h"

#include "export/FullDisk.h"
#include "support/PdfText.h"

#include "platform/controls/BusyCursor.h"
#include "platform/forms/controls.h"
#include "platform/seam/Printer.h"
#include "reports/frmReports.h"
#include "reports/reportitems.h"
#include "reports/textreport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

using platform::forms;
using platform::setText;

const QString kTitle = QStringLiteral("Morvex Reports");

class PrintReportTest : public ReportsFixture {
protected:
    explicit PrintReportTest(testsupport::SampleSize size = testsupport::SampleSize::Small) : ReportsFixture(size) {}
    void SetUp() override
    {
        ReportsFixture::SetUp();
        table = g().CurSesTab;
        // The page breaks depend on the font's line height: "Courier" is whatever the machine maps it to, so
        // the layouts are checked with a font the project installs.
        setParms("DEFPRT = 'DejaVu Sans Mono'");
    }
    // Keeps only the first n codes of the session.
    void keepRows(int n)
    {
        db().Execute(QStringLiteral("DELETE FROM %1 WHERE CODEMOD NOT IN (SELECT CODEMOD FROM %1 ORDER BY CODEMOD "
                                    "LIMIT %2)")
                         .arg(table)
                         .arg(n));
    }
    // Keeps the one code 99213 with the given assignments.
    void oneRow(const QString& assignments = QString())
    {
        db().Execute(QStringLiteral("DELETE FROM %1 WHERE CODEMOD <> '99213'").arg(table));
        if (!assignments.isEmpty())
            db().Execute(QStringLiteral("UPDATE %1 SET %2").arg(table, assignments));
    }
    // The builder with these items chosen, in this order.
    frmReportz& builder(const std::vector<int>& items)
    {
        frmReportz& w = openCustom();
        w.clearChosen();
        for (int item : items) {
            platform::addItem(w.lst(1), reports::reportItemText(item));
            platform::addItem(w.lst(3), QString::number(item));
        }
        return w;
    }
    // Prints, answering the prompt with OK and the printer dialog; returns the pages printed by this run.
    std::vector<QStringList> print(frmReportz& w, int pages)
    {
        const std::size_t before = seam.printer().printedPages().size();
        seam.expectMsgBox(QStringLiteral("%1 pages will be printed. Continue with printing?").arg(pages), vbOKCancel,
                          vbOK, kTitle);
        seam.answerPrinterDialog(true);
        seam.expectMsgBox(QStringLiteral("%1 pages were printed.").arg(pages), vbOKOnly, vbOK, kTitle);
        w.btn(1)->click();
        const auto& all = seam.printer().printedPages();
        return std::vector<QStringList>(all.begin() + before, all.end());
    }
    // The first row line of a page (after 2 + title + notice + empty + 3 headings + empty).
    static constexpr int kFirstRow = 9;

    QString table;
};

TEST_F(PrintReportTest, ColumnsStartWhereTheWidthsPutThem)
{
    oneRow("DESC = 'A description of more than forty-one characters that is cut', NFTTOTAL = 2.5");
    setParms("PCOLS = 90");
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
    EXPECT_EQ(row.mid(10, 41), QString("A description of more than forty-one characters that is cut").left(41));
    EXPECT_EQ(row.mid(54, 13), "         2.50");
    EXPECT_EQ(row.size(), 81);
    EXPECT_TRUE(row.at(80).isDigit());
    EXPECT_EQ(p.size(), 62);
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

    oneRow("DESC = '" + QString(80, 'x') + "'");
    setParms("PCOLS = 90");
    // The description last starts at 25 and is cut at 66.
    auto pages = print(builder({0, 2, 1}), 1);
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
    EXPECT_EQ(pages[0][kFirstRow].mid(10, 23), QString(20, 'x') + "   ");
    EXPECT_EQ(pages[0][kFirstRow].mid(33, 13), "         2.03");
    setParms("PCOLS = 83, Last_Print = 'old'");
    seam.expectMsgBox(
        "There are too many items to print on this report.  Please remove an item from the right "
        "side list box.",
        vbOKOnly);
    builder(items).btn(1)->click();
    EXPECT_EQ(parms("Last_Print").toString(), "old");
}

TEST_F(PrintReportTest, PagesHaveTheirHeadFootAndNumberLine)
{
    keepRows(120);
    setParms("PLENGTH = 52, PCOLS = 90");
    frmReportz& w = builder({0, 2});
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
        for (int i = 20; i < 52; ++i)
            EXPECT_TRUE(pages[2][kFirstRow + i].isEmpty()) << i;
        EXPECT_TRUE(w.btn(1)->isEnabled());
    }
    keepRows(100);
    EXPECT_EQ(print(w, 2).size(), 2u);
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
            rowLines += static_cast<int>(sheet.size()) - 6;
        }
        // Every row, and the wide one's second line with its fee.
        EXPECT_EQ(rowLines, c.rows + 1);
        const QString wide = pdftext::page(pdf, c.wideRow == 49 ? 2 : 1);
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
    EXPECT_EQ(row.mid(10, 8), "   90.00");
    EXPECT_EQ(row.mid(21, 8), "   12.50");
    EXPECT_EQ(row.mid(32, 8), "        ");
    EXPECT_EQ(row.mid(43, 9), "107400.00");  // wider than its 8: whole, without blanks
    EXPECT_EQ(row.mid(54, 9), "       12");
    EXPECT_EQ(row.mid(66, 9), "abc      ");
    EXPECT_EQ(row.mid(78), "      12");
    EXPECT_EQ(pages[0][6].mid(66, 10), "User Field");
    EXPECT_EQ(pages[0][7].mid(66, 9), "     6   ");

    db().Execute(QStringLiteral("UPDATE %1 SET GLOBAL = 'XXX'").arg(table));
    pages = print(builder({0, 11}), 1);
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
        EXPECT_EQ(row.mid(10, std::max<int>(8, plain.size())), plain.rightJustified(8)) << qPrintable(row);
        EXPECT_EQ(row.mid(10).split(' ', Qt::SkipEmptyParts), QStringList({plain, plain}));
    }
}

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

    // The printer fails when page 3 starts.
    seam.printer().failAtPage(3);
    seam.expectMsgBox("3 pages will be printed. Continue with printing?", vbOKCancel, vbOK, kTitle);
    seam.answerPrinterDialog(true);
    seam.expectMsgBox("2 pages were printed.", vbOKOnly, vbOK, kTitle);
    w.btn(1)->click();
    seam.printer().failAtPage(0);
    EXPECT_TRUE(w.btn(1)->isEnabled());
    EXPECT_EQ(platform::busyCount(), 0);

    // The print server refuses the whole document: nothing was printed, and that is said as a failure naming
    // the printer and the server's cause.
    seam.setPrinterNames({"PDF", "PDF2"});
    seam.printer().refuseJobs("Destination \"PDF2\" is not accepting jobs.");
    seam.expectMsgBox("3 pages will be printed. Continue with printing?", vbOKCancel, vbOK, kTitle);
    seam.choosePrinter("PDF2");
    seam.expectMsgBox(
        "The printer PDF2 refused the report; nothing was printed.\n\nThe print server says: "
        "Destination \"PDF2\" is not accepting jobs.",
        vbOKOnly + vbCritical, vbOK, kTitle);
    w.btn(1)->click();
    seam.printer().refuseJobs(QString());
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
        ASSERT_TRUE(disk.mounted());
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

namespace {

QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST_F(PrintReportTest, LayoutOneReadsBackFromThePdf)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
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
    const QStringList fields = row.split(QRegularExpression("\\s{2,}"), Qt::SkipEmptyParts);
    QString pdfRow;
    for (const QString& l : text.split('\n'))
        if (l.trimmed().startsWith("99213"))
            pdfRow = l;
    ASSERT_FALSE(pdfRow.isEmpty());
    EXPECT_EQ(pdfRow.split(QRegularExpression("\\s{2,}"), Qt::SkipEmptyParts), fields);
}

}  // namespace

// ---- Reports read back from the printer's PDF: sheets, their lines, the counts said.

#include "reports/SelectPrinter.h"

#include <QTemporaryDir>

namespace {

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
        const QString pdf = seam.printer().outputFile();
        ASSERT_EQ(pdftext::pageCount(pdf), 2);
        for (int k = 1; k <= 2; ++k) {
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
            // Within the quarter inch margins.
            EXPECT_LE(right, words.pageWidth - 18 + 0.5) << "sheet " << k;
        }
        // The case itself: its last heading or amount runs past 90 characters.
        const QString& widest = c.last == 4 ? printed[0][7] : printed[0][kFirstRow];
        EXPECT_TRUE(widest.endsWith(c.last == 4 ? "Limiting Fee" : "1000000.00")) << widest.toStdString();
        EXPECT_GT(widest.size(), 97);
        w.Unload();
        settle();
    }
}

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

// The printer chosen last decides, wherever it was chosen: the printer dialog (Printer Setup or the one a print
// shows) and "Print To:" show and change the same choice.
TEST_F(PdfTargetTest, ThePrinterChosenLastIsTheOneBothShow)
{
    keepRows(1);
    seam.setPrinterNames({"PDF", "PDF2"});
    SelectPrinter& s = settings();
    s.Combo1->setCurrentText("PDF File");
    s.Command1->click();

    frmReportz& w = builder({0});
    seam.choosePrinter("PDF2");
    w.btn(2)->click();  // Printer Setup
    EXPECT_FALSE(seam.printer().PdfTarget());
    EXPECT_EQ(seam.printer().PrinterName(), "PDF2");
    EXPECT_EQ(settings().Combo1->currentText(), "PDF2");
    forms().get<SelectPrinter>().Unload();

    SelectPrinter& again = settings();
    again.Combo1->setCurrentText("PDF");
    again.Command1->click();
    EXPECT_EQ(seam.printer().PrinterName(), "PDF");
    // The print shows the printer dialog (on PDF); choosing PDF2 there, the report goes to PDF2, and so does the
    // next one.
    seam.expectMsgBox("1 pages will be printed. Continue with printing?", vbOKCancel, vbOK, kTitle);
    seam.choosePrinter("PDF2");
    seam.expectMsgBox("1 pages were printed.", vbOKOnly, vbOK, kTitle);
    w.btn(1)->click();
    EXPECT_EQ(seam.printer().PrinterName(), "PDF2");
    EXPECT_EQ(settings().Combo1->currentText(), "PDF2");
    seam.verifyNothingLeft();
}

}  // namespace

namespace {

// A printer that was never given a target, on a system without printers, prints into a PDF file at once.
TEST_F(PrintReportTest, WithNoPrinterAtAllThePrintAsksForThePdfFile)
{
    QTemporaryDir dir;
    oneRow();
    seam.printer().setOutputFile(QString());
    frmReportz& w = builder({0, 2});
    seam.expectMsgBox("1 pages will be printed. Continue with printing?", vbOKCancel, vbOK, kTitle);
    seam.answerFileDialog(dir.filePath("one.pdf"));
    seam.expectMsgBox("1 pages were printed.\n\nThe report was written to " + dir.filePath("one.pdf") + ".", vbOKOnly,
                      vbOK, kTitle);
    w.btn(1)->click();
    EXPECT_TRUE(seam.printer().PdfTarget());
    EXPECT_TRUE(seam.calls("PrinterDialog").empty());
    ASSERT_EQ(pdftext::pageCount(dir.filePath("one.pdf")), 1);
    EXPECT_TRUE(pdftext::page(dir.filePath("one.pdf"), 1).contains("99213"));
}

}  // namespace
