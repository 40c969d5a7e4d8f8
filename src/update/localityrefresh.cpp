/*
 * Copies locality values from the update database's location1 table onto the SESSIONS rows. Each
 * session is matched through the state and description parts of its GEOLOC text. splitGeoloc cuts
 * that text around its first dash. Temp_2004_Update looks up each pair and writes the three
 * numbers, all in one transaction.
 */
#include "update/localityrefresh.h"

#include "db/sessions.h"
#include "platform/dao/Recordset.h"
#include "platform/dao/Transaction.h"

namespace update {

std::optional<GeolocParts> splitGeoloc(const QString& geoloc)
{
    const int dash = geoloc.indexOf(QLatin1Char('-'));
    if (dash < 1)
        return std::nullopt;
    // Expects the form 'STATE - DESC'. For "XX - Area" the dash is at 3, so left(2) gives "XX" and
    // mid(5) gives "Area". A dash at 0, or no dash at all (-1), yields nullopt.
    return GeolocParts{geoloc.left(dash - 1), geoloc.mid(dash + 2)};
}

void Temp_2004_Update(UpdateRun& run)
{
    if (!run.source.hasTable(QStringLiteral("location1")))
        return;
    // Both parts are compared without regard to case, and of several matches the first by rowid
    // wins.
    const QString find = QStringLiteral(
                             "SELECT work, pract, malp FROM %1 WHERE state = ? COLLATE NOCASE AND "
                             "\"desc\" = ? COLLATE NOCASE ORDER BY rowid LIMIT 1")
                             .arg(run.source.table(QStringLiteral("location1")));
    dao::Transaction trans(run.main);
    dao::Recordset sessions = run.main.OpenRecordset(QStringLiteral("SELECT * FROM SESSIONS ORDER BY rowid"));
    for (; !sessions.EOF(); sessions.MoveNext()) {
        const QString geoloc = db::SessionRow(sessions).get(db::SessionRow::GEOLOC);
        const auto parts = splitGeoloc(geoloc);
        if (!parts)
            continue;
        // The query runs on the main connection and reads the source table through its attached,
        // qualified name.
        dao::Recordset loc = run.main.OpenRecordset(find, {parts->state, parts->desc});
        if (loc.EOF())
            continue;
        const dao::Variant work = loc["work"].Value(), pract = loc["pract"].Value(), malp = loc["malp"].Value();
        // A row with any non-numeric value is skipped, and the session keeps the values it had.
        if (!work.isNumeric() || !pract.isNumeric() || !malp.isNumeric())
            continue;
        // Every session sharing this GEOLOC is updated, so a GEOLOC repeated in SESSIONS is
        // written again with the same values.
        run.main.Execute(QStringLiteral("UPDATE SESSIONS SET CURWORKGPCI = ?, CURPRACGPCI = ?, CURMALPGPCI = ? "
                                        "WHERE GEOLOC = ?"),
                         {work, pract, malp, geoloc});
    }
    trans.Commit();
}

}  // namespace update
