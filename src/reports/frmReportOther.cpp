/*
 * Offers the predefined report for the fee family that the main window shows, and prints it on
 * request. Each of the four families (J codes, DMEPOS, lab, ASC) has a column table from which
 * familyDesign lays out the page header and detail band, and a query built by familyQuery.
 * familyReport sets up, at report start, the state texts, the state's fee column or the ASC wage
 * index, the tagged filter and a no-records cancel. Form_Load shows the layout frame of each
 * family the main window shows; Command1_Click runs the first such family's report and previews
 * it.
 */
#include "reports/frmReportOther.h"

#include "app/globals.h"
#include "db/jcodefees.h"
#include "db/sqltext.h"
#include "main/frmMain.h"
#include "platform/controls/twips.h"
#include "platform/dao/jetfunctions.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/controls.h"
#include "platform/seam/Seam.h"
#include "reports/ActiveReport.h"
#include "reports/textreport.h"
#include "platform/forms/guarded.h"

#include <QStyleOptionButton>
#include <QStylePainter>

KELVA_FORM_NAME(frmReportOther)

namespace {

// An option button whose caption wraps within the button, as the long layout captions need: the indicator at
// the left, the caption's lines beside it, both centred in the button's height.
class WrappingOption : public QRadioButton {
public:
    // The caption is kept as the button's text; the button draws it itself, wrapped.
    WrappingOption(const QString& caption, QWidget* parent) : QRadioButton(caption, parent) {}

    // The rectangle the caption's lines take beside the indicator.
    QRect captionRect() const
    {
        QStyleOptionButton opt;
        initStyleOption(&opt);
        // The caption starts after the round indicator and the style's spacing, so the wrapped
        // lines never overlap the indicator.
        const int indicator = style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, &opt, this) +
                              style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, &opt, this);
        return rect().adjusted(indicator, 0, 0, 0);
    }
    int captionHeight() const
    {
        // The wrapped caption's height at the caption's width; the height of 100000 only leaves
        // room so no line is cut off.
        return fontMetrics()
            .boundingRect(QRect(0, 0, captionRect().width(), 100000), Qt::TextWordWrap, text())
            .height();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        platform::fromToolkit([&] {
            QStylePainter painter(this);
            QStyleOptionButton opt;
            initStyleOption(&opt);
            // The text is cleared so the style draws only the indicator, and the caption is then
            // drawn wrapped beside it.
            opt.text.clear();
            painter.drawControl(QStyle::CE_RadioButton, opt);
            // A disabled button draws its caption in the disabled text colour.
            painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
            painter.drawText(captionRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, text());
        });
    }
    bool hitButton(const QPoint& pos) const override
    {
        // The whole button rectangle counts as a hit, so clicking any wrapped line of the caption
        // toggles the option.
        return platform::fromToolkit<bool>(false, [&]() -> bool { return rect().contains(pos); });
    }
};

}  // namespace

using platform::newControl;
using platform::report::Control;
using platform::report::Design;

namespace reports {

namespace {

// One printed column: its heading text and left position, the field it prints with its left
// position and width, and a number format (empty for none). The heading's and field's left
// positions can differ; for example, NationalLimit's heading starts at 1530 and its field at 1800.
struct Column {
    const char* heading;
    int headLeft;
    const char* field;
    int left, width;
    const char* format;
};

const std::vector<Column>& columnsOf(const FamilyReport& m)
{
    static const std::vector<Column> lab = {{"HCPCS", 90, "HCPCS", 90, 540, ""},
                                            {"Mod", 810, "Mod", 720, 540, ""},
                                            {"NationalLimit", 1530, "NationalLimit", 1800, 810, "#,##0.00"},
                                            {"MidPoint", 3150, "MidPoint", 3150, 810, "#,##0.00"},
                                            {"LabFloor", 4410, "LabFloor", 4410, 810, "#,##0.00"},
                                            {"State", 5490, "STATE", 5490, 810, "#,##0.00"},
                                            {"Description", 6750, "Description", 6750, 3870, ""}};
    static const std::vector<Column> dme = {{"HCPCS", 90, "HCPCS", 90, 540, ""},
                                            {"Mod", 720, "Mod", 720, 540, ""},
                                            {"Mod2", 1260, "Mod2", 1260, 540, ""},
                                            {"Jurisdiction", 1980, "JURIS", 1980, 990, ""},
                                            {"Category", 3150, "CATG", 3150, 810, ""},
                                            {"Ceiling", 4230, "Ceiling", 4230, 630, ""},
                                            {"Floor", 5220, "Floor", 5220, 540, ""},
                                            {"State", 5940, "STATE", 5940, 720, ""},
                                            {"Description", 6840, "Description", 6840, 4140, ""}};
    static const std::vector<Column> jcd = {{"HCPCS", 90, "HCPCS", 90, 540, ""},
                                            {"Dosage", 720, "Dosage", 720, 1710, ""},
                                            {"ASP Fee", 2430, "MMA", 2430, 810, "#,##0.00"},
                                            {"CA Participating", 3330, "PAR", 3420, 900, "#,##0.00"},
                                            {"CA Non Participating", 4410, "NONPAR", 4410, 900, "#,##0.00"},
                                            {"CA Limiting", 5490, "LC", 5490, 720, "#,##0.00"},
                                            {"Vaccine AWP%", 6300, "Vaccine_AWP_percent", 6300, 720, "0%"},
                                            {"Vaccine Limit", 7020, "VaccineLimit", 7020, 720, "#,##0.00"},
                                            {"Infusion AWP%", 7740, "Infusion_AWP_percent", 7740, 720, "0%"},
                                            {"DME Infusion Lmt", 8460, "DMEInfusion_Limit", 8460, 720, "#,##0.00"},
                                            {"Blood AWP%", 9180, "Blood_AWP_percent", 9180, 630, "0%"},
                                            {"Blood Limit", 9810, "BloodLimit", 9810, 630, "#,##0.00"}};
    static const std::vector<Column> asc = {
        {"Code", 90, "CODE", 90, 540, ""},
        {"Description", 720, "Desc", 720, 4140, ""},
        {"Subject To Multiple Procedure Discounting", 4860, "mult", 4950, 810, "#,##0.00"},
        {"Comment Indicator", 6120, "comment", 6120, 810, "#,##0.00"},
        {"Payment Indicator", 7110, "pay_ind", 7110, 810, "#,##0.00"},
        {"Payment Weight", 8190, "weight", 8010, 810, ""},
        {"Local ASC Payment Rate", 8910, "ASCPAYRATE", 8910, 990, ""},
        {"Nationall ASC Payment Rate", 9990, "trans_payment", 9990, 990, ""}};
    // Any family other than Lab, Dme or Jcd gets the ASC columns.
    return m.family == db::Lab ? lab : m.family == db::Dme ? dme : m.family == db::Jcd ? jcd : asc;
}

Design familyDesign(const FamilyReport& m)
{
    Design d;
    d.title = QString::fromLatin1(m.title);
    d.printWidth = 11100;
    const bool asc = m.family == db::Asc;
    // The notice line pushes the headings from 810 down to 1080. ASC headings are 600 high, J code
    // headings 400 and the others 200; for example, J codes with the notice give a header height
    // of 1080 + 400 + 60 = 1540.
    const int headTop = m.notice ? 1080 : 810;
    const int headHeight = asc ? 600 : m.family == db::Jcd ? 400 : 200;
    d.pageHeader.height = headTop + headHeight + 60;
    d.pageHeader.controls = {reportText("Label1", kProductLine, 0, 0, 5400, 360, 15.75, true)};
    if (m.notice)
        d.pageHeader.controls.push_back(reportText("Label2", kReportNotice, 0, 360, 9000, 270, 10, true));
    d.pageHeader.controls.push_back(reportText("Label3", d.title, 0, m.notice ? 630 : 360, 5400, 360, 15.75, true));
    // Left empty in the design; report start fills it for the families whose state text is a
    // label.
    Control state = reportText("StateLabel", QString(), 7560, 60, 1900, 220, 8.5, false);
    state.alignRight = true;
    d.pageHeader.controls.push_back(state);
    d.pageHeader.controls.push_back(reportText("PageLabel", QStringLiteral("Page"), 9900, 60, 500, 220, 8.5, false));
    Control page = reportField("PageNumber", QString(), "#,##0", 10400, 60, 600, 220, 8.5);
    page.kind = platform::report::Kind::PageNumber;
    page.alignRight = false;
    d.pageHeader.controls.push_back(page);
    const auto& cols = columnsOf(m);
    for (std::size_t i = 0; i < cols.size(); ++i) {
        const Column& c = cols[i];
        // Each heading reaches to the next heading's left edge less 45, and the last one to 11100.
        // For example, the lab "State" heading at 5490, followed by one at 6750, is 1215 wide.
        const int next = i + 1 < cols.size() ? cols[i + 1].headLeft : 11100;
        // Headings are named Head0, Head1 and so on by position; for J codes, Head3 to Head5 are
        // the three CA columns that familyReport renames after the state.
        Control h = reportText(QStringLiteral("Head%1").arg(i), c.heading, c.headLeft, headTop, next - c.headLeft - 45,
                               headHeight, 8, true);
        h.wrap = true;
        d.pageHeader.controls.push_back(h);
        // Each field is 45 narrower than its column, leaving a gap before the next one.
        d.detail.controls.push_back(
            reportField(QStringLiteral("Field%1").arg(i), c.field, c.format, c.left, 0, c.width - 45, 200, 8));
    }
    d.detail.height = 230;
    // J codes print their description on a second line of the row, so the detail band is twice as
    // high.
    if (m.family == db::Jcd) {
        d.detail.controls.push_back(reportField("Description", "Description", QString(), 720, 220, 7200, 200, 8));
        d.detail.height = 460;
    }
    return d;
}

// The query of a member with its state column checked against the table, the tick and the wage index.
QString familyQuery(const FamilyReport& m, const QString& column, bool tagged)
{
    // %2 is either empty or the tag filter, so an untagged lab report lists every row.
    if (m.family == db::Lab)
        return QStringLiteral(
                   "SELECT TAG, HCPCS, [Mod], NationalLimit, [MidPoint], LabFloor, %1 AS STATE, Description, "
                   "CODEMOD FROM LAB%2 order by HCPCS")
            .arg(column, tagged ? QStringLiteral(" where TAG ='+'") : QString());
    if (m.family == db::Dme)
        return QStringLiteral(
                   "SELECT [TAG], [HCPCS], [Mod], [Mod2], [JURIS], [CATG], [Ceiling], [Floor], %1 AS [STATE], "
                   "[Description], [CODEMOD] FROM DME%2")
            .arg(column, tagged ? QStringLiteral(" where tag = '+'") : QString());
    // J codes list only rows whose state column is above 0; the tag filter is added to that
    // condition with "and".
    if (m.family == db::Jcd)
        return QStringLiteral(
                   "SELECT JCD.Tag, JCD.HCPCS, JCD.[Mod], JCD.Dosage, JCD.[MMA], %1, JCD.Description, "
                   "JCD.Codemod, ESRD_Limit, Vaccine_AWP_percent, VaccineLimit, Infusion_AWP_percent, "
                   "DMEInfusion_Limit, Blood_AWP_percent, BloodLimit, notes FROM JCD WHERE %2 > 0%3 "
                   "order by HCPCS")
            .arg(db::jcodeAmountColumns(column), column, tagged ? QStringLiteral(" and TAG ='+'") : QString());
    // The ASC query takes neither the state column nor the tag filter; both ? are the wage index.
    // For example, trans_payment 100 with index 1.2 gives 100 * 0.5 * 1.2 + 100 * 0.5 = 110.00.
    return QStringLiteral(
        "SELECT Tag, CODE, [Desc], [mult], [comment], pay_ind, [weight], ? AS windex, "
        "round(((trans_payment * 0.5) * ?) + (trans_payment * 0.5), 2) AS ASCPAYRATE, trans_payment "
        "FROM [ASC]");
}

}  // namespace

const std::vector<FamilyReport>& familyReports()
{
    using S = FamilyReport::StateText;
    // The frame numbers 1, 3, 4 and 6 are positions in frmReportOther::Form_Load's frames array,
    // naming Frame1, Frame3, Frame4 and Frame6. The order of this list is the order in which Print
    // looks for a shown family.
    static const std::vector<FamilyReport> members = {
        {db::Jcd, "RptJcd", 1, true, "J Codes Report", "J Codes Report", true, S::JCodeHeadings},
        {db::Dme, "RptDME", 3, true, "DMEPOS Report", "DMEPOS Report", false, S::Label},
        {db::Lab, "RptLab", 4, true, "Lab Fees Report", "Lab Fees Report", true, S::Label},
        {db::Asc, "RptAsc", 6, false, "ASC  Codes Report", "ASC Codes Report", true, S::None},
    };
    return members;
}

platform::report::Report familyReport(const FamilyReport& m)
{
    platform::report::Report report(familyDesign(m));
    // The start handler keeps a reference to the member, which lives in the static list above.
    report.ReportStart = [&m](platform::report::Report& r) {
        try {
            frmMain& main = platform::forms().get<frmMain>();
            // The state chosen in the main window's third list names the state in the headings.
            const QString state = main.Combo3->currentText();
            if (m.stateText == FamilyReport::StateText::Label) {
                r.setText(QStringLiteral("StateLabel"), QStringLiteral("State-") + state);
            } else if (m.stateText == FamilyReport::StateText::JCodeHeadings) {
                r.setText(QStringLiteral("Head3"), state + QStringLiteral("  Participating"));
                r.setText(QStringLiteral("Head4"), state + QStringLiteral(" Non Participating"));
                r.setText(QStringLiteral("Head5"), state + QStringLiteral(" Limiting"));
            }
            // The tagged filter applies only when the member allows it and the window's check box
            // is ticked.
            const bool tagged = m.tagged && platform::checkValue(platform::forms().get<frmReportOther>().Check1) == 1;
            const db::FamilyRow& family = db::family(m.family);
            if (family.state) {
                // The state's fee column; the ASC report reads the wage index instead.
                const QString stored = main.Data2.Recordset()[family.state->name()].Value().toString();
                const QString column =
                    db::checkedColumn(g().MainDb, QString::fromLatin1(family.table), stored.trimmed());
                r.setRecordSource(g().MainDb, familyQuery(m, column, tagged));
            } else {
                // The wage index is read from the main window's box as a number and fills both
                // query parameters.
                const double index = jet::val(main.ascwr->text());
                r.setRecordSource(g().MainDb, familyQuery(m, QString(), false), {index, index});
            }
            // A query without rows shows a message and cancels the report instead of printing an
            // empty one.
            if (r.Recordset().EOF()) {
                seam().MsgBox(QStringLiteral("The report you have selected did not find any records"), vbOKOnly);
                r.Cancel();
            }
        } catch (...) {
            // The report's failure is the printer's, as it always said; a memory shortage or another fault is told as
            // itself.
            const dao::Error e = dao::trapped();
            seam().MsgBox(dao::isRuntimeFault(e) ? e.description : kPrinterMessage, vbOKOnly);
            r.Cancel();
        }
    };
    return report;
}

}  // namespace reports

frmReportOther::frmReportOther()
{
    setObjectName(QStringLiteral("frmReportOther"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(platform::tw(9960), platform::tw(4200));
    Frame5 = platform::newFrame(this, QStringLiteral("Report Print Options for Session:"), 120, 120, 9720, 720);
    Label1 = newControl<QLabel>(Frame5, "Label1", 240, 330, 9240, 255);
    QFont arial(QStringLiteral("Arial"));
    // The session label uses Arial at the size it already had.
    arial.setPointSizeF(Label1->font().pointSizeF());
    Label1->setFont(arial);
    Check1 = newControl<QCheckBox>(this, "Check1", 240, 960, 3600, 285, QStringLiteral("Show tagged only"));
    // Disabled until Form_Load finds a shown family that allows the tagged filter.
    Check1->setEnabled(false);
    const struct {
        QGroupBox** frame;
        const char* name;
        const char* caption;
    } layouts[] = {
        {&Frame1, "Frame1",
         "HCPCS, Dosage, ASP Fee, CA Participating, CA Non Participating, CA Limiting, ESRD Limiting,Vaccine AWP%, "
         "Vaccine Limit, Infusion AWP%, DME Infustion Limit, Blood AWP%, Blood Script,  Notes"},
        {&Frame3, "Frame3", "HCPCS,Mod, Mod2, Jurisdiction, Category, Ceiling, Floor, State, Description"},
        {&Frame4, "Frame4", "HCPCS,Mod, NationalLimit, MidPoint, Labfloor, State, Description, Notes "},
        {&Frame6, "Frame6",
         "Code, Description, Subject to Multiple Procedure Discounting, Comment Indicator, Payment Indicator, Payment "
         "Weight, Local  ASC Payment Rate, National ASC Payment Rate"},
    };
    int i = 0;
    // All four layout frames take the same place and start hidden; the option buttons are indexed
    // 0..3 in this order.
    for (const auto& l : layouts) {
        *l.frame = platform::newFrame(this, QStringLiteral("Predefined Report Layout:"), 120, 1380, 9720, 1500);
        (*l.frame)->setObjectName(QString::fromLatin1(l.name));
        auto* option = newControl<WrappingOption>(*l.frame, QStringLiteral("rptopt_%1").arg(i), 240, 300, 9360, 1080,
                                                  QString::fromLatin1(l.caption));
        rptopt.add(i++, option);
        (*l.frame)->hide();
    }
    Command1 = newControl<QPushButton>(this, "Command1", 7080, 3060, 1320, 420, QStringLiteral("Print"));
    Command2 = newControl<QPushButton>(this, "Command2", 8520, 3060, 1320, 420, QStringLiteral("Close"));
    wire();
}

void frmReportOther::wire()
{
    platform::onClick(Command1, [this] { Command1_Click(); });
    platform::onClick(Command2, [this] { Command2_Click(); });
}

void frmReportOther::Form_Load()
{
    setCaption(g().AppTitle + QStringLiteral(" Reports"));
    frmMain& main = platform::forms().get<frmMain>();
    platform::setText(Label1, main.Combo1->currentText());
    // Indexed by each member's frame number; positions 0, 2 and 5 are not used by any family.
    QGroupBox* frames[] = {nullptr, Frame1, nullptr, Frame3, Frame4, nullptr, Frame6};
    for (const reports::FamilyReport& m : reports::familyReports()) {
        if (!main.showsView(views::viewOf(m.family)))
            continue;
        // Each family the main window shows has its frame shown; shown frames share one place.
        frames[m.frame]->show();
        if (m.tagged)
            Check1->setEnabled(true);
    }
}

void frmReportOther::Command1_Click()
{
    std::shared_ptr<const platform::report::Document> document;
    const reports::FamilyReport* shown = nullptr;
    try {
        const frmMain& main = platform::forms().get<frmMain>();
        // Only the first shown family, in familyReports order (J codes, DMEPOS, lab, ASC), is run.
        for (const reports::FamilyReport& m : reports::familyReports()) {
            if (!main.showsView(views::viewOf(m.family)))
                continue;
            shown = &m;
            platform::report::Report report = reports::familyReport(m);
            document = report.Run();
            break;
        }
    } catch (...) {
        // The report's failure is the printer's, as it always said; a memory shortage or another fault is told as
        // itself.
        const dao::Error e = dao::trapped();
        seam().MsgBox(dao::isRuntimeFault(e) ? e.description : reports::kPrinterMessage, vbOKOnly);
        return;
    }
    // If the main window shows no family, Print does nothing.
    if (!shown)
        return;
    if (document)
        seam().PreviewReport(QString::fromLatin1(shown->caption), document, true);
}

void frmReportOther::Command2_Click()
{
    // Close unloads the window without printing.
    Unload();
}
