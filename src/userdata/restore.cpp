#include "userdata/restore.h"

#include "app/globals.h"
#include "db/sessions.h"
#include "platform/Progress.h"
#include "platform/controls/BusyCursor.h"
#include "platform/controls/DataControl.h"
#include "platform/dao/Transaction.h"
#include "platform/forms/InputBlock.h"
#include "platform/files/filegate.h"
#include "platform/forms/LongRun.h"
#include "platform/seam/Seam.h"
#include "sessions/locality.h"
#include "userdata/backupset.h"

#include <QDir>
#include <QRegularExpression>
#include <array>
#include <limits>
#include <optional>
#include <sqlite3.h>

namespace restore {

namespace {

using db::SessionRow;

// The user columns of Data0000Bkp that a restored code takes.
constexpr std::array<const char*, 11> kUserColumns = {"Tag",   "S1",    "S2",    "S3",    "S4",   "S5",
                                                      "Freq1", "Freq2", "Freq3", "Freq4", "Freq5"};
constexpr const char* kUserField = "USRDF";
// The bar moves once per this many backed-up codes.
constexpr qint64 kBarStep = 500;

// A text of the backed-up settings row as the row's statement wrote it: Null is the empty text.
dao::Variant backedUpText(dao::Recordset& row, const char* column)
{
    const dao::Variant v = row[column].Value();
    return v.isNull() ? dao::Variant(QString()) : dao::Variant(v.toString());
}

[[noreturn]] void sqliteFailure(sqlite3* handle)
{
    throw dao::engineError(handle, sqlite3_errcode(handle));
}

// A prepared statement of SQLite's own interface, for the rows that move in bulk.
class Prepared {
public:
    Prepared(sqlite3* handle, const QString& sql) : h(handle)
    {
        if (sqlite3_prepare_v2(h, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
            sqliteFailure(h);
    }
    ~Prepared() { sqlite3_finalize(st); }
    Prepared(const Prepared&) = delete;
    Prepared& operator=(const Prepared&) = delete;
    // True while there is a row.
    bool step()
    {
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            sqliteFailure(h);
        return false;
    }
    void reset() { sqlite3_reset(st); }
    sqlite3_stmt* get() const { return st; }

private:
    sqlite3* h;
    sqlite3_stmt* st = nullptr;
};

// The backed-up rows of the session being restored, one per code (codes compared without regard to case):
// a code given more than once keeps each column's last value that is not Null, as laying its rows one
// after another would leave it, and the row number of its last row in the backup.
const QString kStaged = QStringLiteral("kelva_restored_rows");
constexpr const char* kBackupRow = "bkprow";

QStringList stagedColumns()
{
    QStringList columns;
    for (const char* c : kUserColumns)
        columns << QString::fromLatin1(c);
    columns << QString::fromLatin1(kUserField);
    return columns;
}

// A session of the database that a backed-up one replaces.
struct Replaced {
    dao::Variant rowid;
    QString name;
    QString table;
    // Whether it has the backed-up session's name, as the database compares names.
    bool sameName = false;
};

// A file of the set that is the running main database (or one of its working files), reached through a link:
// reading it as a backup would fail with the database's password, or take the database's locks with it. The
// reader's rule refuses it, in the restore's words; the restore then says that it found no backup.
void checkSetFile(const QString& file)
{
    try {
        filegate::checkSource(file, kSetFileRefused);
    } catch (const dao::Error& e) {  // narrow: the refusal is told as the set's access error
        throw dao::Error(dao::errPathAccess, e.description);
    }
}

struct BackedUpSession {
    dao::Variant name;
    QString sestab;
    // The session's locality text as the set holds it; none in a set that does not carry it.
    std::optional<QString> locality;
};

// One run of the restore over the backup set.
class SessionRestore {
public:
    SessionRestore(platform::LongRun& longRun, RestoreProgress& progress, const QString& backupFolder)
        : longRun(longRun), bar(progress), folder(backupFolder), db(g().MainDb)
    {
    }

    // The sessions of the database replaced, by their names (with the new name where it differs).
    QStringList replaced;
    // The backed-up sessions passed over because their name cannot be given.
    QStringList skipped;
    // The restored sessions whose locality this year's data does not hold: they took the "Default" row's.
    QStringList defaultLocality;

    void run()
    {
        checkSetFile(folder.filePath(backupset::kAllSessionsFile));
        std::vector<BackedUpSession> list;
        {
            dao::Database all = dao::OpenDatabase(folder.filePath(backupset::kAllSessionsFile), false, true);
            dao::Recordset sessions =
                all.OpenRecordset(QStringLiteral("SELECT  * FROM ") + backupset::kAllSessionsTable);
            for (; !sessions.EOF(); sessions.MoveNext()) {
                BackedUpSession s{sessions["Session"].Value(), sessions["SESTAB"].Value().toString(), std::nullopt};
                try {
                    const dao::Variant geoloc = sessions["GEOLOC"].Value();
                    s.locality = geoloc.isNull() ? QString() : geoloc.toString();
                } catch (const dao::Error& e) {  // narrow: a set without the column; any other failure is the restore's
                    if (e.number != dao::errItemNotFound)
                        throw;
                    // The session takes the "Default" row's locality.
                }
                list.push_back(s);
            }
            sessions.Close();
            all.Close();
        }
        for (const BackedUpSession& s : list)
            if (s.sestab != db::kModelTable)
                checkSetFile(folder.filePath(backupset::sessionFileName(s.sestab)));
        for (const BackedUpSession& s : list) {
            // "Default" owns the model table; compared with case, as the backup compares it.
            if (s.sestab != db::kModelTable) {
                if (passedOver(s.name))
                    skipped << s.name.toString();
                else
                    restoreSession(s);
            }
            if (platform::Progress* progress = bar.opened())
                progress->setValue(progress->maximum());
        }
        db.Execute(QStringLiteral("DROP TABLE IF EXISTS temp.") + kStaged);
    }

private:
    // A name the restore cannot give: one an earlier session of the set took in this run, or the name of the
    // session that owns the model table ("Default"), which nothing replaces. Names are the same as the database
    // compares them, where session names are unique.
    bool passedOver(const dao::Variant& name)
    {
        if (name.isNull())
            return false;
        const dao::Variant table = db.scalar(QStringLiteral("SELECT SESTAB FROM SESSIONS WHERE Session = ?"), {name});
        if (table.isNull())
            return false;
        const QString t = table.toString();
        return t.compare(db::kModelTable, Qt::CaseInsensitive) == 0 || restoredTables.contains(t);
    }

    // The sessions of the database a backed-up session replaces, with their tables: the one of its name (as the
    // table compares names) and, for a first session, the database's own first session, the first in stored
    // order whose table is one of the first session's. A session this run restored is never one of them.
    std::vector<Replaced> sessionsReplacedBy(const BackedUpSession& s)
    {
        std::vector<Replaced> found;
        const bool first = db::isFirstSessionTable(s.sestab);
        dao::Recordset rows = db.OpenRecordset(
            QStringLiteral("SELECT rowid, Session, SESTAB, Session = ? FROM SESSIONS WHERE Session = ? OR ? "
                           "ORDER BY rowid"),
            {s.name, s.name, dao::Variant(first ? 1 : 0)});
        bool firstFound = false;
        for (; !rows.EOF(); rows.MoveNext()) {
            const QString table = rows[2].Value().toString();
            if (table.compare(db::kModelTable, Qt::CaseInsensitive) == 0 || restoredTables.contains(table))
                continue;
            const bool sameName = rows[3].Value().toBool();
            const bool theFirst = first && !firstFound && db::isFirstSessionTable(table);
            firstFound = firstFound || theFirst;
            if (sameName || theFirst)
                found.push_back({rows[0].Value(), rows[1].Value().toString(), table, sameName});
        }
        rows.Close();
        return found;
    }

    // The replaced sessions go, their rows and their tables; the current session's pointer follows a
    // replaced session to the name of the one taking its place. Returns the stored place the new row takes:
    // the first of the replaced rows' (none when nothing is replaced).
    dao::Variant removeReplaced(const std::vector<Replaced>& gone, const dao::Variant& name)
    {
        const QString now = name.isNull() ? QString() : name.toString();
        dao::Variant place;
        for (const Replaced& r : gone) {
            if (place.isNull())
                place = r.rowid;
            db.Execute(QStringLiteral("DELETE FROM SESSIONS WHERE rowid = ?"), {r.rowid});
            if (db.hasTable(r.table))
                db.Execute(QStringLiteral("DROP TABLE ") + dao::quoteIdentifier(r.table));
            // The start-up finds the current session by its name, letter case included.
            if (r.name != now)
                db.Execute(QStringLiteral("UPDATE PARMS_CL SET CURSES = ? WHERE CURSES = ?"), {name, r.name});
            replaced << (r.sameName ? r.name : QStringLiteral("%1 (now %2)").arg(r.name, now));
        }
        return place;
    }

    // The backed-up table name followed by "1", or by more where the database has a table or a session of that
    // name already (one an earlier restore made, or one of this run), as long as the name fits SESTAB. Past
    // that, the shortest free name of the table's stem ("DATA" and the four digits it began with) followed by
    // ones, then by a number: the ones a table took in earlier restores start again, and a table of the first
    // session stays one of it.
    QString freeTableName(const QString& sestab)
    {
        const qsizetype room = tableNameRoom();
        for (QString table = sestab + QLatin1Char('1'); table.size() <= room; table += QLatin1Char('1'))
            if (isFreeTableName(table))
                return table;
        const QString stem = tableStem(sestab);
        for (QString table = stem + QLatin1Char('1'); table.size() <= room; table += QLatin1Char('1'))
            if (isFreeTableName(table))
                return table;
        for (qint64 n = 2; stem.size() + QString::number(n).size() <= room; ++n)
            if (isFreeTableName(stem + QString::number(n)))
                return stem + QString::number(n);
        // Every name is taken: the column refuses the next, as it would refuse any longer name.
        throw dao::Error(dao::errFieldTooSmall, QString::fromLatin1(dao::kFieldTooSmallText));
    }

    bool isFreeTableName(const QString& table) const
    {
        return !db.hasTable(table) &&
               db.scalar(QStringLiteral("SELECT count(*) FROM SESSIONS WHERE SESTAB = ?"), {table}).toLongLong() == 0;
    }

    // "DATA" with the four digits the backed-up name begins with, as it spells them; "DATA" alone for a name of
    // another form.
    static QString tableStem(const QString& sestab)
    {
        static const QRegularExpression stemForm(QStringLiteral("^DATA[0-9]{4}"),
                                                 QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = stemForm.match(sestab);
        return m.hasMatch() ? m.captured() : QStringLiteral("DATA");
    }

    // The characters SESTAB holds.
    qsizetype tableNameRoom()
    {
        if (!sestabSize) {
            sestabSize = 0;
            for (const dao::FieldDef& f : db.tableDef(QStringLiteral("SESSIONS")).fields)
                if (f.name.compare(QLatin1String("SESTAB"), Qt::CaseInsensitive) == 0)
                    sestabSize = f.size;
        }
        return *sestabSize > 0 ? *sestabSize : std::numeric_limits<int>::max();
    }

    void restoreSession(const BackedUpSession& s)
    {
        const QString& sestab = s.sestab;
        longRun.step(kStageTables);
        // Before the new table is named: a replaced table's name is free again, so that restoring the same
        // set twice gives the same tables.
        const dao::Variant place = removeReplaced(sessionsReplacedBy(s), s.name);
        const QString table = freeTableName(sestab);
        db::createSessionCodeTable(db, table, QString(), kRestoredIndex);
        restoredTables << table;

        // The session's own file of the set, and its codes.
        longRun.step(kStageNoBackup);
        dao::Database backup =
            dao::OpenDatabase(folder.filePath(backupset::sessionFileName(sestab)), false, true, backupset::kConnect);
        dao::Transaction oneState(backup);  // every read of the session's file sees one state of it

        platform::Progress& progress = bar.openForSession();
        seam().DoEvents();
        const qint64 count =
            backup.scalar(QStringLiteral("SELECT count(*) FROM ") + backupset::kCodeTable).toLongLong();
        if (count == 0)
            throw dao::Error(dao::errNoCurrentRecord, QStringLiteral("No current record."));
        progress.setMaximum(double(count + kBarMargin));
        seam().DoEvents();

        longRun.step(kStageTables);
        stageRows(backup, progress);
        fillTable(table);
        addMissingCodes(backup, table);
        insertSessionRow(backup, s, table, place);
        oneState.Commit();
        backup.Close();
    }

    // Reads the backed-up codes' user columns, in stored order, into the staging table.
    void stageRows(dao::Database& backup, platform::Progress& progress)
    {
        const QStringList columns = stagedColumns();
        QStringList typed, marks, merged;
        for (const QString& c : columns) {
            typed << c;
            marks << QStringLiteral("?");
            merged << QStringLiteral("%1 = coalesce(excluded.%1, %1)").arg(c);
        }
        // Keyed by the code alone: one tree to fill, not a table and its index.
        db.Execute(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS %1 (Codemod TEXT COLLATE NOCASE PRIMARY KEY, %2, %3 "
                                  "INTEGER) WITHOUT ROWID")
                       .arg(kStaged, typed.join(QStringLiteral(", ")), QString::fromLatin1(kBackupRow)));
        db.Execute(QStringLiteral("DELETE FROM temp.") + kStaged);

        // A row without a code matches no row and is no code of its own: it is counted, not kept.
        Prepared read(backup.handle(), QStringLiteral("SELECT rowid, Codemod, %1 FROM %2 ORDER BY rowid")
                                           .arg(columns.join(QStringLiteral(", ")), backupset::kCodeTable));
        Prepared write(db.handle(),
                       QStringLiteral("INSERT INTO temp.%1 (Codemod, %2, %3) VALUES (?, %4, ?) ON CONFLICT(Codemod) "
                                      "DO UPDATE SET %5, %3 = excluded.%3")
                           .arg(kStaged, columns.join(QStringLiteral(", ")), QString::fromLatin1(kBackupRow),
                                marks.join(QStringLiteral(", ")), merged.join(QStringLiteral(", "))));
        const int n = int(columns.size());
        qint64 done = 0;
        while (read.step()) {
            sqlite3_stmt* in = read.get();
            if (sqlite3_column_type(in, 1) != SQLITE_NULL) {
                for (int i = 0; i <= n; ++i)
                    sqlite3_bind_value(write.get(), i + 1, sqlite3_column_value(in, i + 1));
                sqlite3_bind_value(write.get(), n + 2, sqlite3_column_value(in, 0));
                write.step();
                write.reset();
            }
            if (++done % kBarStep == 0)
                progress.setValue(double(done));
        }
        progress.setValue(double(done));
    }

    // Fills the new table with the rows DATA0000 holds, in stored order, each with the staged user columns
    // of its code laid on it: a Null keeps DATA0000's value, a tag lays "+". One statement, whose rows the
    // column rules check together.
    void fillTable(const QString& table)
    {
        const QStringList users = stagedColumns();
        QStringList select;
        for (const dao::FieldDef& f : db.tableDef(db::kModelTable).fields) {
            const QString c = dao::quoteIdentifier(f.name);
            if (f.name.compare(QLatin1String(kUserColumns[0]), Qt::CaseInsensitive) == 0)
                select << QStringLiteral("CASE WHEN b.Tag IS NULL THEN d.%1 ELSE '+' END").arg(c);
            else if (users.contains(f.name, Qt::CaseInsensitive))
                select << QStringLiteral("coalesce(b.%1, d.%1)").arg(c);
            else
                select << QStringLiteral("d.") + c;
        }
        // The new table has the model's columns: when the model's rows keep their rules, only the staged
        // values need checking (a tag lays "+", which every tag column holds).
        if (!modelKeepsRules)
            modelKeepsRules = db.RowsKeepRules(db::kModelTable);
        db.CopySelectedRows(table,
                            QStringLiteral("SELECT %1 FROM %2 AS d LEFT JOIN temp.%3 AS b ON b.Codemod = d.CODEMOD "
                                           "ORDER BY d.rowid")
                                .arg(select.join(QStringLiteral(", ")), dao::quoteIdentifier(db::kModelTable), kStaged),
                            {}, *modelKeepsRules ? kStaged : QString());
    }

    // A backed-up code that DATA0000 lacks (a row a fee manager added) comes back as its own row: the
    // backed-up descriptions, RVUs and indicators with its user columns.
    void addMissingCodes(dao::Database& backup, const QString& table)
    {
        const QString t = dao::quoteIdentifier(table);
        dao::Recordset missing = db.OpenRecordset(
            QStringLiteral("SELECT b.* FROM temp.%1 AS b WHERE b.Codemod IS NOT NULL AND NOT EXISTS (SELECT 1 FROM %2 "
                           "WHERE %2.CODEMOD = b.Codemod) ORDER BY b.%3")
                .arg(kStaged, t, QString::fromLatin1(kBackupRow)));
        if (missing.EOF())
            return;
        const QStringList users = stagedColumns();
        for (; !missing.EOF(); missing.MoveNext()) {
            dao::Recordset row =
                backup.OpenRecordset(QStringLiteral("SELECT * FROM %1 WHERE rowid = ?").arg(backupset::kCodeTable),
                                     {missing[kBackupRow].Value()});
            QStringList columns, marks;
            std::vector<dao::Variant> values;
            const auto add = [&](const QString& column, const dao::Variant& v) {
                if (v.isNull())
                    return;
                columns << dao::quoteIdentifier(column);
                marks << QStringLiteral("?");
                values.push_back(v);
            };
            for (const backupset::CodeColumn& c : backupset::codeColumns()) {
                const QString target = QString::fromLatin1(c.target);
                if (c.conversion == backupset::Conversion::Amount || users.contains(target, Qt::CaseInsensitive))
                    continue;
                dao::Variant v = row[target].Value();
                double number = 0;
                if (c.conversion == backupset::Conversion::RvuText && !v.isNull() &&
                    dao::parseNumber(v.toString(), &number))
                    v = number;
                add(QString::fromLatin1(c.source), v);
            }
            const dao::Variant tag = missing["Tag"].Value();
            add(QStringLiteral("Tag"), tag.isNull() ? tag : dao::Variant(QStringLiteral("+")));
            for (const QString& c : users.mid(1))
                add(c, missing[c].Value());
            row.Close();
            db.Execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                           .arg(t, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                       values);
        }
        missing.Close();
    }
    // The session's row: the "Default" row's fee and layout settings, the backed-up names and ZIP code, and the
    // session's own locality with this year's GPCIs of it where this year's data holds it (else the "Default"
    // row's, and the session is named in defaultLocality). In the stored place `place` when one is given.
    void insertSessionRow(dao::Database& backup, const BackedUpSession& s, const QString& table,
                          const dao::Variant& place)
    {
        const dao::Variant& name = s.name;
        const std::optional<SessionRow> dflt = db::readSession(db, db::kDefaultSession);
        if (!dflt)
            throw dao::Error(dao::errNoCurrentRecord, QStringLiteral("No current record."));
        dao::Recordset bkp = backup.OpenRecordset(backupset::kSessionTable);
        if (bkp.EOF())
            throw dao::Error(dao::errNoCurrentRecord, QStringLiteral("No current record."));

        dao::Variant geoloc = dflt->value(SessionRow::GEOLOC);
        std::array<dao::Variant, 3> gpcis = {dflt->value(SessionRow::CURWORKGPCI), dflt->value(SessionRow::CURPRACGPCI),
                                             dflt->value(SessionRow::CURMALPGPCI)};
        const QString defaultText = geoloc.isNull() ? QString() : geoloc.toString();
        if (s.locality && s.locality->trimmed().compare(defaultText.trimmed(), Qt::CaseInsensitive) != 0) {
            if (const std::optional<locality::Gpcis> found = locality::findLocality(db, *s.locality)) {
                geoloc = dao::Variant(*s.locality);
                gpcis = {found->work, found->pract, found->malp};
            } else if (!name.isNull()) {
                defaultLocality << name.toString();
            }
        }

        QStringList columns = {QStringLiteral("session"), QStringLiteral("sestab")};
        std::vector<dao::Variant> values = {name, dao::Variant(table)};
        if (!place.isNull()) {
            columns << QStringLiteral("rowid");
            values.push_back(place);
        }
        const auto add = [&](const db::RowColumn& c, const dao::Variant& v) {
            columns << c.name();
            values.push_back(v);
        };
        const auto fromDefault = [&](const db::RowColumn& c) { add(c, dflt->value(c)); };
        const auto fromBackup = [&](const char* c) {
            columns << QString::fromLatin1(c);
            values.push_back(backedUpText(bkp, c));
        };
        fromDefault(SessionRow::CURCONVF);
        fromDefault(SessionRow::CURUSEADJ);
        add(SessionRow::CURWORKGPCI, gpcis[0]);
        add(SessionRow::CURPRACGPCI, gpcis[1]);
        add(SessionRow::CURMALPGPCI, gpcis[2]);
        for (const char* c : {"S1NAME", "S2NAME", "S3NAME", "S4NAME", "S5NAME"})
            fromBackup(c);
        fromDefault(SessionRow::COLWS);
        fromDefault(SessionRow::COLVS);
        for (const char* c : {"CV00", "CV02", "CV03", "CV05", "CV16", "CV44", "CV45"})
            fromDefault(SessionRow::column(QString::fromLatin1(c)));
        add(SessionRow::GEOLOC, geoloc);
        fromDefault(SessionRow::PLIMCOL);
        for (const char* c : {"F1NAME", "F2NAME", "F3NAME", "F4NAME", "F5NAME", "OPTName", "SelectZip"})
            fromBackup(c);

        QStringList marks;
        for (qsizetype i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        db.Execute(QStringLiteral("INSERT INTO SESSIONS (") + columns.join(QStringLiteral(", ")) +
                       QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')'),
                   values);
    }

    platform::LongRun& longRun;
    RestoreProgress& bar;
    QDir folder;
    dao::Database& db;
    // Whether DATA0000's rows keep their column rules, once known: the run writes nothing there.
    std::optional<bool> modelKeepsRules;
    // The tables this run made.
    QStringList restoredTables;
    // The characters SESTAB holds, once read.
    std::optional<int> sestabSize;
};

// The main database's page cache, grown for the run: a restore writes several megabytes a session in one
// transaction, and a small cache writes pages out and reads them back before the commit writes them again.
class RunCache {
public:
    explicit RunCache(dao::Database& db) : db(db), before(db.scalar(QStringLiteral("PRAGMA cache_size")))
    {
        db.Execute(QStringLiteral("PRAGMA cache_size = -65536"));  // 64 MiB, taken only as pages are used
    }
    ~RunCache()
    {
        try {
            db.Execute(QStringLiteral("PRAGMA cache_size = ") + QString::number(before.toLongLong()));
        } catch (...) {
            // The cache only stays larger (a destructor throws nothing).
        }
    }
    RunCache(const RunCache&) = delete;
    RunCache& operator=(const RunCache&) = delete;

private:
    dao::Database& db;
    dao::Variant before;
};

}  // namespace

void releaseData(platform::DataControl& data)
{
    if (data.hasRecordset())
        data.Recordset().Close();
    data.setDatabaseName(QString());
    data.setRecordSource(QString());
}

QString completeMessage(const Outcome& outcome)
{
    QString text = kComplete;
    const auto note = [&text](const QString& lead, const QStringList& names) {
        if (!names.isEmpty())
            text += QStringLiteral("\n\n") + lead + names.join(QStringLiteral(", ")) + QLatin1Char('.');
    };
    note(kReplacedNote, outcome.replaced);
    note(kSkippedNote, outcome.skipped);
    note(kDefaultLocalityNote, outcome.defaultLocality);
    return text;
}

bool RestoreSessions(platform::DataControl& sessionData, RestoreProgress& progress, Outcome& outcome)
{
    // Ends in the program folder, whichever way out it takes (named as the run starts).
    platform::LongRun longRun;
    const auto fail = [&](const dao::Error& e) {
        longRun.fail(e);
        // The restore loads the progress window itself, as it reaches the sessions.
        progress.close();
        // The restore raises no cursor of its own: this only takes down an hourglass left standing before it
        // (the count never goes below 0).
        platform::SetBusyCursor(0);
        releaseData(sessionData);
        return false;
    };
    try {
        const QString programFolder = g().ProgramFolder;
        longRun.setFolder(programFolder);
        longRun.step(kStageNoBackup);
        const QDir backupFolder(QDir(programFolder).filePath(backupset::kFolder));
        backupset::recoverSet(backupFolder.path());
        if (backupFolder.entryList(QDir::Files).isEmpty()) {
            seam().MsgBox(kStageNoBackup, vbOKOnly);
            return false;
        }
        if (seam().MsgBox(kQuestion, vbYesNo, kQuestionTitle) != vbYes)
            return false;
        // Nothing else may write meanwhile: it would join the restore's transaction.
        platform::InputBlock block;
        dao::Transaction restored(g().MainDb);
        RunCache cache(g().MainDb);
        SessionRestore run(longRun, progress, backupFolder.path());
        run.run();
        restored.Commit();
        outcome.replaced = run.replaced;
        outcome.skipped = run.skipped;
        outcome.defaultLocality = run.defaultLocality;
        return true;
    } catch (...) {
        const dao::Error e = dao::trapped();
        return fail(e);
    }
}

}  // namespace restore
