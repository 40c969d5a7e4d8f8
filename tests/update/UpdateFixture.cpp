/*
 * Builds the databases the update tests work on. The main fixture database holds the parameter,
 * session and reference tables; generatedRows fills any table definition with predictable values.
 * writeUpdateDatabase writes an update file whose tables carry the source names but the target's
 * columns. UpdateTest creates the main database in SetUp and builds an UpdateDatabase and an
 * UpdateRun over it in attach. It reads results back through snapshot and sourceRows.
 */
#include "update/UpdateFixture.h"

#include "buildsettings.h"
#include "update/referencetables.h"

#include "platform/dao/Recordset.h"
#include "platform/dao/Transaction.h"

namespace updatetest {

QString targetOf(const QString& source)
{
    // DATA00001 appears in no replacement member's pairs, so it maps to DATA0000 directly; the
    // match ignores case.
    if (source.compare(QLatin1String("DATA00001"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("DATA0000");
    for (const update::ReplacementMember& m : update::replacementMembers())
        for (const update::TablePair& t : m.tables)
            if (source.compare(QLatin1String(t.source), Qt::CaseInsensitive) == 0)
                return QString::fromLatin1(t.target);
    // An unknown source throws rather than yielding an empty name, so a misspelt table fails the
    // test at once.
    throw dao::Error(dao::errItemNotFound, "no source " + source);
}

QStringList allSources()
{
    QStringList out;
    for (const update::ReplacementMember& m : update::replacementMembers())
        for (const update::TablePair& t : m.tables)
            out << QString::fromLatin1(t.source);
    return out;
}

QStringList mainTables()
{
    QStringList tables = {"PARMS_CL", "SESSIONS", "DATA0000", "ASC", "GAP", "MMA", "DMECATS", "ZPLC"};
    for (const QString& s : allSources())
        tables << targetOf(s);
    return tables;
}

Rows generatedRows(const dao::TableDef& def, int count, int seed)
{
    Rows rows;
    for (int n = 0; n < count; ++n) {
        // Each row gets its own number, so seeds never collide below 1000 rows: seed 50, row 1
        // gives k = 50001, and a Long column at index 3 holds 5000103.
        const int k = seed * 1000 + n;
        db::ColumnValues row;
        for (std::size_t i = 0; i < def.fields.size(); ++i) {
            const dao::FieldDef& f = def.fields[i];
            switch (f.type) {
            case dao::FieldType::Long:
                row.emplace_back(f.name, qint64(k) * 100 + qint64(i));
                break;
            case dao::FieldType::Double:
                row.emplace_back(f.name, k + i / 100.0);
                break;
            case dao::FieldType::YesNo:
                // Odd numbers give -1 and even ones 0, so both yes/no values occur across
                // consecutive rows.
                row.emplace_back(f.name, (k % 2) ? -1 : 0);
                break;
            case dao::FieldType::Date:
                row.emplace_back(f.name, QDate(2000, 1, 1).addDays(k));
                break;
            // As long as its column takes (the column rules refuse a longer text), ending in the row's number.
            default:
                // With column index 2 and k 7001 the text is "2.7001"; a column of size 4 keeps
                // the rightmost "7001", and a size of 0 passes -1, which keeps the whole text.
                row.emplace_back(f.name, QStringLiteral("%1.%2").arg(i).arg(k).right(f.size > 0 ? f.size : -1));
                break;
            }
        }
        rows.push_back(row);
    }
    return rows;
}

void writeUpdateDatabase(const QString& path, const UpdateContent& content)
{
    dao::Database u = dao::CreateDatabase(path);
    dao::Transaction trans(u);
    // A copy is made so DATA00001 can be added without touching the caller's content.
    std::map<QString, Rows> tables = content.sources;
    if (content.data00001)
        tables[QStringLiteral("DATA00001")] = *content.data00001;
    for (const auto& [source, rows] : tables) {
        const QString target = targetOf(source);
        // The target's schema is created and then renamed to the source name, so each delivered
        // table has exactly the target's columns under the name the update expects.
        db::createSchema(u, {target}, false);
        u.Execute(QStringLiteral("ALTER TABLE \"%1\" RENAME TO \"%2\"").arg(target, source));
    }
    // Neither column rules nor keys: a delivered source may hold what its target refuses.
    dao::Recordset extras = u.OpenRecordset(
        QStringLiteral("SELECT type, name FROM sqlite_master WHERE type IN ('trigger', 'index') AND sql IS NOT NULL"));
    for (; !extras.EOF(); extras.MoveNext())
        u.Execute(QStringLiteral("DROP %1 \"%2\"").arg(extras[0].Value().toString(), extras[1].Value().toString()));
    extras.Close();
    // Rows go in only after the triggers and indexes are dropped, so duplicate or out-of-rule
    // values survive.
    for (const auto& [source, rows] : tables)
        for (const db::ColumnValues& row : rows)
            db::insertRow(u, source, row);
    // The parms_upd table exists only when the content names a date, which lets tests deliver an
    // update without one.
    if (content.dataupdate) {
        u.Execute(QStringLiteral("CREATE TABLE parms_upd (dataupdate DATETEXT)"));
        u.Execute(QStringLiteral("INSERT INTO parms_upd (dataupdate) VALUES (?)"), {*content.dataupdate});
    }
    // The content is committed before the password is set and the file is closed.
    trans.Commit();
    u.SetPassword(QString::fromUtf8(build::DbPassword));
    u.Close();
}

void UpdateTest::SetUp()
{
    SeamTest::SetUp();
    main = std::make_unique<testsupport::FixtureDb>(mainTables());
    dao::Transaction trans(db());
    // The parameter, session and DATA0000 tables stay as the fixture made them; every other main
    // table gets two generated rows with seed 50.
    for (const QString& t : mainTables())
        if (t != "PARMS_CL" && t != "SESSIONS" && t != "DATA0000")
            for (const db::ColumnValues& row : generatedRows(db().tableDef(t), 2, 50))
                db::insertRow(db(), t, row);
    trans.Commit();
}

void UpdateTest::TearDown()
{
    // The run is built from source and both from the main database, so they are released in
    // reverse order of construction.
    run.reset();
    source.reset();
    main.reset();
    SeamTest::TearDown();
}

update::UpdateDatabase& UpdateTest::attach(const UpdateContent& content)
{
    writeUpdateDatabase(updatePath(), content);
    return attach();
}

update::UpdateDatabase& UpdateTest::attach()
{
    // Any previous run and source are dropped first, so reattaching replaces both.
    run.reset();
    source.reset();
    source = std::make_unique<update::UpdateDatabase>(db(), updatePath(), testsupport::programConnect());
    run = std::make_unique<update::UpdateRun>(db(), *source);
    // The header text is preset so tests can compare what the run appends to it.
    run->strUpdTables = QStringLiteral("The tables updated inlcude: ");
    return *source;
}

UpdateContent UpdateTest::allSourcesContent(int count, int seed)
{
    UpdateContent c;
    for (const QString& s : allSources())
        c.sources[s] = generatedRows(db().tableDef(targetOf(s)), count, seed);
    return c;
}

QStringList UpdateTest::sourceRows(const QString& source)
{
    return sourceRowsAt(updatePath(), source);
}

QStringList UpdateTest::sourceRowsAt(const QString& path, const QString& source)
{
    dao::Database u = dao::OpenDatabase(path, false, true, testsupport::programConnect());
    // Rows come back ordered by rowid, so the comparison follows insertion order.
    return testsupport::tableRows(u, source, QStringLiteral("rowid"));
}

std::map<QString, QStringList> UpdateTest::snapshot()
{
    std::map<QString, QStringList> all;
    for (const QString& t : mainTables())
        all[t] = rows(t);
    return all;
}

}  // namespace updatetest
