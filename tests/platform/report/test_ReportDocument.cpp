/*
 * Tests the report engine from start to finish. A Design made of header, detail and footer
 * sections of controls is run by a Report over a query on a fixture database, which gives a
 * Document of positioned items on each page. The tests then read that Document back through
 * pageLines, page items, cutTexts, writePdf and drawSheet. PDF output is checked by running the
 * external pdftotext and pdfinfo tools, so those must be on the PATH. Each test builds its rows in
 * a fresh temporary database through rows() or direct inserts, and only then calls Run.
 */
#include "export/FullDisk.h"
#include "support/FileSizeLimit.h"
#include "platform/Progress.h"
#include "platform/dao/Database.h"
#include "platform/report/ReportDocument.h"

#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <optional>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace platform::report;

// A plain text control 1800 wide and 240 high at 10 points, in the same units as the design's
// printWidth; the top defaults to the top of its section.
Control label(const QString& name, const QString& text, int left, int top = 0)
{
    Control c;
    c.name = name;
    c.text = text;
    c.left = left;
    c.top = top;
    c.width = 1800;
    c.height = 240;
    c.font.points = 10;
    return c;
}

// Starts from a label with empty text and makes it right-aligned, so the kind and column decide
// what it shows: a column value, the page number or a grand total.
Control field(const QString& name, Kind kind, const QString& column, const QString& format, int left)
{
    Control c = label(name, QString(), left);
    c.kind = kind;
    c.column = column;
    c.format = format;
    c.alignRight = true;
    return c;
}

class ReportDocumentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The database file lives in the fixture's temporary dir, so every test starts with an
        // empty table t.
        db = dao::CreateDatabase(dir.filePath("r.db"));
        db.Execute("CREATE TABLE t (code TEXT, amount REAL)");
    }
    void rows(int n, bool withNull = false)
    {
        // Codes are zero-padded to four digits (i=1 gives "C0001", amount 1000.5), so ORDER BY
        // code follows i up to 9999, and the sum of n rows is 1000.5 * n(n+1)/2.
        for (int i = 1; i <= n; ++i)
            db.Execute("INSERT INTO t VALUES (?, ?)", {QStringLiteral("C%1").arg(i, 4, 10, QChar('0')), i * 1000.5});
        // The NULL amount checks that an empty value prints nothing and leaves the grand total
        // unchanged.
        if (withNull)
            db.Execute("INSERT INTO t VALUES ('NUL', NULL)");
    }
    Design design()
    {
        Design d;
        d.printWidth = 10000;
        d.pageHeader.height = 600;
        // The title and the page number share one line, which pageLines joins as "Design title |
        // 1".
        d.pageHeader.controls = {label("Title", "Design title", 0), field("Page", Kind::PageNumber, "", "#,##0", 6000)};
        d.detail.height = 240;
        d.detail.controls = {field("Code", Kind::Field, "code", "", 0),
                             field("Amount", Kind::Field, "amount", "#,##0.00", 2000)};
        d.reportFooter.height = 400;
        d.reportFooter.controls = {label("Caption", "Grand Total", 0),
                                   field("Sum", Kind::GrandTotal, "amount", "#,##0.00", 2000)};
        // The footer has a height but no controls, so it only reserves room at the foot of each
        // page.
        d.pageFooter.height = 300;
        return d;
    }
    static QString pdftotext(const QString& pdf)
    {
        QProcess p;
        // -layout keeps each line's items in columns, and "-" sends the text to stdout; each
        // page's text ends with a form feed.
        p.start("pdftotext", {"-layout", pdf, "-"});
        EXPECT_TRUE(p.waitForFinished(30000));
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    QTemporaryDir dir;
    dao::Database db;
};

TEST_F(ReportDocumentTest, DetailLinesFormatsPagesAndTheGrandTotal)
{
    rows(3, true);
    Report r(design());
    r.setRecordSource(db, "SELECT code, amount FROM t ORDER BY code");
    auto doc = r.Run();
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->pageCount(), 1);
    // The NUL row shows only its code because its null amount gives no text; the total is 1000.5 *
    // 6 = 6,003.00.
    EXPECT_EQ(doc->pageLines(0), QStringList({"Design title | 1", "C0001 | 1,000.50", "C0002 | 2,001.00",
                                              "C0003 | 3,001.50", "NUL", "Grand Total | 6,003.00"}));

    // Enough rows for several pages: every page has its header and its own number.
    db.Execute("DELETE FROM t");
    // 120 rows at 240 each do not fit on one page, so this forces page breaks.
    rows(120);
    doc = r.Run();
    ASSERT_GE(doc->pageCount(), 2);
    int details = 0;
    for (int p = 0; p < doc->pageCount(); ++p) {
        const QStringList lines = doc->pageLines(p);
        EXPECT_EQ(lines.first(), QStringLiteral("Design title | %1").arg(p + 1));
        for (const QString& l : lines)
            details += l.startsWith("C0") ? 1 : 0;
        for (const Item& i : doc->page(p))
            EXPECT_LE(i.rect.bottom(), Document::kPageHeight - Document::kBottomMargin) << qPrintable(i.text);
    }
    EXPECT_EQ(details, 120);
    // 1000.5 * (120 * 121 / 2) = 1000.5 * 7260 = 7,263,630.00, printed only on the last page.
    EXPECT_EQ(doc->pageLines(doc->pageCount() - 1).last(), "Grand Total | 7,263,630.00");
}

TEST_F(ReportDocumentTest, TheStartStepSetsTextsOrCancelsAndTheRowsAreReadOnce)
{
    rows(2);
    Report r(design());
    // ReportStart runs inside Run before any row is read, so it can change texts and swap in a
    // parameterized query; with amounts of 1000.5 and 2001 nothing exceeds 5000, EOF is true, and
    // Cancel makes Run return null.
    r.ReportStart = [&](Report& rep) {
        rep.setText("Title", "Set at the start");
        rep.setRecordSource(db, "SELECT code, amount FROM t WHERE amount > ?", {5000.0});
        if (rep.Recordset().EOF())
            rep.Cancel();
    };
    EXPECT_EQ(r.Run(), nullptr);
    EXPECT_TRUE(r.cancelled());

    // Assigning ReportStart again replaces the cancelling step, so the same Report can run again.
    r.ReportStart = [&](Report& rep) {
        rep.setText("Title", "Set at the start");
        rep.setRecordSource(db, "SELECT code, amount FROM t");
    };
    auto doc = r.Run();
    ASSERT_TRUE(doc);
    // Dropping the table after Run shows that the document keeps its own copy of the rows it read.
    db.Execute("DROP TABLE t");  // the document keeps what it read
    EXPECT_EQ(doc->pageLines(0).first(), "Set at the start | 1");
    EXPECT_EQ(doc->rows().size(), 2u);

    // No rows: the header, and a total of zero.
    Report empty(design());
    // The table was dropped above, so it is created again, empty, for the report with no rows.
    db.Execute("CREATE TABLE t (code TEXT, amount REAL)");
    empty.setRecordSource(db, "SELECT code, amount FROM t");
    doc = empty.Run();
    EXPECT_EQ(doc->pageLines(0), QStringList({"Design title | 1", "Grand Total | 0.00"}));

    Report broken(design());
    broken.setRecordSource(db, "SELECT nosuch FROM t");
    // A query that fails comes out of Run as a dao::Error, not as a null document.
    EXPECT_THROW(broken.Run(), dao::Error);
}

// A wrapping field grows to the lines its text needs: the field below it and the next row move down, the
// page breaks on the grown rows, and no text is cut; a word wider than its field breaks inside the field.
TEST_F(ReportDocumentTest, WrappingTextsGrowTheirRowsAndShowWhole)
{
    // The text ends in a single word wider than a 900-wide field, which has to break inside the
    // field.
    const QString longText = "Sample drug with a description that needs several lines SAMPLEDRUGNAMEWIDERTHANITSFIELD";
    // Odd rows carry the long text and even rows "Short", so grown rows and one-line rows
    // alternate on every page.
    for (int i = 1; i <= 60; ++i)
        db.Execute("INSERT INTO t VALUES (?, ?)", {i % 2 ? longText : QStringLiteral("Short"), i});
    Design d = design();
    Control& code = d.detail.controls[0];
    code.width = 900;
    code.wrap = true;
    code.alignRight = false;
    // Below sits directly under Code (top 240), so any growth of Code has to push it down.
    Control below = field("Below", Kind::Field, "amount", "0", 0);
    below.top = 240;
    d.detail.controls.push_back(below);
    d.detail.height = 500;
    // A heading 700 wide in the page header wraps onto several lines and must grow the header past
    // its 600 height.
    Control heading = label("Heading", "A heading of many words standing in a narrow field", 4000);
    heading.width = 700;
    heading.wrap = true;
    d.pageHeader.controls.push_back(heading);

    Report r(d);
    r.setRecordSource(db, "SELECT code, amount FROM t");
    auto doc = r.Run();
    ASSERT_TRUE(doc);
    ASSERT_GE(doc->pageCount(), 2);
    for (int p = 0; p < doc->pageCount(); ++p) {
        // An empty cutTexts means no item's text was clipped on this page.
        EXPECT_EQ(doc->cutTexts(p), QStringList()) << p;
        std::vector<const Item*> codes, belows;
        double headerBottom = 0;
        for (const Item& i : doc->page(p)) {
            EXPECT_LE(i.rect.bottom(), Document::kPageHeight - Document::kBottomMargin) << qPrintable(i.text);
            if (i.control->name == "Code")
                codes.push_back(&i);
            else if (i.control->name == "Below")
                belows.push_back(&i);
            else if (i.control->name == "Heading")
                headerBottom = i.rect.bottom();
        }
        ASSERT_EQ(codes.size(), belows.size());
        ASSERT_FALSE(codes.empty());
        EXPECT_GT(headerBottom, 600) << "the heading's lines reach below its design height";
        EXPECT_GE(codes.front()->rect.top(), headerBottom) << "the rows start below the grown heading";
        for (std::size_t k = 0; k < codes.size(); ++k) {
            // Each Below starts below its own Code, and the next row's Code starts below that
            // Below, so grown rows never overlap.
            EXPECT_GE(belows[k]->rect.top(), codes[k]->rect.bottom()) << qPrintable(codes[k]->text);
            if (k + 1 < codes.size()) {
                EXPECT_GE(codes[k + 1]->rect.top(), belows[k]->rect.bottom());
            }
        }
        if (codes.front()->text == longText) {
            // The long text in a 900-wide field needs at least four lines of 240.
            EXPECT_GE(codes.front()->rect.height(), 4 * 240);
        }
    }

    // A one-line field too narrow for its value: words break into lines, a single word is set smaller.
    db.Execute("DELETE FROM t");
    db.Execute("INSERT INTO t VALUES ('two words', 1234567.891)");
    Design narrow = design();
    // At width 300, "two words" has to break into two lines; the amount in 900 has no wrap and so
    // must shrink its font.
    narrow.detail.controls[0].width = 300;
    narrow.detail.controls[1].width = 900;
    Report cut(narrow);
    cut.setRecordSource(db, "SELECT code, amount FROM t");
    doc = cut.Run();
    EXPECT_EQ(doc->cutTexts(0), QStringList());
    EXPECT_EQ(doc->pageLines(0)[1], "two words | 1,234,567.89");
    for (const Item& i : doc->page(0)) {
        if (i.text == "two words") {
            EXPECT_TRUE(i.wrap);
            // Two lines of at least 200 each.
            EXPECT_GE(i.rect.height(), 2 * 200);
        } else if (i.control->name == "Amount") {
            EXPECT_FALSE(i.wrap);
            EXPECT_LT(i.font.points, 10);
            EXPECT_GT(i.font.points, 5);
        }
    }
}

TEST_F(ReportDocumentTest, PdfHoldsTheTextsOnUsLetterPages)
{
    rows(120);
    Report r(design());
    r.setRecordSource(db, "SELECT code, amount FROM t ORDER BY code");
    auto doc = r.Run();
    const QString pdf = dir.filePath("out.pdf");
    ASSERT_NO_THROW(doc->writePdf(pdf));
    const QString text = pdftotext(pdf);
    EXPECT_EQ(text.count("Design title"), doc->pageCount());
    EXPECT_TRUE(text.contains("C0120")) << qPrintable(text.left(400));
    EXPECT_TRUE(text.contains("120,060.00"));
    // pdftotext ends every page with a form feed, so the count equals the pages written.
    EXPECT_EQ(text.count('\f'), doc->pageCount());

    QProcess info;
    info.start("pdfinfo", {pdf});
    ASSERT_TRUE(info.waitForFinished(30000));
    // pdfinfo reports US letter as 612 x 792 points.
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains("612 x 792 pts (letter)"));
}

// The words of a PDF page, each with its box in points, and the page's size, as poppler reads them back: a
// character drawn off the sheet is not read.
struct SheetWords {
    // The page size in points; it stays empty if no page tag is found, so every later contains
    // check would fail.
    QSizeF sheet;
    QStringList words;
    // Holds one box per entry in words, in the same order.
    std::vector<QRectF> boxes;
};

SheetWords sheetWords(const QString& pdf, int page)
{
    QProcess p;
    // -bbox gives HTML with a box for each word, and -f/-l limit it to one page, counted from 1.
    p.start("pdftotext", {"-bbox", "-f", QString::number(page), "-l", QString::number(page), pdf, "-"});
    EXPECT_TRUE(p.waitForFinished(30000));
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    SheetWords out;
    const QRegularExpressionMatch size =
        QRegularExpression(R"re(<page width="([\d.]+)" height="([\d.]+)")re").match(html);
    if (size.hasMatch())
        out.sheet = QSizeF(size.captured(1).toDouble(), size.captured(2).toDouble());
    QRegularExpressionMatchIterator it =
        QRegularExpression(
            R"re(<word xMin="([\d.-]+)" yMin="([\d.-]+)" xMax="([\d.-]+)" yMax="([\d.-]+)">([^<]*)</word>)re")
            .globalMatch(html);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Each box runs from (xMin, yMin) to (xMax, yMax), in points from the top left of the
        // sheet.
        out.boxes.emplace_back(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                               QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()));
        out.words << m.captured(5);
    }
    return out;
}

// Each page of a report printed on a sheet smaller than its own (A5 either way round, a 4 x 6 in card) is drawn
// whole on the sheet: every word of the page is read back from it, and none runs past its edges.
TEST_F(ReportDocumentTest, APagePrintedOnASmallerSheetLiesWithinIt)
{
    rows(120);
    Design d = design();
    // Across the whole width of the page, and down to its foot.
    d.printWidth = 11000;
    d.pageHeader.controls = {label("Title", "Design title", 0), field("Page", Kind::PageNumber, "", "#,##0", 9000)};
    d.pageFooter.controls = {label("Foot", "Page foot", 0)};
    Report r(d);
    r.setRecordSource(db, "SELECT code, amount FROM t ORDER BY code");
    const auto doc = r.Run();
    ASSERT_GE(doc->pageCount(), 2);
    struct Sheet {
        const char* name;
        QPageSize paper;
        QPageLayout::Orientation orientation;
    };
    const Sheet sheets[] = {{"A5", QPageSize(QPageSize::A5), QPageLayout::Portrait},
                            {"A5 landscape", QPageSize(QPageSize::A5), QPageLayout::Landscape},
                            {"4 x 6 in", QPageSize(QSizeF(4, 6), QPageSize::Inch), QPageLayout::Portrait}};
    for (const Sheet& sheet : sheets) {
        SCOPED_TRACE(sheet.name);
        const QString pdf = dir.filePath("sheet.pdf");
        {
            // The writer and painter live in an inner block so the PDF is finished and closed
            // before pdftotext reads it; the painter is destroyed first because it was declared
            // last.
            QPdfWriter writer(pdf);
            writer.setPageSize(sheet.paper);
            writer.setPageOrientation(sheet.orientation);
            // Zero margins give drawSheet the whole sheet to fit the page into.
            writer.setPageMargins(QMarginsF());
            QPainter painter(&writer);
            for (int page = 0; page < doc->pageCount(); ++page) {
                if (page > 0)
                    writer.newPage();
                doc->drawSheet(painter, page);
            }
        }
        for (int page = 0; page < doc->pageCount(); ++page) {
            SCOPED_TRACE(page + 1);
            QStringList expected;
            for (const QString& line : doc->pageLines(page))
                expected << line.split(QRegularExpression("[ |]+"), Qt::SkipEmptyParts);
            const SheetWords read = sheetWords(pdf, page + 1);
            QStringList words = read.words;
            words.sort();
            expected.sort();
            EXPECT_EQ(words, expected);
            // Every word's box has to lie inside the sheet, since a character drawn off the sheet
            // would not be read at all.
            const QRectF onSheet(QPointF(0, 0), read.sheet);
            for (std::size_t w = 0; w < read.boxes.size(); ++w)
                EXPECT_TRUE(onSheet.contains(read.boxes[w]))
                    << read.words[static_cast<qsizetype>(w)].toStdString() << " past the sheet's edge";
        }
    }
}

// Counts the pages a document drew.
class PagesDrawn : public platform::Progress {
public:
    // Keeps the last maximum and value it is given, so the test can see the page total announced
    // and how far drawing got before it stopped.
    void setMaximum(double max) override { max_ = max; }
    double maximum() const override { return max_; }
    void setValue(double value) override { value_ = value; }
    double value() const override { return value_; }
    void setStepText(const QString&) override {}

private:
    double max_ = 0;
    double value_ = 0;
};

// A PDF the disk cannot hold whole is given up at the page the disk refused, not drawn on to the end: the failure
// names the file and the system's own cause (no room left, or a write cut short by the limit on a file's size and
// the next one refused), and where no file of that name was, none is left, not even the part that was written.
TEST_F(ReportDocumentTest, APdfTheDiskCannotHoldLeavesNothing)
{
    // 1200 rows make a PDF of many pages, far larger than the 8 KiB allowed below.
    rows(1200);
    Report r(design());
    r.setRecordSource(db, "SELECT code, amount FROM t ORDER BY code");
    auto doc = r.Run();
    FullDisk disk;
    REQUIRE_MOUNTED(disk);
    const QString pdf = disk.file("new.pdf");
    struct Case {
        const char* name;
        bool sizeLimit;  // else the disk keeps that room
        QString message;
    };
    const Case cases[] = {
        {"disk with little room", false, "Not enough space on disk to write '" + pdf + "'."},
        {"file size limit", true, "Path/File access error: '" + pdf + "' (File too large)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<FileSizeLimit> limit;
        // Only one limit applies in each case: a per-file size limit, or a disk left with 8 KiB
        // free.
        if (c.sizeLimit)
            limit.emplace(8 * 1024);
        else
            disk.leave(8 * 1024);
        QString said;
        PagesDrawn drawn;
        try {
            doc->writePdf(pdf, &drawn);
        } catch (const dao::Error& e) {
            said = e.description;
        }
        // The size limit is lifted and the disk cleared before checking, so the next case starts
        // with room again.
        limit.reset();
        disk.empty();
        EXPECT_EQ(said, c.message);
        EXPECT_EQ(disk.files(), QStringList());
        // The full page count was announced, yet fewer than half the pages were drawn, which shows
        // writing stopped at the refused page instead of going on to the end.
        EXPECT_EQ(drawn.maximum(), doc->pageCount());
        EXPECT_GT(drawn.value(), 0);
        EXPECT_LT(drawn.value(), doc->pageCount() / 2);
    }
}

}  // namespace
