/*
 * Builds the physician fee table of an export file in two steps. First a work table in the main
 * database is priced by one INSERT … SELECT from the session table and LOCATION's localities. Then
 * its rows are copied into the target file with percentage scaling and two-decimal rounding.
 * buildWorkTable drops and recreates the work table and fills it inside a main-database
 * transaction that it leaves open. buildExportTable defines the file table from the work table's
 * columns and calls copyRows. columnNames with checkDistinct gives both tables the same names in
 * the same order, and EngineRow flags pick each variant.
 */
#include "export/national/physiciantable.h"

#include "app/globals.h"
#include "db/sqltext.h"
#include "platform/Progress.h"
#include "platform/dao/Recordset.h"
#include "platform/dao/jetfunctions.h"
#include "platform/seam/Seam.h"

#include <sqlite3.h>

#include <QSet>
#include <cmath>
#include <cstdlib>

namespace physician {

const EngineRow kAllLocalityRow{true, false, true, true, false};
const EngineRow kCarrierRow{false, false, true, true, false};
const EngineRow kLookupRow{true, true, false, false, true};

namespace {

// Besides CODE and MOD, these are the columns copyRows copies as text; every other column is read
// as a number.
const char* const kTextColumns[] = {"STATUS",   "NOTUSEDIND", "NAIND",    "NAFIND",    "PCTCIND",  "PREOP",
                                    "INTRAOP",  "POSTOP",     "MULTPROC", "BILATSURG", "ASSTSURG", "COSURG",
                                    "TEAMSURG", "PHYSSUPV",   "BMIND",    "ENDOBASE",  "GLOBAL",   "CODEMOD"};
// Written as numbers, never scaled by the percentage: RVUs, service counts and OPPS values.
const char* const kUnscaledColumns[] = {"WORKZ",       "MRVU", "NFTPERVU", "FTPERVU", "NON_PE_OPPS", "FAC_PE_OPPS",
                                        "MAL_PE_OPPS", "F1",   "F2",       "F3",      "F4",          "F5"};

// The fixed columns after the schedules' and frequencies', with their source columns.
struct Fixed {
    const char* name;
    int workWidth;    // width in the work table
    int exportWidth;  // width in the export file
    char exportKind;  // 's' STATE, 't' ST, 'c' CARRIER
};
// In fileFields only 's' selects LOCATION's STATE kind; any other letter takes the ST kind.
// ENDOBASE and GLOBAL are narrower in the file (2 and 10) than in the work table (12).
const Fixed kHead[] = {{"STATUS", 3, 3, 's'},    {"NOTUSEDIND", 1, 1, 's'}, {"NAIND", 2, 2, 's'},
                       {"NAFIND", 2, 2, 's'},    {"PCTCIND", 2, 2, 's'},    {"PREOP", 12, 12, 's'},
                       {"INTRAOP", 12, 12, 's'}, {"POSTOP", 12, 12, 's'},   {"MULTPROC", 2, 2, 's'},
                       {"BILATSURG", 2, 2, 't'}, {"ASSTSURG", 2, 2, 't'},   {"COSURG", 2, 2, 't'},
                       {"TEAMSURG", 2, 2, 't'},  {"PHYSSUPV", 2, 2, 't'},   {"BMIND", 2, 2, 't'},
                       {"ENDOBASE", 12, 2, 't'}, {"GLOBAL", 12, 10, 't'}};

// Exact comparison: callers pass names already upper-cased.
bool isOneOf(const QString& upper, const auto& names)
{
    for (const char* n : names)
        if (upper == QLatin1String(n))
            return true;
    return false;
}

QString q(const QString& name)
{
    return dao::quoteIdentifier(name);
}

// The column names of the RVU and OPPS columns of the fee type: work table, source.
QStringList feeTypeColumns(const EngineRow& row, bool facility)
{
    // WORKZ and MRVU come with either fee type; the OPPS pair comes only with oppsColumns. The
    // same list serves as the RVU columns of the layouts.
    QStringList out{QStringLiteral("WORKZ"), QStringLiteral("MRVU"),
                    facility ? QStringLiteral("FTPERVU") : QStringLiteral("NFTPERVU")};
    if (row.oppsColumns)
        out << (facility ? QStringLiteral("FAC_PE_OPPS") : QStringLiteral("NON_PE_OPPS"))
            << QStringLiteral("MAL_PE_OPPS");
    return out;
}

// A table made by a plain statement: its columns keep their declared widths and hold what they are given.
void execRaw(dao::Database& db, const QString& sql)
{
    // sqlite3_exec runs the statement directly rather than through the dao layer's table creation;
    // the engine's message is copied, then freed, and raised as error 3000.
    char* msg = nullptr;
    if (sqlite3_exec(db.handle(), sql.toUtf8().constData(), nullptr, nullptr, &msg) != SQLITE_OK) {
        const QString text = QString::fromUtf8(msg ? msg : "");
        sqlite3_free(msg);
        throw dao::Error(3000, text);
    }
}

void checkDistinct(const QStringList& names)
{
    QSet<QString> seen;
    for (const QString& n : names) {
        // The names come partly from PARMS_CL and LOCATION. A blank schedule name stops with 3125,
        // and a schedule named "nat" clashes with NAT and stops with 3191, both before any table
        // is touched.
        if (n.trimmed().isEmpty())
            throw dao::Error(3125, QStringLiteral("'' is not a valid name.  Make sure that it does not include "
                                                  "invalid characters or punctuation and that it is not too long."));
        const QString key = n.toUpper();
        if (seen.contains(key))
            throw dao::Error(3191, QStringLiteral("Cannot define field more than once."));
        seen.insert(key);
    }
}

// The column names of both tables, in their order.
QStringList columnNames(const EngineRow& row, const Inputs& in, const std::vector<Locality>& locs)
{
    // NAT is always listed, even when LOCATION has no national row. Without OPPS there are 33
    // names before the localities, then one per non-national locality, then CODEMOD.
    QStringList names{QStringLiteral("CODE"), QStringLiteral("MOD"), QStringLiteral("NAT")};
    for (const Fixed& f : kHead)
        names << QString::fromLatin1(f.name);
    names << in.schedules;
    for (int i = 1; i <= 5; ++i)
        names << QStringLiteral("F%1").arg(i);
    names << feeTypeColumns(row, in.facility);
    for (const Locality& l : locs)
        if (!l.column.isEmpty())
            names << l.column;
    names << QStringLiteral("CODEMOD");
    return names;
}

// A text that is a whole number, a decimal or an exponent form, blanks around it allowed.
bool parseNumber(const QByteArray& text, double& out)
{
    // strtod must use up all of the trimmed text: " 12.5 " and "1e3" pass, "12abc" fails, and
    // infinities or NaN are refused by the finiteness test.
    const QByteArray t = text.trimmed();
    if (t.isEmpty())
        return false;
    char* end = nullptr;
    out = std::strtod(t.constData(), &end);
    return end == t.constData() + t.size() && std::isfinite(out);
}

// The text work table: every column text, the fees as the engine writes numbers.
std::vector<dao::FieldDef> workFields(const QStringList& names, const Inputs& in, const QStringList& rvus)
{
    const int n = 8;  // the width of a double, as the locality tables declare their amounts
    std::vector<dao::FieldDef> out;
    for (const QString& name : names) {
        // The order of tests matters: WORKZ gets width 1 although it is also in rvus. Names
        // matched by no test, such as NAT and the locality columns, keep 8.
        int width = n;
        if (name == QLatin1String("CODE"))
            width = 6;
        else if (name == QLatin1String("MOD"))
            width = 2;
        else if (name == QLatin1String("CODEMOD"))
            width = 8;
        else if (name == QLatin1String("WORKZ"))
            width = 1;
        else if (rvus.contains(name))
            width = 12;
        else if (name.startsWith(QLatin1Char('F')) && name.size() == 2 && name[1].isDigit())
            width = 8;
        else if (in.schedules.contains(name))
            width = 8;
        else
            for (const Fixed& f : kHead)
                if (name == QLatin1String(f.name))
                    width = f.workWidth;
        out.push_back({name, dao::FieldType::Text, width});
    }
    return out;
}

// The file's layout: text columns of the kinds of LOCATION's text columns, every other of the kind of WORK.
std::vector<dao::FieldDef> fileFields(const QStringList& names, const QStringList& rvus, dao::Database& mainDb)
{
    // LOCATION needs at least seven columns; its first, second, fifth and seventh serve as the
    // STATE, ST, CARRIER and WORK kinds.
    const dao::TableDef location = mainDb.tableDef(QStringLiteral("LOCATION"));
    if (location.fields.size() < 7)
        throw dao::Error(3265, QStringLiteral("Item not found in this collection."));
    const dao::FieldDef& state = location.fields[0];
    const dao::FieldDef& st = location.fields[1];
    const dao::FieldDef& carrier = location.fields[4];
    const dao::FieldDef& work = location.fields[6];
    const auto text = [](const dao::FieldDef& kind, int width) {
        // A text kind takes the requested width; a kind of any other type keeps its own size.
        dao::FieldDef f{QString(), kind.type, kind.type == dao::FieldType::Text ? width : kind.size};
        return f;
    };
    std::vector<dao::FieldDef> fields;
    for (const QString& name : names) {
        dao::FieldDef f;
        if (name == QLatin1String("CODE"))
            f = text(state, 6);
        else if (name == QLatin1String("MOD"))
            f = text(state, 2);
        else if (name == QLatin1String("CODEMOD"))
            f = text(st, 8);
        else if (name == QLatin1String("WORKZ"))
            f = text(carrier, 1);
        else if (rvus.contains(name))
            f = text(carrier, 12);
        else {
            // NAT, the schedules, F1–F5 and the localities take the WORK column whole, type and
            // size; its name is replaced below.
            f = work;
            for (const Fixed& x : kHead)
                if (name == QLatin1String(x.name))
                    f = text(x.exportKind == 's' ? state : st, x.exportWidth);
        }
        f.name = name;
        fields.push_back(f);
    }
    return fields;
}

bool isText(const dao::FieldDef& f)
{
    return f.type == dao::FieldType::Text || f.type == dao::FieldType::Memo;
}

// Makes the table with its index. Its columns keep their declared widths and hold what they are given; where only
// MOD takes the empty text, every other text column says so in its declaration.
void createTable(const EngineRow& row, dao::Database& db, const QString& table,
                 const std::vector<dao::FieldDef>& fields)
{
    QStringList defs;
    for (const dao::FieldDef& f : fields) {
        QString def = q(f.name) + QLatin1Char(' ') + dao::declaredType(f);
        // With emptyTextInModOnly every text column but MOD refuses the empty text. A Null still
        // passes, since a CHECK whose result is Null does not fail.
        if (row.emptyTextInModOnly && isText(f) && f.name.compare(QLatin1String("MOD"), Qt::CaseInsensitive) != 0)
            def += QStringLiteral(" CHECK (%1 <> '')").arg(q(f.name));
        defs << def;
    }
    execRaw(db, QStringLiteral("CREATE TABLE %1 (%2)").arg(q(table), defs.join(QStringLiteral(", "))));
    db.CreateIndex(table, {QStringLiteral("CODEMODIndexx"), {QStringLiteral("CODEMOD")}, false, false});
}

// Whole cents of the 15-significant-digit decimal form of v, a half rounded away from zero.
qint64 cents(double v)
{
    // When y is below 1e13 and its fraction is clearly away from a half, this rounds directly. For
    // 1.234, y is 123.4 with fraction .4, so 123 cents; for -3.5, y is exactly 350, so -350.
    const double y = std::fabs(v) * 100.0;
    if (y < 1e13) {
        const double whole = std::floor(y);
        const double frac = y - whole;
        if (std::fabs(frac - 0.5) > y * 1e-14 + 1e-9) {
            const qint64 c = qint64(whole) + (frac > 0.5 ? 1 : 0);
            return v < 0 ? -c : c;
        }
    }
    // Near-half fractions are left to jet::format's two-decimal rounding, for example 2.675, whose
    // y falls just under 267.5; values of 1e11 or more take the same path. The formatted text
    // times 100 is then rounded to whole cents.
    return qint64(std::llround(jet::format(dao::Variant(v), QStringLiteral("0.00")).toDouble() * 100.0));
}

}  // namespace

QString twoDecimals(double v)
{
    const double y = std::fabs(v) * 100.0;
    // Values of 1e11 or more, and NaN, go straight to the formatter; all others are written from
    // whole cents.
    if (!(y < 1e13))
        return jet::format(dao::Variant(v), QStringLiteral("####0.00;;"));
    const qint64 c = cents(v);
    // A result that rounds to zero is "0.00", so -0.001 gets no minus sign.
    if (c == 0)
        return QStringLiteral("0.00");
    const qint64 a = c < 0 ? -c : c;
    char buf[32];
    // Sign, whole part and two digits: -350 cents becomes "-3.50".
    std::snprintf(buf, sizeof buf, "%s%lld.%02lld", c < 0 ? "-" : "", static_cast<long long>(a / 100),
                  static_cast<long long>(a % 100));
    return QString::fromLatin1(buf);
}

double twoDecimalsValue(double v)
{
    const double y = std::fabs(v) * 100.0;
    if (!(y < 1e13))
        return jet::format(dao::Variant(v), QStringLiteral("0.00")).toDouble();
    // The cents over 100: 66.528 gives 6653 cents and so 66.53.
    return double(cents(v)) / 100.0;
}

double percentFrom(const QString& text)
{
    // Blank text means no percentage; any other text must parse whole as a number or the call
    // throws 13.
    if (text.trimmed().isEmpty())
        return 0;
    double p = 0;
    if (!parseNumber(text.toUtf8(), p))
        throw dao::Error(13, QStringLiteral("Type mismatch"));
    return p;
}

Inputs currentInputs(dao::Database& mainDb, bool facility, const QString& percentText, bool oppsView)
{
    Inputs in;
    // The percentage is checked first, so bad text throws before PARMS_CL is read.
    in.percent = percentFrom(percentText);
    in.facility = facility;
    in.sessionTable = g().CurSesTab;
    in.convFactor = g().ConvFactor;
    in.oppsView = oppsView;
    // Only the first PARMS_CL row counts: S1–S5 name the five schedule columns, and CARRIER and
    // Loc are kept for the OPPS view's filter.
    dao::Recordset parms =
        mainDb.OpenRecordset(QStringLiteral("SELECT S1, S2, S3, S4, S5, CARRIER, Loc FROM PARMS_CL"));
    if (parms.rowCount() == 0)
        throw dao::Error(3021, QStringLiteral("No current record."));
    for (int i = 0; i < 5; ++i)
        in.schedules << parms.cell(0, i).toString();
    in.carrier = parms.cell(0, 5);
    in.loc = parms.cell(0, 6);
    return in;
}

std::vector<Locality> localities(const EngineRow& row, dao::Database& mainDb)
{
    dao::Recordset rs = mainDb.OpenRecordset(
        QStringLiteral("SELECT ST, CARRIER, LOCCODE, WORK, PRACT, MALP FROM LOCATION ORDER BY rowid"));
    std::vector<Locality> out;
    for (int r = 0; r < rs.rowCount(); ++r) {
        Locality l;
        const QString st = rs.cell(r, 0).toString();
        // The "**" row is the national one and gets no column. Any other row is named
        // CARRIER_LOCCODE, with ST_ in front under stateInColumnName: ST "CA", CARRIER "123",
        // LOCCODE "01" give CA_123_01 or 123_01.
        if (st != QLatin1String("**")) {
            const QString tail = rs.cell(r, 1).toString() + QLatin1Char('_') + rs.cell(r, 2).toString();
            l.column = row.stateInColumnName ? st + QLatin1Char('_') + tail : tail;
        }
        l.work = rs.cell(r, 3);
        l.pract = rs.cell(r, 4);
        l.malp = rs.cell(r, 5);
        out.push_back(l);
    }
    return out;
}

void dropTable(dao::Database& db, const QString& table)
{
    if (db.hasTable(table))
        db.Execute(QStringLiteral("DROP TABLE ") + q(table));
}

void defineFileTable(const EngineRow& row, const Inputs& in, const std::vector<Locality>& locs, dao::Database& mainDb,
                     dao::Database& target, const QString& table)
{
    // The file table is made from the same column list as the work table, without reading any row.
    const QStringList names = columnNames(row, in, locs);
    checkDistinct(names);
    createTable(row, target, table, fileFields(names, feeTypeColumns(row, in.facility), mainDb));
}

void buildWorkTable(const EngineRow& row, const Inputs& in, dao::Database& mainDb, platform::Progress& progress,
                    const QString& table)
{
    const std::vector<Locality> locs = localities(row, mainDb);
    const QStringList names = columnNames(row, in, locs);
    // The names are checked before the transaction opens, so a clash changes nothing in the main
    // database.
    checkDistinct(names);

    progress.reveal();
    seam().DoEvents();
    progress.reveal();

    // From here to the end of the run the main database changes in one transaction.
    mainDb.BeginTrans();
    dropTable(mainDb, table);
    const QStringList rvus = feeTypeColumns(row, in.facility);
    // A typed work table takes the export file's column kinds; otherwise every column is text with
    // the work widths.
    createTable(row, mainDb, table, row.typedWorkTable ? fileFields(names, rvus, mainDb) : workFields(names, in, rvus));
    fillWorkTable(row, in, locs, mainDb, progress, table);
}

void fillWorkTable(const EngineRow& row, const Inputs& in, const std::vector<Locality>& locs, dao::Database& mainDb,
                   platform::Progress& progress, const QString& table)
{
    // The bar is sized to twice the locality count plus 200. It moves only to 1 before the insert
    // and by the locality count after it: with 40 localities it is 280 long and ends at 41.
    progress.setValue(1);
    progress.setMaximum(double(2 * locs.size() + 200));

    // The copy: every code of the source, each fee priced from the session table's row of its CODEMOD. An empty
    // text reaches only the column that takes it.
    const auto text = [&](const QString& source) {
        // NULLIF turns an empty source text into Null so the CHECK from createTable holds; MOD is
        // left raw because it may hold the empty text.
        return row.emptyTextInModOnly ? QStringLiteral("NULLIF(%1, '')").arg(source) : source;
    };
    // targets and sources grow in step, so the nth target takes the nth expression; the insert
    // names its columns, so this order need not match the table's.
    QStringList targets{QStringLiteral("CODE"), QStringLiteral("MOD"), QStringLiteral("CODEMOD")};
    QStringList sources{text(QStringLiteral("s.\"cpt\"")), QStringLiteral("s.\"mod\""),
                        text(QStringLiteral("s.\"codemod\""))};
    for (const Fixed& f : kHead) {
        targets << QString::fromLatin1(f.name);
        sources << text(QStringLiteral("s.") + q(QString::fromLatin1(f.name)));
    }
    for (int i = 0; i < 5; ++i) {
        targets << in.schedules[i];
        sources << QStringLiteral("s.\"S%1\"").arg(i + 1);
    }
    for (int i = 1; i <= 5; ++i) {
        targets << QStringLiteral("F%1").arg(i);
        sources << QStringLiteral("s.\"Freq%1\"").arg(i);
    }
    for (const QString& c : feeTypeColumns(row, in.facility)) {
        targets << c;
        sources << QStringLiteral("s.") + q(c);
    }
    const QString pe = in.facility ? QStringLiteral("F98WORK") : QStringLiteral("NF98WORK");
    const QString cf = db::sqlNumber(in.convFactor);
    // national stays -1 when LOCATION has no "**" row, and NAT then gets no value from this
    // statement.
    int national = -1;
    for (int i = 0; i < int(locs.size()); ++i)
        if (locs[std::size_t(i)].column.isEmpty())
            national = i;  // of several national rows the last fills NAT
    for (int i = 0; i < int(locs.size()); ++i) {
        const Locality& l = locs[std::size_t(i)];
        if (l.column.isEmpty() && i != national)
            continue;
        targets << (l.column.isEmpty() ? QStringLiteral("NAT") : l.column);
        // A locality missing any of its three factors makes its column Null for every code.
        if (l.work.isNull() || l.pract.isNull() || l.malp.isNull()) {
            sources << QStringLiteral("NULL");
            continue;
        }
        // Example: w 1, pe 0.5 and m 0.1 with factors 1, 1.2 and 0.8 and a conversion factor of 36
        // give (1 + 0.6 + 0.08) × 36 = 60.48, which is then multiplied by calcflag.
        const QString fee = QStringLiteral("round(((f.w * %1) + (f.pe * %2) + (f.m * %3)) * %4, 2) * f.cf")
                                .arg(db::sqlNumber(l.work.toDouble()), db::sqlNumber(l.pract.toDouble()),
                                     db::sqlNumber(l.malp.toDouble()), cf);
        // ok is Null when the session table has no row for the code's CODEMOD and false when any
        // input is Null; either way the fee is Null. Adding 0.0 makes the value real before
        // '%.15g' turns it into text such as "60.48".
        sources << (row.typedWorkTable ? QStringLiteral("CASE WHEN f.ok THEN %1 END").arg(fee)
                                       : QStringLiteral("CASE WHEN f.ok THEN printf('%.15g', %1 + 0.0) END").arg(fee));
    }
    QStringList quoted;
    for (const QString& t : targets)
        quoted << q(t);
    const QString t = q(in.sessionTable);
    // GROUP BY gives one pricing row per CODEMOD; when the session table holds several, SQLite
    // takes the bare columns from one of them.
    QString sql = QStringLiteral(
                      "INSERT INTO %1 (%2) SELECT %3 FROM %4 AS s LEFT JOIN (SELECT \"CODEMOD\" AS k, "
                      "\"WORKZ\" AS w, %5 AS pe, \"MRVU\" AS m, \"calcflag\" AS cf, (\"WORKZ\" IS NOT NULL "
                      "AND %5 IS NOT NULL AND \"MRVU\" IS NOT NULL AND \"calcflag\" IS NOT NULL) AS ok "
                      "FROM %6 GROUP BY \"CODEMOD\") AS f ON f.k = s.\"codemod\"")
                      .arg(q(table), quoted.join(QStringLiteral(", ")), sources.join(QStringLiteral(", ")),
                           in.oppsView ? QStringLiteral("\"DATAOPPSVIEW\"") : t, q(pe), t);
    std::vector<dao::Variant> params;
    // With the OPPS view the codes come from DATAOPPSVIEW, limited to the session's carrier and
    // locality bound as parameters, while pricing still reads the session table.
    if (in.oppsView) {
        sql += QStringLiteral(" WHERE s.\"carrier\" = ? AND s.\"locality\" = ?");
        params = {in.carrier, in.loc};
    }
    mainDb.Execute(sql, params);
    progress.setValue(progress.value() + double(locs.size()));
}

qint64 buildExportTable(const EngineRow& row, const Inputs& in, dao::Database& mainDb, dao::Database& target,
                        platform::Progress& progress, const QString& table)
{
    // The work table's columns, in its order, make the export file's.
    QStringList names;
    // The work table must already exist in the main database; its column order, not columnNames,
    // gives the file table's.
    for (const dao::FieldDef& wf : mainDb.tableDef(table).fields)
        names << wf.name;
    createTable(row, target, table, fileFields(names, feeTypeColumns(row, in.facility), mainDb));
    return copyRows(row, in, mainDb, target, progress, table);
}

qint64 copyRows(const EngineRow& row, const Inputs& in, dao::Database& mainDb, dao::Database& target,
                platform::Progress& progress, const QString& table)
{
    const std::vector<dao::FieldDef> fields = target.tableDef(table).fields;
    // Column classes: 0 text, 1 number as stored, 2 amount.
    std::vector<int> cls;
    std::vector<bool> numberTarget;
    std::vector<bool> nullAsEmpty;  // a Null text is written as the empty text
    QStringList quoted;
    for (const dao::FieldDef& f : fields) {
        const QString upper = f.name.toUpper();
        const bool text =
            upper == QLatin1String("CODE") || upper == QLatin1String("MOD") || isOneOf(upper, kTextColumns);
        // NAT, the schedule columns and every locality fall into class 2 and are scaled. Classes 1
        // and 2 are both rounded to two decimals, so an RVU of 1.234 is written as 1.23.
        cls.push_back(text ? 0 : isOneOf(upper, kUnscaledColumns) ? 1 : 2);
        numberTarget.push_back(!isText(f));
        nullAsEmpty.push_back(!row.emptyTextInModOnly || upper == QLatin1String("MOD"));
        quoted << q(f.name);
    }
    // A percentage of 10 gives 1.1 and -5 gives 0.95; a percentage of 0, or a row without the
    // percentage flag, leaves amounts unscaled.
    const double factor = row.percentage ? in.percent / 100.0 + 1.0 : 1.0;
    const bool scale = row.percentage && in.percent != 0;

    sqlite3_stmt* read = nullptr;
    sqlite3_stmt* write = nullptr;
    const auto finish = [&] {
        sqlite3_finalize(read);
        sqlite3_finalize(write);
    };
    const auto fail = [&](sqlite3* h) {
        // The error is read from the handle before finalizing, since a later call on the handle
        // can replace its last message. Finalizing a null statement does nothing, so either
        // statement may still be unprepared.
        const dao::Error e = dao::engineError(h, 3000);
        finish();
        throw e;
    };
    const QByteArray select =
        QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(quoted.join(QStringLiteral(", ")), q(table)).toUtf8();
    if (sqlite3_prepare_v2(mainDb.handle(), select.constData(), -1, &read, nullptr) != SQLITE_OK)
        fail(mainDb.handle());
    const QByteArray insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                  .arg(q(table), quoted.join(QStringLiteral(", ")),
                                       QStringList(int(fields.size()), QStringLiteral("?")).join(QStringLiteral(", ")))
                                  .toUtf8();
    if (sqlite3_prepare_v2(target.handle(), insert.constData(), -1, &write, nullptr) != SQLITE_OK)
        fail(target.handle());

    qint64 written = 0;
    target.BeginTrans();
    const int count = int(fields.size());
    for (;;) {
        const int rc = sqlite3_step(read);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            fail(mainDb.handle());
        // The write statement is reset so it can run again; every binding is replaced below.
        sqlite3_reset(write);
        for (int c = 0; c < count; ++c) {
            const int type = sqlite3_column_type(read, c);
            if (cls[std::size_t(c)] == 0) {
                if (type == SQLITE_NULL && nullAsEmpty[std::size_t(c)])
                    sqlite3_bind_text(write, c + 1, "", 0, SQLITE_STATIC);
                else if (type == SQLITE_NULL)
                    sqlite3_bind_null(write, c + 1);
                else
                    sqlite3_bind_text(write, c + 1, reinterpret_cast<const char*>(sqlite3_column_text(read, c)),
                                      sqlite3_column_bytes(read, c), SQLITE_TRANSIENT);
                continue;
            }
            // A Null number is written as the integer 0, without rounding.
            if (type == SQLITE_NULL) {
                sqlite3_bind_int(write, c + 1, 0);
                continue;
            }
            double v = 0;
            if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
                v = sqlite3_column_double(read, c);
            } else {
                const QByteArray raw(reinterpret_cast<const char*>(sqlite3_column_text(read, c)),
                                     sqlite3_column_bytes(read, c));
                if (!parseNumber(raw, v)) {
                    finish();
                    throw dao::Error(13, QStringLiteral("Type mismatch"));
                }
            }
            // Only amounts are scaled: "60.48" with 10 percent becomes 66.528 and is written as
            // 66.53.
            if (scale && cls[std::size_t(c)] == 2)
                v *= factor;
            // A number column gets the rounded double; a text column gets the two-decimal text.
            if (numberTarget[std::size_t(c)]) {
                sqlite3_bind_double(write, c + 1, twoDecimalsValue(v));
            } else {
                const QByteArray s = twoDecimals(v).toLatin1();
                sqlite3_bind_text(write, c + 1, s.constData(), int(s.size()), SQLITE_TRANSIENT);
            }
        }
        if (sqlite3_step(write) != SQLITE_DONE)
            fail(target.handle());
        ++written;
    }
    finish();
    // The rows are committed before the empty check, so an empty work table leaves an empty file
    // table and then throws 3021.
    target.CommitTrans();
    if (written == 0)
        throw dao::Error(3021, QStringLiteral("No current record."));
    // The bar reaches its maximum only when rows were written.
    progress.setValue(progress.maximum());
    return written;
}

}  // namespace physician
