/*
 * Attaches the update database to the main connection under the schema name kelvaupd, and answers
 * the steps' questions about its tables through that connection. The constructor checks the file
 * through the data layer, then replaces any earlier attachment; the destructor detaches it. Table
 * names are looked up without regard to case and returned as the file spells them. UpdateRun
 * passes progress and event-loop turns on to the driver's hooks.
 */
#include "update/updatedb.h"

#include "platform/dao/Recordset.h"
#include "platform/seam/Seam.h"

namespace update {

namespace {

const QString kSchema = QStringLiteral("kelvaupd");

bool attached(dao::Database& db)
{
    return !db.scalar(QStringLiteral("SELECT 1 FROM pragma_database_list WHERE name = ?"), {kSchema}).isNull();
}

}  // namespace

UpdateDatabase::UpdateDatabase(dao::Database mainDb, const QString& path, const QString& connect)
    : main(std::move(mainDb)), file(path)
{
    // Opened read-only through the layer only to check the file and its password.
    dao::Database check = dao::OpenDatabase(path, false, true, connect);
    check.Close();
    // An attachment left by an earlier run would make ATTACH fail on the taken name, so it is
    // detached first.
    if (attached(main))
        main.Execute(QStringLiteral("DETACH DATABASE ") + kSchema);
    main.Execute(QStringLiteral("ATTACH DATABASE ? AS ") + kSchema, {path});
}

UpdateDatabase::~UpdateDatabase()
{
    try {
        main.Execute(QStringLiteral("DETACH DATABASE ") + kSchema);
    } catch (...) {
        // Still read by an open transaction, or no memory left to detach it (the update's own failure is being
        // told): the next attachment detaches it first.
        (void)dao::trapped();
    }
}

QString UpdateDatabase::storedName(const QString& name) const
{
    // An empty result means the file has no such table. The lookup ignores case, so 'lab1' finds
    // 'Lab1'.
    return main
        .scalar(QStringLiteral("SELECT name FROM ") + kSchema +
                    QStringLiteral(".sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"),
                {name})
        .toString();
}

bool UpdateDatabase::hasTable(const QString& name) const
{
    return !storedName(name).isEmpty();
}

QString UpdateDatabase::table(const QString& name) const
{
    const QString stored = storedName(name);
    if (stored.isEmpty())
        throw dao::Error(3078, QStringLiteral("The update database has no table '%1'.").arg(name));
    return kSchema + QLatin1Char('.') + dao::quoteIdentifier(stored);
}

QStringList UpdateDatabase::columns(const QString& name) const
{
    dao::Recordset rs = main.OpenRecordset(QStringLiteral("SELECT name FROM pragma_table_info(?, ?) ORDER BY cid"),
                                           {storedName(name), kSchema});
    QStringList out;
    for (; !rs.EOF(); rs.MoveNext())
        out << rs[0].Value().toString();
    return out;
}

void UpdateRun::setProgress(int value) const
{
    // Without a progress hook, nothing is shown.
    if (hooks.progress)
        hooks.progress(value);
}

void UpdateRun::pumpEvents() const
{
    if (hooks.events)
        hooks.events();
    else
        seam().DoEvents();
}

}  // namespace update
