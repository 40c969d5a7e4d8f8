/*
 * Reads a comma-delimited file of user fee values and turns it into keyed UPDATE statements on the
 * session table. importCsv decodes the bytes, and csvRecords splits the text into the header line
 * and data records that keep their file line numbers. csvHeader then locates the code, modifier
 * and value columns. For each record, splitCsvLine yields the fields, csvLineUpdate builds the key
 * and the column assignments, and updateText renders the parameterised statement. All updates run
 * in one transaction, committed only after the last record, and a table's refusal is rethrown as
 * CsvLineError carrying the line number, key and refused value.
 */
#include "userdata/importcsv.h"
#include "db/rowswritten.h"
#include "platform/files/filegate.h"

#include "platform/dao/Transaction.h"
#include "platform/jet/codepage.h"

#include <QDir>
#include <algorithm>
#include <QFile>

namespace userimport {

namespace {

// Indexed by the header's value slot k, so slot 0 writes S1 and slot 4 writes S5; the frequency
// names below follow the same order.
const char* const kScheduleColumns[5] = {"S1", "S2", "S3", "S4", "S5"};
const char* const kFrequencyColumns[5] = {"FREQ1", "FREQ2", "FREQ3", "FREQ4", "FREQ5"};

// importCsv skips schedule lines without any nonzero digit, so an empty line or one like
// "00000,0,0" writes nothing.
bool hasDigit1To9(const QString& line)
{
    for (const QChar c : line)
        if (c >= QLatin1Char('1') && c <= QLatin1Char('9'))
            return true;
    return false;
}

// Null becomes the empty text, which the callers treat as an absent value.
QString textOf(const dao::Variant& v)
{
    return v.isNull() ? QString() : dao::CStr(v);
}

// A value for a number column: the number a text stands for, or the text itself, which the column refuses.
dao::Variant numberOrText(const dao::Variant& v)
{
    // A quoted numeric field arrives already as a number and is kept; plain fields arrive as text
    // and are parsed here.
    if (v.type() == dao::Variant::Type::Double)
        return v;
    double d = 0;
    const QString t = textOf(v);
    if (dao::parseNumber(t, &d))
        return dao::Variant(d);
    return dao::Variant(t);
}

}  // namespace

bool anyColumn(const std::array<int, 5>& columns)
{
    return std::any_of(columns.begin(), columns.end(), [](int c) { return c >= 0; });
}

bool CsvHeader::usable() const
{
    return code >= 0 && anyColumn(value);
}

CsvHeader csvHeader(const QString& line, Member member)
{
    // Example: "CODE,MOD,S1,S2" for schedules gives fields 4, code 0, mod 1, and value slots 0 and
    // 1 at fields 2 and 3.
    CsvHeader h;
    const QStringList names = line.split(QLatin1Char(','));
    h.fields = int(names.size());
    const bool schedules = member == Member::Schedules;
    for (int i = 0; i < h.fields; ++i) {
        const QString t = names[i].toLower();
        // The schedule reader accepts any trimmed field containing "code", while the frequency
        // reader needs the untrimmed lower-case field to be exactly "code"; both accept any field
        // containing "cpt". A later match overwrites an earlier one.
        const bool code =
            schedules ? (t.trimmed().contains(QLatin1String("code")) || t.trimmed().contains(QLatin1String("cpt")))
                      : (t == QLatin1String("code") || t.contains(QLatin1String("cpt")));
        if (code)
            h.code = i;
        if (t.contains(QLatin1String("mod")))
            h.mod = i;
        // Matching is by containment, so each slot takes the last field whose lower-case name
        // contains "s1".."s5" or "freq1".."freq5".
        for (int k = 0; k < 5; ++k) {
            const QString name = schedules ? QStringLiteral("s%1").arg(k + 1) : QStringLiteral("freq%1").arg(k + 1);
            if (t.contains(name))
                h.value[size_t(k)] = i;
        }
        if (schedules && t.contains(QLatin1String("tag")))
            h.tag = i;
        if (schedules && t.contains(QLatin1String("usrdf")))
            h.usrdf = i;
    }
    return h;
}

namespace {

bool isBreak(QChar c)
{
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

// The end of the line break at i (CR LF is one).
qsizetype breakEnd(const QString& text, qsizetype i)
{
    // "\r\n" counts as one break and returns i + 2; a lone CR or LF returns i + 1.
    return text[i] == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n') ? i + 2 : i + 1;
}

}  // namespace

std::vector<CsvRecord> csvRecords(const QString& text, QString* header)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && !isBreak(text[i]))
        ++i;
    if (header)
        *header = text.left(i);
    std::vector<CsvRecord> records;
    if (i >= n)
        return records;
    i = breakEnd(text, i);
    int line = 2;
    enum class State { FieldStart, Plain, Quoted, AfterQuote } state = State::FieldStart;
    qsizetype start = i;
    int startLine = line;
    while (i < n) {
        const QChar c = text[i];
        // Inside quotes, a doubled quote is stepped over as a pair and a break continues the
        // record, so a quoted field may span lines.
        if (state == State::Quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < n && text[i + 1] == QLatin1Char('"'))
                    ++i;
                else
                    state = State::AfterQuote;
            } else if (isBreak(c)) {
                i = breakEnd(text, i);
                ++line;
                continue;
            }
            ++i;
            continue;
        }
        // An unquoted break ends the record; an empty line becomes an empty record.
        if (isBreak(c)) {
            records.push_back({text.mid(start, i - start), startLine});
            i = breakEnd(text, i);
            start = i;
            startLine = ++line;
            state = State::FieldStart;
            continue;
        }
        // Blanks keep FieldStart, so a quote after leading blanks still opens a quoted field, as
        // splitCsvLine expects. A quote inside a Plain or AfterQuote field is an ordinary
        // character.
        if (c == QLatin1Char(','))
            state = State::FieldStart;
        else if (state == State::FieldStart && c == QLatin1Char('"'))
            state = State::Quoted;
        else if (state == State::FieldStart && c != QLatin1Char(' '))
            state = State::Plain;
        ++i;
    }
    // Text after the last break is a final record, and an unclosed quote carries everything up to
    // the end into it.
    if (start < n)
        records.push_back({text.mid(start), startLine});
    return records;
}

std::vector<dao::Variant> splitCsvLine(const QString& line, int maxFields, int lineNumber)
{
    // The appended comma makes every field end at a comma. The loop stops when only that comma is
    // left, so a trailing empty field is never stored: "a," gives one field and the empty line
    // gives none.
    const QString text = line + QLatin1Char(',');
    std::vector<dao::Variant> fields;
    qsizetype at = 0;
    const qsizetype n = text.size();
    while (n - at > 1) {
        // The check runs before each field, so maxFields counts the fields stored.
        if (int(fields.size()) >= maxFields)
            throw dao::Error(
                9, QStringLiteral("Line %1 of the file has more fields than its header line.").arg(lineNumber));
        qsizetype j = at;
        while (j < n && text[j] == QLatin1Char(' '))
            ++j;
        // Leading blanks are looked past only to find an opening quote; a plain field keeps them,
        // because it starts at `at` rather than j.
        if (j < n && text[j] == QLatin1Char('"')) {
            QString value;
            qsizetype close = j + 1;
            for (;; ++close) {
                if (close >= n)
                    throw dao::Error(62, QStringLiteral("Line %1 of the file cannot be read: a value in quotes has no "
                                                        "closing quote.")
                                             .arg(lineNumber));
                if (text[close] != QLatin1Char('"')) {
                    value += text[close];
                } else if (close + 1 < n && text[close + 1] == QLatin1Char('"')) {
                    value += QLatin1Char('"');
                    ++close;
                } else {
                    break;
                }
            }
            // Example: ` "$1,250.00" x` leaves 1250.00, which is stored as a number when it parses
            // as one, and the trailing " x" is dropped.
            value.remove(QLatin1Char('$')).remove(QLatin1Char('\'')).remove(QLatin1Char(','));
            double d = 0;
            if (dao::parseNumber(value, &d))
                fields.emplace_back(d);
            else
                fields.emplace_back(value);
            // The closing quote is followed at least by the appended comma, so a comma is always
            // found, and any text between the two is skipped.
            const qsizetype comma = text.indexOf(QLatin1Char(','), close + 1);
            at = comma < 0 ? n : comma + 1;
        } else {
            const qsizetype comma = text.indexOf(QLatin1Char(','), at);
            // Plain fields stay text, blanks included, so csvLineUpdate or the table does any
            // conversion.
            fields.emplace_back(text.mid(at, comma - at));
            at = comma + 1;
        }
    }
    return fields;
}

std::optional<CsvUpdate> csvLineUpdate(const CsvHeader& header, const std::vector<dao::Variant>& fields, Member member)
{
    auto field = [&](int role) -> dao::Variant {
        // A role that is absent or past the line's last field reads as empty text, so a short line
        // leaves its later columns untouched.
        if (role < 0 || role >= int(fields.size()))
            return dao::Variant(QString());
        return fields[size_t(role)];
    };
    const bool schedules = member == Member::Schedules;

    CsvUpdate u;
    const QString code = textOf(field(header.code));
    const qsizetype length = code.size();
    // The code is taken untrimmed, and 8 or more characters skip the line.
    if (length >= 8)
        return std::nullopt;
    // Codes of up to 5 characters are zero-padded to 5, and codes of 6 or 7 to 7: "213" gives
    // "00213", "123456" gives "0123456", and an empty code gives "00000".
    u.key = code.rightJustified(length <= 5 ? 5 : 7, QLatin1Char('0'));
    if (header.mod >= 0)
        u.key += textOf(field(header.mod)).trimmed();
    if (u.key.size() >= 9)
        return std::nullopt;
    // Example: code "99213" with modifier "0" gives "992130", which becomes "99213".
    if (schedules && u.key.size() == 6 && u.key.endsWith(QLatin1Char('0')))
        u.key.truncate(5);

    for (int k = 0; k < 5; ++k) {
        const int role = header.value[size_t(k)];
        if (role < 0)
            continue;
        const dao::Variant v = field(role);
        const QString t = textOf(v);
        if (t.isEmpty())
            continue;
        // A schedule value that is neither a number nor numeric text is dropped without error. A
        // frequency value is passed on even as text, so the table decides, and its refusal stops
        // the import.
        if (schedules) {
            double d = 0;
            if (v.type() == dao::Variant::Type::Double)
                u.set.emplace_back(QLatin1String(kScheduleColumns[k]), v);
            else if (dao::parseNumber(t, &d))
                u.set.emplace_back(QLatin1String(kScheduleColumns[k]), dao::Variant(d));
        } else {
            u.set.emplace_back(QLatin1String(kFrequencyColumns[k]), numberOrText(v));
        }
    }
    // Any non-empty tag field marks the row with "+"; the field's own text is not written.
    if (schedules && header.tag >= 0 && !textOf(field(header.tag)).isEmpty())
        u.set.emplace_back(QStringLiteral("tag"), dao::Variant(QStringLiteral("+")));
    if (schedules && header.usrdf >= 0) {
        const QString user = textOf(field(header.usrdf));
        // The user field is written untrimmed, but only when it holds more than blanks.
        if (!user.trimmed().isEmpty())
            u.set.emplace_back(QStringLiteral("usrdf"), dao::Variant(user));
    }
    // A line with only a code never produces an UPDATE with an empty SET.
    if (u.set.empty())
        return std::nullopt;
    return u;
}

QString updateText(const QString& table, const CsvUpdate& update, std::vector<dao::Variant>* params)
{
    QString sql = QStringLiteral("UPDATE ") + dao::quoteIdentifier(table) + QStringLiteral(" SET ");
    // Cleared first, so one vector can be reused for every line.
    params->clear();
    bool first = true;
    for (const auto& [column, value] : update.set) {
        if (!first)
            sql += QStringLiteral(", ");
        first = false;
        // The tag's "+" goes into the text and takes no parameter. Example: S1 = 12.5 plus the tag
        // for key "99213" gives "UPDATE <table> SET S1 = ?, tag = '+' WHERE CODEMOD = ?" with
        // parameters 12.5 and "99213".
        if (column == QLatin1String("tag")) {
            sql += QStringLiteral("tag = '+'");
        } else {
            sql += column + QStringLiteral(" = ?");
            params->push_back(value);
        }
    }
    sql += QStringLiteral(" WHERE CODEMOD = ?");
    params->push_back(dao::Variant(update.key));
    return sql;
}

namespace {

// The value of an update the table refused: the first that is no number (a text in a number column), else
// every value of the line's update.
QString refusedValue(const CsvUpdate& update)
{
    // Example: FREQ1 = 2 and FREQ2 = "abc" gives "abc", while FREQ1 = 2 and FREQ2 = 3 gives "2,
    // 3".
    QStringList all;
    for (const auto& [column, value] : update.set) {
        if (column == QLatin1String("tag"))
            continue;
        const QString text = textOf(value);
        if (value.type() != dao::Variant::Type::Double && !value.isNumeric())
            return text;
        all << text;
    }
    return all.join(QStringLiteral(", "));
}

}  // namespace

namespace {

// Whether a failed update is the table's refusal of the line's value (a column's rule, a unique key, a rule of
// the table's own), as against a failure of the run, the disk or the database, which is no fault of the line.
bool refusedByTheTable(const dao::Error& e)
{
    // Runtime faults and the listed disk, database, table and lock numbers are failures of the
    // run; every other number counts as the table refusing the line.
    if (dao::isRuntimeFault(e))
        return false;
    switch (e.number) {
    case dao::errDiskFull:
    case dao::errDiskIo:
    case dao::errNotUpdatable:
    case dao::errNotDatabase:
    case 3078:  // the table is gone
    case 3260:  // locked by another
        return false;
    default:
        return true;
    }
}

}  // namespace

// The cause's number is kept, so callers testing error numbers still see the table's own; only the
// description gains the line, key and value.
CsvLineError::CsvLineError(const dao::Error& cause, int line, const CsvUpdate& update)
    : dao::Error(cause.number, cause.description + QStringLiteral(" Line %1 of the file, code %2, value \"%3\".")
                                                       .arg(line)
                                                       .arg(update.key, refusedValue(update))),
      line(line)
{
}

CsvOutcome importCsv(Member member, const QString& path, dao::Database& db, const QString& table,
                     const std::function<void()>& beforeFirstLine)
{
    const bool schedules = member == Member::Schedules;
    QFile file(path);
    if (!filegate::openForReading(file)) {
        // An unreadable file is a quiet refusal for schedules, but error 53 naming the native path
        // for frequencies.
        if (schedules)
            return CsvOutcome::Refused;
        throw dao::Error(53, QStringLiteral("File not found: '%1'.").arg(QDir::toNativeSeparators(path)));
    }
    const QByteArray bytes = file.readAll();
    file.close();
    if (bytes.isEmpty())
        return CsvOutcome::Refused;
    QString headerLine;
    const std::vector<CsvRecord> records = csvRecords(jet::decodeUtf8Or1252(bytes), &headerLine);
    const CsvHeader header = csvHeader(headerLine, member);
    if (!header.usable())
        return CsvOutcome::Refused;
    // The callback runs only after the header passed, and before the transaction is opened.
    if (beforeFirstLine)
        beforeFirstLine();

    // Commit is reached only after every record, and any throw in the loop leaves before it.
    dao::Transaction transaction(db);
    std::vector<dao::Variant> params;
    const std::size_t count = records.size();
    for (std::size_t i = 0; i < count; ++i) {
        const CsvRecord* record = &records[i];
        if (schedules) {
            // A schedule record containing "XXXXXX" in any case is passed over. The record after
            // it is taken in its place without that test, and a marker as the last record ends the
            // loop.
            if (record->text.contains(QLatin1String("XXXXXX"), Qt::CaseInsensitive)) {
                if (++i >= count)
                    break;
                record = &records[i];
            }
            // Only the schedule reader skips records without a nonzero digit. Frequency records go
            // on, and an empty one yields no assignment in csvLineUpdate.
            if (!hasDigit1To9(record->text))
                continue;
        }
        // header.fields + 1 lets the split store one field more than the header's count before it
        // throws.
        const std::vector<dao::Variant> fields = splitCsvLine(record->text, header.fields + 1, record->line);
        const std::optional<CsvUpdate> update = csvLineUpdate(header, fields, member);
        if (!update)
            continue;
        try {
            db.Execute(updateText(table, *update, &params), params);
        } catch (const dao::Error& e) {  // narrow: the line names the value the table refused, and only that
            if (!refusedByTheTable(e))
                throw;
            throw CsvLineError(e, record->line, *update);
        }
    }
    transaction.Commit();
    // Called only after the commit, with the table written.
    db::sessionRowsWritten(table);
    return CsvOutcome::Imported;
}

}  // namespace userimport
