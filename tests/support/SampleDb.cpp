/*
 * Builds the databases tests run on, each inside a temporary folder of its own: copies of the
 * sample and of the program folder's templates, fresh databases made from the schema, and the rows
 * a finished first run leaves. Every copy goes through copyOrFail, which records a gtest failure
 * without stopping the test. The two row readers render each row as its cells joined by '|', so
 * two tables or queries can be compared as plain string lists.
 */
#include "support/SampleDb.h"

#include "buildsettings.h"
#include "db/schema.h"
#include "db/sessions.h"
#include "platform/dao/Transaction.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace testsupport {

namespace {

void copyOrFail(const QString& from, const QString& to)
{
    // QFile::copy does not overwrite an existing target, so each target name must still be free. A
    // failed copy is reported with ADD_FAILURE, not a fatal assertion, so the caller carries on
    // and the test fails later.
    if (!QFile::copy(from, to))
        ADD_FAILURE() << "cannot copy " << from.toStdString() << " (build the target sample_data first)";
    // The copy gets owner read and write and read for group and others, whatever the source's mode
    // was, so tests can change it.
    QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}

}  // namespace

QString programConnect()
{
    return QStringLiteral(";PWD=") + QString::fromUtf8(build::DbPassword);
}

SampleDb::SampleDb()
{
    // The QTemporaryDir member is created before this body runs, so path() already names a file
    // inside the new folder.
    copyOrFail(QStringLiteral(KELVA_SAMPLE_DB), path());
}

dao::Database SampleDb::open() const
{
    return dao::OpenDatabase(path(), programConnect());
}

ProgramFolder::ProgramFolder(SampleSize size)
{
    const QDir data(QStringLiteral(KELVA_DATA_DIR));
    // Both sizes are copied under the one name kelva.mdb, so code that goes through mainDb() works
    // the same on either.
    copyOrFail(
        data.filePath(size == SampleSize::Small ? QStringLiteral("kelva_small.mdb") : QStringLiteral("kelva.mdb")),
        mainDb());
    for (const char* name :
         {"export.mdb", "backup.mdb", "backupAllSess.mdb", "kvdis.txt", "export.xls", "export.wk1", "export.dbf"})
        copyOrFail(data.filePath(QString::fromLatin1(name)), file(QString::fromLatin1(name)));
    // The copies above do not create backup/, so it is made here, empty.
    QDir(dir.path()).mkdir(QStringLiteral("backup"));
}

FixtureDb::FixtureDb(const QStringList& tables, bool seedRows, bool password)
{
    database = dao::CreateDatabase(path());
    // The password is set only after the schema and its seed rows have been written.
    db::createSchema(database, tables, seedRows);
    if (password)
        database.SetPassword(QString::fromUtf8(build::DbPassword));
}

FixtureDb::~FixtureDb()
{
    // The database is closed explicitly in the destructor body, which runs before the temporary
    // folder that holds its file is removed.
    database.Close();
}

FirstSession makeFirstSession(dao::Database& db, const QString& name, const QString& state, const QString& desc)
{
    FirstSession s;
    s.name = name;
    // The two ? parameters are bound in order: state, then description.
    dao::Recordset loc =
        db.OpenRecordset(QStringLiteral("SELECT STATE, \"DESC\", CARRIER, LOCCODE, WORK, PRACT, MALP FROM LOCATION "
                                        "WHERE STATE = ? AND \"DESC\" = ?"),
                         {state, desc});
    // If no locality matches, an error is thrown before anything has been written.
    if (loc.EOF())
        throw dao::Error(dao::errItemNotFound, QStringLiteral("No locality ") + state + " - " + desc);
    // With the defaults this gives GEOLOC "NEW YORK - MANHATTAN".
    s.geoloc = loc["STATE"].Value().toString() + " - " + loc["DESC"].Value().toString();
    s.carrier = loc["CARRIER"].Value().toString();
    s.loc = loc["LOCCODE"].Value().toString();
    s.work = loc["WORK"].Value().toDouble();
    s.pract = loc["PRACT"].Value().toDouble();
    s.malp = loc["MALP"].Value().toDouble();
    loc.Close();

    // Every update and the new session table sit in one transaction. Commit comes only after the
    // last statement, so a throw partway through leaves it uncommitted.
    dao::Transaction trans(db);
    db.Execute(QStringLiteral("UPDATE SESSIONS SET PLIMCOL = 19, CURWORKGPCI = ?, CURPRACGPCI = ?, CURMALPGPCI = ?, "
                              "GEOLOC = ? WHERE Session = 'Default'"),
               {s.work, s.pract, s.malp, s.geoloc});
    // SESCOUNT is 1 while createSession runs. It becomes 2, with CURSES naming the new session,
    // only after the table exists.
    db.Execute(QStringLiteral("UPDATE PARMS_CL SET SESCOUNT = 1, CARRIER = ?, Loc = ?"), {s.carrier, s.loc});
    db::NewSession session;
    session.name = name;
    session.number = 1;
    session.values = {
        {"CV44", -1},        {"CV45", -1}, {"CURWORKGPCI", s.work}, {"CURPRACGPCI", s.pract}, {"CURMALPGPCI", s.malp},
        {"GEOLOC", s.geoloc}};
    s.table = db::createSession(db, session);
    db.Execute(QStringLiteral("UPDATE PARMS_CL SET SESCOUNT = 2, CURSES = ?, CreateTables = 1"), {name});
    trans.Commit();
    return s;
}

QStringList tableRows(dao::Database& db, const QString& table, const QString& orderBy)
{
    QStringList rows;
    // The table name is quoted, but orderBy goes in as written, so it may be any ORDER BY
    // expression, such as "rowid".
    dao::Recordset rs = db.OpenRecordset("SELECT * FROM " + dao::quoteIdentifier(table) + " ORDER BY " + orderBy);
    for (; !rs.EOF(); rs.MoveNext()) {
        QStringList cells;
        for (int i = 0; i < rs.FieldCount(); ++i)
            cells << (rs[i].Value().isNull() ? QStringLiteral("<null>") : rs[i].Value().toString());
        rows << cells.join('|');
    }
    return rows;
}

// Takes any SQL text, and renders its rows the same way tableRows does.
QStringList rowTexts(dao::Database d, const QString& sql)
{
    QStringList out;
    dao::Recordset rs = d.OpenRecordset(sql);
    for (; !rs.EOF(); rs.MoveNext()) {
        QStringList cells;
        for (int i = 0; i < rs.FieldCount(); ++i)
            cells << (rs.Fields(i).Value().isNull() ? QStringLiteral("<null>") : rs.Fields(i).Value().toString());
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

void insertHoustonLocation(dao::Database& db)
{
    db::insertRow(db, QStringLiteral("LOCATION"),
                  {{"STATE", "TEXAS"},
                   {"ST", "TX"},
                   {"DESC", "HOUSTON"},
                   {"CARRIER", "04412"},
                   {"LOCCODE", "18"},
                   {"WORK", 1.019},
                   {"PRACT", 1.013},
                   {"MALP", 0.887}});
}

}  // namespace testsupport
