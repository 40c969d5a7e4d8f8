/*
 * Lays out and formats the fixed-width fee report: column headings and widths, printer settings
 * from Parms_CL, column start positions, row wrapping, page fitting and the SQL that supplies the
 * values. The print code sizes the description with widthSum and descriptionWidth, and places
 * columns with columnStarts. It formats each value with columnText and measures each row with
 * lineCount. pageCount forecasts the pages with the same rowFits test the printing loop applies,
 * so the forecast matches what prints.
 */
#include "reports/textreport.h"

#include "db/sqltext.h"
#include "platform/dao/Database.h"
#include "platform/dao/Recordset.h"
#include "platform/dao/jetfunctions.h"
#include "reports/reportitems.h"

#include <QFontDatabase>
#include <cmath>

namespace reports {

const QString kReportTitle = QStringLiteral("KELVA Morvex 2014");
const QString kReportNotice =
    QStringLiteral("Fees shown are computed from sample data and are not official Medicare amounts.");

namespace {

using S = PrintStyle;

// Indexed by item number: three heading lines, a width and a style. A heading may be wider than
// its width (item 3 has 16 characters in 13 columns); the print code measures headings when it
// sizes the line.
const ReportColumn kColumns[kReportItems] = {
    {{"     ", " CPT ", " Code"}, 7, S::Plain},
    {{"                    ", "                    ", "Description         "}, 20, S::Description},
    {{" Non Facility", "Participating", "     Fee     "}, 11, S::Amount},
    {{"Non Facility Non", "  Participating ", "      Fee       "}, 13, S::Amount},
    {{"            ", "Non Facility", "Limiting Fee"}, 16, S::Amount},
    {{"   Facility  ", "Participating", "     Fee     "}, 12, S::Amount},
    {{" Facility Non", "Participating", "    Fee      "}, 11, S::Amount},
    {{"Facility", "Limiting", "  Fee   "}, 13, S::Amount},
    {{" Total Non ", " Facility  ", "KELVA Units"}, 13, S::Amount},
    {{"   Total   ", " Facility  ", "KELVA Units"}, 8, S::Amount},
    {{"    ", "WORK", " RVU"}, 6, S::Amount},
    {{"Global", "  Fee ", "Period"}, 8, S::Amount},
    {{"  User  ", "Schedule", "   1   "}, 8, S::Amount},
    {{"  User  ", "Schedule", "    2   "}, 8, S::Amount},
    {{"  User  ", "Schedule", "    3   "}, 8, S::Amount},
    {{"  User  ", "Schedule", "    4   "}, 8, S::Amount},
    {{"  User  ", "Schedule", "    5   "}, 8, S::Amount},
    {{"         ", "Frequency", "    1    "}, 9, S::Count},
    {{"         ", "Frequency", "    2    "}, 9, S::Count},
    {{"         ", "Frequency", "    3    "}, 9, S::Count},
    {{"         ", "Frequency", "    4    "}, 9, S::Count},
    {{"         ", "Frequency", "     5   "}, 9, S::Count},
    {{"         ", "User Field", "     6   "}, 9, S::Plain},
};

// The list text in double quotes, used as a column alias.
QString quoted(int item)
{
    return QLatin1Char('"') + reportItemText(item) + QLatin1Char('"');
}

}  // namespace

// No range check: the item must be 0 to 22.
const ReportColumn& reportColumn(int item)
{
    return kColumns[item];
}

// Starts from the defaults and replaces each one only when its value is present and in range. A
// blank font, PCOLS outside 6 to 100000, PLENGTH outside 3 to 100000 or PFSIZE outside (0, 1000]
// keeps its default. Only the first row is read; no row keeps every default.
PrintSettings readPrintSettings(dao::Database& db)
{
    PrintSettings s;
    dao::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT DEFPRT, PCOLS, PLENGTH, PFSIZE FROM Parms_CL"));
    if (rs.EOF())
        return s;
    const dao::Variant font = rs["DEFPRT"].Value();
    if (!font.isNull() && !font.toString().trimmed().isEmpty())
        s.font = font.toString();
    const dao::Variant cols = rs["PCOLS"].Value();
    // A fractional count is truncated, so 80.7 gives 80 columns.
    if (cols.isNumeric() && cols.toDouble() >= 6 && cols.toDouble() <= 100000)
        s.columns = static_cast<int>(cols.toDouble());
    const dao::Variant lines = rs["PLENGTH"].Value();
    if (lines.isNumeric() && lines.toDouble() >= 3 && lines.toDouble() <= 100000)
        s.lines = static_cast<int>(lines.toDouble());
    const dao::Variant size = rs["PFSIZE"].Value();
    if (size.isNumeric() && size.toDouble() > 0 && size.toDouble() <= 1000)
        s.size = size.toDouble();
    return s;
}

// Adds width plus kColumnGap for every item but the last, which gets what is left. For items
// {0,1,8,2} this is 7+20+13 plus three gaps.
int widthSum(const std::vector<int>& items)
{
    int sum = 0;
    for (std::size_t i = 0; i + 1 < items.size(); ++i)
        sum += kColumns[items[i]].width + kColumnGap;
    return sum;
}

// Never below kMinDescriptionWidth, so a line can run past the column count when the other columns
// are wide.
int descriptionWidth(int columns, int sum)
{
    return std::max(columns - sum, kMinDescriptionWidth);
}

// Centres "Page n": half the columns minus 3, rounded, never negative. 80 columns give 37, and 5
// give 0.
int pageNumberIndent(int columns)
{
    return std::max(0, static_cast<int>(std::nearbyint(columns / 2.0 - 3)));
}

// Start columns count from 1. Each item begins after the previous item's width plus kColumnGap,
// with the description taking descWidth; items {0,1} start at 1 and at 8+kColumnGap.
std::vector<int> columnStarts(const std::vector<int>& items, int descWidth)
{
    std::vector<int> starts;
    int position = 1;
    for (int item : items) {
        starts.push_back(position);
        position += (kColumns[item].style == PrintStyle::Description ? descWidth : kColumns[item].width) + kColumnGap;
    }
    return starts;
}

// Replays the printing's tabs. length tracks the printed column; a text ending past the next
// column's start pushes the tab onto a new line, which adds one. With starts {1,9}, a 10-character
// first text reaches 10 > 8, so the row takes 2 lines. The last text never wraps.
int lineCount(const std::vector<int>& starts, const QStringList& texts)
{
    int lines = 1;
    qsizetype length = 0;
    const qsizetype n = std::min(texts.size(), static_cast<qsizetype>(starts.size()));
    for (qsizetype k = 0; k < n; ++k) {
        length += texts[k].size();
        if (k + 1 == static_cast<qsizetype>(starts.size()))
            break;
        const int column = starts[static_cast<std::size_t>(k) + 1] - 1;
        if (length > column)
            ++lines;
        length = column;
    }
    return lines;
}

// A row fits when it opens the page (counter 3, after the headings) or its last line stays within
// lines. This lets a row taller than a page print alone on its own page.
bool rowFits(int counter, int rowLines, int lines)
{
    return counter <= 3 || counter + rowLines - 1 <= lines;
}

int pageCount(const std::vector<int>& rowLines, int lines)
{
    int pages = 0;
    int counter = 3;
    for (int n : rowLines) {
        if (!rowFits(counter, n, lines)) {
            ++pages;
            counter = 3;
        }
        counter += n;
    }
    return rowLines.empty() ? 0 : pages + 1;
}

// Comma-joined: the bounds, or Tag,Tag when tagged; then 0 for orientation 1 and 1 otherwise; then
// each chosen text. An example is 00000,ZZZZZZ,0,Code,Description.
QString lastPrintText(const QString& lower, const QString& upper, bool tagged, int orientation,
                      const QStringList& chosenTexts)
{
    QString text = tagged ? QStringLiteral("Tag,Tag") : lower + QLatin1Char(',') + upper;
    text += orientation == 1 ? QStringLiteral(",0") : QStringLiteral(",1");
    for (const QString& t : chosenTexts)
        text += QLatin1Char(',') + t;
    return text;
}

// Every value is aliased with its item's list text so the print code can read it by that text;
// DESC and USRDF keep their names, as columnOf expects. In opps mode the participating fees read
// the totals, and the caller binds four parameters in order: lower bound, upper bound, carrier,
// locality.
QString reportQuery(const QString& table, bool opps, bool tagged, const db::FeeFactors& factors)
{
    const db::FeeExpressions nf = db::feeExpressions(factors, db::PeColumn::NonFacility);
    const db::FeeExpressions fa = db::feeExpressions(factors, db::PeColumn::Facility);
    QStringList cols = {
        QStringLiteral("Tag"),
        QStringLiteral("CODEMOD"),
        QStringLiteral("CPT"),
        QStringLiteral("[MOD]"),
        QStringLiteral("jcat(CPT, ' ', [MOD]) AS \"Code\""),
        QStringLiteral("[DESC]"),
        (opps ? QStringLiteral("NFTTOTAL") : nf.participating) + " AS " + quoted(2),
        nf.nonParticipating + " AS " + quoted(3),
        nf.limiting + " AS " + quoted(4),
        (opps ? QStringLiteral("FTTOTAL") : fa.participating) + " AS " + quoted(5),
        fa.nonParticipating + " AS " + quoted(6),
        fa.limiting + " AS " + quoted(7),
        QStringLiteral("NFTTOTAL AS ") + quoted(8),
        QStringLiteral("FTTOTAL AS ") + quoted(9),
        QStringLiteral("WORKZ AS ") + quoted(10),
        QStringLiteral("GLOBAL AS ") + quoted(11),
    };
    // Items 12 to 16 come from S1 to S5, and items 17 to 21 from Freq1 to Freq5.
    for (int i = 1; i <= 5; ++i)
        cols << QStringLiteral("S%1 AS ").arg(i) + quoted(11 + i);
    for (int i = 1; i <= 5; ++i)
        cols << QStringLiteral("Freq%1 AS ").arg(i) + quoted(16 + i);
    cols << QStringLiteral("USRDF");
    QString sql = QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
                  (opps ? QStringLiteral("DATAOPPSVIEW") : table) + QStringLiteral(" WHERE CPT >= ? AND CPT <= ?");
    // The code range still applies to tagged reports.
    if (tagged)
        sql += QStringLiteral(" AND Tag = '+'");
    if (opps)
        sql += QStringLiteral(" AND carrier = ? AND locality = ?");
    // The printing and layOut both walk the rows in CODEMOD order.
    return sql + QStringLiteral(" ORDER BY CODEMOD");
}

// A null value gives blanks of the column width so the following tabs keep their place. A Count in
// the last column takes width 8 instead of 9.
QString columnText(int item, const dao::Variant& value, int descWidth, bool last)
{
    const ReportColumn& c = kColumns[item];
    const int width =
        c.style == PrintStyle::Description ? descWidth : (c.style == PrintStyle::Count && last ? 8 : c.width);
    if (value.isNull())
        return QString(width, QLatin1Char(' '));
    switch (c.style) {
    case PrintStyle::Description:
        // The description is cut to descWidth; Plain values print uncut.
        return value.toString().left(descWidth);
    case PrintStyle::Amount: {
        // As the grid shows it: a half cent rounds away from zero on the value's decimal digits.
        return jet::format(value, QStringLiteral("#0.00")).rightJustified(width, QLatin1Char(' '));
    }
    case PrintStyle::Count:
        return value.toString().rightJustified(width, QLatin1Char(' '));
    case PrintStyle::Plain:
        break;
    }
    return value.toString();
}

// Takes the first installed fixed-pitch family whose name contains the setting, ignoring case. A
// blank setting or no match falls back to the system's fixed font.
QString printerFontFor(const QString& setting)
{
    const QString wanted = setting.trimmed().toLower();
    if (!wanted.isEmpty()) {
        for (const QString& family : QFontDatabase::families())
            if (family.toLower().contains(wanted) && QFontDatabase::isFixedPitch(family))
                return family;
    }
    return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
}

}  // namespace reports
