/*
 * Opens a worksheet, a dBASE III table or a delimited text file as one table in an in-memory
 * SQLite database, so the rest of the program can read and change it with SQL; the changes go back
 * to the file on close. DriverTable::open picks the reader by driver and fills State's columns and
 * rows. State::load then creates the table, inserts the rows in one transaction, and only
 * afterwards installs temporary triggers. These call two registered functions: one checks each new
 * or changed row against what the file can hold, the other keeps the row count and notes which
 * loaded rows changed or went. close writes only when something changed, and at most once.
 */
#include "platform/jet/DriverTable.h"
#include "platform/files/filegate.h"

#include "platform/dao/jetfunctions.h"
#include "platform/jet/biff4.h"
#include "platform/jet/codepage.h"
#include "platform/jet/dbase.h"
#include "platform/jet/delimited.h"
#include "platform/jet/texttable.h"
#include "platform/jet/wk1.h"
#include "platform/jet/xlsread.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <set>
#include <sqlite3.h>

namespace jet {

namespace {

// Chooses a column's declared SQLite type in load and how rowsAfter converts its values back.
// Sheets use Any throughout.
enum class Kind { Any, Text, Number, Date, Logical };

struct Column {
    QString name;
    Kind kind = Kind::Any;
    int width = 0;  // of a text: the most characters; 0 for no limit
};

// The one table each in-memory database holds. tableName() gives it to callers.
const char* const kTable = "DriverTable";

QString nativePath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Error 3011, used for a missing sheet or file.
[[noreturn]] void notFound(const QString& object)
{
    throw dao::Error(3011, QStringLiteral("Could not find the object '%1'. Make sure the object exists and that "
                                          "you spell its name and the path name correctly.")
                               .arg(object));
}

// The file name.ext in folder, matched without regard to case.
QString findInFolder(const QString& folder, const QString& name, const QString& ext)
{
    // An empty folder name, or one that is not a folder, fails with 3044 before any search.
    const QFileInfo dir(folder);
    if (folder.isEmpty() || !dir.isDir())
        throw dao::Error(
            3044, QStringLiteral("'%1' is not a valid path: the folder does not exist.").arg(nativePath(folder)));
    // The extension is added unless already present. For example, ("Sales", "dbf") gives
    // "Sales.dbf", while "SALES.DBF" is kept as is.
    const QString wanted =
        name.endsWith(QLatin1Char('.') + ext, Qt::CaseInsensitive) ? name : name + QLatin1Char('.') + ext;
    const QDir d(dir.absoluteFilePath());
    // The exact name is tried first; failing that, every file name (hidden ones too) is compared
    // without regard to case.
    if (d.exists(wanted) && QFileInfo(d.filePath(wanted)).isFile())
        return d.filePath(wanted);
    const QStringList files = d.entryList(QDir::Files | QDir::Hidden);
    for (const QString& f : files)
        if (f.compare(wanted, Qt::CaseInsensitive) == 0)
            return d.filePath(f);
    notFound(name);
}

// Trims, strips one pair of enclosing brackets, then drops the suffix in any case. For example,
// "[Sheet1$]" with "$" gives "Sheet1", and " Data#csv" with "#csv" gives "Data".
QString withoutSuffix(QString source, const QString& suffix)
{
    source = source.trimmed();
    if (source.startsWith(QLatin1Char('[')) && source.endsWith(QLatin1Char(']')))
        source = source.mid(1, source.size() - 2);
    if (source.endsWith(suffix, Qt::CaseInsensitive))
        source.chop(suffix.size());
    return source;
}

// Any failure of the statement becomes engine error 3274.
void exec(sqlite3* db, const QString& sql)
{
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        throw dao::engineError(db, 3274);
}

}  // namespace

// Everything one open file needs: what was read, the SQLite copy, and the bookkeeping that write
// uses to decide what goes back to the file.
struct DriverTable::State {
    Driver driver = Driver::None;
    QString path;    // the file
    QString object;  // the table as the record source names it
    dao::Database db;
    std::vector<Column> columns;
    // Replaced by the file's own code page for Excel and dBASE, and fixed at 437 for WK1.
    int codepage = 1252;

    QByteArray original;  // a sheet's bytes as read
    // Cleared only for an Excel file that isn't BIFF4. checkFunction then refuses inserts, updates
    // and deletes alike with readOnlyReason.
    bool writable = true;
    QString readOnlyReason;
    DbfTable dbf;  // a dBASE table's layout and record numbers (rows emptied once loaded)

    qint64 loaded = 0;         // rows read from the file: rowids 1..loaded
    qint64 count = 0;          // rows now
    qint64 maxRows = 0;        // data rows the file can hold; 0 for no limit
    std::set<qint64> changed;  // rowids of rows read from the file and changed since
    std::set<qint64> deleted;  // ... and deleted
    // Set by eventFunction after any insert, update or delete; close writes only when it is set.
    bool dirty = false;
    bool closed = false;

    QString problem(int col, const dao::Variant& v) const;
    void load(const Rows& rows);
    RowSource rowsAfter(qint64 rowid, std::vector<qint64>* ids = nullptr) const;
    Rows allRows(std::vector<qint64>* ids = nullptr) const;
    void write();
};

namespace {

// kelva_driver_check(v1, ..., vN): fails the statement when the file cannot hold a value of the row.
void checkFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    // The user data is the State pointer given at registration in load.
    auto* s = static_cast<DriverTable::State*>(sqlite3_user_data(ctx));
    // Tested before the values, so a read-only file refuses a delete too; driver_bd calls this
    // function with no arguments.
    if (!s->writable) {
        const QByteArray msg = s->readOnlyReason.toUtf8();
        sqlite3_result_error(ctx, msg.constData(), int(msg.size()));
        return;
    }
    // Arguments come in column order, matching columns[i]. The first value with a problem fails
    // the statement with that text, since an error raised in a BEFORE trigger aborts it.
    for (int i = 0; i < argc && i < int(s->columns.size()); ++i) {
        const QString problem = s->problem(i, argVariant(argv[i]));
        if (!problem.isEmpty()) {
            const QByteArray msg = problem.toUtf8();
            sqlite3_result_error(ctx, msg.constData(), int(msg.size()));
            return;
        }
    }
    sqlite3_result_null(ctx);
}

// kelva_driver_event(kind, rowid): 0 before an insert (the row limit), 1 after it, 2 after an update,
// 3 after a delete.
void eventFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    auto* s = static_cast<DriverTable::State*>(sqlite3_user_data(ctx));
    const int kind = sqlite3_value_int(argv[0]);
    const qint64 rowid = sqlite3_value_int64(argv[1]);
    switch (kind) {
    // Checked before the insert, so a refused row never counts. For example, with maxRows 100 an
    // insert at count 99 passes and one at count 100 fails.
    case 0:
        if (s->maxRows > 0 && s->count + 1 > s->maxRows) {
            const QByteArray msg = QStringLiteral("'%1' holds at most %2 records: no more can be added.")
                                       .arg(nativePath(s->path))
                                       .arg(s->maxRows)
                                       .toUtf8();
            sqlite3_result_error(ctx, msg.constData(), int(msg.size()));
            return;
        }
        break;
    case 1:
        // Counted only after the row is really in the table.
        ++s->count;
        s->dirty = true;
        break;
    case 2:
        // Rows with rowids above loaded were added since opening and are written as new rows
        // anyway, so only loaded rows are tracked.
        if (rowid <= s->loaded)
            s->changed.insert(rowid);
        s->dirty = true;
        break;
    case 3:
        --s->count;
        // A deleted loaded row leaves changed, so write never rewrites a record it also removes. A
        // row added and then deleted simply leaves the table and is never written.
        if (rowid <= s->loaded) {
            s->deleted.insert(rowid);
            s->changed.erase(rowid);
        }
        s->dirty = true;
        break;
    default:
        break;
    }
    sqlite3_result_null(ctx);
}

}  // namespace

QString DriverTable::State::problem(int col, const dao::Variant& v) const
{
    // Null always fits. An empty result means the value fits; otherwise the result is the message
    // checkFunction raises.
    if (v.isNull())
        return {};
    const Column& c = columns[size_t(col)];
    switch (driver) {
    case Driver::Excel:
        // A single-byte code page gives at most a byte a character: only a long text needs encoding.
        if (v.type() == dao::Variant::Type::Text &&
            (v.toString().size() > kBiff4MaxLabelBytes || codepage == 65001 || codepage == 1200)) {
            // The limit is in bytes of the encoded text, so a multi-byte code page can refuse text
            // shorter than the limit in characters.
            const qsizetype n = encode(v.toString(), codepage).size();
            if (n > kBiff4MaxLabelBytes)
                return QStringLiteral(
                           "The text for the field '%1' is %2 bytes long; a worksheet cell holds at most %3.")
                    .arg(c.name)
                    .arg(n)
                    .arg(kBiff4MaxLabelBytes);
        }
        return {};
    case Driver::Lotus:
        // WK1 labels are limited in characters, not bytes.
        if (v.type() == dao::Variant::Type::Text && v.toString().size() > kWk1MaxLabel)
            return QStringLiteral("The text for the field '%1' is %2 characters long; a WK1 cell holds at most %3.")
                .arg(c.name)
                .arg(v.toString().size())
                .arg(kWk1MaxLabel);
        return {};
    case Driver::DBase: {
        // col indexes dbf.fields directly: open builds one column per field, in field order.
        const QString why = dbfValueProblem(dbf.fields[size_t(col)], v, codepage);
        return why.isEmpty() ? why
                             : QStringLiteral("The record cannot be written to '%1': %2.").arg(nativePath(path), why);
    }
    // Text files and None accept any value.
    default:
        return {};
    }
}

void DriverTable::State::load(const Rows& rows)
{
    sqlite3* h = db.handle();
    QStringList defs;
    QStringList news;
    for (const Column& c : columns) {
        QString type;
        // Any leaves the column without a type, so SQLite keeps each value as bound. By SQLite's
        // affinity rules, DATETEXT holds text, YESNO is numeric and REAL is floating point. SQLite
        // does not enforce the width in TEXT(n). NOCASE makes text comparisons ignore ASCII case.
        switch (c.kind) {
        case Kind::Any:
            break;
        case Kind::Text:
            type = c.width > 0 ? QStringLiteral(" TEXT(%1) COLLATE NOCASE").arg(c.width)
                               : QStringLiteral(" TEXT COLLATE NOCASE");
            break;
        case Kind::Number:
            type = QStringLiteral(" REAL");
            break;
        case Kind::Date:
            type = QStringLiteral(" DATETEXT");
            break;
        case Kind::Logical:
            type = QStringLiteral(" YESNO");
            break;
        }
        defs << dao::quoteIdentifier(c.name) + type;
        // The NEW.column list feeds the check function in the same order as columns.
        news << QStringLiteral("NEW.") + dao::quoteIdentifier(c.name);
    }
    exec(h, QStringLiteral("CREATE TABLE %1 (%2)").arg(QLatin1String(kTable), defs.join(QStringLiteral(", "))));

    // The file's rows go in before any trigger exists, so loading is neither checked, counted nor
    // marked dirty.
    exec(h, QStringLiteral("BEGIN"));
    sqlite3_stmt* st = nullptr;
    const QByteArray insert =
        QStringLiteral("INSERT INTO %1 VALUES (%2)")
            .arg(QLatin1String(kTable), QStringList(int(columns.size()), QStringLiteral("?")).join(QLatin1Char(',')))
            .toUtf8();
    if (sqlite3_prepare_v2(h, insert.constData(), -1, &st, nullptr) != SQLITE_OK)
        throw dao::engineError(h, 3274);
    for (const auto& row : rows) {
        sqlite3_reset(st);
        for (int i = 0; i < int(columns.size()); ++i) {
            // A short row is padded with Null; cells beyond the last column are ignored.
            const dao::Variant v = size_t(i) < row.size() ? row[size_t(i)] : dao::Variant();
            switch (v.type()) {
            case dao::Variant::Type::Null:
                sqlite3_bind_null(st, i + 1);
                break;
            case dao::Variant::Type::Long:
            // Booleans are stored as the integers 0 and 1.
            case dao::Variant::Type::Boolean:
                sqlite3_bind_int64(st, i + 1, v.toLongLong());
                break;
            case dao::Variant::Type::Double:
                sqlite3_bind_double(st, i + 1, v.toDouble());
                break;
            case dao::Variant::Type::Date: {
                // Dates are stored as ISO yyyy-MM-dd text and the time of day is dropped;
                // rowsAfter turns them back into dates.
                const QByteArray t = v.toDateTime().date().toString(Qt::ISODate).toUtf8();
                sqlite3_bind_text(st, i + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
                break;
            }
            default: {
                const QByteArray t = v.toString().toUtf8();
                sqlite3_bind_text(st, i + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            }
            }
        }
        if (sqlite3_step(st) != SQLITE_DONE) {
            const dao::Error e = dao::engineError(h, 3274);
            sqlite3_finalize(st);
            throw e;
        }
    }
    sqlite3_finalize(st);
    exec(h, QStringLiteral("COMMIT"));
    // The fresh table numbers the inserted rows 1..n in order, which is what loaded, changed and
    // deleted rely on.
    loaded = count = qint64(rows.size());

    const int flags = SQLITE_UTF8 | SQLITE_INNOCUOUS;
    // SQLITE_INNOCUOUS lets the triggers call these functions. `this` is their user data, so they
    // reach the State that owns the database.
    sqlite3_create_function_v2(h, "kelva_driver_check", -1, flags, this, checkFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(h, "kelva_driver_event", 2, flags, this, eventFunction, nullptr, nullptr, nullptr);
    const QString t = QLatin1String(kTable);
    const QString all = news.join(QStringLiteral(", "));
    // The values are checked before the row limit. The BEFORE UPDATE trigger only checks, and the
    // BEFORE DELETE trigger calls the check without values so that only a read-only file can
    // refuse it. The AFTER triggers pass the rowid, taken from OLD for updates and deletes.
    exec(h,
         QStringLiteral("CREATE TEMP TRIGGER driver_bi BEFORE INSERT ON main.%1 BEGIN SELECT kelva_driver_check(%2); "
                        "SELECT kelva_driver_event(0, 0); END")
             .arg(t, all));
    exec(h, QStringLiteral(
                "CREATE TEMP TRIGGER driver_bu BEFORE UPDATE ON main.%1 BEGIN SELECT kelva_driver_check(%2); END")
                .arg(t, all));
    exec(h,
         QStringLiteral("CREATE TEMP TRIGGER driver_bd BEFORE DELETE ON main.%1 BEGIN SELECT kelva_driver_check(); END")
             .arg(t));
    exec(h,
         QStringLiteral(
             "CREATE TEMP TRIGGER driver_ai AFTER INSERT ON main.%1 BEGIN SELECT kelva_driver_event(1, NEW.rowid); END")
             .arg(t));
    exec(h,
         QStringLiteral(
             "CREATE TEMP TRIGGER driver_au AFTER UPDATE ON main.%1 BEGIN SELECT kelva_driver_event(2, OLD.rowid); END")
             .arg(t));
    exec(h,
         QStringLiteral(
             "CREATE TEMP TRIGGER driver_ad AFTER DELETE ON main.%1 BEGIN SELECT kelva_driver_event(3, OLD.rowid); END")
             .arg(t));
}

// Returns a puller that fills one row per call and returns false at the end; rowid 0 yields every
// row. The shared_ptr finalises the statement when the last copy of the puller goes. The puller
// captures this and ids, so both must outlive it.
RowSource DriverTable::State::rowsAfter(qint64 rowid, std::vector<qint64>* ids) const
{
    sqlite3* h = db.handle();
    sqlite3_stmt* raw = nullptr;
    const QByteArray sql =
        QStringLiteral("SELECT rowid, * FROM %1 WHERE rowid > ? ORDER BY rowid").arg(QLatin1String(kTable)).toUtf8();
    if (sqlite3_prepare_v2(h, sql.constData(), -1, &raw, nullptr) != SQLITE_OK)
        throw dao::engineError(h, 3051);
    std::shared_ptr<sqlite3_stmt> st(raw, sqlite3_finalize);
    sqlite3_bind_int64(raw, 1, rowid);
    return [this, h, st, ids](std::vector<dao::Variant>& row) {
        // A step that fails (no memory for the next row) is that failure, not the end of the rows.
        const int rc = sqlite3_step(st.get());
        if (rc == SQLITE_DONE)
            return false;
        if (rc != SQLITE_ROW)
            throw dao::engineError(h, 3051);
        // ids gets each row's rowid in the same order as the rows handed out.
        if (ids)
            ids->push_back(sqlite3_column_int64(st.get(), 0));
        const int n = int(columns.size());
        row.resize(size_t(n));
        for (int i = 0; i < n; ++i) {
            // Column 0 is the rowid, so values start at column 1. Date text becomes a date again,
            // and a logical becomes true for any nonzero number.
            dao::Variant v = argVariant(sqlite3_column_value(st.get(), i + 1));
            if (!v.isNull() && columns[size_t(i)].kind == Kind::Date)
                v = dao::Variant::dateFromText(v.toString());
            else if (!v.isNull() && columns[size_t(i)].kind == Kind::Logical)
                v = dao::Variant(v.toDouble() != 0);
            row[size_t(i)] = std::move(v);
        }
        return true;
    };
}

// Pulls every row into memory; with ids given, ids[i] is rows[i]'s rowid.
Rows DriverTable::State::allRows(std::vector<qint64>* ids) const
{
    Rows rows;
    const RowSource next = rowsAfter(0, ids);
    std::vector<dao::Variant> row;
    while (next(row))
        rows.push_back(std::move(row));
    return rows;
}

void DriverTable::State::write()
{
    // With no loaded row changed or deleted, only the rows added after the loaded ones are handed
    // to the sheet writer. For example, with 10 loaded and 2 added, rowids 11 and 12 are passed
    // with first 11. Otherwise every row is passed from 1, and !appendOnly is passed as true.
    const bool appendOnly = changed.empty() && deleted.empty();
    switch (driver) {
    case Driver::Excel:
    case Driver::Lotus: {
        const RowSource rows = rowsAfter(appendOnly ? loaded : 0);
        const int first = appendOnly ? int(loaded) + 1 : 1;
        const QByteArray bytes = driver == Driver::Excel ? biff4WithRows(original, first, rows, !appendOnly, path)
                                                         : wk1WithRows(original, first, rows, !appendOnly, path);
        writeFileWhole(path, bytes);
        // Kept in step with the file just written, so a later write starts from these bytes.
        original = bytes;
        break;
    }
    case Driver::DBase: {
        std::vector<qint64> ids;
        Rows rows = allRows(&ids);
        std::vector<DbfWrite> writes;
        writes.reserve(rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            // A row added since opening is written as a new record (-1). A changed loaded row goes
            // to its record number through recordIndex[rowid - 1]. Unchanged loaded rows are not
            // written.
            if (ids[i] > loaded)
                writes.push_back({-1, std::move(rows[i])});
            else if (changed.count(ids[i]))
                writes.push_back({dbf.recordIndex[size_t(ids[i] - 1)], std::move(rows[i])});
        }
        std::vector<int> gone;
        // Deleted rowids are turned into the file's record numbers the same way.
        for (qint64 id : deleted)
            gone.push_back(dbf.recordIndex[size_t(id - 1)]);
        writeDbf(path, dbf, writes, gone);
        break;
    }
    case Driver::Text: {
        QStringList names;
        for (const Column& c : columns)
            names << c.name;
        // A text file is always written whole, names and every row.
        writeFileWhole(path, textTableBytes(names, allRows()));
        break;
    }
    case Driver::None:
        break;
    }
}

Driver driverOf(const QString& connect)
{
    // Only the first ';'-separated part is compared, trimmed and without regard to case. For
    // example, "dbase iii;" gives DBase, and any other name gives None.
    const QString name = connect.section(QLatin1Char(';'), 0, 0).trimmed();
    if (name.compare(QLatin1String("Excel 4.0"), Qt::CaseInsensitive) == 0)
        return Driver::Excel;
    if (name.compare(QLatin1String("Lotus WK1"), Qt::CaseInsensitive) == 0)
        return Driver::Lotus;
    if (name.compare(QLatin1String("dBASE III"), Qt::CaseInsensitive) == 0)
        return Driver::DBase;
    if (name.compare(QLatin1String("Text"), Qt::CaseInsensitive) == 0)
        return Driver::Text;
    return Driver::None;
}

std::unique_ptr<DriverTable> DriverTable::open(Driver driver, const QString& databaseName, const QString& recordSource)
{
    auto s = std::make_unique<State>();
    s->driver = driver;
    s->object = recordSource;
    Rows rows;
    // Fails with errFileNotFound when the name is empty or not a file. Otherwise it keeps the
    // absolute path and returns the whole file's bytes.
    auto requireFile = [&] {
        const QFileInfo fi(databaseName);
        if (databaseName.isEmpty() || !fi.isFile())
            throw dao::Error(dao::errFileNotFound,
                             QStringLiteral("Could not find file '%1'.").arg(nativePath(databaseName)));
        s->path = fi.absoluteFilePath();
        QFile f(s->path);
        if (!filegate::openForReading(f))
            throwUnreadable(s->path, f.errorString());
        return f.readAll();
    };
    // The first row supplies the header names, with at least one column even for an empty sheet,
    // and is then removed; the rest become the data rows. Sheet columns are untyped.
    auto sheetColumns = [&](Rows& cells, int width) {
        const QStringList names =
            headerNames(cells.empty() ? std::vector<dao::Variant>() : cells[0], std::max(width, 1));
        for (const QString& n : names)
            s->columns.push_back({n, Kind::Any, 0});
        if (!cells.empty())
            cells.erase(cells.begin());
        rows = std::move(cells);
    };

    switch (driver) {
    case Driver::Excel: {
        s->original = requireFile();
        const QString name = withoutSuffix(recordSource, QStringLiteral("$"));
        Workbook wb = readWorkbookBytes(s->original, s->path);
        // Without this signature, when a sheet was read, the first sheet is used whatever the
        // record source names. Otherwise the sheet is matched by name without regard to case, and
        // the last match wins.
        const bool workbook = s->original.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
        Sheet* sheet = nullptr;
        if (!workbook && !wb.sheets.empty()) {
            sheet = &wb.sheets[0];
        } else {
            for (Sheet& sh : wb.sheets)
                if (sh.name.compare(name, Qt::CaseInsensitive) == 0)
                    sheet = &sh;
        }
        if (!sheet)
            notFound(recordSource);
        s->codepage = wb.codepage;
        s->writable = isBiff4(s->original);
        // Set for every Excel file but read only when writable is false.
        s->readOnlyReason =
            QStringLiteral("'%1' is not an Excel 4.0 worksheet: it can be read, not written.").arg(nativePath(s->path));
        // One row less than the format holds, since the header takes one.
        s->maxRows = kBiff4MaxRows - 1;
        sheetColumns(sheet->rows, sheet->columns);
        break;
    }
    case Driver::Lotus: {
        s->original = requireFile();
        s->codepage = 437;
        Rows cells = readWk1(s->original, s->path);
        s->maxRows = kWk1MaxRows - 1;
        // The width comes from the first row, which sheetColumns uses as the header.
        const int width = cells.empty() ? 0 : int(cells[0].size());
        sheetColumns(cells, width);
        break;
    }
    case Driver::DBase: {
        // For dBASE and text, databaseName is the folder and the record source names the file in
        // it.
        s->path = findInFolder(databaseName, recordSource.trimmed(), QStringLiteral("dbf"));
        s->dbf = readDbf(s->path);
        s->codepage = s->dbf.codepage;
        for (const DbfField& f : s->dbf.fields) {
            switch (f.type) {
            // N and F become numbers, D dates, L logicals, and C text limited to the field's
            // width. Any other field type becomes text without a limit.
            case 'N':
            case 'F':
                s->columns.push_back({f.name, Kind::Number, 0});
                break;
            case 'D':
                s->columns.push_back({f.name, Kind::Date, 0});
                break;
            case 'L':
                s->columns.push_back({f.name, Kind::Logical, 0});
                break;
            case 'C':
                s->columns.push_back({f.name, Kind::Text, f.width});
                break;
            default:
                s->columns.push_back({f.name, Kind::Text, 0});
            }
        }
        if (s->columns.empty())
            throwUnreadable(s->path, QStringLiteral("the table has no fields"));
        // The rows move out and the vector is cleared, so the State keeps only the layout and
        // record numbers.
        rows = std::move(s->dbf.rows);
        s->dbf.rows.clear();
        break;
    }
    case Driver::Text: {
        s->path =
            findInFolder(databaseName, withoutSuffix(recordSource, QStringLiteral("#csv")), QStringLiteral("csv"));
        TextTable t = readTextTable(s->path);
        // A file without names gets a single column, F1.
        if (t.names.isEmpty())
            t.names << QStringLiteral("F1");
        for (int i = 0; i < t.names.size(); ++i)
            s->columns.push_back(
                {t.names[i], size_t(i) < t.numeric.size() && t.numeric[size_t(i)] ? Kind::Number : Kind::Text, 0});
        rows = std::move(t.rows);
        break;
    }
    case Driver::None:
        // No reader matches the connect string: error 3170.
        throw dao::Error(3170, QStringLiteral("Could not find installable ISAM."));
    }

    // The database is made only after the file was read, so a failed read leaves no database
    // behind.
    s->db = dao::CreateDatabase(QStringLiteral(":memory:"));
    s->load(rows);
    return std::unique_ptr<DriverTable>(new DriverTable(std::move(s)));
}

DriverTable::DriverTable(std::unique_ptr<State> st) : s(std::move(st)) {}

DriverTable::~DriverTable()
{
    // An open table is closed here. A failure of that write is logged as a warning and never
    // leaves the destructor.
    if (s && !s->closed) {
        try {
            close();
        } catch (...) {
            const dao::Error e = dao::trapped();
            qWarning("%s", e.what());
        }
    }
}

dao::Database& DriverTable::database()
{
    return s->db;
}

QString DriverTable::tableName() const
{
    return QLatin1String(kTable);
}

QString DriverTable::filePath() const
{
    return s->path;
}

void DriverTable::close()
{
    // A second call does nothing.
    if (s->closed)
        return;
    s->closed = true;  // a failed write is not tried again
    // A table that was only read is never written back.
    if (s->dirty)
        s->write();
}

}  // namespace jet
