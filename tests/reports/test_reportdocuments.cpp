/*
 * Tests the report documents that the analysis window, the other-fees chooser and the crosswalk
 * report build, by reading back what each print laid out. Each test drives the forms through a
 * fixture. The seam records every report, every "Report" call and every PDF, so a test compares
 * counts before and after a click, not absolute numbers. The helpers read the laid-out Document in
 * two ways: textsOf takes one control's texts over all pages, while itemsOf and bandOf take the
 * first page's items by name prefix. pdftotext reads a written PDF back as text to check what
 * actually reached the file.
 */
#include "AnalysisFixture.h"

#include "reports/ActiveReport.h"
#include "reports/crosswalkreport.h"
#include "reports/frmReportOther.h"
#include "reports/textreport.h"

#include <QProcess>
#include <map>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

namespace {

// Runs the external pdftotext tool with -layout and "-" so the PDF's text comes back on standard
// output with its columns roughly kept; if the tool never finishes within a minute the expectation
// fails, and whatever output was read, possibly none, is still returned.
QString pdftotext(const QString& pdf)
{
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    EXPECT_TRUE(p.waitForFinished(60000));
    return QString::fromUtf8(p.readAllStandardOutput());
}

using platform::report::Document;
using platform::report::Item;

// The texts of one control over every page, in print order.
QStringList textsOf(const Document& doc, const QString& control)
{
    // Walks pages in order and each page's items in their own order, matching the control's name
    // exactly; a control with no items gives an empty list.
    QStringList out;
    for (int p = 0; p < doc.pageCount(); ++p)
        for (const Item& i : doc.page(p))
            if (i.control->name == control)
                out << i.text;
    return out;
}

// The items of the first page whose controls' names start so.
std::vector<const Item*> itemsOf(const Document& doc, const QString& prefix)
{
    // Looks at page 0 only and matches by prefix, so "Field" takes Field2, Field11 and every other
    // Field control, in the page's item order.
    std::vector<const Item*> out;
    for (const Item& i : doc.page(0))
        if (i.control->name.startsWith(prefix))
            out.push_back(&i);
    return out;
}

// The texts of those items in order, and the bottom of the deepest of them.
struct ItemTexts {
    QStringList texts;
    double bottom = 0;
};
// For items whose bottoms are 40 and 72, texts holds both texts in page order and bottom ends as
// 72.
ItemTexts bandOf(const Document& doc, const QString& prefix)
{
    ItemTexts band;
    for (const Item* i : itemsOf(doc, prefix)) {
        band.texts << i->text;
        band.bottom = std::max(band.bottom, i->rect.bottom());
    }
    return band;
}

class AnalysisPrintTest : public AnalysisFixture {
protected:
    // The viewing option must be clicked before button 1, which prints, so the print runs with
    // that option chosen.
    void print(int option)
    {
        frmAnal& w = open();
        w.Option1(option)->click();
        w.btn(1)->click();
    }
};

TEST_F(AnalysisPrintTest, PrtanalysisPerViewingOptionAndThePrintedDocument)
{
    // Each code string is pipe-separated: the first field is the CPT, a "+" sits in the third, the
    // schedule in the fourth and the frequency in the seventh.
    setCodes({"10000||+|75|||12|||", "10001|||0|||5|||", "20000|||40||||||", "30000|||||||3||", "99999||+||||7|||"});
    const struct {
        int option;
        // Total is Sched times Freq, null when either is missing: 75 × 12 gives 900, 0 × 5 gives
        // 0, 7 with no schedule gives null.
        QStringList rows;  // CPT|Sched|Freq|Total, in stored order
    } cases[] = {
        {0, {"10000|75|12|900", "99999|<null>|7|<null>"}},
        {1, {"10000|75|12|900", "20000|40|<null>|<null>"}},
        {2, {"10000|75|12|900", "10001|0|5|0", "99999|<null>|7|<null>"}},
        {3,
         {"10000|75|12|900", "10001|0|5|0", "20000|40|<null>|<null>", "30000|<null>|<null>|<null>",
          "99999|<null>|7|<null>"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        bool unloadedFirst = false;
        // The hook runs when the report is shown, so unloadedFirst records whether the analysis
        // window had already been unloaded by then.
        seam.onReport([&] { unloadedFirst = !platform::forms().isLoaded<frmAnal>(); });
        print(c.option);
        EXPECT_TRUE(unloadedFirst);
        EXPECT_EQ(queryRows("SELECT CPT, Sched, Freq, Total FROM prtanalysis"), c.rows);
        // The table is rebuilt by each print and keeps its seven columns, though only four are
        // compared.
        EXPECT_EQ(db().tableDef("prtanalysis").fields.size(), 7u);
    }
    // Report calls accumulate over the four cases, so there are four, and the last one is option
    // 3's.
    const auto reports = seam.calls("Report");
    ASSERT_EQ(reports.size(), 4u);
    EXPECT_EQ(reports.back().text, "Frequency Analysis Report");
    EXPECT_EQ(reports.back().flags, 0);  // beside the main window

    // The first PDF belongs to option 0's print, whose rows are 10000 and 99999.
    const QString text = pdftotext(seam.reportPdfs().front());
    for (const char* s : {"KELVA Morvex", "2014", "Frequency Analysis Report", "CPT Code", "Mod", "Description",
                          "User Schedule", "Frequency", "Total", "75.00", "900.00", "Grand Total", "6/16/2014 9:00 AM"})
        EXPECT_TRUE(text.contains(s)) << s << "\n" << qPrintable(text);
    EXPECT_TRUE(text.contains(reports::kReportNotice.left(30)));
    // Option 0's one page ends with the grand total 900.00, since 99999's null total adds nothing.
    const QStringList last = seam.reports().front()->pageLines(0);
    EXPECT_EQ(last.last(), "Grand Total | 900.00");
    EXPECT_TRUE(last.contains("10000 | Desc 10000 | 75.00 | 12 | 900.00")) << qPrintable(last.join("\n"));
    EXPECT_TRUE(last.first().startsWith(reports::kProductLine));
}

TEST_F(AnalysisPrintTest, EveryPageHasItsNumberAndAFailedBuildKeepsTheWindow)
{
    QStringList many;
    // Each generated code has schedule 1 and frequency 2, so each row totals 2 and the 90 rows
    // give the grand total of 180.00 checked below.
    for (int i = 0; i < 90; ++i)
        many << QStringLiteral("%1|||1|||2||").arg(10000 + i);
    setCodes(many);
    print(3);
    const auto& doc = *seam.reports().back();
    ASSERT_EQ(doc.pageCount(), 2);
    for (int p = 0; p < 2; ++p)
        EXPECT_EQ(doc.pageLines(p)[1], QStringLiteral("6/16/2014 9:00 AM | %1").arg(p + 1));
    EXPECT_EQ(doc.pageLines(1).last(), "Grand Total | 180.00");

    // The session now points at a table that does not exist, so the next build of the analysis
    // fails.
    db().Execute("UPDATE SESSIONS SET SESTAB = 'DATA0999' WHERE Session = 'Sample'");
    main->Data3.Refresh();
    main->Data3.Recordset().FindFirst("Session = 'Sample'");
    // The grid reports the missing table itself while the window opens, and that message is
    // answered first.
    seam.answerMsgBox(vbOK);  // the grid's own report of the missing table
    frmAnal& w = open();
    seam.expectMsgBox("no such table: DATA0999", vbOKOnly);
    w.btn_Click(1);
    EXPECT_TRUE(platform::forms().isLoaded<frmAnal>());
    // The count stays at one, the report made above, and prtanalysis keeps the 90 rows that print
    // wrote.
    EXPECT_EQ(seam.calls("Report").size(), 1u);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM prtanalysis").toLongLong(), 90);  // the last table stands
}

// The date and time of the page head show whole with a two-digit month and day; amounts with a half cent
// print as the grid shows them, in the rows and in the grand total.
TEST_F(AnalysisPrintTest, TheDateShowsWholeAndHalfCentsAsTheGridShowsThem)
{
    QStringList codes, expected;
    int k = 0;
    for (const HalfCent& c : kHalfCents) {
        const QString cpt = QString::number(10000 + k++);
        // Frequency 1 makes each row's total equal its schedule, so the expected line shows the
        // grid's text twice; 'g' with 15 digits writes the value with up to fifteen significant
        // digits.
        codes << QStringLiteral("%1|||%2|||1||").arg(cpt).arg(c.value, 0, 'g', 15);
        expected << QStringLiteral("%1 | Desc %1 | %2 | 1 | %2").arg(cpt, QString::fromLatin1(c.grouped));
    }
    setCodes(codes);
    // The month and day are both two-digit here and the hour is after noon, giving "12/12/2026
    // 12:05 PM".
    seam.setNow(QDateTime(QDate(2026, 12, 12), QTime(12, 5)));
    print(3);
    const Document& doc = *seam.reports().back();
    ASSERT_EQ(doc.pageCount(), 1);
    const QStringList lines = doc.pageLines(0);
    EXPECT_EQ(lines[1], "12/12/2026 12:05 PM | 1");
    EXPECT_EQ(doc.cutTexts(0), QStringList());
    // Takes the expected.size() lines that end just before the last line, which is the grand
    // total.
    EXPECT_EQ(lines.mid(lines.size() - 1 - expected.size(), expected.size()), expected);
    EXPECT_EQ(lines.last(), "Grand Total | 1,000,135.91");
}

class FamilyReportTest : public AnalysisFixture {
protected:
    void view(int index) { platform::setListIndex(main->cmboCurrentView, index); }
    void state(const QString& s) { platform::setListIndex(main->Combo3, main->Combo3->findText(s)); }
    // Unloads any chooser still loaded and gets a new one, so it is set up from the main window's
    // current view and state.
    frmReportOther& chooser()
    {
        platform::forms().unloadIfLoaded<frmReportOther>();
        return platform::forms().get<frmReportOther>();
    }
    // The report the view's chooser prints; null when it printed none.
    std::shared_ptr<const Document> printView(int index, const QString& st)
    {
        view(index);
        state(st);
        const auto before = seam.reports().size();
        frmReportOther& w = chooser();
        w.Command1_Click();
        w.Command2_Click();
        return seam.reports().size() > before ? seam.reports().back() : nullptr;
    }
};

TEST_F(FamilyReportTest, EachViewPrintsItsMember)
{
    // Lab, AL, every row in HCPCS order.
    setParms("LABSTATE = 'AL'");
    view(3);
    state("AL");
    frmReportOther& lab = chooser();
    EXPECT_TRUE(lab.Frame4->isVisibleTo(&lab));
    EXPECT_FALSE(lab.Frame1->isVisibleTo(&lab));
    EXPECT_TRUE(lab.Check1->isEnabled());
    lab.Command1_Click();
    ASSERT_EQ(seam.reports().size(), 1u);
    auto doc = seam.reports().back();
    EXPECT_EQ(seam.calls("Report").back().text, "Lab Fees Report");
    // Flag 1 here, against 0 for the analysis report.
    EXPECT_EQ(seam.calls("Report").back().flags, 1);
    EXPECT_EQ(qint64(doc->rows().size()), db().scalar("SELECT COUNT(*) FROM LAB").toLongLong());
    EXPECT_EQ(doc->rows().front()[1].toString(), db().scalar("SELECT min(HCPCS) FROM LAB").toString());
    EXPECT_TRUE(doc->pageLines(0).first().contains("State-AL"));
    EXPECT_TRUE(doc->pageLines(0)[1].startsWith(reports::kReportNotice));

    // Ticked, nothing tagged: the message and no preview.
    db().Execute("UPDATE LAB SET TAG = NULL");
    lab.Check1->setChecked(true);
    seam.expectMsgBox("The report you have selected did not find any records", vbOKOnly);
    lab.Command1_Click();
    EXPECT_EQ(seam.reports().size(), 1u);

    // A state column LAB lacks.
    setParms("LABSTATE = 'ZZ'");
    lab.Check1->setChecked(false);
    seam.expectMsgBox("Unable to use the current printer device selected.", vbOKOnly);
    lab.Command1_Click();
    EXPECT_EQ(seam.reports().size(), 1u);
    lab.Command2_Click();

    // J-codes, CA: the headings follow the state box; 100.00 gives 95.00 and 109.25; unpriced codes are absent.
    view(4);
    state("CA");
    const QString code = db().scalar("SELECT CODEMOD FROM JCD WHERE CA > 0 ORDER BY HCPCS").toString();
    db().Execute("UPDATE JCD SET CA = 100 WHERE CODEMOD = ?", {code});
    frmReportOther& jcd = chooser();
    jcd.Command1_Click();
    ASSERT_EQ(seam.reports().size(), 2u);
    doc = seam.reports().back();
    const QString heads = doc->pageLines(0)[3];
    EXPECT_TRUE(heads.contains("CA  Participating | CA Non Participating | CA Limiting")) << qPrintable(heads);
    EXPECT_EQ(qint64(doc->rows().size()), db().scalar("SELECT COUNT(*) FROM JCD WHERE CA > 0").toLongLong());
    EXPECT_TRUE(doc->pageLines(0)[4].contains("100.00 | 95.00 | 109.25")) << qPrintable(doc->pageLines(0)[4]);
    jcd.Command2_Click();

    // ASC with the index 1.1: 1000 gives 1050; the tick is never offered.
    view(5);
    db().Execute("UPDATE [ASC] SET trans_payment = 1000 WHERE CODE = '10024'");
    platform::setText(main->ascwr, "1.1000");
    frmReportOther& asc = chooser();
    EXPECT_FALSE(asc.Check1->isEnabled());
    asc.Command1_Click();
    doc = seam.reports().back();
    EXPECT_EQ(seam.calls("Report").back().text, "ASC Codes Report");
    const auto& first = doc->rows().front();
    EXPECT_EQ(first[1].toString(), "10024");
    EXPECT_EQ(first[8].toDouble(), 1050);
    EXPECT_EQ(doc->pageLines(0)[2], "ASC  Codes Report");
    asc.Command2_Click();

    // DMEPOS: no copyright line; DRG: no layout and nothing printed.
    view(2);
    frmReportOther& dme = chooser();
    dme.Command1_Click();
    doc = seam.reports().back();
    EXPECT_FALSE(doc->plainText().contains(reports::kReportNotice));
    EXPECT_EQ(seam.calls("Report").back().text, "DMEPOS Report");
    dme.Command2_Click();
    // The DRG view shows none of the four layout frames, and its print click adds no document.
    const auto before = seam.reports().size();
    view(6);
    frmReportOther& drg = chooser();
    for (QGroupBox* f : {drg.Frame1, drg.Frame3, drg.Frame4, drg.Frame6})
        EXPECT_FALSE(f->isVisibleTo(&drg));
    drg.Command1_Click();
    EXPECT_EQ(seam.reports().size(), before);
}

// The headings show whole, however many lines they take, and the rows begin below the deepest of them.
TEST_F(FamilyReportTest, HeadingsShowWholeAboveTheRows)
{
    const struct {
        int view;
        QStringList headings;
    } cases[] = {
        {4,
         {"HCPCS", "Dosage", "ASP Fee", "CA  Participating", "CA Non Participating", "CA Limiting", "Vaccine AWP%",
          "Vaccine Limit", "Infusion AWP%", "DME Infusion Lmt", "Blood AWP%", "Blood Limit"}},
        {5,
         {"Code", "Description", "Subject To Multiple Procedure Discounting", "Comment Indicator", "Payment Indicator",
          "Payment Weight", "Local ASC Payment Rate", "Nationall ASC Payment Rate"}},
        {2, {"HCPCS", "Mod", "Mod2", "Jurisdiction", "Category", "Ceiling", "Floor", "State", "Description"}},
        {3, {"HCPCS", "Mod", "NationalLimit", "MidPoint", "LabFloor", "State", "Description"}},
    };
    // The state columns and the ASC index 1 are set before any view prints, so every view finds
    // rows to lay out.
    setParms("JCDSTATE = 'CA', LABSTATE = 'AL'");
    platform::setText(main->ascwr, "1");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.view);
        // Only the J-code view is selected with CA, the state its JCDSTATE names; the others use
        // AL.
        const auto doc = printView(c.view, c.view == 4 ? "CA" : "AL");
        ASSERT_TRUE(doc);
        EXPECT_EQ(doc->cutTexts(0), QStringList());
        const ItemTexts headings = bandOf(*doc, "Head");
        EXPECT_EQ(headings.texts, c.headings);
        const auto fields = itemsOf(*doc, "Field");
        ASSERT_FALSE(fields.empty());
        // The first Field item in page order must start no higher than the deepest heading's
        // bottom.
        EXPECT_GE(fields.front()->rect.top(), headings.bottom);
    }
}

// Each view's layout is one option button that carries its caption, the whole caption shown within it.
TEST_F(FamilyReportTest, EachLayoutIsOneOptionButtonWithItsWholeCaption)
{
    struct Case {
        int view;
        const char* caption;
    };
    const Case cases[] = {
        {4,
         "HCPCS, Dosage, ASP Fee, CA Participating, CA Non Participating, CA Limiting, ESRD Limiting,Vaccine AWP%, "
         "Vaccine Limit, Infusion AWP%, DME Infustion Limit, Blood AWP%, Blood Script,  Notes"},
        {2, "HCPCS,Mod, Mod2, Jurisdiction, Category, Ceiling, Floor, State, Description"},
        {3, "HCPCS,Mod, NationalLimit, MidPoint, Labfloor, State, Description, Notes "},
        {5,
         "Code, Description, Subject to Multiple Procedure Discounting, Comment Indicator, Payment Indicator, "
         "Payment Weight, Local  ASC Payment Rate, National ASC Payment Rate"},
    };
    for (const Case& c : cases) {
        view(c.view);
        frmReportOther& w = chooser();
        QGroupBox* shown = nullptr;
        // The last visible frame of the four is taken; the count of option buttons below shows
        // whether it is the layout frame.
        for (QGroupBox* f : {w.Frame1, w.Frame3, w.Frame4, w.Frame6})
            if (f->isVisibleTo(&w))
                shown = f;
        ASSERT_NE(shown, nullptr) << c.view;
        const auto options = shown->findChildren<QRadioButton*>();
        ASSERT_EQ(options.size(), 1) << c.view;
        EXPECT_TRUE(shown->findChildren<QLabel*>().isEmpty()) << c.view;
        QRadioButton* option = options.front();
        EXPECT_EQ(option->text(), QString::fromLatin1(c.caption));
        QStyleOptionButton style;
        style.initFrom(option);
        // The width the caption can wrap in is the button's width less the indicator and the gap
        // after it.
        const int indicator = option->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, &style, option) +
                              option->style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, &style, option);
        // A 100000-pixel height leaves the word-wrapped caption room to take every line it needs,
        // so its height is its full height.
        const QRect text = option->fontMetrics().boundingRect(QRect(0, 0, option->width() - indicator, 100000),
                                                              Qt::TextWordWrap, option->text());
        EXPECT_LE(text.height(), option->height()) << c.view;
        EXPECT_LE(option->geometry().bottom(), shown->contentsRect().bottom()) << c.view;
        // The chooser is closed before the next view, which chooser() loads anew.
        w.Command2_Click();
    }
}

// Amounts with a half cent: the formatted columns print them as the grid shows them; the columns the
// layouts print as stored keep every digit.
TEST_F(FamilyReportTest, HalfCentsInEveryFamilyReport)
{
    setParms("JCDSTATE = 'CA', LABSTATE = 'AL', DMESTATE = 'AL'");
    // The four tables are emptied so that each holds only the half-cent rows inserted below, in
    // code order J1000, J1001 and so on.
    db().Execute("DELETE FROM JCD");
    db().Execute("DELETE FROM LAB");
    db().Execute("DELETE FROM DME");
    db().Execute("DELETE FROM [ASC]");
    QStringList grouped, stored;
    int k = 0;
    for (const HalfCent& c : kHalfCents) {
        const QString code = QStringLiteral("J%1").arg(1000 + k++);
        const dao::Variant v(c.value);
        // CA is 100 for every J-code row so each row is priced and printed, while the half-cent
        // value fills the other amount columns.
        db().Execute(
            "INSERT INTO JCD (HCPCS, Codemod, CA, MMA, VaccineLimit, DMEInfusion_Limit, BloodLimit) "
            "VALUES (?, ?, 100, ?, ?, ?, ?)",
            {code, code, v, v, v, v});
        db().Execute(
            "INSERT INTO LAB (HCPCS, CODEMOD, NationalLimit, MidPoint, LabFloor, AL) VALUES (?, ?, ?, ?, ?, ?)",
            {code, code, v, v, v, v});
        db().Execute("INSERT INTO DME (HCPCS, CODEMOD, Ceiling, Floor, AL) VALUES (?, ?, ?, ?, ?)",
                     {code, code, v, v, v});
        db().Execute("INSERT INTO [ASC] (CODE, weight, trans_payment) VALUES (?, ?, ?)", {code, v, v});
        grouped << QString::fromLatin1(c.grouped);
        stored << QString::fromLatin1(c.stored);
    }
    platform::setText(main->ascwr, "1");
    const struct {
        int view;
        const char* state;
        QStringList controls;  // the amount columns
        QStringList texts;
    } cases[] = {
        {4, "CA", {"Field2", "Field7", "Field9", "Field11"}, grouped},
        {3, "AL", {"Field2", "Field3", "Field4", "Field5"}, grouped},
        {2, "AL", {"Field5", "Field6", "Field7"}, stored},
        {5, "AL", {"Field5", "Field7"}, stored},
    };
    for (const auto& c : cases) {
        const auto doc = printView(c.view, c.state);
        // Views 4 and 3 print their amounts formatted as the grid shows them; views 2 and 5 print
        // the stored digits.
        ASSERT_TRUE(doc) << c.view;
        for (const QString& control : c.controls)
            EXPECT_EQ(textsOf(*doc, control), c.texts) << c.view << " " << control.toStdString();
    }
}

TEST_F(FamilyReportTest, CrosswalkOfOneCode)
{
    // The quotes are doubled inside the SQL literal, so the stored code is J0'1 and the drug name
    // O'Drug.
    db().Execute(
        "INSERT INTO crosswalk ([HCPCS Code], [Short Descriptor], [Drug Name], [PKG QTY]) VALUES "
        "('J0''1', 'Quoted', 'O''Drug', 4)");
    reports::showCrosswalkReport("90476");
    ASSERT_EQ(seam.reports().size(), 1u);
    auto doc = seam.reports().back();
    EXPECT_EQ(seam.calls("Report").back().text, "ActiveReport2");
    EXPECT_EQ(seam.calls("Report").back().flags, 1);
    EXPECT_EQ(doc->pageCount(), 1);
    EXPECT_EQ(doc->rows().size(), 3u);

    // A code with a quote in it must still find its one row.
    reports::showCrosswalkReport("J0'1");
    doc = seam.reports().back();
    ASSERT_EQ(doc->rows().size(), 1u);
    const QString text = pdftotext(seam.reportPdfs().back());
    EXPECT_TRUE(text.contains("Quantity"));
    EXPECT_TRUE(text.contains("O'Drug"));
    const QString line = doc->pageLines(0).last();
    EXPECT_TRUE(line.contains("O'Drug | 4")) << qPrintable(line);

    // Every value and heading shows whole: a value takes the lines it needs and its row no more.
    db().Execute(
        "INSERT INTO crosswalk ([HCPCS Code], [Short Descriptor], [HCPCS DOSAGE], [Labeler Name], NDC, [Drug Name], "
        "[PKG SIZE], [PKG QTY], BILLUNITS, BILLUNITSPKG) VALUES ('J9999', 'Sample drug with a long short descriptor, "
        "10 MG', '10 MG per vial of solution', 'Sample Labeler Company Incorporated 12', '21360-0001-30', "
        "'SAMPLEDRUGNAMEOFONEWORD 0476', 50.5, 25, 500.125, 12500)");
    reports::showCrosswalkReport("J9999");
    doc = seam.reports().back();
    EXPECT_EQ(doc->cutTexts(0), QStringList());
    const ItemTexts values = bandOf(*doc, "Field");
    EXPECT_EQ(values.texts,
              QStringList({"J9999", "Sample drug with a long short descriptor, 10 MG", "10 MG per vial of solution",
                           "Sample Labeler Company Incorporated 12", "21360-0001-30", "SAMPLEDRUGNAMEOFONEWORD 0476",
                           "50.5", "25", "12500", "500.125"}));
    const ItemTexts headings = bandOf(*doc, "Head");
    EXPECT_EQ(headings.texts,
              QStringList({"HCPCS Code", "Short Descriptor", "Code Dosage Descriptor", "Labeler Name",
                           "11-Digit National Drug Code (NDC)", "Drug Name", "Package Size", "Package Quantity",
                           "Billable Units Per Package", "Billable Units Per 11-Digit NDC"}));
    EXPECT_GE(itemsOf(*doc, "Field").front()->rect.top(), headings.bottom);

    // Three rows: each as high as its deepest value, none with an empty line.
    reports::showCrosswalkReport("90476");
    doc = seam.reports().back();
    EXPECT_EQ(doc->cutTexts(0), QStringList());
    // Items sharing a top form one row; a first access inserts 0, which the max then replaces with
    // the item's bottom.
    std::map<double, double> rows;  // top -> deepest bottom
    for (const Item* v : itemsOf(*doc, "Field"))
        rows[v->rect.top()] = std::max(rows[v->rect.top()], v->rect.bottom());
    ASSERT_EQ(rows.size(), 3u);
    for (auto it = rows.begin(); std::next(it) != rows.end(); ++it)
        EXPECT_LE(std::next(it)->first - it->second, 60);

    // A code with no rows still yields a document, with no rows and its title.
    reports::showCrosswalkReport("NONE");
    EXPECT_EQ(seam.reports().back()->rows().size(), 0u);
    EXPECT_TRUE(seam.reports().back()->plainText().contains("National Drug Code (NDC) Crosswalk"));
}

}  // namespace
