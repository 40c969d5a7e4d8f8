/*
 * Times two fee-manager operations on a copy of the sample database: the physician schedule copy
 * text from schedulesql::copySchedule, and the statements a DMEPOS family run produces. Each runs
 * through the dao layer and again as bare SQL on a plain sqlite3 connection with the layer's Jet
 * functions registered, so the gap is the layer's own cost. The copy, its session table and both
 * statement sets are made once in a function-local static. Every benchmark skips when that setup
 * left codes at zero.
 */
#include "app/buildinfo.h"
#include "db/sessions.h"
#include "platform/dao/Database.h"
#include "platform/dao/jetfunctions.h"
#include "schedules/ScheduleFamily.h"
#include "schedules/schedulesql.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

QString feeManagerConnect()
{
    return QStringLiteral(";PWD=") + databasePassword();
}

// A copy of the sample main database whose ~16,000 codes are session table DATA0001, with the statements
// of the two fee managers measured here; made once.
struct FeeManagerData {
    QTemporaryDir dir;
    QString path = dir.filePath("kelva.mdb");
    int codes = 0;
    QString copyLimiting;             // physician Copy of source 2 into S1, all codes
    schedules::FamilyRun dmeposCopy;  // DMEPOS Copy of the AL fee into S1, all codes
    FeeManagerData()
    {
        // On a failed copy the constructor returns early with codes still 0, which feeManagerData
        // reads as no sample.
        if (!QFile::copy(QStringLiteral(KELVA_SAMPLE_DB), path))
            return;
        dao::Database db = dao::OpenDatabase(path, feeManagerConnect());
        db::NewSession s;
        s.name = QStringLiteral("Bench");
        s.number = 1;
        // createSession adds session number 1, whose table DATA0001 is counted on the next line.
        db::createSession(db, s);
        codes = int(db.scalar("SELECT count(*) FROM DATA0001").toLongLong());
        db::FeeFactors f;
        f.workGpci = 1.06;
        f.pracGpci = 1.3;
        f.malpGpci = 1.568;
        f.convFactor = 35.8228;
        // Only the statement text is built here. Each benchmark executes it against DATA0001
        // again.
        copyLimiting = schedulesql::copySchedule(QStringLiteral("DATA0001"), QStringLiteral("S1"),
                                                 schedulesql::physicianSources(f)[2], false);
        // Input for the DMEPOS family run: source 2, destination 0, state AL, on the quoted table
        // name, using this connection.
        schedules::FamilyRunInput in;
        in.source = 2;
        in.destination = 0;
        in.state = QStringLiteral("AL");
        in.tableName = QStringLiteral("DATA0001");
        in.table = dao::quoteIdentifier(in.tableName);
        in.db = &db;
        dmeposCopy = schedules::kScheduleFamilies[db::Dme].run(in);
    }
};

FeeManagerData* feeManagerData(benchmark::State& state)
{
    static FeeManagerData data;
    // codes doubles as the success flag, so a sample whose table counted no rows would also skip.
    if (data.codes != 0)
        return &data;
    state.SkipWithError("no sample database");
    return nullptr;
}

// A connection of SQLite's own with the layer's functions.
sqlite3* bareConnection(const FeeManagerData& data)
{
    sqlite3* db = nullptr;
    sqlite3_open(data.path.toUtf8().constData(), &db);
    // Registering the layer's functions lets the same statement text prepare here as on the dao
    // connection.
    jet::registerJetFunctions(db);
    return db;
}

// On failure, SQLite's message goes to SkipWithError and false tells the caller to leave its loop.
bool bareExec(sqlite3* db, const QByteArray& sql, benchmark::State& state)
{
    char* err = nullptr;
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &err) == SQLITE_OK)
        return true;
    state.SkipWithError(err);
    sqlite3_free(err);
    return false;
}

void BM_FeeManagerCopyLimiting(benchmark::State& state)
{
    FeeManagerData* data = feeManagerData(state);
    if (!data)
        return;
    dao::Database db = dao::OpenDatabase(data->path, feeManagerConnect());
    for (auto _ : state)
        db.Execute(data->copyLimiting);
    state.counters["codes"] = data->codes;
}

void BM_FeeManagerCopyBareSql(benchmark::State& state)
{
    FeeManagerData* data = feeManagerData(state);
    if (!data)
        return;
    sqlite3* db = bareConnection(*data);
    const QByteArray sql = data->copyLimiting.toUtf8();
    for (auto _ : state)
        if (!bareExec(db, sql, state))
            break;
    sqlite3_close(db);
    state.counters["codes"] = data->codes;
}

// C1 to C3 in one transaction; each iteration from the same table, rolled back outside the timing.
void BM_DmeposCopyRun(benchmark::State& state)
{
    FeeManagerData* data = feeManagerData(state);
    if (!data)
        return;
    dao::Database db = dao::OpenDatabase(data->path, feeManagerConnect());
    for (auto _ : state) {
        // Each iteration opens a transaction and rolls it back with timing paused, so every run
        // starts from the same table contents.
        db.BeginTrans();
        for (const schedules::FamilyStatement& s : data->dmeposCopy.statements)
            db.Execute(s.sql, s.params);
        state.PauseTiming();
        db.Rollback();
        state.ResumeTiming();
    }
    state.counters["codes"] = data->codes;
}

void BM_DmeposCopyBareSql(benchmark::State& state)
{
    FeeManagerData* data = feeManagerData(state);
    if (!data)
        return;
    sqlite3* db = bareConnection(*data);
    // All statements are joined into one script that opens a transaction, so a single sqlite3_exec
    // is timed. The paused ROLLBACK then ends it.
    QByteArray sql = "BEGIN;";
    for (const schedules::FamilyStatement& s : data->dmeposCopy.statements)
        sql += s.sql.toUtf8() + ';';
    for (auto _ : state) {
        if (!bareExec(db, sql, state))
            break;
        state.PauseTiming();
        bareExec(db, "ROLLBACK;", state);
        state.ResumeTiming();
    }
    sqlite3_close(db);
    state.counters["codes"] = data->codes;
}

}  // namespace

BENCHMARK(BM_FeeManagerCopyLimiting)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FeeManagerCopyBareSql)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DmeposCopyRun)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DmeposCopyBareSql)->Unit(benchmark::kMillisecond);
