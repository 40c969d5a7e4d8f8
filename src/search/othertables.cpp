/*
 * Builds one existence query for each family other than the current one and runs them to list the
 * families whose rows hold the searched text. Each kOtherTables entry gives a row SELECT with %T
 * (the session table) and %S (a state column) to fill, and criterion shapes with one %L per LIKE.
 * A query that cannot be built carries its error and is skipped; one that fails when run is
 * skipped too.
 */
#include "search/othertables.h"

#include "app/globals.h"
#include "db/sqltext.h"
#include "search/findfamilies.h"

namespace search {

namespace {

// The rows each family offers, as its view has them: J-codes priced in the chosen state, ASC codes that
// also stand in DATA0000 with DATA0000's description. State columns come from the parameter row and must
// be columns of their table. %S: the state column.
struct OtherTable {
    Family family;
    // The row SELECT; the three after it are the criteria for all fields, the code only and the
    // descriptions only.
    const char* rows;
    const char* both;
    const char* codeOnly;
    const char* descOnly;
};

const OtherTable kOtherTables[] = {
    {Kelva, "SELECT CPT, [DESC], LDESC FROM %T", "CPT%L OR [Desc]%L OR [LDesc]%L", "CPT%L", "[Desc]%L OR [LDesc]%L"},
    {Dme, "SELECT HCPCS, %S AS STATE, Description FROM DME", "HCPCS%L OR Description%L", "HCPCS%L", "Description%L"},
    {Drg, "SELECT format(DRG, '000') AS DRG, [DESC] FROM DRG", "DRG%L OR [DESC]%L", "DRG%L", "[DESC]%L"},
    {Jcd, "SELECT HCPCS, Description FROM JCD WHERE %S > 0", "HCPCS%L OR Description%L", "HCPCS%L", "Description%L"},
    {Lab, "SELECT HCPCS, %S AS STATE, Description FROM LAB", "HCPCS%L OR Description%L", "HCPCS%L", "Description%L"},
    {Asc,
     "SELECT ASCGROUPS.CODE AS CODE, DATA0000.[DESC] AS [DESC] FROM ASCGROUPS INNER JOIN DATA0000 ON "
     "ASCGROUPS.CODE = DATA0000.CODEMOD",
     "CODE%L OR [DESC]%L", "CODE%L", "[DESC]%L"},
};

}  // namespace

std::vector<ExistenceQuery> otherTableQueries(dao::Database& db, const QString& text, const QString& field,
                                              const QString& current)
{
    // The text goes through literalPattern and is wrapped in asterisks as a match-anywhere LIKE
    // pattern: "A1" becomes "*" + the escaped text + "*".
    const QString pattern = QLatin1Char('*') + literalPattern(text) + QLatin1Char('*');
    std::vector<ExistenceQuery> out;
    for (const OtherTable& t : kOtherTables) {
        const db::FamilyRow& family = db::family(t.family);
        // The current family is matched exactly and case-sensitively against the family code.
        if (current == QLatin1String(family.code))
            continue;
        ExistenceQuery q{t.family, {}, {}, {}};
        try {
            QString rows = QString::fromLatin1(t.rows);
            // Only the KELVA row has %T; in the others the replace does nothing.
            rows.replace(QStringLiteral("%T"), dao::quoteIdentifier(g().CurSesTab.trimmed()));
            if (family.state) {
                // The state column's name is read from PARMS_CL and checked against the family's
                // table before it is put into the SQL, since a column name cannot be a bound
                // parameter; an exception there ends up in q.error.
                const QString state =
                    db.scalar(QStringLiteral("SELECT %1 FROM PARMS_CL").arg(family.state->name())).toString();
                rows.replace(QStringLiteral("%S"), db::checkedColumn(db, QString::fromLatin1(family.table), state));
            }
            // "*" picks both, "1" the code only, and any other letter the descriptions only.
            const char* shape = field == QLatin1String("*")   ? t.both
                                : field == QLatin1String("1") ? t.codeOnly
                                                              : t.descOnly;
            QString criterion = QString::fromLatin1(shape);
            // The placeholders are counted before they are replaced, so each LIKE gets its own
            // copy of the pattern: KELVA with "*" has three, giving three parameters.
            const qsizetype n = criterion.count(QStringLiteral("%L"));
            criterion.replace(QStringLiteral("%L"), QStringLiteral(" LIKE ?"));
            // The row SELECT becomes a subquery, and LIMIT 1 stops at the first match.
            q.sql = QStringLiteral("SELECT 1 FROM (%1) WHERE %2 LIMIT 1").arg(rows, criterion);
            q.params.assign(std::size_t(n), dao::Variant(pattern));
        } catch (...) {
            const dao::Error e = dao::trapped();
            q.error = e.description;
        }
        // Queries with errors are kept too, so the list follows the kOtherTables order, with the
        // current family left out.
        out.push_back(std::move(q));
    }
    return out;
}

}  // namespace search

QString FindInOtherTables(const QString& text, const QString& field, const QString& current)
{
    dao::Database& db = g().MainDb;
    QString found;
    for (const search::ExistenceQuery& q : search::otherTableQueries(db, text, field, current)) {
        if (!q.error.isEmpty())
            continue;
        // A family whose rows cannot be read (a missing column, a locked table) is passed over.
        bool exists = false;
        try {
            // SELECT 1 yields a non-null value only when some row matches.
            exists = !db.scalar(q.sql, q.params).isNull();
        } catch (const dao::Error&) {  // narrow: a family that cannot be read
            continue;
        }
        if (exists)
            found += (found.isEmpty() ? QStringLiteral(" ") : QStringLiteral(", ")) +
                     QString::fromLatin1(search::familyCode(q.family));
    }
    return found;
}
