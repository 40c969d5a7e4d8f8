/*
 * Times the lookup export two ways in one temporary program folder: once through the wizard form's
 * Command1_Click with a QuietSeam answering its questions, and once as hand-built SQL run straight
 * through the SQLite C API. Both benchmarks share one LookupFolder, made on first use by
 * lookupFolder() and kept for the rest of the process, so whatever one benchmark writes into the
 * folder is still there for the next. tableStatements builds the column lists for one table,
 * including one fee column per LOCATION row, and returns its statements in the order they must
 * run.
 */
#include "app/buildinfo.h"
#include "app/globals.h"
#include "export/lookup/frmExportWiz2.h"
#include "platform/dao/Database.h"
#include "platform/forms/FormRegistry.h"
#include "platform/seam/Seam.h"
#include "quietseam.h"
#include "samplecopy.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

// Written to g().ConvFactor for the form run and inlined as the last multiplier of every fee
// expression in the bare SQL, so both benchmarks compute with the same value.
constexpr double kLookupConvFactor = 35.8228;

// A program folder holding a copy of the sample main database and the export template.
struct LookupFolder {
    QTemporaryDir dir;
    // Members initialise in declaration order, so dir already exists when sampleOnFirstLocality
    // receives it; an empty optional marks a failed setup.
    std::optional<dao::Database> db = sampleOnFirstLocality(dir);
    // Needs db to be initialised first. The template export.mdb is taken from the folder of
    // KELVA_SAMPLE_DB, and QFile::copy fails if the source is missing or the target already
    // exists.
    bool ok = db && QFile::copy(QFileInfo(QStringLiteral(KELVA_SAMPLE_DB)).dir().filePath(QStringLiteral("export.mdb")),
                                dir.filePath(QStringLiteral("export.mdb")));
};

LookupFolder& lookupFolder()
{
    // A function-local static, so the folder is made once, on the first call; the temporary
    // directory is removed only when the static is destroyed at exit.
    static LookupFolder folder;
    return folder;
}

// A whole run of the KELVA Lookup Utility on the sample's "Default" session: both work tables, both lookup
// tables, the overwrite question answered Yes from the second run on.
void BM_LookupExport(benchmark::State& state)
{
    LookupFolder& f = lookupFolder();
    if (!f.ok) {
        state.SkipWithError("no sample database");
        return;
    }
    // Globals are reset before and after the run so that fields left by another benchmark do not
    // leak into this one.
    g() = Globals{};
    g().ProgramFolder = f.dir.path();
    g().DbConnect = QStringLiteral(";PWD=") + databasePassword();
    g().MainDb = *f.db;
    g().CurSesTab = QStringLiteral("DATA0000");
    g().ConvFactor = kLookupConvFactor;
    QuietSeam quiet;
    // setSeam returns the seam it replaces; it is kept so it can be put back after the loop, and
    // quiet must stay alive while it is installed.
    quiet.previous = platform::setSeam(&quiet);
    for (auto _ : state) {
        // With no event loop running, objects the run schedules with deleteLater would pile up, so
        // deferred deletions are flushed after each iteration.
        forms().get<frmExportWiz2>().Command1_Click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    platform::setSeam(quiet.previous);
    // Opened after the loop, outside the timing: codes is the row count of KELVA_Facility in the
    // last run's output and columns is its field count.
    dao::Database check = dao::OpenDatabase(f.dir.filePath(QStringLiteral("KELVA_Lookup.mdb")));
    state.counters["codes"] = double(check.scalar(QStringLiteral("SELECT COUNT(*) FROM KELVA_Facility")).toLongLong());
    state.counters["columns"] = double(check.tableDef(QStringLiteral("KELVA_Facility")).fields.size());
    check.Close();
    g() = Globals{};
}
BENCHMARK(BM_LookupExport)->Unit(benchmark::kMillisecond);

// Runs one statement and returns false on failure, after printing SQLite's message to stderr and
// freeing it, so the caller can stop.
bool run(sqlite3* db, const QString& sql)
{
    char* msg = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &msg) == SQLITE_OK)
        return true;
    fprintf(stderr, "%s\n", msg);
    sqlite3_free(msg);
    return false;
}

QString quoted(const QString& name)
{
    // Double quotes make SQLite read the name as an identifier, as needed for location column
    // names built from LOCATION data.
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// The statements of one table: its work table in the main database and its copy in the attached lookup file.
QStringList tableStatements(const QString& table, bool facility, sqlite3* db)
{
    // Text columns: the lookup table's name and the session table's.
    const QStringList texts = QStringLiteral(
                                  "CODE:cpt MOD:mod STATUS NOTUSEDIND NAIND NAFIND PCTCIND PREOP INTRAOP "
                                  "POSTOP MULTPROC BILATSURG ASSTSURG COSURG TEAMSURG PHYSSUPV BMIND "
                                  "ENDOBASE GLOBAL")
                                  .split(QLatin1Char(' '));
    // The facility and non-facility tables differ only in these two source columns: the RVU text
    // column and the practice-expense column used in each fee.
    const QString rvu = facility ? QStringLiteral("FTPERVU") : QStringLiteral("NFTPERVU");
    const QString pe = facility ? QStringLiteral("F98WORK") : QStringLiteral("NF98WORK");
    // Four parallel lists, one entry per column in the same order: defs for CREATE TABLE, cols for
    // the insert list, fill for the SELECT from the session table, copy for the SELECT into the
    // lookup file.
    QStringList defs, cols, fill, copy;
    const auto column = [&](const QString& name, const QString& kind, const QString& source, const QString& out) {
        defs << quoted(name) + QLatin1Char(' ') + kind;
        cols << quoted(name);
        fill << source;
        copy << out;
    };
    for (const QString& t : texts) {
        // Each entry is lookup:session, so CODE:cpt gives column CODE filled from s."cpt". An
        // entry without a colon, such as STATUS, uses one name for both, because section() returns
        // the whole string when there is no separator.
        const QString name = t.section(QLatin1Char(':'), 0, 0);
        // Only MOD is wrapped in coalesce, so a null modifier becomes an empty string in the
        // lookup file.
        const QString out = name == QLatin1String("MOD") ? QStringLiteral("coalesce(\"MOD\", '')") : quoted(name);
        column(name, QStringLiteral("TEXT"), QStringLiteral("s.") + quoted(t.section(QLatin1Char(':'), -1)), out);
    }
    // S1 to S5 and F1 to F5 (the latter from Freq1 to Freq5) are REAL, copied rounded to two
    // places with a null becoming 0.
    for (int i = 1; i <= 5; ++i)
        column(QStringLiteral("S%1").arg(i), QStringLiteral("REAL"), QStringLiteral("s.S%1").arg(i),
               QStringLiteral("coalesce(round(S%1, 2), 0)").arg(i));
    for (int i = 1; i <= 5; ++i)
        column(QStringLiteral("F%1").arg(i), QStringLiteral("REAL"), QStringLiteral("s.Freq%1").arg(i),
               QStringLiteral("coalesce(round(F%1, 2), 0)").arg(i));
    // WORKZ, MRVU and the RVU column are TEXT in both tables and copied through printf('%.2f'), so
    // 1.5 becomes the text 1.50.
    for (const QString& r : {QStringLiteral("WORKZ"), QStringLiteral("MRVU"), rvu})
        column(r, QStringLiteral("TEXT"), QStringLiteral("s.") + r,
               QStringLiteral("coalesce(printf('%.2f', %1), 0)").arg(r));
    sqlite3_stmt* st = nullptr;
    // One REAL fee column per LOCATION row, read in rowid order so the column order is the same on
    // every build.
    sqlite3_prepare_v2(db, "SELECT ST, CARRIER, LOCCODE, WORK, PRACT, MALP FROM LOCATION ORDER BY rowid", -1, &st,
                       nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        const auto text = [&](int c) {
            return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)));
        };
        // A row with ST "**" becomes column NAT; any other is named ST_CARRIER_LOCCODE, so CA, 01,
        // 18 gives CA_01_18.
        const QString name =
            text(0) == QLatin1String("**") ? QStringLiteral("NAT") : text(0) + "_" + text(1) + "_" + text(2);
        // The fee uses f, the joined row with the same CODEMOD. WORKZ, the practice-expense column
        // and MRVU are weighted by WORK, PRACT and MALP, multiplied by the factor, rounded and
        // multiplied by calcflag. For example, 2, 1 and 0.1 with weights of 1 give round(3.1 *
        // 35.8228, 2) = 111.05. Literals use 15 significant digits to keep the doubles' precision.
        const QString fee = QStringLiteral("round((f.WORKZ * %1 + f.%2 * %3 + f.MRVU * %4) * %5, 2) * f.calcflag")
                                .arg(sqlite3_column_double(st, 3), 0, 'g', 15)
                                .arg(pe)
                                .arg(sqlite3_column_double(st, 4), 0, 'g', 15)
                                .arg(sqlite3_column_double(st, 5), 0, 'g', 15)
                                .arg(kLookupConvFactor, 0, 'g', 15);
        column(name, QStringLiteral("REAL"), fee, QStringLiteral("coalesce(round(%1, 2), 0)").arg(quoted(name)));
    }
    sqlite3_finalize(st);
    // CODEMOD is the last column, copied as is; both tables are indexed on it.
    column(QStringLiteral("CODEMOD"), QStringLiteral("TEXT"), QStringLiteral("s.codemod"), QStringLiteral("CODEMOD"));

    const QString list = cols.join(QStringLiteral(", "));
    // Drops and recreates the work table in main, fills it from DATA0000, then creates the table
    // in the attached schema x and copies the work table into it in rowid order. The x table needs
    // no DROP because the caller deletes that file before attaching. The x. prefix on CREATE INDEX
    // puts the index in x, where the ON table is then looked up.
    return {QStringLiteral("DROP TABLE IF EXISTS %1").arg(table),
            QStringLiteral("CREATE TABLE %1 (%2)").arg(table, defs.join(QStringLiteral(", "))),
            QStringLiteral("CREATE INDEX %1_CODEMODIndexx ON %1 (CODEMOD)").arg(table),
            QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM DATA0000 s LEFT JOIN DATA0000 f "
                           "ON f.CODEMOD = s.codemod")
                .arg(table, list, fill.join(QStringLiteral(", "))),
            QStringLiteral("CREATE TABLE x.%1 (%2)").arg(table, defs.join(QStringLiteral(", "))),
            QStringLiteral("CREATE INDEX x.%1_CODEMODIndexx ON %1 (CODEMOD)").arg(table),
            QStringLiteral("INSERT INTO x.%1 (%2) SELECT %3 FROM main.%1 ORDER BY rowid")
                .arg(table, list, copy.join(QStringLiteral(", ")))};
}

// The same two work tables and two lookup tables, each made by one INSERT ... SELECT through the C API with
// SQLite's own round, the lookup file attached.
void BM_LookupExportBareSql(benchmark::State& state)
{
    LookupFolder& f = lookupFolder();
    if (!f.ok) {
        state.SkipWithError("no sample database");
        return;
    }
    sqlite3* db = nullptr;
    sqlite3_open_v2(f.dir.filePath(QStringLiteral("kelva.mdb")).toUtf8().constData(), &db,
                    SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // Built once, before the timed loop, so only running the statements is measured; one BEGIN and
    // COMMIT wrap both tables.
    QStringList statements{QStringLiteral("BEGIN")};
    statements << tableStatements(QStringLiteral("KELVA_NonFacility"), false, db)
               << tableStatements(QStringLiteral("KELVA_Facility"), true, db) << QStringLiteral("COMMIT");
    const QString target = f.dir.filePath(QStringLiteral("bare.mdb"));
    for (auto _ : state) {
        // Deleted each iteration so that ATTACH starts from an empty file and CREATE TABLE x.…
        // does not meet the previous run's table.
        QFile::remove(target);
        run(db, QStringLiteral("ATTACH '%1' AS x").arg(target));
        for (const QString& s : statements)
            if (!run(db, s)) {
                state.SkipWithError("a statement failed");
                break;
            }
        run(db, QStringLiteral("DETACH x"));
    }
    sqlite3_close(db);
}
BENCHMARK(BM_LookupExportBareSql)->Unit(benchmark::kMillisecond);

}  // namespace
