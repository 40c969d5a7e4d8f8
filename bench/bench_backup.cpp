/*
 * Times the backup window backing up every session against a bare copy of the same rows made in
 * SQL. BackupData builds, once per process, a temporary program folder with the main database, the
 * two backup templates, a backup subfolder and the sessions, and records the session tables and
 * the code count. backupSessions clicks frmBackup's button with the globals pointed at that folder
 * and a quiet seam installed. backupBareCopy fills a fresh copy of backup.mdb for each session
 * table with one INSERT ... SELECT over db::backupFeeQuery. A code count of zero means the setup
 * failed and makes each benchmark skip.
 */
#include "app/buildinfo.h"
#include "app/globals.h"
#include "db/feequery.h"
#include "db/sessions.h"
#include "platform/dao/Database.h"
#include "platform/dao/Transaction.h"
#include "platform/dao/jetfunctions.h"
#include "platform/forms/FormRegistry.h"
#include "platform/seam/Seam.h"
#include "userdata/frmBackup.h"
#include "quietseam.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

// A program folder with the sample's codes in sessions besides "Default", and the templates. Three
// sessions made directly, or twenty made as the user makes them: "Session 1" from "Default", each further
// one a copy of the one before.
struct BackupData {
    QTemporaryDir dir;
    // Stays 0 unless the constructor reaches its end, so the benchmarks use it as the
    // setup-succeeded flag.
    int codes = 0;
    int sessions = 0;
    // One table name per session in creation order, used by the bare copy.
    QStringList tables;
    BackupData(int count, bool userCopies) : sessions(count)
    {
        const QDir data = QFileInfo(QStringLiteral(KELVA_SAMPLE_DB)).dir();
        for (const char* name : {"kelva.mdb", "backup.mdb", "backupAllSess.mdb"})
            if (!QFile::copy(data.filePath(QString::fromLatin1(name)), dir.filePath(QString::fromLatin1(name))))
                return;
        QDir(dir.path()).mkdir(QStringLiteral("backup"));
        dao::Database db = dao::OpenDatabase(dir.filePath("kelva.mdb"), QStringLiteral(";PWD=") + databasePassword());
        // All sessions are made in one transaction, committed once the loop ends.
        dao::Transaction trans(db);
        for (int n = 1; n <= count; ++n) {
            const QString name = QStringLiteral("Session %1").arg(n);
            if (userCopies) {
                // Each user session copies a named one: Session 1 comes from the default session
                // and Session n from Session n-1, so Session 3 copies Session 2.
                tables << db::createUserSession(db, name,
                                                n == 1 ? db::kDefaultSession : QStringLiteral("Session %1").arg(n - 1));
                continue;
            }
            db::NewSession s;
            s.name = name;
            s.number = n;
            tables << db::createSession(db, s);
        }
        trans.Commit();
        // Counts the codes in DATA0000; the counter later multiplies this by the number of
        // sessions.
        codes = int(db.scalar("SELECT count(*) FROM DATA0000").toLongLong());
    }
};

BackupData& backupData()
{
    // Three sessions made directly; built on the first call and kept for the process.
    static BackupData data(3, false);
    return data;
}

BackupData& backupData20()
{
    static BackupData data(20, true);
    return data;
}

void backupSessions(benchmark::State& state, BackupData& data)
{
    if (data.codes == 0) {
        state.SkipWithError("no sample database");
        return;
    }
    // Globals are reset before and after the run so nothing carries between benchmarks.
    g() = Globals{};
    g().ProgramFolder = data.dir.path();
    g().DbConnect = QStringLiteral(";PWD=") + databasePassword();
    g().MainDb = dao::OpenDatabase(data.dir.filePath("kelva.mdb"), g().DbConnect);
    QuietSeam quiet;
    quiet.previous = platform::setSeam(&quiet);
    for (auto _ : state) {
        forms().get<frmBackup>().Command1_Click();
        // The benchmark runs no event loop, so objects queued by deleteLater during the click are
        // deleted here rather than piling up across iterations.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    platform::setSeam(quiet.previous);
    g() = Globals{};
    // Codes per session times sessions: 16,000 codes over 3 sessions gives 48,000.
    state.counters["codes"] = double(data.codes) * data.sessions;
}

void BM_BackupSessions(benchmark::State& state)
{
    backupSessions(state, backupData());
}
BENCHMARK(BM_BackupSessions)->Unit(benchmark::kMillisecond);

void BM_BackupSessions20(benchmark::State& state)
{
    backupSessions(state, backupData20());
}
BENCHMARK(BM_BackupSessions20)->Unit(benchmark::kMillisecond);

// The same rows by INSERT ... SELECT, the conversions written in SQL.
const char* const kBareColumns =
    "Tag, Codemod, CPT, Mod, Status, [Desc], NFRBPERVU, NFTPERVU, FRBPERVU, FTPERVU, WORKZ, MRVU, NFRBTOTAL, "
    "NFTTOTAL, FTTOTAL, QNPART, QNNPART, QNLC, QFPART, QFNPART, QFLC, Global, S1, S2, S3, S4, S5, Freq1, Freq2, "
    "Freq3, Freq4, Freq5, NAIND, NAFIND, PCTCIND, PREOP, INTRAOP, POSTOP, MULTPROC, BILATSURG, ASSTSURG, COSURG, "
    "TEAMSURG, PHYSSUPV, ENDOBASE, NOTUSEDIND, USRDF, Notes";
// Pairs by position with kBareColumns; the SQL does the conversions: two-decimal formatting, the
// USRDF placeholder as NULL, and empty Notes as NULL, otherwise its first 150 characters with CR
// and LF turned to spaces.
const char* const kBareSelect =
    "Tag, CODEMOD, CPT, [MOD], STATUS, [DESC], NFRBPERVU, format(NFTPERVU, '#####.00'), FRBPERVU, FTPERVU, "
    "WORKZ, MRVU, NFRBTOTAL, NFTTOTAL, FTTOTAL, format(NPART, '#0.00'), format(NNPART, '#0.00'), "
    "format(NLC, '#0.00'), format(FPART, '#0.00'), format(FNPART, '#0.00'), format(FLC, '#0.00'), GLOBAL, "
    "S1, S2, S3, S4, S5, Freq1, Freq2, Freq3, Freq4, Freq5, NAIND, NAFIND, PCTCIND, PREOP, INTRAOP, POSTOP, "
    "MULTPROC, BILATSURG, ASSTSURG, COSURG, TEAMSURG, PHYSSUPV, ENDOBASE, NOTUSEDIND, "
    "CASE WHEN USRDF = 'XXXXXXX' COLLATE BINARY THEN NULL ELSE USRDF END, "
    "CASE WHEN NOTES = '' THEN NULL ELSE replace(replace(substr(NOTES, 1, 150), char(13), ' '), char(10), ' ') END";

void backupBareCopy(benchmark::State& state, BackupData& data)
{
    if (data.codes == 0) {
        state.SkipWithError("no sample database");
        return;
    }
    const QDir folder(data.dir.filePath("bare"));
    // mkpath makes the bare folder before any file is copied into it.
    QDir(data.dir.path()).mkpath("bare");
    for (auto _ : state) {
        sqlite3* db = nullptr;
        // A new connection each iteration, so opening the database is part of the timing.
        sqlite3_open(data.dir.filePath("kelva.mdb").toUtf8().constData(), &db);
        jet::registerJetFunctions(db);
        for (const QString& table : data.tables) {
            const QString file = folder.filePath(table + ".mdb");
            // Removed first because QFile::copy does not overwrite an existing file.
            QFile::remove(file);
            QFile::copy(data.dir.filePath("backup.mdb"), file);
            const db::FeeQuery q = db::backupFeeQuery(db::FeeFactors{1.0, 1.0, 1.0, 1.0, 35.8228}, table);
            // One exec runs the attach, a transaction around the insert, and the detach; the fee
            // query is the inner SELECT the converted columns are read from.
            const QString sql = QStringLiteral(
                                    "ATTACH DATABASE '%1' AS b; BEGIN; INSERT INTO b.DATA0000BKP (%2) "
                                    "SELECT %3 FROM (%4); COMMIT; DETACH DATABASE b;")
                                    .arg(file, QLatin1String(kBareColumns), QLatin1String(kBareSelect), q.sql);
            char* error = nullptr;
            // On failure the benchmark is skipped with SQLite's message, which is freed and the
            // connection closed before returning.
            if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
                state.SkipWithError(error ? error : "bare copy failed");
                sqlite3_free(error);
                sqlite3_close(db);
                return;
            }
        }
        sqlite3_close(db);
    }
    // The same codes-times-sessions count as the window benchmark, so the two rows compare
    // directly.
    state.counters["codes"] = double(data.codes) * data.sessions;
}

void BM_BackupBareCopy(benchmark::State& state)
{
    backupBareCopy(state, backupData());
}
BENCHMARK(BM_BackupBareCopy)->Unit(benchmark::kMillisecond);

void BM_BackupBareCopy20(benchmark::State& state)
{
    backupBareCopy(state, backupData20());
}
BENCHMARK(BM_BackupBareCopy20)->Unit(benchmark::kMillisecond);

}  // namespace
