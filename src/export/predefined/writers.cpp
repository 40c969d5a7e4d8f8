/*
 * Converts the fee query's values column by column for the worksheet, the Access table and the CSV
 * file, and writes them. appendRows copies recordset rows into an existing table through one
 * parameterised INSERT inside a transaction, using the conversion function the caller passes,
 * sheetValue or tableValue. writeCsv writes the header lines, then one delimited line per row,
 * through TextFile. Both look up each layout column's field index once, by name, before reading
 * any row. Both read from the recordset's current row up to EOF, so the caller must position it
 * first. releaseDataControl detaches a data control from its database.
 */
#include "export/predefined/writers.h"

#include "export/rules/csvlayout.h"
#include "platform/dao/Error.h"
#include "platform/dao/jetfunctions.h"
#include "platform/controls/DataControl.h"
#include "platform/forms/guarded.h"

#include <QDir>
#include <QFileInfo>

namespace predefined {

namespace {

const QString kFeePattern = QStringLiteral("#0.00");

// Converts to a double, then formats it as "#0.00", so 69.5 gives "69.50". Worksheet, table and
// CSV fees all come from this one function, so they agree.
QString feeText(const dao::Variant& v)
{
    return jet::format(dao::Variant(dao::CDbl(v)), kFeePattern);
}

// The search is linear and ignores letter case. A name the recordset lacks throws item-not-found,
// so a layout naming a column the query lacks fails before any row is written.
int fieldIndex(dao::Recordset& rs, const QString& name)
{
    for (int i = 0; i < rs.FieldCount(); ++i)
        if (rs.fieldName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    throw dao::Error(dao::errItemNotFound, QStringLiteral("Item not found in this collection."));
}

}  // namespace

// A Null passes through for every kind. Number becomes a double; Text and Stored keep the stored
// Variant, so a stored number stays a number cell.
dao::Variant sheetValue(const Column& c, const dao::Variant& v)
{
    if (v.isNull())
        return v;
    switch (c.value) {
    case Value::Number:
        return dao::Variant(dao::CDbl(v));
    case Value::Fee: {
        // A number cell holding the fee as its text shows it (69.5 for "69.50").
        double shown = 0;
        dao::parseNumber(feeText(v), &shown);
        return dao::Variant(shown);
    }
    case Value::Text:
    case Value::Stored:
        break;
    }
    return v;
}

// Every non-Null result is text, matching createTable's TEXT(255) columns: numbers in their
// general form, fees as "#0.00" (7 gives "7.00"), everything else through toString.
dao::Variant tableValue(const Column& c, const dao::Variant& v)
{
    if (v.isNull())
        return v;
    switch (c.value) {
    case Value::Number:
        return dao::Variant(dao::doubleText(dao::CDbl(v)));
    case Value::Fee:
        return dao::Variant(feeText(v));
    case Value::Text:
    case Value::Stored:
        break;
    }
    return dao::Variant(v.toString());
}

// This is the only place nullAsZero is read: a Null becomes 0.0 before the CSV form is chosen, so
// a Fee column writes "0.00". Fee text is never quoted.
jet::TextField csvValue(const Column& c, const dao::Variant& v)
{
    const dao::Variant value = v.isNull() && c.nullAsZero ? dao::Variant(0.0) : v;
    switch (c.csv) {
    case Csv::Quoted:
        return exportcsv::quoted(value);
    case Csv::Bare:
        return exportcsv::bare(value);
    case Csv::Number:
        return exportcsv::number(value);
    case Csv::Fee:
        return {feeText(value), false};
    }
    return {};
}

// Maps each layout column's sheet name to the target table's own spelling of that field, so that
// "Desc" finds a field named "DESC". A missing field throws.
QStringList sheetColumns(const Layout& l, dao::Recordset& table)
{
    QStringList names;
    for (const Column& c : l.columns)
        names << table.fieldName(fieldIndex(table, QString::fromLatin1(c.sheet)));
    return names;
}

// targetNames must be in the layout's column order and no longer than l.columns, because index i
// picks both the layout column and the target name.
void appendRows(const Layout& l, dao::Recordset& rows, dao::Database out, const QString& table,
                const QStringList& targetNames, dao::Variant (*convert)(const Column&, const dao::Variant&))
{
    std::vector<int> sources;
    QStringList names, marks;
    for (qsizetype i = 0; i < targetNames.size(); ++i) {
        sources.push_back(fieldIndex(rows, QString::fromLatin1(l.columns[std::size_t(i)].source)));
        names << dao::quoteIdentifier(targetNames[i]);
        marks << QStringLiteral("?");
    }
    // One statement for every record: the layer keeps it prepared.
    const QString insert = QStringLiteral("INSERT INTO ") + dao::quoteIdentifier(table) + QStringLiteral(" (") +
                           names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                           marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    // One values vector is reused for every row, since each row overwrites every slot.
    std::vector<dao::Variant> values(sources.size());
    out.BeginTrans();
    try {
        // Starts at the recordset's current row, not its first.
        for (; !rows.EOF(); rows.MoveNext()) {
            for (std::size_t i = 0; i < sources.size(); ++i)
                values[i] = convert(l.columns[i], rows.Fields(sources[i]).Value());
            out.Execute(insert, values);
        }
    } catch (...) {
        // The records saved before the failing one stay, where the failure left them; it is what is told.
        platform::resumeNext([&] { out.CommitTrans(); });
        throw;
    }
    out.CommitTrans();
}

// Closes the recordset only when one exists, then clears the connect string, database name and
// record source and refreshes, leaving the control bound to nothing.
void releaseDataControl(platform::DataControl& data)
{
    if (data.hasRecordset())
        data.Recordset().Close();
    data.setConnect(QString());
    data.setDatabaseName(QString());
    data.setRecordSource(QString());
    data.Refresh();
}

// The parent folder is checked first, so a missing folder gives error 76 with the native path. An
// open failure in an existing folder gives the write error instead.
TextFile::TextFile(const QString& path) : file_(path)
{
    if (!QFileInfo(QFileInfo(path).absolutePath()).isDir())
        throw dao::Error(76, QStringLiteral("Path not found: '%1'").arg(QDir::toNativeSeparators(path)));
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw dao::writeError(file_.fileName(), file_);
}

void TextFile::line(const std::vector<jet::TextField>& fields)
{
    const QByteArray bytes = jet::delimitedLine(fields);
    if (file_.write(bytes) != bytes.size())
        throw dao::writeError(file_.fileName(), file_);
}

// The flush result is taken before close, because close also flushes and its outcome would
// otherwise go unseen. error() after close catches a failure in close itself.
void TextFile::close()
{
    const bool flushed = file_.flush();
    file_.close();
    if (!flushed || file_.error() != QFileDevice::NoError)
        throw dao::writeError(file_.fileName(), file_);
}

// The field-name line comes first, then the caption line when the layout has one. Each header
// field is quoted, and layouts 0 and 2 append an empty quoted field. Data lines get no extra
// field.
void writeCsv(const Layout& l, const SessionNames& names, dao::Recordset& rows, TextFile& file)
{
    auto header = [&](const QStringList& texts) {
        std::vector<jet::TextField> fields;
        for (const QString& t : texts)
            fields.push_back({t, true});
        if (l.csvEmptyLastHeader)
            fields.push_back({QString(), true});
        file.line(fields);
    };
    header(csvFieldNames(l, names));
    if (l.csvCaptionLine)
        header(csvCaptions(l, names));

    std::vector<int> sources;
    for (const Column& c : l.columns)
        sources.push_back(fieldIndex(rows, QString::fromLatin1(c.source)));
    // One fields vector is reused for every row; each row overwrites every slot.
    std::vector<jet::TextField> fields(sources.size());
    for (; !rows.EOF(); rows.MoveNext()) {
        for (std::size_t i = 0; i < sources.size(); ++i)
            fields[i] = csvValue(l.columns[i], rows.Fields(sources[i]).Value());
        file.line(fields);
    }
}

}  // namespace predefined
