/*
 * Loads a query's or table's rows into memory and lets callers move, find, read and write them,
 * writing each change to the SQLite table at once. RecordsetData::load reads the whole result
 * inside one ReadScope into a chunked CellStore, with a hidden rowid kept as the last stored
 * column when the rows come from one table. The `order` vector maps positions to stored row
 * indexes, and a stored index is what Bookmark returns. Edit or AddNew, then Field::setValue, then
 * Update form one edit: values are converted into `buffer` and marked in `dirty`, and Update
 * writes them with a statement cached per set of assigned columns. Rows added this way are queued
 * in `unread` and read back from the table on first use, and observers are told of moves, writes,
 * deletions and re-reads.
 */
#include "Recordset.h"

#include "Connection.h"
#include "ReadOnlyOpening.h"
#include "RecordsetData.h"
#include "jetfunctions.h"

#include <QRegularExpression>

#include <charconv>
#include <cmath>
#include <cstring>
#include <mutex>

namespace dao {

namespace {

// The alias the rowid is read under; load finds the rowid column by this exact name, so a result
// column of the same name would be taken for it.
const char* kRowidName = "kelva_rowid__";

Error noCurrent()
{
    return Error(errNoCurrentRecord, QStringLiteral("No current record."));
}

// A null C string, as SQLite returns for a column with no name or table, becomes an empty QString.
QString text(const char* s)
{
    return s ? QString::fromUtf8(s) : QString();
}

// Statement text without its quoted parts, for looking at its keywords.
QString withoutLiterals(const QString& sql)
{
    // Single-quoted strings, bracketed names and double-quoted names; doubled quotes inside a
    // literal stay part of it.
    static const QRegularExpression quoted(QStringLiteral(R"('(?:[^']|'')*'|\[[^\]]*\]|"(?:[^"]|"")*")"));
    // Each quoted span becomes as many 'x' as it had characters, so every offset found in the
    // result points at the same place in `sql`; for example "SELECT 'a,b' FROM t" becomes "SELECT
    // xxxxx FROM t".
    QString s = sql;
    for (auto it = quoted.globalMatch(sql); it.hasNext();) {
        const auto m = it.next();
        s.replace(m.capturedStart(), m.capturedLength(), QString(m.capturedLength(), QLatin1Char('x')));
    }
    return s;
}

// The rowid goes first in the select list, so an ORDER BY by column number must count one more.
QString shiftOrderNumbers(const QString& sql)
{
    // The pattern needs whitespace after BY, so the end of its last match is where the sort items
    // begin.
    static const QRegularExpression orderBy(QStringLiteral(R"(\bORDER\s+BY\s)"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression number(QStringLiteral(R"(^(\s*)(\d+)(\s+(?:ASC|DESC))?(\s*;?\s*)$)"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QString plain = withoutLiterals(sql);
    if (plain.size() != sql.size())
        return sql;  // literals changed the length: leave the text alone
    int at = -1;
    // Only the last ORDER BY counts, since that is the one that sorts the outer result.
    for (auto it = orderBy.globalMatch(plain); it.hasNext();)
        at = int(it.next().capturedEnd());
    // A ')' after the ORDER BY means it sits inside a subquery or sorts by an expression, so
    // nothing is renumbered.
    if (at < 0 || plain.indexOf(QLatin1Char(')'), at) >= 0)
        return sql;
    // Example: "SELECT a, b FROM t ORDER BY 2 DESC, a" gives the items " 2 DESC" and " a"; only
    // the first matches and becomes " 3 DESC", because the rowid pushes b to the third column.
    QStringList items = sql.mid(at).split(QLatin1Char(','));
    bool changed = false;
    for (QString& item : items) {
        const auto m = number.match(item);
        if (m.hasMatch()) {
            item = m.captured(1) + QString::number(m.captured(2).toInt() + 1) + m.captured(3) + m.captured(4);
            changed = true;
        }
    }
    return changed ? sql.left(at) + items.join(QLatin1Char(',')) : sql;
}

// Text that starts with one of these keywords is run as a statement; anything else is taken as a
// table name.
bool isQueryText(const QString& s)
{
    static const QRegularExpression re(QStringLiteral(R"(^\s*(SELECT|WITH|VALUES|PRAGMA)\b)"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(s).hasMatch();
}

}  // namespace

// ---- RecordsetData ----

void RecordsetData::open(const Database& database, const QString& src, const std::vector<Variant>& p)
{
    // The source and parameters are kept so that Requery and Reread can load again; load throws
    // when the statement fails.
    db = database;
    source = src;
    params = p;
    load();
}

void RecordsetData::requireOpen() const
{
    // A closed recordset, or one whose database has no connection, refuses every call that goes
    // through here.
    if (closed || !db.c)
        throw Error(3420, QStringLiteral("Object invalid or no longer set."));
}

void RecordsetData::requireCurrent() const
{
    // Checked in this order: open, then a current row that was not just deleted, then a position
    // inside 0..count()-1 (not BOF or EOF).
    requireOpen();
    if (deletedCurrent)
        throw Error(3167, QStringLiteral("Record is deleted."));
    if (pos < 0 || pos >= count())
        throw noCurrent();
}

void RecordsetData::requireUpdatable() const
{
    requireOpen();
    // Writing needs rows from one table, its rowid among the stored columns and a connection that
    // may write.
    if (table.isEmpty() || !hasRowid || db.c->readOnly)
        throw Error(errNotUpdatable, QStringLiteral("Cannot update. Database or object is read-only."));
}

void RecordsetData::requireSameRow(quint32 stored) const
{
    // Asks the connection whether the table's rowid was reused since this recordset knew the row:
    // for a row this recordset inserted, the mark is the connection's event count taken at its
    // insert; otherwise it is `readAt`, which load took before reading.
    const qint64 id = rowid(stored);
    const auto it = added.find(id);
    if (db.c->reusedSince(table, id, it != added.end() ? it->second : readAt))
        throw Error(errRecordDeleted, QStringLiteral("Record is deleted."));
}

void RecordsetData::requireRowFound() const
{
    // sqlite3_changes64 counts the rows the last UPDATE or DELETE on the connection touched; 0
    // means no row had that rowid any more.
    if (sqlite3_changes64(db.c->db) == 0)
        throw Error(errRecordDeleted, QStringLiteral("Record is deleted."));
}

void RecordsetData::finalizeStatements() noexcept
{
    // Both caches and the read-back statement must be finalized before load reads again or Close
    // drops the connection.
    for (auto* cache : {&inserts, &updates}) {
        for (const auto& [shape, st] : *cache)
            sqlite3_finalize(st);
        cache->clear();
    }
    sqlite3_finalize(readBackStmt);
    readBackStmt = nullptr;
}

// The new statement is stored under the current `dirty` pattern, so a later write that assigns the
// same columns can reuse it.
sqlite3_stmt* RecordsetData::prepare(std::unordered_map<std::vector<bool>, sqlite3_stmt*>& cache, const QString& sql)
{
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* st = nullptr;
    const int rc =
        sqlite3_prepare_v3(db.c->db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &st, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(st);
        db.c->fail(rc);
    }
    cache.emplace(dirty, st);
    return st;
}

void RecordsetData::readBack(quint32 stored) const
{
    // `unread` stays sorted because added rows get rising stored indexes and are appended in that
    // order, which lower_bound relies on.
    const auto it = std::lower_bound(unread.begin(), unread.end(), stored);
    if (it == unread.end() || *it != stored)
        return;
    // The recordset is never const itself: only its readers are.
    RecordsetData& self = const_cast<RecordsetData&>(*this);
    // The row leaves the queue before it is read, so it is read back at most once even when the
    // read finds nothing or fails.
    self.unread.erase(self.unread.begin() + (it - unread.begin()));
    if (closed || !db.c)
        return;
    std::vector<int> readIdx;
    QStringList readCols;
    for (int k = 0; k < int(cols.size()); ++k)
        if (!cols[k].originColumn.isEmpty()) {
            // Only columns that come straight from a table column can be read back; computed ones
            // keep what the recordset holds.
            readCols << quoteIdentifier(cols[k].originColumn);
            readIdx.push_back(k);
        }
    if (readIdx.empty())
        return;
    sqlite3* h = db.c->db;
    // The statement is built once per load: the column list cannot change until load runs again,
    // and load finalizes it.
    if (!readBackStmt) {
        const QByteArray sql = QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?")
                                   .arg(readCols.join(QStringLiteral(", ")), quoteIdentifier(table))
                                   .toUtf8();
        if (sqlite3_prepare_v3(h, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &self.readBackStmt,
                               nullptr) != SQLITE_OK) {
            sqlite3_finalize(self.readBackStmt);
            self.readBackStmt = nullptr;
            return;  // the row keeps the values written
        }
    }
    sqlite3_stmt* st = readBackStmt;
    noteStatement();
    sqlite3_bind_int64(st, 1, rowid(stored));
    // A row that is gone, or that no longer matches the rowid, keeps the values it was written
    // with.
    if (sqlite3_step(st) == SQLITE_ROW)
        for (std::size_t u = 0; u < readIdx.size(); ++u)
            self.put(stored, readIdx[u], columnVariant(st, int(u)));
    sqlite3_reset(st);
}

void RecordsetData::readBackAll()
{
    // Each readBack removes the front entry, so the loop ends once every added row has been read.
    while (!unread.empty())
        readBack(unread.front());
}

void RecordsetData::load()
{
    requireOpen();
    Connection& conn = *db.c;
    // The ReadScope holds one state of the file until load returns, so the column definitions and
    // the rows agree.
    const ReadScope oneState(conn);  // the rows and their columns' definitions of one state of the file
    finalizeStatements();
    // Every piece of state from an earlier load is dropped, so positions and bookmarks from before
    // do not carry over.
    unread.clear();
    cols.clear();
    store.reset(0);
    order.clear();
    table.clear();
    hasRowid = false;
    mode = Mode::None;
    deletedCurrent = false;
    lastModified = -1;
    added.clear();

    const QString trimmed = source.trimmed();
    QString sql;
    QString tableName;
    if (!isQueryText(trimmed)) {
        tableName = trimmed;
        // "[Order Details]" becomes Order Details, and "a""b" in double quotes becomes a"b.
        if (tableName.size() > 1 && tableName.startsWith(QLatin1Char('[')) && tableName.endsWith(QLatin1Char(']')))
            tableName = tableName.mid(1, tableName.size() - 2);
        else if (tableName.size() > 1 && tableName.startsWith(QLatin1Char('"')) && tableName.endsWith(QLatin1Char('"')))
            tableName = tableName.mid(1, tableName.size() - 2).replace(QLatin1String("\"\""), QLatin1String("\""));
        // Without a table, the rows are read without a rowid and the recordset cannot be written.
        if (!db.hasTable(tableName)) {
            // A view, or no such thing: read it as a query and let SQLite report what is wrong.
            sql = QStringLiteral("SELECT * FROM %1").arg(quoteIdentifier(tableName));
            tableName.clear();
        } else {
            // Over a table the rowid comes last in the select list, so the table's own column
            // numbers stay the same.
            sql = QStringLiteral("SELECT *, rowid AS %1 FROM %2")
                      .arg(QLatin1String(kRowidName), quoteIdentifier(tableName));
        }
    } else {
        sql = translateSql(trimmed);
    }

    auto prepare = [&](const QString& text, sqlite3_stmt** out) {
        const QByteArray utf8 = text.toUtf8();
        return sqlite3_prepare_v2(conn.db, utf8.constData(), int(utf8.size()), out, nullptr);
    };

    sqlite3_stmt* s = nullptr;
    int rc = prepare(sql, &s);
    if (rc != SQLITE_OK) {
        const Error e = sqliteError(conn.db, sqlite3_extended_errcode(conn.db));
        sqlite3_finalize(s);
        throw e;
    }
    if (!s)
        throw Error(3001, QStringLiteral("Invalid argument."));

    if (tableName.isEmpty()) {
        // A query over one table can write that table's rows: add its rowid to what it reads.
        QString only;
        // Computed columns, which have no table, are skipped; columns from two different tables
        // make the query read-only.
        bool single = true;
        for (int i = 0; i < sqlite3_column_count(s); ++i) {
            const QString t = text(sqlite3_column_table_name(s, i));
            if (t.isEmpty())
                continue;
            if (only.isEmpty())
                only = t;
            else if (only.compare(t, Qt::CaseInsensitive) != 0)
                single = false;
        }
        static const QRegularExpression grouped(QStringLiteral(R"(\b(DISTINCT|GROUP\s+BY|UNION|INTERSECT|EXCEPT)\b)"),
                                                QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression selectHead(QStringLiteral(R"(^\s*SELECT\s+)"),
                                                   QRegularExpression::CaseInsensitiveOption);
        const auto head = selectHead.match(sql);
        // DISTINCT, grouping and set operations merge rows, so such a row stands for no single
        // table row and gets no rowid.
        if (single && !only.isEmpty() && head.hasMatch() && !grouped.match(withoutLiterals(sql)).hasMatch() &&
            db.hasTable(only)) {
            // The qualified form is tried first; the bare rowid is tried next, for example when
            // the FROM clause gives the table an alias. If neither prepares, the original
            // statement is kept and the rows cannot be written.
            for (const QString& rowidRef :
                 {quoteIdentifier(only) + QStringLiteral(".rowid"), QStringLiteral("rowid")}) {
                QString withRowid = shiftOrderNumbers(sql);
                withRowid.insert(head.capturedEnd(),
                                 QStringLiteral("%1 AS %2, ").arg(rowidRef, QLatin1String(kRowidName)));
                sqlite3_stmt* s2 = nullptr;
                if (prepare(withRowid, &s2) == SQLITE_OK && s2) {
                    sqlite3_finalize(s);
                    s = s2;
                    tableName = only;
                    break;
                }
                sqlite3_finalize(s2);
            }
        }
    }

    // The rowid comes first in a query we changed, last over a table; either way it is stored last.
    const int n = sqlite3_column_count(s);
    // Stays -1 when no rowid was added, which leaves hasRowid false.
    int rowidCol = -1;
    if (!tableName.isEmpty())
        for (int i = 0; i < n; ++i)
            if (qstrcmp(sqlite3_column_name(s, i), kRowidName) == 0)
                rowidCol = i;
    hasRowid = rowidCol >= 0;
    table = hasRowid ? tableName : QString();
    if (hasRowid)
        readAt = conn.watch(table);  // before reading: a row inserted from here on is newer than ours
    std::vector<int> from;
    for (int i = 0; i < n; ++i) {
        if (i == rowidCol)
            continue;
        Column col;
        col.name = text(sqlite3_column_name(s, i));
        const QString t = text(sqlite3_column_table_name(s, i));
        const char* decl = sqlite3_column_decltype(s, i);
        // A declared type gives the column its kind; an expression has none and starts out as Text
        // of size 255 until the pass after the rows are read.
        if (decl) {
            col.def = fieldFromDeclared(col.name, QString::fromUtf8(decl));
            col.typed = true;
        } else {
            col.def.name = col.name;
            col.def.type = FieldType::Text;
            col.def.size = 255;
        }
        // A column is editable only when it comes from the table that holds the rowid, names a
        // real column of it, and the connection may write.
        if (hasRowid && !t.isEmpty() && t.compare(table, Qt::CaseInsensitive) == 0) {
            col.originColumn = text(sqlite3_column_origin_name(s, i));
            col.editable = !col.originColumn.isEmpty() && !conn.readOnly;
        }
        cols.push_back(col);
        from.push_back(i);
    }
    // `from` maps each stored column to its statement column; putting the rowid last lets Update
    // and rowid() find it at width - 1.
    if (hasRowid)
        from.push_back(rowidCol);
    width = int(from.size());

    try {
        rc = SQLITE_OK;
        // Parameters beyond the statement's placeholder count are ignored, and unfilled
        // placeholders stay NULL. Long and Boolean bind as integers, and every other kind, dates
        // included, binds as its text.
        for (std::size_t k = 0; k < params.size() && int(k) < sqlite3_bind_parameter_count(s); ++k) {
            const Variant& v = params[k];
            switch (v.type()) {
            case Variant::Type::Null:
                sqlite3_bind_null(s, int(k) + 1);
                break;
            case Variant::Type::Long:
            case Variant::Type::Boolean:
                sqlite3_bind_int64(s, int(k) + 1, v.toLongLong());
                break;
            case Variant::Type::Double:
                sqlite3_bind_double(s, int(k) + 1, v.toDouble());
                break;
            default: {
                const QByteArray b = v.toString().toUtf8();
                sqlite3_bind_text(s, int(k) + 1, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            }
            }
        }
        noteStatement();
        store.reset(width);
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            // addRow(false) leaves the type bytes unset; the loop below writes every one of them.
            const quint32 row = store.addRow(false);
            Payload* p = store.payloads(row);
            quint8* t = store.types(row);
            for (int k = 0; k < width; ++k) {
                const int i = from[k];
                const int type = sqlite3_column_type(s, i);
                t[k] = quint8(type);
                switch (type) {
                case SQLITE_INTEGER:
                    p[k].i = sqlite3_column_int64(s, i);
                    break;
                case SQLITE_FLOAT:
                    p[k].d = sqlite3_column_double(s, i);
                    break;
                // For NULL only the type is recorded; the payload is never read for it.
                case SQLITE_NULL:
                    break;
                default: {
                    // Blobs fall in here as well and are stored as text of their bytes;
                    // sqlite3_column_bytes is read after sqlite3_column_text so it gives the
                    // length of that text.
                    const char* txt = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
                    p[k] = store.text(txt, quint32(sqlite3_column_bytes(s, i)));
                    t[k] = SQLITE_TEXT;
                }
                }
            }
            order.push_back(row);
        }
        if (rc != SQLITE_DONE)
            throw sqliteError(conn.db, sqlite3_extended_errcode(conn.db));
    } catch (...) {
        // The statement is finalized on every failure, including a store that runs out of memory,
        // before the error goes on.
        sqlite3_finalize(s);
        throw;
    }
    sqlite3_finalize(s);

    // A computed column takes its kind from its first value.
    for (int k = 0; k < int(cols.size()); ++k) {
        Column& col = cols[k];
        if (col.typed)
            continue;
        // Right after a load, stored index r is also position r, so store.get can be indexed by
        // position here. For example, a column whose first non-null value is 3.5 becomes Double
        // with size 0.
        for (quint32 r = 0; r < order.size(); ++r) {
            const quint8 t = store.get(r, k).type;
            if (t == SQLITE_NULL)
                continue;
            col.def.type = t == SQLITE_INTEGER ? FieldType::Long
                           : t == SQLITE_FLOAT ? FieldType::Double
                                               : FieldType::Text;
            col.def.size = t == SQLITE_TEXT ? 255 : 0;
            break;
        }
    }

    // The fields are built again for each load, each one pointing back at this recordset and its
    // column index.
    fields.assign(cols.size(), Field());
    for (int k = 0; k < int(cols.size()); ++k) {
        fields[k].rs = this;
        fields[k].col = k;
    }
    buffer.assign(cols.size(), Variant());
    dirty.assign(cols.size(), false);
    // Rows start on the first row; an empty result starts at -1, which is BOF and EOF at once.
    pos = order.empty() ? -1 : 0;
}

Variant RecordsetData::value(quint32 stored, int col) const
{
    const Cell c = cellAt(stored, col);
    const FieldType kind = cols[col].def.type;
    switch (c.type) {
    case SQLITE_INTEGER:
        // A Yes/No column answers with a bool whatever number is stored, so -1 and 1 both read as
        // true.
        if (kind == FieldType::YesNo)
            return Variant(c.v.i != 0);
        return Variant(qint64(c.v.i));
    case SQLITE_FLOAT:
        if (kind == FieldType::YesNo)
            return Variant(c.v.d != 0);
        return Variant(c.v.d);
    case SQLITE_TEXT: {
        QString s = QString::fromUtf8(store.textData(c.v), qsizetype(c.v.t.len));
        // Text in a Date column is parsed into a date; empty text stays an empty string.
        if (kind == FieldType::Date && !s.isEmpty())
            return Variant::dateFromText(s);
        return Variant(std::move(s));
    }
    default:
        return {};
    }
}

void RecordsetData::put(quint32 stored, int col, const Variant& v)
{
    Cell c{};
    switch (v.type()) {
    case Variant::Type::Null:
        c.type = SQLITE_NULL;
        break;
    case Variant::Type::Long:
    case Variant::Type::Boolean:
        c.type = SQLITE_INTEGER;
        c.v.i = v.toLongLong();
        break;
    case Variant::Type::Double:
        c.type = SQLITE_FLOAT;
        c.v.d = v.toDouble();
        break;
    // Dates and any other kind are stored as their UTF-8 text, which value parses back for a Date
    // column.
    default: {
        const QByteArray b = v.toString().toUtf8();
        c.type = SQLITE_TEXT;
        c.v = store.text(b.constData(), quint32(b.size()));
    }
    }
    store.set(stored, col, c);
}

namespace {

// Chunks of closed recordsets, ready for the next one.
std::mutex gSpareMutex;
// Chunks handed back on reset wait here for the next store to use; the mutex guards this list
// because recordsets on several threads share it.
std::vector<std::unique_ptr<char[]>> gSpare;
constexpr std::size_t kSpareLimit = 48;  // 24 MiB

std::unique_ptr<char[]> takeChunk()
{
    {
        // The lock is held only while one chunk is taken; a new one is allocated outside it.
        std::lock_guard lock(gSpareMutex);
        if (!gSpare.empty()) {
            auto c = std::move(gSpare.back());
            gSpare.pop_back();
            return c;
        }
    }
    // The new chunk is left uninitialised, so a row's cells must be written before they are read.
    return std::make_unique_for_overwrite<char[]>(CellStore::kChunkBytes);
}

void giveChunks(std::vector<std::unique_ptr<char[]>>& chunks)
{
    std::lock_guard lock(gSpareMutex);
    // Chunks beyond the limit are not kept: they are freed when `chunks` is cleared.
    for (auto& c : chunks)
        if (gSpare.size() < kSpareLimit)
            gSpare.push_back(std::move(c));
    chunks.clear();
}

}  // namespace

void CellStore::reset(int width)
{
    // Every chunk goes back to the pool, so the old rows are gone once reset returns.
    giveChunks(chunks);
    w = width;
    n = 0;
    // A row wider than a chunk (over 58,000 columns) cannot occur: SQLite allows 2,000.
    perChunk = quint32(std::max<std::size_t>(1, kChunkBytes / (std::size_t(std::max(w, 1)) * (sizeof(Payload) + 1))));
    blocks.clear();
    // Marking the current block as full makes the first text allocate a block.
    used = kBlock;
}

quint32 CellStore::addRow(bool clear)
{
    // A new chunk is taken on rows 0, perChunk, 2*perChunk and so on.
    if (n % perChunk == 0)
        chunks.push_back(takeChunk());
    if (clear)
        std::memset(types(n), SQLITE_NULL, std::size_t(w));
    return n++;
}

Payload CellStore::text(const char* data, quint32 len)
{
    Payload p;
    p.t.len = len;
    p.t.off = 0;
    // Empty text takes no space and keeps offset 0.
    if (len == 0)
        return p;
    const bool own = len > kBlock / 4;  // a long text gets a block of its own
    if (own || len > kBlock - used) {
        // With at most 4096 blocks the block index fits the 12 bits above the 20-bit offset in a
        // quint32.
        if (blocks.size() >= 4096)
            throw Error(7, QStringLiteral("Out of memory"));
        blocks.push_back(std::make_unique_for_overwrite<char[]>(own ? std::max<quint32>(len, 1) : kBlock));
        used = 0;
    }
    std::memcpy(blocks.back().get() + used, data, len);
    // The block index sits above bit 20 and the offset within the block in the low 20 bits.
    p.t.off = quint32(blocks.size() - 1) << 20 | used;
    // A block of its own is marked full, so the next text starts a fresh block rather than writing
    // after it.
    used = own ? kBlock : used + len;
    return p;
}

namespace {

Error overflowError()
{
    return Error(errOverflow, QString::fromLatin1(kOverflowText));
}

// Characters as SQLite's length() counts them: a pair of surrogates is one.
qsizetype characters(const QString& s)
{
    // Example: "😀abcd" is 6 UTF-16 units but 5 characters, so it fits a Text field of size 5.
    qsizetype n = s.size();
    for (const QChar c : s)
        if (c.isLowSurrogate())
            --n;
    return n;
}

// A number text beyond a double's range ("1e309"): SQLite reads it as infinity, which no column holds;
// one below it ("1e-400") is 0, as SQLite reads it.
bool outOfRangeNumber(const QString& s, double* x)
{
    // Characters outside Latin-1 become '?', so such a text fails to parse and is refused as a
    // conversion error.
    const QByteArray b = s.toLatin1();
    const char* p = b.constData();
    const char* end = p + b.size();
    // The sign is skipped because std::from_chars accepts a leading '-' but not a '+', and it does
    // not matter for the range test.
    if (p != end && (*p == '+' || *p == '-'))
        ++p;
    double v = 0;
    const auto r = std::from_chars(p, end, v, std::chars_format::general);
    // from_chars reports result_out_of_range for a magnitude too large and for one too small;
    // texts that are not wholly a number, or are in range, are left to the caller.
    if (r.ec != std::errc::result_out_of_range || r.ptr != end)
        return false;
    // The sign of the exponent tells the two cases apart: "1e-400" is tiny and becomes 0, while
    // "1e309" throws.
    const bool tiny = b.contains("e-") || b.contains("E-");
    if (!tiny)
        throw overflowError();
    *x = 0;
    return true;
}

}  // namespace

Variant RecordsetData::convert(int col, const Variant& v) const
{
    const FieldDef& def = cols[col].def;
    // A column declared without a type (the file drivers' worksheet columns) keeps each value's own kind.
    if (v.isNull() || !cols[col].typed)
        return v;
    // A non-finite double (an infinity or NaN) is refused as an overflow before any column kind is
    // looked at.
    if (v.type() == Variant::Type::Double && !std::isfinite(v.toDouble()))
        throw overflowError();
    const auto conversion = [] { return Error(errConversion, QString::fromLatin1(kConversionText)); };
    switch (def.type) {
    case FieldType::Text:
    case FieldType::Memo: {
        const QString s = v.toString();
        // Only a Text field with a size is checked, counting characters as SQLite does; Memo has
        // no limit here.
        if (def.type == FieldType::Text && def.size > 0 && characters(s) > def.size)
            throw Error(errFieldTooSmall, QString::fromLatin1(kFieldTooSmallText));
        return Variant(s);
    }
    case FieldType::Long:
    case FieldType::Double:
    case FieldType::YesNo: {
        double x = 0;
        switch (v.type()) {
        case Variant::Type::Text: {
            const QString s = v.toString().trimmed();
            // A blank text stores NULL in a numeric or Yes/No column rather than being refused.
            if (s.isEmpty())
                return {};  // as a statement stores it
            // "True" gives -1 and "False" gives 0, case-insensitively; other text must parse as a
            // number, or as a number beyond a double's range that outOfRangeNumber handles.
            if (def.type == FieldType::YesNo && s.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
                x = -1;
            else if (def.type == FieldType::YesNo && s.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
                x = 0;
            else if (!parseNumber(s, &x) && !outOfRangeNumber(s, &x))
                throw conversion();
            break;
        }
        // A date is not turned into a number here; it is refused.
        case Variant::Type::Date:
            throw conversion();
        default:
            x = v.toDouble();
        }
        if (def.type == FieldType::YesNo)
            return Variant(x != 0);
        if (def.type == FieldType::Long) {
            // Whole numbers that arrive as Long or Boolean are kept exactly, without passing
            // through a double.
            if (v.type() == Variant::Type::Long || v.type() == Variant::Type::Boolean)
                return Variant(v.toLongLong());
            // The whole numbers a 64-bit column holds; 2^63 itself is one too many.
            if (!(x >= -9223372036854775808.0 && x < 9223372036854775808.0))
                throw overflowError();
            return Variant(jet::clng(x));
        }
        return Variant(x);
    }
    // Only a date or text that parses as one is accepted; a number is refused.
    case FieldType::Date: {
        if (v.type() == Variant::Type::Date)
            return v;
        if (v.type() != Variant::Type::Text)
            throw conversion();
        const QDateTime dt = v.toDateTime();
        if (!dt.isValid())
            throw conversion();
        return Variant(dt);
    }
    }
    return v;
}

int RecordsetData::columnIndex(const QString& name) const
{
    // Names match case-insensitively and the first of duplicate names wins; -1 means no such
    // column.
    for (int k = 0; k < int(cols.size()); ++k)
        if (cols[k].name.compare(name, Qt::CaseInsensitive) == 0)
            return k;
    return -1;
}

void RecordsetData::setPosition(qint64 p)
{
    // Moving ends any AddNew or Edit that is in progress.
    if (mode != Mode::None)
        leaveEdit();
    deletedCurrent = false;
    // Positions are clamped: below 0 becomes -1 (BOF) and past the end becomes count() (EOF).
    if (p < 0)
        pos = -1;
    else if (p >= count())
        pos = count();
    else
        pos = p;
}

bool RecordsetData::find(const QString& criteria, const std::vector<Variant>& findParams, qint64 from, int step)
{
    requireOpen();
    Connection& conn = *db.c;
    const QString crit = translateSql(criteria);

    // The columns that the criterion names are bound row by row into a one-row table of that name.
    std::vector<int> used;
    {
        // Single-quoted literals are matched only so that the words inside them are passed over;
        // the three other branches give a bracketed, a double-quoted and a bare name.
        static const QRegularExpression ident(
            QStringLiteral(R"re('(?:[^']|'')*'|\[([^\]]+)\]|"((?:[^"]|"")+)"|([A-Za-z_][A-Za-z0-9_]*))re"));
        auto it = ident.globalMatch(crit);
        while (it.hasNext()) {
            const auto m = it.next();
            const QString name = m.capturedLength(1) ? m.captured(1)
                                 : m.capturedLength(2)
                                     ? m.captured(2).replace(QLatin1String("\"\""), QLatin1String("\""))
                                     : m.captured(3);
            // A literal has no captured name and is skipped, and so is any word, a keyword like
            // AND included, that names no column.
            if (name.isEmpty())
                continue;
            const int k = columnIndex(name);
            if (k >= 0 && std::find(used.begin(), used.end(), k) == used.end())
                used.push_back(k);
        }
    }
    // Example: with the criterion "Price > 10" on table Products, where Price is the Double column
    // 2, the statement is SELECT (Price > 10) FROM (SELECT CAST(:c2 AS NUMERIC) AS "Price") AS
    // "Products". Text columns compare with NOCASE, and the alias lets names qualified by the
    // table resolve too.
    QStringList items;
    for (int k : used) {
        const FieldType t = cols[k].def.type;
        const bool number = t == FieldType::Long || t == FieldType::Double || t == FieldType::YesNo;
        const QString param = QStringLiteral(":c%1").arg(k);
        items << (number                                           ? QStringLiteral("CAST(%1 AS NUMERIC)").arg(param)
                  : (t == FieldType::Text || t == FieldType::Memo) ? param + QStringLiteral(" COLLATE NOCASE")
                                                                   : param) +
                     QStringLiteral(" AS ") + quoteIdentifier(cols[k].name);
    }
    QString sql = QStringLiteral("SELECT (%1)").arg(crit);
    if (!items.isEmpty())
        sql +=
            QStringLiteral(" FROM (SELECT %1) AS %2")
                .arg(items.join(QStringLiteral(", ")), quoteIdentifier(table.isEmpty() ? QStringLiteral("rs") : table));

    Stmt st(conn, sql);
    sqlite3_stmt* s = st.get();
    st.bindAll(findParams);
    st.countRun();
    std::vector<int> index;
    for (int k : used)
        index.push_back(sqlite3_bind_parameter_index(s, QStringLiteral(":c%1").arg(k).toUtf8().constData()));

    // The scan stops as soon as p leaves 0..count()-1, whichever direction it moves.
    for (qint64 p = from; p >= 0 && p < count(); p += step) {
        const quint32 stored = order[std::size_t(p)];
        for (std::size_t u = 0; u < used.size(); ++u) {
            const Cell c = cellAt(stored, used[u]);
            switch (c.type) {
            case SQLITE_INTEGER:
                sqlite3_bind_int64(s, index[u], c.v.i);
                break;
            case SQLITE_FLOAT:
                sqlite3_bind_double(s, index[u], c.v.d);
                break;
            case SQLITE_TEXT:
                // SQLITE_STATIC can point straight into the store, because the statement is reset
                // before the next row binds.
                sqlite3_bind_text(s, index[u], store.textData(c.v), int(c.v.t.len), SQLITE_STATIC);
                break;
            default:
                sqlite3_bind_null(s, index[u]);
            }
        }
        const int rc = sqlite3_step(s);
        if (rc != SQLITE_ROW) {
            const Error e = sqliteError(conn.db, sqlite3_extended_errcode(conn.db));
            sqlite3_reset(s);
            throw e;
        }
        // A criterion counts as met when its result is not NULL and not zero as a number.
        const bool hit = sqlite3_column_type(s, 0) != SQLITE_NULL && sqlite3_column_double(s, 0) != 0;
        sqlite3_reset(s);
        if (hit) {
            // setPosition ends any edit, as every other move does.
            setPosition(p);
            noMatch = false;
            return true;
        }
    }
    noMatch = true;
    return false;
}

// ---- Field ----

QString Field::Name() const
{
    return rs->cols[col].name;
}

Variant Field::Value() const
{
    // While editing, an assigned column reads its new, unsaved value.
    if (rs->mode != RecordsetData::Mode::None && rs->dirty[col])
        return rs->buffer[col];
    // An added row has no stored values yet, so its unassigned columns read Null.
    if (rs->mode == RecordsetData::Mode::AddNew)
        return {};
    rs->requireCurrent();
    return rs->value(rs->order[std::size_t(rs->pos)], col);
}

void Field::setValue(const Variant& v)
{
    rs->requireOpen();
    if (rs->mode == RecordsetData::Mode::None)
        throw Error(errUpdateWithoutEdit, QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
    if (!rs->cols[col].editable)
        throw Error(3164, QStringLiteral("Field cannot be updated."));
    // Converting on assignment makes type, size and range errors surface here rather than at
    // Update.
    rs->buffer[col] = rs->convert(col, v);
    rs->dirty[col] = true;
}

FieldType Field::Type() const
{
    return rs->cols[col].def.type;
}

int Field::Size() const
{
    return rs->cols[col].def.size;
}

bool Field::editable() const
{
    return rs->cols[col].editable;
}

// ---- Recordset ----

RecordsetData& Recordset::data() const
{
    // A Recordset without data, or whose data was closed, throws the same error as requireOpen.
    if (!d)
        throw Error(3420, QStringLiteral("Object invalid or no longer set."));
    d->requireOpen();
    return *d;
}

int Recordset::FieldCount() const
{
    return int(data().cols.size());
}

Field& Recordset::Fields(int i)
{
    RecordsetData& r = data();
    if (i < 0 || i >= int(r.fields.size()))
        throw Error(errItemNotFound, QStringLiteral("Item not found in this collection."));
    return r.fields[std::size_t(i)];
}

Field& Recordset::Fields(const QString& name)
{
    RecordsetData& r = data();
    const int k = r.columnIndex(name);
    if (k < 0)
        throw Error(errItemNotFound, QStringLiteral("Item not found in this collection."));
    return r.fields[std::size_t(k)];
}

void Recordset::MoveFirst()
{
    RecordsetData& r = data();
    if (r.count() == 0)
        throw noCurrent();
    r.moving([&] { r.setPosition(0); });
}

void Recordset::MoveLast()
{
    RecordsetData& r = data();
    if (r.count() == 0)
        throw noCurrent();
    r.moving([&] { r.setPosition(r.count() - 1); });
}

void Recordset::MoveNext()
{
    RecordsetData& r = data();
    // After Delete, pos already points at the row that followed the deleted one.
    if (r.deletedCurrent) {  // the rows after a deleted one moved up into its place
        r.moving([&] { r.setPosition(r.pos); });
        return;
    }
    if (r.pos >= r.count())
        throw noCurrent();
    r.moving([&] { r.setPosition(r.pos + 1); });
}

void Recordset::MovePrevious()
{
    RecordsetData& r = data();
    // From the first row this moves to -1, which is BOF.
    if (r.pos < 0 || r.count() == 0)
        throw noCurrent();
    r.moving([&] { r.setPosition(r.pos - 1); });
}

void Recordset::Move(qint64 n)
{
    RecordsetData& r = data();
    if (n == 0)
        return;
    if (r.count() == 0 || (n > 0 && r.pos >= r.count()) || (n < 0 && r.pos < 0))
        throw noCurrent();
    // After a delete the row that followed is already at pos, so a forward move needs one step
    // fewer.
    if (r.deletedCurrent && n > 0)
        --n;
    r.moving([&] { r.setPosition(r.pos + n); });
}

bool Recordset::hasCurrentRecord() const
{
    return d && d->hasCurrent();
}

bool Recordset::editing() const
{
    return data().mode != RecordsetData::Mode::None;
}

bool Recordset::BOF() const
{
    const RecordsetData& r = data();
    return r.count() == 0 || r.pos < 0;
}

bool Recordset::EOF() const
{
    const RecordsetData& r = data();
    return r.count() == 0 || r.pos >= r.count();
}

qint64 Recordset::RecordCount() const
{
    return data().count();
}

qint64 Recordset::AbsolutePosition() const
{
    const RecordsetData& r = data();
    return r.hasCurrent() ? r.pos : -1;
}

void Recordset::setAbsolutePosition(qint64 n)
{
    RecordsetData& r = data();
    if (n < 0 || n >= r.count())
        throw Error(3001, QStringLiteral("Invalid argument."));
    r.moving([&] { r.setPosition(n); });
}

qint64 Recordset::Bookmark() const
{
    const RecordsetData& r = data();
    r.requireCurrent();
    return r.order[std::size_t(r.pos)];
}

void Recordset::setBookmark(qint64 b)
{
    RecordsetData& r = data();
    // A bookmark is a stored row index; it equals the position until rows before it are deleted.
    // For example, after deleting position 1, bookmark 3 is at position 2 and is found by the scan
    // below.
    if (b >= 0 && b < r.count() && r.order[std::size_t(b)] == quint64(b)) {
        r.moving([&] { r.setPosition(b); });
        return;
    }
    for (qint64 p = 0; p < r.count(); ++p)
        if (r.order[std::size_t(p)] == quint64(b)) {
            r.moving([&] { r.setPosition(p); });
            return;
        }
    throw Error(3159, QStringLiteral("Not a valid bookmark."));
}

void Recordset::FindFirst(const QString& criteria, const std::vector<Variant>& params)
{
    RecordsetData& r = data();
    r.moving([&] { r.find(criteria, params, 0, 1); });
}

void Recordset::FindNext(const QString& criteria, const std::vector<Variant>& params)
{
    RecordsetData& r = data();
    // After a delete the search starts at pos itself, the row that moved in; from BOF (-1) it
    // starts at 0.
    r.moving([&] { r.find(criteria, params, r.deletedCurrent ? r.pos : std::max<qint64>(r.pos + 1, 0), 1); });
}

void Recordset::FindPrevious(const QString& criteria, const std::vector<Variant>& params)
{
    RecordsetData& r = data();
    // From EOF, pos is clamped to count(), so the search starts at the last row.
    r.moving([&] { r.find(criteria, params, std::min(r.pos, r.count()) - 1, -1); });
}

void Recordset::FindLast(const QString& criteria, const std::vector<Variant>& params)
{
    RecordsetData& r = data();
    r.moving([&] { r.find(criteria, params, r.count() - 1, -1); });
}

bool Recordset::NoMatch() const
{
    return data().noMatch;
}

void Recordset::Edit()
{
    RecordsetData& r = data();
    r.requireUpdatable();
    r.requireCurrent();
    r.mode = RecordsetData::Mode::Edit;
    // Clearing `dirty` makes Update write only the columns assigned after this call.
    std::fill(r.dirty.begin(), r.dirty.end(), false);
}

void Recordset::AddNew()
{
    RecordsetData& r = data();
    r.requireUpdatable();
    r.mode = RecordsetData::Mode::AddNew;
    std::fill(r.dirty.begin(), r.dirty.end(), false);
    // AddNew needs no current row; every column starts unassigned and Null.
    std::fill(r.buffer.begin(), r.buffer.end(), Variant());
}

namespace {

// Binds the values to the statement's placeholders from 1 on and runs it once; the failure is SQLite's, in the
// old engine's words where it has them.
void runWrite(const Connection& conn, sqlite3_stmt* st, const std::vector<Variant>& values)
{
    for (std::size_t i = 0; i < values.size(); ++i)
        bindValue(conn, st, int(i) + 1, values[i]);
    noteStatement();
    const int rc = sqlite3_step(st);
    // A step that yields a row also counts as success; either way the statement is reset so its
    // cached copy can run again.
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
        const Error e = sqliteError(conn.db, sqlite3_extended_errcode(conn.db));
        sqlite3_reset(st);
        throw e;
    }
    sqlite3_reset(st);
}

}  // namespace

void Recordset::Update()
{
    RecordsetData& r = data();
    if (r.mode == RecordsetData::Mode::None)
        throw Error(errUpdateWithoutEdit, QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
    Connection& conn = *r.db.c;
    std::vector<Variant> values;
    std::vector<int> changed;
    // `values` and `changed` keep the same order, so values[u] is the value for column changed[u].
    for (int k = 0; k < int(r.cols.size()); ++k) {
        if (!r.dirty[k])
            continue;
        values.push_back(r.buffer[k]);
        changed.push_back(k);
    }
    // The statement text, made only the first time a set of assigned columns comes.
    const auto names = [&](const QString& each) {
        QStringList out;
        for (int k : changed)
            out << each.arg(quoteIdentifier(r.cols[k].originColumn));
        return out.join(QStringLiteral(", "));
    };
    if (r.mode == RecordsetData::Mode::Edit) {
        r.requireCurrent();
        const quint32 stored = r.order[std::size_t(r.pos)];
        // An Edit that assigned nothing writes nothing but still sets LastModified and ends the
        // edit.
        if (!changed.empty()) {
            // The rowid is bound last, for the WHERE placeholder that follows the SET list.
            values.push_back(Variant(r.rowid(stored)));
            r.requireSameRow(stored);
            sqlite3_stmt* st = r.prepared(r.updates, [&] {
                return QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                    .arg(quoteIdentifier(r.table), names(QStringLiteral("%1 = ?")));
            });
            runWrite(conn, st, values);
            r.requireRowFound();
            // The values stored are the converted ones that were written, so the row matches the
            // table without a re-read.
            for (std::size_t u = 0; u < changed.size(); ++u)
                r.put(stored, changed[u], values[u]);
        }
        r.lastModified = stored;
        r.leaveEdit();
        r.notify([at = qint64(r.pos)](RecordsetObserver& o) { o.written(at); });
        return;
    }

    // AddNew: insert; the new row is read back with the table's defaults when it is first read.
    runWrite(conn,
             r.prepared(r.inserts,
                        [&] {
                            if (changed.empty())
                                return QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteIdentifier(r.table));
                            return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(quoteIdentifier(r.table), names(QStringLiteral("%1")),
                                     QStringList(int(changed.size()), QStringLiteral("?")).join(QStringLiteral(", ")));
                        }),
             values);
    // The connection's last insert rowid identifies the new row, and the event count stored with
    // it is the mark requireSameRow uses later.
    const qint64 rowid = sqlite3_last_insert_rowid(conn.db);
    r.added[rowid] = conn.events;
    const quint32 stored = r.store.addRow();
    // The rowid goes into the last stored column, where rowid() reads it.
    r.store.set(stored, r.width - 1, Cell{{rowid}, SQLITE_INTEGER});
    for (std::size_t u = 0; u < changed.size(); ++u)
        r.put(stored, changed[u], values[u]);
    // Queued for readBack, so that the table's defaults and any values SQLite changed replace what
    // was written when the row is first read.
    r.unread.push_back(stored);
    r.order.push_back(stored);
    r.lastModified = stored;
    r.leaveEdit();
    r.notify([](RecordsetObserver& o) { o.written(-1); });
}

qint64 Recordset::LastModified() const
{
    const RecordsetData& r = data();
    // LastModified is a stored index, like a bookmark; -1 means nothing was written since the last
    // load or Rewind.
    if (r.lastModified < 0)
        throw noCurrent();
    return r.lastModified;
}

void Recordset::CancelUpdate()
{
    RecordsetData& r = data();
    if (r.mode == RecordsetData::Mode::None)
        throw Error(errUpdateWithoutEdit, QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
    r.leaveEdit();
}

void Recordset::Delete()
{
    RecordsetData& r = data();
    r.requireUpdatable();
    r.requireCurrent();
    // Any pending edit is ended first, and the row is checked against rowid reuse before it is
    // deleted.
    r.leaveEdit();
    const quint32 stored = r.order[std::size_t(r.pos)];
    r.requireSameRow(stored);
    Stmt st(*r.db.c, QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoteIdentifier(r.table)));
    st.bind(1, Variant(r.rowid(stored)));
    st.step();
    r.requireRowFound();
    // The row leaves `order` but stays in the store, so the bookmarks of the other rows remain
    // valid.
    r.order.erase(r.order.begin() + r.pos);
    r.deletedCurrent = true;
    r.notify([](RecordsetObserver& o) { o.deleted(); });
}

bool Recordset::updatable() const
{
    const RecordsetData& r = data();
    // Mirrors requireUpdatable without throwing.
    return !r.table.isEmpty() && r.hasRowid && !r.db.c->readOnly;
}

void Recordset::Requery()
{
    RecordsetData& r = data();
    r.notify([](RecordsetObserver& o) { o.beforeMove(); });
    // load throws away every row, so bookmarks taken before Requery no longer apply.
    r.load();
    r.notify([](RecordsetObserver& o) { o.requeried(); });
}

void Recordset::Rewind()
{
    RecordsetData& r = data();
    // Rewind goes back to the first row of the rows already read, without reading the file again.
    r.leaveEdit();
    r.deletedCurrent = false;
    r.noMatch = false;
    r.lastModified = -1;
    r.pos = r.order.empty() ? -1 : 0;
}

bool Recordset::Reread()
{
    RecordsetData& r = data();
    r.notify([](RecordsetObserver& o) { o.beforeMove(); });
    // Added rows are read back first, so they are up to date before the rest are compared.
    r.readBackAll();
    // Rows of one table: each row held takes its table row's values again; the rows stay the same rows
    // (a row that no longer meets the query's condition stays, one that meets it now is not added).
    if (r.hasRowid && !r.table.isEmpty()) {
        std::vector<int> cols;
        QStringList names;
        for (int c = 0; c < int(r.cols.size()); ++c) {
            if (!r.cols[std::size_t(c)].originColumn.isEmpty()) {
                cols.push_back(c);
                names << quoteIdentifier(r.cols[std::size_t(c)].originColumn);
            }
        }
        if (!cols.empty()) {
            std::unordered_map<qint64, quint32> held;
            // Every stored row, deleted ones included, is mapped from its rowid to its stored
            // index.
            for (quint32 i = 0; i < r.store.rows(); ++i)
                held.emplace(r.rowid(i), i);
            // The new recordset's first field is the rowid and the others follow in the order of
            // `cols`, so field k + 1 belongs to column cols[k].
            Recordset now = r.db.OpenRecordset(QStringLiteral("SELECT rowid, %1 FROM %2")
                                                   .arg(names.join(QStringLiteral(", ")), quoteIdentifier(r.table)));
            for (; !now.EOF(); now.MoveNext()) {
                const auto it = held.find(now.Fields(0).Value().toLongLong());
                if (it == held.end())
                    continue;
                for (std::size_t k = 0; k < cols.size(); ++k)
                    r.put(it->second, cols[k], now.Fields(int(k) + 1).Value());
            }
            now.Close();
            r.notify([](RecordsetObserver& o) { o.reread(true); });
            return true;
        }
    }
    // Other rows: the query again, on the same position.
    const bool had = r.hasCurrent();
    const qint64 position = r.pos;
    r.load();
    // `same` is true only if there was a current row and the new result still has a row at that
    // position.
    const bool same = had && r.count() > position;
    if (had && r.count() > 0)
        r.pos = std::min(position, r.count() - 1);
    r.notify([same](RecordsetObserver& o) { o.reread(same); });
    return same;
}

void Recordset::subscribe(RecordsetObserver* observer)
{
    RecordsetData& r = data();
    // Subscribing twice adds the observer only once.
    if (std::find(r.observers.begin(), r.observers.end(), observer) == r.observers.end())
        r.observers.push_back(observer);
}

void Recordset::unsubscribe(RecordsetObserver* observer)
{
    // Works on a closed recordset too, because it does not go through data().
    if (d)
        d->observers.erase(std::remove(d->observers.begin(), d->observers.end(), observer), d->observers.end());
}

void Recordset::Close()
{
    if (!d)
        return;
    d->finalizeStatements();
    d->unread.clear();
    d->closed = true;
    // The chunks go back to the shared pool; later calls throw because `closed` is set.
    d->store.reset(0);
    d->order = {};
    d->db = Database();
}

int Recordset::rowCount() const
{
    return int(data().count());
}

Variant Recordset::cell(int row, int col) const
{
    const RecordsetData& r = data();
    if (row < 0 || row >= r.count() || col < 0 || col >= int(r.cols.size()))
        throw Error(3001, QStringLiteral("Invalid argument."));
    // `row` is a position in `order`, not a bookmark.
    return r.value(r.order[std::size_t(row)], col);
}

void Recordset::setCell(int row, int col, const Variant& v)
{
    RecordsetData& r = data();
    if (row < 0 || row >= r.count() || col < 0 || col >= int(r.cols.size()))
        throw Error(3001, QStringLiteral("Invalid argument."));
    // setCell writes a single column of one row straight to the table, without Edit and Update,
    // after the same conversion and rowid-reuse checks.
    r.requireUpdatable();
    if (!r.cols[col].editable)
        throw Error(3164, QStringLiteral("Field cannot be updated."));
    const Variant value = r.convert(col, v);
    const quint32 stored = r.order[std::size_t(row)];
    r.requireSameRow(stored);
    Stmt st(*r.db.c, QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?")
                         .arg(quoteIdentifier(r.table), quoteIdentifier(r.cols[col].originColumn)));
    st.bind(1, value);
    st.bind(2, Variant(r.rowid(stored)));
    st.step();
    r.requireRowFound();
    r.put(stored, col, value);
}

QString Recordset::fieldName(int col) const
{
    const RecordsetData& r = data();
    if (col < 0 || col >= int(r.cols.size()))
        throw Error(errItemNotFound, QStringLiteral("Item not found in this collection."));
    return r.cols[col].name;
}

bool Recordset::editable(int col) const
{
    const RecordsetData& r = data();
    // Unlike Field::editable, this also requires rows from one table, and it returns false for a
    // column index out of range rather than throwing.
    return col >= 0 && col < int(r.cols.size()) && r.cols[col].editable && !r.table.isEmpty();
}

Database Recordset::database() const
{
    return data().db;
}

QString Recordset::source() const
{
    return data().source;
}

}  // namespace dao
