/*
 * Times the session fee export in two forms, each beside a bare SQLite loop over the same query: a
 * CSV file of every column, and rows appended to the export table of a copy of the Access
 * template. Each benchmark works in its own temporary directory on a copy of the sample made by
 * sampleCopy. Each builds its query once, outside the timed loop, from sampleSession. The wrapped
 * runs go through dao recordsets and the export modules, while the bare runs prepare, step and
 * bind through the C API, so the gap between a pair is the cost of the wrapping. Each reports the
 * row count of its last iteration as the "codes" counter.
 */
#include "app/buildinfo.h"
#include "export/rules/csvlayout.h"
#include "export/rules/exportquery.h"
#include "export/session/sessioncsv.h"
#include "export/session/tableexport.h"
#include "export/session/tablefields.h"
#include "platform/controls/DataControl.h"
#include "platform/dao/Database.h"
#include "platform/dao/jetfunctions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

// The one session every benchmark here exports: its factor list and the DATA0000 table, which
// exportquery::build turns into the session-form query.
exportquery::Source sampleSession()
{
    exportquery::Source s;
    s.factors = {1.0, 1.032, 0.981, 0.8, 35.8228};
    s.sessionTable = QStringLiteral("DATA0000");
    return s;
}

// A copy of the build's sample in dir: no benchmark writes, journals or reads the build's own file in place.
QString sampleCopy(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("kelva.mdb"));
    // QFile::copy refuses an existing target, so the check skips a failing copy, and a later call
    // on the same directory returns the copy already there.
    if (!QFile::exists(path))
        QFile::copy(QStringLiteral(KELVA_SAMPLE_DB), path);
    return path;
}

// The all-columns CSV writer over the sample's codes.
void BM_SessionExportCsv(benchmark::State& state)
{
    QTemporaryDir dir;
    // The database is opened once per benchmark, outside the timed loop, so each iteration
    // measures only the query and the writing.
    dao::Database db = dao::OpenDatabase(sampleCopy(dir), QStringLiteral(";PWD=") + databasePassword());
    const db::FeeQuery q = exportquery::build(sampleSession(), exportquery::Form::Session);
    sessioncsv::ScheduleNames names;
    qint64 rows = 0;
    for (auto _ : state) {
        // Each iteration opens all.csv at the same path afresh, so files do not pile up across
        // iterations.
        exportcsv::CsvFile file(dir.filePath(QStringLiteral("all.csv")));
        dao::Recordset rs = db.OpenRecordset(q.sql, q.params);
        sessioncsv::writeAllColumns(rs, file, names, false, nullptr);
        // RecordCount is read after the writer has gone through the rows; the recordset and file
        // are then closed so no cursor or file handle carries into the next iteration.
        rows = rs.RecordCount();
        rs.Close();
        file.close();
    }
    state.counters["codes"] = double(rows);
}
BENCHMARK(BM_SessionExportCsv)->Unit(benchmark::kMillisecond);

// The same query stepped through the C API, every column's text put out with commas and CR LF.
void BM_SessionExportCsvBareLoop(benchmark::State& state)
{
    QTemporaryDir dir;
    const db::FeeQuery q = exportquery::build(sampleSession(), exportquery::Form::Session);
    const QByteArray sql = q.sql.toUtf8();
    const QByteArray sample = sampleCopy(dir).toUtf8();
    sqlite3* db = nullptr;
    // The bare loop only reads, so the copy is opened read-only.
    sqlite3_open_v2(sample.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    // The query text is the one the dao layer runs, so the functions registerJetFunctions adds
    // must be on this raw handle too, or prepare can fail on an unknown function.
    jet::registerJetFunctions(db);
    qint64 rows = 0;
    for (auto _ : state) {
        FILE* out = std::fopen(dir.filePath(QStringLiteral("bare.csv")).toUtf8().constData(), "wb");
        sqlite3_stmt* st = nullptr;
        // Preparing inside the loop times the compile step, as OpenRecordset does in the wrapped
        // run; on failure the error is reported, the file closed and the loop left.
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
            state.SkipWithError(sqlite3_errmsg(db));
            std::fclose(out);
            break;
        }
        rows = 0;
        const int columns = sqlite3_column_count(st);
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c) {
                // sqlite3_column_text gives null for a NULL value, so such a column puts out only
                // its comma; every column, the last too, is followed by a comma, so the row "A",
                // NULL, "5" becomes A,,5, and CR LF.
                if (const unsigned char* text = sqlite3_column_text(st, c))
                    std::fputs(reinterpret_cast<const char*>(text), out);
                std::fputc(',', out);
            }
            std::fputs("\r\n", out);
            ++rows;
        }
        sqlite3_finalize(st);
        std::fclose(out);
    }
    sqlite3_close(db);
    state.counters["codes"] = double(rows);
}
BENCHMARK(BM_SessionExportCsvBareLoop)->Unit(benchmark::kMillisecond);

QString templatePath()
{
    // The template export.mdb is looked for beside the build's sample.
    return QFileInfo(QStringLiteral(KELVA_SAMPLE_DB)).dir().filePath(QStringLiteral("export.mdb"));
}

// The table branch to an Access target: the template copied, its table attached through a data control and
// every code of the sample appended.
void BM_SessionExportAccess(benchmark::State& state)
{
    QTemporaryDir dir;
    dao::Database db = dao::OpenDatabase(sampleCopy(dir), QStringLiteral(";PWD=") + databasePassword());
    const db::FeeQuery q = exportquery::build(sampleSession(), exportquery::Form::Session);
    qint64 rows = 0;
    for (auto _ : state) {
        const QString file = dir.filePath(QStringLiteral("fees.mdb"));
        // QFile::copy will not overwrite, so the old target is removed first; each iteration then
        // appends into a fresh template copy.
        QFile::remove(file);
        QFile::copy(templatePath(), file);
        platform::DataControl data;
        data.setConnect(QStringLiteral("Access"));
        data.setDatabaseName(file);
        data.setRecordSource(QStringLiteral("export"));
        // Refresh applies the connect, file and record source set just above and opens the export
        // table, whose database and recordset appendRows receives.
        data.Refresh();
        dao::Recordset rs = db.OpenRecordset(q.sql, q.params);
        tableexport::appendRows(rs, data.Database(), data.Recordset(), {true, false, false}, nullptr);
        rows = rs.RecordCount();
        rs.Close();
        data.Recordset().Close();
        // Clearing the three properties and refreshing leaves the control with no target before
        // the next iteration removes and recopies fees.mdb.
        data.setConnect(QString());
        data.setDatabaseName(QString());
        data.setRecordSource(QString());
        data.Refresh();
    }
    state.counters["codes"] = double(rows);
}
BENCHMARK(BM_SessionExportAccess)->Unit(benchmark::kMillisecond);

// The same query stepped through the C API, its rows inserted into a copy of the template by one prepared
// INSERT in one transaction, the values converted as the field table says.
void BM_SessionExportAccessBareLoop(benchmark::State& state)
{
    QTemporaryDir dir;
    const db::FeeQuery q = exportquery::build(sampleSession(), exportquery::Form::Session);
    QStringList targets, marks, sources;
    // Three parallel lists from the field table: the quoted target column, one placeholder and the
    // source column name for each field, in the same order.
    for (const tablefields::Field& f : tablefields::fields()) {
        targets << dao::quoteIdentifier(tablefields::targetName(f, true));
        marks << QStringLiteral("?");
        sources << QString::fromLatin1(f.source);
    }
    // With two fields this reads INSERT INTO export (a,b) VALUES (?,?), the names as
    // quoteIdentifier writes them.
    const QByteArray insert = (QStringLiteral("INSERT INTO export (") + targets.join(',') +
                               QStringLiteral(") VALUES (") + marks.join(',') + QLatin1Char(')'))
                                  .toUtf8();
    const QByteArray select = q.sql.toUtf8();
    const QByteArray sample = sampleCopy(dir).toUtf8();
    qint64 rows = 0;
    for (auto _ : state) {
        const QString file = dir.filePath(QStringLiteral("bare.mdb"));
        QFile::remove(file);
        QFile::copy(templatePath(), file);
        sqlite3* in = nullptr;
        sqlite3* out = nullptr;
        sqlite3_open_v2(sample.constData(), &in, SQLITE_OPEN_READONLY, nullptr);
        // The target copy is opened read-write, since the inserts go into it.
        sqlite3_open(file.toUtf8().constData(), &out);
        jet::registerJetFunctions(in);
        sqlite3_stmt* s = nullptr;
        sqlite3_stmt* ins = nullptr;
        sqlite3_prepare_v2(in, select.constData(), -1, &s, nullptr);
        sqlite3_prepare_v2(out, insert.constData(), -1, &ins, nullptr);
        std::vector<int> columns;
        // For each source name the first select column matching it without regard to case is
        // taken, so columns[i] feeds placeholder i+1; a name with no matching column adds no
        // entry.
        for (const QString& source : sources)
            for (int c = 0; c < sqlite3_column_count(s); ++c)
                if (source.compare(QString::fromUtf8(sqlite3_column_name(s, c)), Qt::CaseInsensitive) == 0) {
                    columns.push_back(c);
                    break;
                }
        // One transaction around all inserts, so the rows are committed together at COMMIT rather
        // than each on its own.
        sqlite3_exec(out, "BEGIN", nullptr, nullptr, nullptr);
        rows = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
            for (std::size_t i = 0; i < columns.size(); ++i) {
                const int c = columns[i];
                // Values are bound by storage class: NULL stays null, text is copied with
                // SQLITE_TRANSIENT because column text is valid only until the next step, and
                // anything else, integers included, is bound as a double.
                if (sqlite3_column_type(s, c) == SQLITE_NULL)
                    sqlite3_bind_null(ins, int(i) + 1);
                else if (sqlite3_column_type(s, c) == SQLITE_TEXT)
                    sqlite3_bind_text(ins, int(i) + 1, reinterpret_cast<const char*>(sqlite3_column_text(s, c)), -1,
                                      SQLITE_TRANSIENT);
                else
                    sqlite3_bind_double(ins, int(i) + 1, sqlite3_column_double(s, c));
            }
            sqlite3_step(ins);
            // Reset lets the same INSERT run for the next row; its bindings stay and are
            // overwritten by the next row's values.
            sqlite3_reset(ins);
            ++rows;
        }
        sqlite3_exec(out, "COMMIT", nullptr, nullptr, nullptr);
        // Both statements are finalized before their connections are closed.
        sqlite3_finalize(ins);
        sqlite3_finalize(s);
        sqlite3_close(out);
        sqlite3_close(in);
    }
    state.counters["codes"] = double(rows);
}
BENCHMARK(BM_SessionExportAccessBareLoop)->Unit(benchmark::kMillisecond);

}  // namespace
