/*
 * Writes comma-delimited export files through CsvFile and supplies the converters that turn a
 * Variant into a jet::TextField, a text paired with whether it is quoted. CsvFile opens and
 * truncates its file in the constructor and writes whole lines with header and data. Write
 * failures surface only from an explicit close(); the destructor merely closes a file left open,
 * inside platform::cleanUp.
 */
#include "export/rules/csvlayout.h"

#include "platform/dao/Error.h"
#include "platform/dao/jetfunctions.h"
#include "platform/forms/guarded.h"

#include <QDir>
#include <QFileInfo>

namespace exportcsv {

namespace {

const QString kFeePattern = QStringLiteral("#0.00");

}  // namespace

CsvFile::CsvFile(const QString& path) : file_(path)
{
    if (!QFileInfo(QFileInfo(path).absolutePath()).isDir())
        throw dao::Error(76, QStringLiteral("Path not found: '%1'").arg(QDir::toNativeSeparators(path)));
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw dao::writeError(file_.fileName(), file_);
}

CsvFile::~CsvFile()
{
    platform::cleanUp([this] {
        if (file_.isOpen())
            file_.close();
    });
}

void CsvFile::write(const QByteArray& line)
{
    if (file_.write(line) != line.size())
        throw dao::writeError(file_.fileName(), file_);
}

// Every header line ends with one empty quoted field, so the texts CPT and MOD give three fields.
void CsvFile::header(const QStringList& texts)
{
    std::vector<jet::TextField> fields;
    fields.reserve(std::size_t(texts.size()) + 1);
    for (const QString& t : texts)
        fields.push_back({t, true});
    fields.push_back({QString(), true});
    write(jet::delimitedLine(fields));
}

// Appends an empty unquoted field for the write and removes it afterwards, so a caller reusing one
// vector sees its own fields again on return.
void CsvFile::data(std::vector<jet::TextField>& values)
{
    values.push_back({QString(), false});
    write(jet::delimitedLine(values));
    values.pop_back();
}

void CsvFile::close()
{
    const bool flushed = file_.flush();
    file_.close();
    if (!flushed || file_.error() != QFileDevice::NoError)
        throw dao::writeError(file_.fileName(), file_);
}

// quoted and bare differ only in the flag: both write the Variant's text form.
jet::TextField quoted(const dao::Variant& v)
{
    return {v.toString(), true};
}

jet::TextField quoted(QString text)
{
    return {std::move(text), true};
}

jet::TextField bare(const dao::Variant& v)
{
    return {v.toString(), false};
}

// The double's general form, unquoted.
jet::TextField number(const dao::Variant& v)
{
    return {dao::doubleText(dao::CDbl(v)), false};
}

jet::TextField patterned(const dao::Variant& v, const QString& pattern)
{
    return {jet::format(dao::Variant(dao::CDbl(v)), pattern), false};
}

// A Null gives an empty unquoted field; otherwise "#0.00", so 12 gives "12.00".
jet::TextField fee(const dao::Variant& v)
{
    if (v.isNull())
        return {QString(), false};
    return patterned(v, kFeePattern);
}

// Keeps the first 150 characters, then turns each double quote into a blank, so the length does
// not change after the cut.
QString shortDescription(const dao::Variant& v)
{
    QString text = v.toString().left(150);
    text.replace(QLatin1Char('"'), QLatin1Char(' '));
    return text;
}

// The same blanking as shortDescription, with no length limit.
QString quotesToBlanks(const dao::Variant& v)
{
    QString text = v.toString();
    text.replace(QLatin1Char('"'), QLatin1Char(' '));
    return text;
}

}  // namespace exportcsv
