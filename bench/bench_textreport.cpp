/*
 * Times the text report's page count, with every row laid out, against counting the same query's
 * rows through the C API. The sample is copied once into a temporary directory held for the
 * process by reportData. Each benchmark opens that copy itself and builds the query from kFactors.
 */
#include "app/buildinfo.h"
#include "platform/dao/Database.h"
#include "platform/dao/Recordset.h"
#include "reports/reportitems.h"
#include "reports/textreport.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

// The text report's query over every sample code (DATA0000), as layout 7 prints it: the recordset read to
// its end and the pages counted, each row laid out into its lines (code, description and three amounts), against
// the same statement stepped through the SQLite C API.
struct ReportData {
    QTemporaryDir dir;
    QString path;
    bool ok = false;
    ReportData()
    {
        path = dir.filePath("kelva.mdb");
        // ok is true only if the copy succeeded; both benchmarks skip otherwise.
        ok = QFile::copy(QStringLiteral(KELVA_SAMPLE_DB), path);
    }
};

ReportData& reportData()
{
    static ReportData data;
    return data;
}

const db::FeeFactors kFactors{1.0, 1.003, 0.967, 1.2, 37.3374};

QString query()
{
    return reports::reportQuery(QStringLiteral("DATA0000"), false, false, kFactors);
}

void BM_TextReportCount(benchmark::State& state)
{
    if (!reportData().ok) {
        state.SkipWithError("no sample database");
        return;
    }
    dao::Database db = dao::OpenDatabase(reportData().path, QStringLiteral(";PWD=") + databasePassword());
    const QString sql = query();
    // Report item numbers in column order; item 1 is read from the DESC column, the others from
    // the name reportItemText gives.
    const std::vector<int> items = {0, 1, 2, 5, 12};
    // The description width is derived from a 90-column line less the widths of the items.
    const int descWidth = reports::descriptionWidth(90, reports::widthSum(items));
    // Column starts depend only on the items and width, so they are computed once outside the
    // loop.
    const std::vector<int> starts = reports::columnStarts(items, descWidth);
    for (auto _ : state) {
        // The two parameters bound the code range; every code of the sample falls between "00000"
        // and "ZZZZZZ".
        dao::Recordset rs = db.OpenRecordset(sql, {QStringLiteral("00000"), QStringLiteral("ZZZZZZ")});
        std::vector<int> rowLines;
        for (; !rs.EOF(); rs.MoveNext()) {
            QStringList texts;
            for (std::size_t k = 0; k < items.size(); ++k) {
                const QString column = items[k] == 1 ? QStringLiteral("DESC") : reports::reportItemText(items[k]);
                // The last item is flagged so columnText can treat the final column apart.
                texts << reports::columnText(items[k], rs[column].Value(), descWidth, k + 1 == items.size());
            }
            // Each row contributes its line count; pageCount then splits these into pages of 52
            // lines.
            rowLines.push_back(reports::lineCount(starts, texts));
        }
        benchmark::DoNotOptimize(reports::pageCount(rowLines, 52));
    }
}
BENCHMARK(BM_TextReportCount)->Unit(benchmark::kMillisecond);

void BM_TextReportQueryBareSql(benchmark::State& state)
{
    if (!reportData().ok) {
        state.SkipWithError("no sample database");
        return;
    }
    dao::Database db = dao::OpenDatabase(reportData().path, QStringLiteral(";PWD=") + databasePassword());
    const QByteArray sql = query().toUtf8();
    for (auto _ : state) {
        sqlite3_stmt* s = nullptr;
        // Prepared in every iteration, as OpenRecordset prepares in the wrapped run.
        if (sqlite3_prepare_v2(db.handle(), sql.constData(), -1, &s, nullptr) != SQLITE_OK) {
            state.SkipWithError(sqlite3_errmsg(db.handle()));
            return;
        }
        sqlite3_bind_text(s, 1, "00000", -1, SQLITE_STATIC);
        sqlite3_bind_text(s, 2, "ZZZZZZ", -1, SQLITE_STATIC);
        qint64 rows = 0;
        while (sqlite3_step(s) == SQLITE_ROW)
            ++rows;
        sqlite3_finalize(s);
        // Each row counts as one line, so pageCount gets input of the same length without the
        // layout work.
        benchmark::DoNotOptimize(reports::pageCount(std::vector<int>(static_cast<std::size_t>(rows), 1), 52));
    }
}
BENCHMARK(BM_TextReportQueryBareSql)->Unit(benchmark::kMillisecond);

}  // namespace
