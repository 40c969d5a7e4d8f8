/*
 * Times restoring a backup set of sessions into a fresh main database two ways: through
 * frmBackup's restore command with QuietSeam answering, and as one batch of SQL run by
 * sqlite3_exec. RestoreData is built once per size. It copies the sample files and keeps a
 * pristine copy of the main database, then creates and fills the sessions and backs them up
 * through frmBackup's Command1_Click. Each timed iteration first puts back kelva.mdb from the
 * pristine copy, with timing paused, so every restore starts from the same state. Two sizes run:
 * three sessions made directly and twenty made as user copies.
 */
#include "app/buildinfo.h"
#include "app/endprogram.h"
#include "app/globals.h"
#include "db/sessions.h"
#include "platform/dao/Database.h"
#include "platform/dao/Transaction.h"
#include "platform/forms/FormRegistry.h"
#include "quietseam.h"
#include "userdata/frmBackup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

// A backup set of sessions of the sample's codes, each with tags, schedules and frequencies on most codes,
// and the sample's main database as it was before, into which each run restores. Three sessions made
// directly, or twenty made as the user makes them: "Session 1" from "Default", each further one a copy of
// the one before.
struct RestoreData {
    QTemporaryDir dir;
    // Row count of DATA0000; 0 means setup failed, either a copy failing or no backup file for the
    // last session, and both benchmarks then skip.
    int codes = 0;
    int sessions = 0;
    // Session table names in creation order; the backup of each is read from backup/<table>.mdb.
    QStringList tables;
    QString pristine() const { return dir.filePath("pristine.mdb"); }
    QString main() const { return dir.filePath("kelva.mdb"); }

    explicit RestoreData(int count, bool userCopies) : sessions(count)
    {
        const QDir data = QFileInfo(QStringLiteral(KELVA_SAMPLE_DB)).dir();
        // An early return leaves codes at 0.
        for (const char* name : {"kelva.mdb", "backup.mdb", "backupAllSess.mdb"})
            if (!QFile::copy(data.filePath(QString::fromLatin1(name)), dir.filePath(QString::fromLatin1(name))))
                return;
        // Taken before any session is made, so freshMain returns to a main database without them.
        QFile::copy(main(), pristine());
        QDir(dir.path()).mkdir(QStringLiteral("backup"));
        // The session calls and frmBackup read the program folder, connect string and main
        // database from g(), so these are set first.
        g() = Globals{};
        g().ProgramFolder = dir.path();
        g().DbConnect = QStringLiteral(";PWD=") + databasePassword();
        g().MainDb = dao::OpenDatabase(main(), g().DbConnect);
        {
            // All sessions are made in one transaction, committed before the backup reads them.
            dao::Transaction trans(g().MainDb);
            for (int n = 1; n <= count; ++n) {
                const QString name = QStringLiteral("Session %1").arg(n);
                QString table;
                if (userCopies) {
                    // The first session copies Default and each later one copies the one before,
                    // so Session 3 is copied from Session 2.
                    table = db::createUserSession(
                        g().MainDb, name, n == 1 ? db::kDefaultSession : QStringLiteral("Session %1").arg(n - 1));
                } else {
                    db::NewSession s;
                    s.name = name;
                    s.number = n;
                    table = db::createSession(g().MainDb, s);
                }
                tables << table;
                // Rows whose rowid is not a multiple of 10 get S1 = rowid % 97 + 0.5 and Freq2 =
                // the session number; every third of them gets Tag '+' and the rest get a null
                // Tag. For example, rowid 3 in session 2 gets S1 3.5, Freq2 2 and Tag '+'.
                g().MainDb.Execute(QStringLiteral("UPDATE %1 SET S1 = rowid % 97 + 0.5, Freq2 = %2, "
                                                  "Tag = CASE WHEN rowid % 3 = 0 THEN '+' END WHERE rowid % 10 <> 0")
                                       .arg(table)
                                       .arg(n));
            }
            trans.Commit();
        }
        codes = int(g().MainDb.scalar("SELECT count(*) FROM DATA0000").toLongLong());
        QuietSeam quiet;
        quiet.previous = platform::setSeam(&quiet);
        platform::forms().get<frmBackup>().Command1_Click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        platform::setSeam(quiet.previous);
        // Cleared so the main database opened here is not left in the globals for the benchmarks.
        g() = Globals{};
        // Only the last session's file is checked: its presence is taken as proof that the backup
        // ran to the end.
        if (!QFile::exists(dir.filePath("backup/" + tables.last() + ".mdb")))
            codes = 0;
    }

    // The main database as it was before the sessions were made.
    void freshMain() const
    {
        // Removed first because QFile::copy does not overwrite an existing file.
        QFile::remove(main());
        QFile::copy(pristine(), main());
    }
};

RestoreData& restoreData()
{
    // A function-local static, built on first call, so the backup is made once per size.
    static RestoreData data(3, false);
    return data;
}

RestoreData& restoreData20()
{
    static RestoreData data(20, true);
    return data;
}

void restoreSessions(benchmark::State& state, RestoreData& data)
{
    if (data.codes == 0) {
        state.SkipWithError("no sample database or backup set");
        return;
    }
    QuietSeam quiet;
    quiet.previous = platform::setSeam(&quiet);
    for (auto _ : state) {
        // Clearing the globals, replacing kelva.mdb and reopening it are all untimed; g() is
        // cleared before freshMain replaces the file.
        state.PauseTiming();
        g() = Globals{};
        data.freshMain();
        g().ProgramFolder = data.dir.path();
        g().DbConnect = QStringLiteral(";PWD=") + databasePassword();
        g().MainDb = dao::OpenDatabase(data.main(), g().DbConnect);
        // Cleared so programEnded afterwards reflects only this restore, which counts as
        // successful only if it sets the flag.
        resetProgramEnded();
        state.ResumeTiming();
        platform::forms().get<frmBackup>().Command2_Click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!programEnded()) {
            state.SkipWithError("the restore failed");
            break;
        }
    }
    // Cleared again so code run after the benchmark does not see this run's flag.
    resetProgramEnded();
    platform::setSeam(quiet.previous);
    g() = Globals{};
    // Codes across all restored sessions: 3 sessions of 10,000 codes would report 30,000.
    state.counters["codes"] = double(data.codes) * data.sessions;
}

void BM_RestoreSessions(benchmark::State& state)
{
    restoreSessions(state, restoreData());
}
BENCHMARK(BM_RestoreSessions)->Unit(benchmark::kMillisecond);

void BM_RestoreSessions20(benchmark::State& state)
{
    restoreSessions(state, restoreData20());
}
BENCHMARK(BM_RestoreSessions20)->Unit(benchmark::kMillisecond);

// The same tables, rows and session rows on SQLite's own interface: per attached backup file one CREATE
// TABLE, one INSERT ... SELECT and one UPDATE ... FROM. SQLite attaches at most ten files at once: more
// sessions run as several transactions of ten.
void restoreBareSql(benchmark::State& state, RestoreData& data)
{
    if (data.codes == 0) {
        state.SkipWithError("no sample database or backup set");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        data.freshMain();
        state.ResumeTiming();
        sqlite3* db = nullptr;
        sqlite3_open(data.main().toUtf8().constData(), &db);
        sqlite3_stmt* s = nullptr;
        // DATA0000's CREATE TABLE text is the model for every restored table.
        sqlite3_prepare_v2(db, "SELECT sql FROM sqlite_master WHERE name = 'DATA0000' AND type = 'table'", -1, &s,
                           nullptr);
        sqlite3_step(s);
        const QString model = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        sqlite3_finalize(s);
        QString sql;
        constexpr int kAttachLimit = 10;
        // Backup files are attached in groups of kAttachLimit. At i = 0, 10, 20 and so on, the
        // previous group is committed and detached, the next group of up to ten is attached, and a
        // new transaction begins. With 20 tables, b0 to b9 serve tables 0 to 9, then b10 to b19
        // serve the rest. ATTACH and DETACH stay outside transactions because SQLite refuses them
        // inside one.
        for (int i = 0; i < data.tables.size(); ++i) {
            if (i % kAttachLimit == 0) {
                if (i > 0) {
                    sql += QStringLiteral("COMMIT;");
                    for (int k = i - kAttachLimit; k < i; ++k)
                        sql += QStringLiteral("DETACH DATABASE b%1;").arg(k);
                }
                for (int k = i; k < std::min<int>(i + kAttachLimit, int(data.tables.size())); ++k)
                    sql += QStringLiteral("ATTACH DATABASE '%1' AS b%2;")
                               .arg(data.dir.filePath("backup/" + data.tables[k] + ".mdb"))
                               .arg(k);
                sql += QStringLiteral("BEGIN;");
            }
            // The restored table takes the session table's name plus "1", so DATA0001 would become
            // DATA00011.
            const QString t = data.tables[i] + QLatin1Char('1');
            QString create = model;
            // Replaces the first DATA0000 in the model, the table name of eight characters, with
            // t.
            create.replace(create.indexOf(QLatin1String("DATA0000")), 8, t);
            // For each table: copy every DATA0000 row, then overlay the backup's non-null values
            // by CODEMOD, setting Tag to '+' wherever the backup has one. Then add a SESSIONS row
            // whose names come from the backup and whose other settings come from the Default row.
            // %1 is the new table, %2 the index of its attached file.
            sql += create + QStringLiteral(
                                ";CREATE UNIQUE INDEX %1_CODEMODIndexxData00 ON %1 (CODEMOD);"
                                "INSERT INTO %1 SELECT * FROM DATA0000;"
                                "UPDATE %1 SET Tag = CASE WHEN b.Tag IS NULL THEN %1.Tag ELSE '+' END, "
                                "S1 = coalesce(b.S1, %1.S1), S2 = coalesce(b.S2, %1.S2), "
                                "S3 = coalesce(b.S3, %1.S3), S4 = coalesce(b.S4, %1.S4), "
                                "S5 = coalesce(b.S5, %1.S5), Freq1 = coalesce(b.Freq1, %1.Freq1), "
                                "Freq2 = coalesce(b.Freq2, %1.Freq2), Freq3 = coalesce(b.Freq3, %1.Freq3), "
                                "Freq4 = coalesce(b.Freq4, %1.Freq4), Freq5 = coalesce(b.Freq5, %1.Freq5), "
                                "USRDF = coalesce(b.USRDF, %1.USRDF) FROM b%2.Data0000Bkp AS b "
                                "WHERE %1.CODEMOD = b.Codemod;"
                                "INSERT INTO SESSIONS (Session, SESTAB, CURCONVF, CURUSEADJ, CURWORKGPCI, "
                                "CURPRACGPCI, CURMALPGPCI, S1NAME, S2NAME, S3NAME, S4NAME, S5NAME, COLWS, "
                                "COLVS, CV00, CV02, CV03, CV05, CV16, CV44, CV45, GEOLOC, PLIMCOL, F1NAME, "
                                "F2NAME, F3NAME, F4NAME, F5NAME, OPTName, selectzip) "
                                "SELECT k.Session, '%1', d.CURCONVF, d.CURUSEADJ, d.CURWORKGPCI, "
                                "d.CURPRACGPCI, d.CURMALPGPCI, k.S1NAME, k.S2NAME, k.S3NAME, k.S4NAME, "
                                "k.S5NAME, d.COLWS, d.COLVS, d.CV00, d.CV02, d.CV03, d.CV05, d.CV16, "
                                "d.CV44, d.CV45, d.GEOLOC, d.PLIMCOL, k.F1NAME, k.F2NAME, k.F3NAME, "
                                "k.F4NAME, k.F5NAME, k.OPTName, k.SelectZip FROM SESSIONS AS d, "
                                "b%2.SESSIONSBKP AS k WHERE d.Session = 'Default';")
                                .arg(t)
                                .arg(i);
        }
        // Closes the last group's transaction; its files stay attached until the connection
        // closes.
        sql += QStringLiteral("COMMIT;");
        char* error = nullptr;
        // The whole batch is one call, which stops at the first failing statement; the benchmark
        // then ends with SQLite's message.
        if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
            state.SkipWithError(error ? error : "bare restore failed");
            sqlite3_free(error);
            sqlite3_close(db);
            return;
        }
        sqlite3_close(db);
    }
    state.counters["codes"] = double(data.codes) * data.sessions;
}

void BM_RestoreBareSql(benchmark::State& state)
{
    restoreBareSql(state, restoreData());
}
BENCHMARK(BM_RestoreBareSql)->Unit(benchmark::kMillisecond);

void BM_RestoreBareSql20(benchmark::State& state)
{
    restoreBareSql(state, restoreData20());
}
BENCHMARK(BM_RestoreBareSql20)->Unit(benchmark::kMillisecond);

}  // namespace
