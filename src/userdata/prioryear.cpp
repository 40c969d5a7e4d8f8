/*
 * Carries a prior year's user fee schedules over from an earlier installation's main database into
 * a session table of this one. The dialog starts where initialFolder points, isMainDatabase
 * screens the chosen file, and priorSessions lists the sessions to pick from. priorRows then reads
 * the chosen session's codes, and copyRows consumes that recordset, writing each code with one
 * bound UPDATE. Both read the column order from scheduleColumns, so the recordset positions and
 * the UPDATE parameters line up.
 */
#include "userdata/prioryear.h"

#include "app/buildinfo.h"
#include "db/rowswritten.h"
#include "platform/dao/Error.h"
#include "platform/dao/Recordset.h"
#include "platform/dao/Transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace prioryear {

QString stageOldRelease()
{
    return QStringLiteral("KELVA prior to 2001 cannot be updated using this option.  Contact tech support at ") +
           supportEmail();
}

namespace {

// Every database of the program begins with these bytes: a file that has them and cannot be read as a database
// is a damaged one, not a file of another kind.
bool beginsAsProgramDatabase(const QString& path)
{
    QFile file(path);
    // Matches the first 16 bytes against SQLite's file header; a file that cannot be opened, or is
    // shorter than 16 bytes, gives false.
    return file.open(QIODevice::ReadOnly) && file.read(16) == QByteArray("SQLite format 3\0", 16);
}

}  // namespace

QString initialFolder(const QString& homeFolder, const QString& programFolder)
{
    const QString prior = QDir(homeFolder).filePath(kPriorFolder);
    // Only a kelva.mdb that is a regular file counts; a missing prior folder falls back to the
    // program folder.
    return QFileInfo(QDir(prior).filePath(QStringLiteral("kelva.mdb"))).isFile() ? prior : programFolder;
}

bool isMainDatabase(const QString& path, const QString& connect)
{
    try {
        dao::Database file = dao::OpenDatabase(path, false, true, connect);
        bool main = false;
        {
            // The table checks and the SESSIONS column list are read inside one transaction, so
            // they describe the same state of the file.
            dao::Transaction oneState(file);  // the tables and their columns of one state of the file
            main = file.hasTable(QStringLiteral("PARMS_CL")) && file.hasTable(QStringLiteral("SESSIONS"));
            if (main) {
                QStringList columns;
                for (const dao::FieldDef& f : file.tableDef(QStringLiteral("SESSIONS")).fields)
                    columns << f.name;
                // Column names are compared without case, so "session" or "sestab" also pass.
                main = columns.contains(QStringLiteral("Session"), Qt::CaseInsensitive) &&
                       columns.contains(QStringLiteral("SESTAB"), Qt::CaseInsensitive);
            }
            oneState.Commit();
        }
        file.Close();
        return main;
    } catch (...) {
        const dao::Error e = dao::trapped();
        // A damaged main database (cut short by a copy) is the right file that cannot be read: its failure is
        // reported as it is.
        if (e.number == dao::errNotDatabase && !beginsAsProgramDatabase(path))
            return false;
        throw;
    }
}

QString notMainDatabase(const QString& path)
{
    return QStringLiteral(
               "'%1' is not a KELVA Morvex main database.  Please select the kelva.mdb of a prior "
               "year's KELVA Morvex.")
        .arg(QDir::toNativeSeparators(path));
}

std::vector<PriorSession> priorSessions(dao::Database& prior)
{
    std::vector<PriorSession> sessions;
    dao::Recordset rs = prior.OpenRecordset(QStringLiteral("SELECT Session, SESTAB FROM sessions WHERE Session <> ?"),
                                            {dao::Variant(QStringLiteral("Default"))});
    for (; !rs.EOF(); rs.MoveNext())
        sessions.emplace_back(rs[0].Value().toString(), rs[1].Value().toString());
    return sessions;
}

const std::vector<QString>& scheduleColumns()
{
    // The order matches the SELECT in priorRows after CODEMOD and CPT, and copyRows relies on this
    // when it reads rows[2] onward.
    static const std::vector<QString> columns = {"S1",    "S2",    "S3",    "S4",    "S5",
                                                 "Freq1", "Freq2", "Freq3", "Freq4", "Freq5"};
    return columns;
}

dao::Recordset priorRows(dao::Database& prior, const QString& priorTable)
{
    dao::Transaction oneState(prior);  // the table found is the table read
    // Checked inside the transaction, so the table found is the one the SELECT reads; a missing
    // table throws error 3078 naming it.
    if (!prior.hasTable(priorTable))
        throw dao::Error(3078, QStringLiteral("The Microsoft Jet database engine cannot find the input table or "
                                              "query '%1'.  Make sure it exists and that its name is spelled "
                                              "correctly.")
                                   .arg(priorTable));
    QStringList above;
    for (const QString& c : scheduleColumns())
        above << c + QStringLiteral(" > 0");
    dao::Recordset rows = prior.OpenRecordset(
        QStringLiteral("SELECT CODEMOD, CPT, S1, S2, S3, S4, S5, Freq1, Freq2, Freq3, Freq4, Freq5 FROM ") +
        dao::quoteIdentifier(priorTable) + QStringLiteral(" WHERE ") + above.join(QStringLiteral(" OR ")) +
        QStringLiteral(" ORDER BY CODEMOD"));
    oneState.Commit();
    return rows;
}

void copyRows(dao::Database& main, const QString& table, dao::Recordset& rows, const std::function<void()>& advance)
{
    QStringList assignments;
    for (const QString& c : scheduleColumns())
        assignments << QStringLiteral("%1 = coalesce(?, %1)").arg(c);
    const QString sql = QStringLiteral("UPDATE ") + dao::quoteIdentifier(table) + QStringLiteral(" SET ") +
                        assignments.join(QStringLiteral(", ")) + QStringLiteral(" WHERE CODEMOD = ?");
    const int first = 2;  // S1, after CODEMOD and CPT
    // Ten value parameters, then the CODEMOD key in the last slot, 11 in all.
    std::vector<dao::Variant> params(scheduleColumns().size() + 1);
    dao::Transaction copied(main);
    for (; !rows.EOF(); rows.MoveNext()) {
        for (std::size_t i = 0; i < scheduleColumns().size(); ++i) {
            const dao::Variant v = rows[first + int(i)].Value();
            // An empty text is bound as Null so it leaves the current value; a zero or a negative
            // is copied as it is.
            const bool empty = v.isNull() || (v.type() == dao::Variant::Type::Text && v.toString().isEmpty());
            params[i] = empty ? dao::Variant() : v;
        }
        // The key is trimmed, so a prior code " 99213 " updates the row "99213"; a code with no
        // row updates nothing.
        params.back() = dao::Variant(rows[0].Value().toString().trimmed());
        main.Execute(sql, params);
        if (advance)
            advance();
    }
    copied.Commit();
    // Runs only after the commit, once every row has been written.
    db::sessionRowsWritten(table);
}

}  // namespace prioryear
