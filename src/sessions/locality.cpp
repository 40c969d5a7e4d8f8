/*
 * Builds the SQL sources and lookups over the LOCATION and ZPLC tables that the locality windows
 * use. stateList, findZip, zipVersion and findLocality read rows directly, while the Localities
 * functions only return SQL with bound values for the caller to open. localityText is the one
 * formatting rule for a locality, so findLocality can match text that was produced for display.
 */
#include "sessions/locality.h"

#include "platform/dao/Recordset.h"

#include <algorithm>

namespace locality {

QStringList stateList(dao::Database& db)
{
    QStringList states;
    dao::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT DISTINCT STATE FROM LOCATION"));
    for (; !rs.EOF(); rs.MoveNext()) {
        const QString state = rs[0].Value().toString();
        // Example: the distinct STATE "NATIONAL VALUES" becomes " National Values", whose leading
        // space sorts it before every letter.
        states << (state == kNationalValues ? kNationalEntry : state);
    }
    std::stable_sort(states.begin(), states.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return states;
}

Source allLocalities()
{
    return {QStringLiteral("SELECT * FROM LOCATION"), {}};
}

Source stateLocalities(const QString& entry)
{
    // The national entry is matched by ST = '**' rather than by its renamed STATE text, which no
    // row holds.
    if (entry == kNationalEntry)
        return {QStringLiteral("SELECT * FROM LOCATION WHERE ST = ?"), {QStringLiteral("**")}};
    return {QStringLiteral("SELECT * FROM LOCATION WHERE STATE = ?"), {entry}};
}

Source zipLocalities(const QString& carrier, const QString& locCode)
{
    return {QStringLiteral("SELECT * FROM LOCATION WHERE CARRIER = ? AND LOCCODE = ?"), {carrier, locCode}};
}

std::optional<ZipRow> findZip(dao::Database& db, const QString& zip)
{
    dao::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM ZPLC WHERE ZIPCODE = ?"), {zip});
    if (rs.EOF())
        return std::nullopt;
    // Columns are read by name; the rural indicator stays a Variant so a Null value is kept as
    // Null.
    return ZipRow{zip, rs["CARRIER"].Value().toString(), rs["LOCALITY"].Value().toString(), rs["rural ind"].Value()};
}

QString zipVersion(dao::Database& db)
{
    return db.scalar(QStringLiteral("SELECT Version FROM ZPLC ORDER BY rowid LIMIT 1")).toString();
}

QString quarterText(const QString& version)
{
    static const char* const quarters[] = {"1st Qtr ", "2nd Qtr ", "3rd Qtr ", "4th Qtr "};
    if (version.isEmpty())
        return {};
    // Example: "20144" gives q = 4 and "4th Qtr 2014"; a last character outside 1 to 4, including
    // a non-digit that toInt reads as 0, gives empty text.
    const int q = version.right(1).toInt();
    if (q < 1 || q > 4)
        return {};
    return QString::fromLatin1(quarters[q - 1]) + version.left(4);
}

QString localityText(const QString& state, const QString& st, const QString& desc)
{
    // Either marker alone selects the national form, so the description is shown without a state
    // prefix.
    if (st == QLatin1String("**") || desc == kNationalValues)
        return desc;
    return state + QStringLiteral(" - ") + desc;
}

std::optional<Gpcis> findLocality(dao::Database& db, const QString& text)
{
    const QString wanted = text.trimmed();
    if (wanted.isEmpty() || !db.hasTable(QStringLiteral("LOCATION")))
        return std::nullopt;
    dao::Recordset rows =
        db.OpenRecordset(QStringLiteral("SELECT STATE, ST, \"DESC\", WORK, PRACT, MALP FROM LOCATION ORDER BY rowid"));
    // Null columns become empty text, so localityText sees the same string for Null and empty.
    auto text_ = [](const dao::Variant& v) { return v.isNull() ? QString() : v.toString(); };
    for (; !rows.EOF(); rows.MoveNext()) {
        const QString shown = localityText(text_(rows[0].Value()), text_(rows[1].Value()), text_(rows[2].Value()));
        if (shown.trimmed().compare(wanted, Qt::CaseInsensitive) != 0)
            continue;
        Gpcis g{rows[3].Value(), rows[4].Value(), rows[5].Value()};
        // A matching row with any non-numeric GPCI is skipped, and the search goes on to later
        // rows with the same text.
        if (g.work.isNumeric() && g.pract.isNumeric() && g.malp.isNumeric())
            return g;
    }
    return std::nullopt;
}

}  // namespace locality
