/*
 * Times the main window's start-up against a bare SQLite read of the same session fee query, each
 * with one session and with fifty. StartupFolder builds a program folder for a session count, and
 * folder() keeps one per count for the whole process, so both benchmarks with the same argument
 * share it. The window run starts each iteration from fresh globals pointed at the folder, creates
 * frmMain through the form registry, and tears everything down with the timer paused. The bare run
 * opens the folder's database per iteration and reads every value through stepAllValues.
 */
#include "app/buildinfo.h"
#include "app/endprogram.h"
#include "app/globals.h"
#include "barestep.h"
#include "quietseam.h"
#include "db/feequery.h"
#include "db/sessions.h"
#include "main/frmMain.h"
#include "platform/controls/BusyCursor.h"
#include "platform/dao/Database.h"
#include "platform/dao/jetfunctions.h"
#include "platform/forms/FormRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <map>
#include <memory>

namespace {

// A program folder with a copy of the sample after a completed first run, on the first locality, with `sessions`
// sessions of the sample's ~16,000 codes; the first is current.
struct StartupFolder {
    QTemporaryDir dir;
    // Set only when the constructor reaches its end; a failed file copy leaves it false and both
    // benchmarks skip.
    bool ok = false;
    // The first locality's three GPCIs, and the conversion factor read back from Practice 1 once
    // it is created.
    db::FeeFactors factors;
    // The table name createSession returned for the first session; the bare read queries it.
    QString table;

    explicit StartupFolder(int sessions)
    {
        const QDir data = QFileInfo(QStringLiteral(KELVA_SAMPLE_DB)).dir();
        for (const char* name : {"kelva.mdb", "export.mdb", "kvdis.txt"})
            if (!QFile::copy(data.filePath(QString::fromLatin1(name)), dir.filePath(QString::fromLatin1(name))))
                return;
        QDir(dir.path()).mkdir(QStringLiteral("backup"));
        dao::Database db = dao::OpenDatabase(dir.filePath("kelva.mdb"), QStringLiteral(";PWD=") + databasePassword());
        // The first row in CARRIER, LOCCODE order is the first locality; its fields are read by
        // position, 0 being the joined state and description text.
        dao::Recordset loc =
            db.OpenRecordset(QStringLiteral("SELECT STATE || ' - ' || \"DESC\", CARRIER, LOCCODE, WORK, PRACT, MALP "
                                            "FROM LOCATION ORDER BY CARRIER, LOCCODE"));
        const dao::Variant geoloc = loc.Fields(0).Value();
        factors.workGpci = loc.Fields(3).Value().toDouble();
        factors.pracGpci = loc.Fields(4).Value().toDouble();
        factors.malpGpci = loc.Fields(5).Value().toDouble();
        db.BeginTrans();
        // The Default session is settled on that locality, and PARMS_CL on its carrier and code,
        // inside the transaction opened above.
        db.Execute(QStringLiteral("UPDATE SESSIONS SET PLIMCOL = 19, CURWORKGPCI = ?, CURPRACGPCI = ?, "
                                  "CURMALPGPCI = ?, GEOLOC = ? WHERE Session = 'Default'"),
                   {factors.workGpci, factors.pracGpci, factors.malpGpci, geoloc});
        db.Execute(QStringLiteral("UPDATE PARMS_CL SET CARRIER = ?, Loc = ?"),
                   {loc.Fields(1).Value(), loc.Fields(2).Value()});
        loc.Close();
        // Sessions are numbered from 1 and named "Practice 1" up to "Practice N".
        for (int i = 1; i <= sessions; ++i) {
            db::NewSession s;
            s.name = QStringLiteral("Practice %1").arg(i);
            s.number = i;
            s.values = {{"CV44", -1}, {"CV45", -1}, {"CURUSEADJ", -1}};
            const QString made = db::createSession(db, s);
            if (i == 1)
                table = made;
        }
        // SESCOUNT is sessions + 1, so the 50-session folder records 51.
        db.Execute(QStringLiteral("UPDATE PARMS_CL SET SESCOUNT = ?, CURSES = 'Practice 1', CreateTables = 1, "
                                  "SHOW_DISC = 0"),
                   {sessions + 1});
        db.CommitTrans();
        // Read after the commit, from the row createSession wrote for Practice 1.
        factors.convFactor =
            db.scalar(QStringLiteral("SELECT CURCONVF FROM SESSIONS WHERE Session = 'Practice 1'")).toDouble();
        ok = true;
    }
};

StartupFolder& folder(int sessions)
{
    // One folder per session count, built on first request and kept for the process; the folder is
    // held by pointer because it owns a QTemporaryDir.
    static std::map<int, std::unique_ptr<StartupFolder>> made;
    auto& f = made[sessions];
    if (!f)
        f = std::make_unique<StartupFolder>(sessions);
    return *f;
}

// The main window's start-up from an unopened database to the window shown with its grid: its load event
// (the main database opened, the session settled, the fee query run and the family views prepared).
void BM_StartupMainWindow(benchmark::State& state)
{
    // range(0) is the sessions argument, 1 or 50.
    StartupFolder& f = folder(int(state.range(0)));
    if (!f.ok) {
        state.SkipWithError("no sample database");
        return;
    }
    // The quiet seam is installed for the whole run; the seam it replaces is kept in it and
    // restored after the loop.
    QuietSeam quiet;
    quiet.previous = platform::setSeam(&quiet);
    qint64 rows = 0;
    for (auto _ : state) {
        resetProgramEnded();
        // Each iteration starts as a fresh program: ended flag reset, globals emptied, then
        // pointed at the folder and made the current directory.
        g() = Globals{};
        g().ProgramFolder = f.dir.path();
        QDir::setCurrent(f.dir.path());
        frmMain& main = platform::forms().get<frmMain>();
        // get creates the window; processing events delivers what its load posted before the row
        // count is taken.
        QCoreApplication::processEvents();
        rows = main.Data1.Recordset().RecordCount();
        state.PauseTiming();
        platform::forms().discardAll();
        // Discarded forms are destroyed only when deferred deletes are delivered, so this finishes
        // the teardown before the next iteration.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Busy cursors left set are cleared until the count is zero.
        while (platform::busyCount() > 0)
            platform::SetBusyCursor(0);
        g() = Globals{};  // the last handle on the main database: it closes
        state.ResumeTiming();
    }
    platform::setSeam(quiet.previous);
    resetProgramEnded();
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_StartupMainWindow)->ArgName("sessions")->Arg(1)->Arg(50)->Unit(benchmark::kMillisecond);

// Its bare pair: the database opened by SQLite and the session's fee query read once, every value of every row.
void BM_StartupBareRead(benchmark::State& state)
{
    StartupFolder& f = folder(int(state.range(0)));
    if (!f.ok) {
        state.SkipWithError("no sample database");
        return;
    }
    db::FeeFactors factors = f.factors;
    // Built once from the folder's factors and first session table, outside the timed loop.
    const QByteArray sql = db::sessionFeeQuery(factors, f.table, db::FeeList::All).sql.toUtf8();
    const QByteArray path = f.dir.filePath("kelva.mdb").toUtf8();
    qint64 rows = 0;
    for (auto _ : state) {
        sqlite3* h = nullptr;
        // The database is opened in every iteration, so opening is timed as in the window run.
        sqlite3_open_v2(path.constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
        jet::registerJetFunctions(h);
        rows = stepAllValues(state, h, sql);
        // A negative count ends the benchmark once the handle is closed.
        if (rows < 0) {
            sqlite3_close(h);
            return;
        }
        sqlite3_close(h);
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_StartupBareRead)->ArgName("sessions")->Arg(1)->Arg(50)->Unit(benchmark::kMillisecond);

}  // namespace
