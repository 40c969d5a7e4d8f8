/*
 * Turns the crosswalk rows into one of two exports: comma-delimited lines built by
 * jet::delimitedLine, or rows appended to a new [ND Export] table by a parameterized INSERT. Both
 * walk the recordset from its current row to EOF and read the columns by the names columns()
 * lists. The CSV header, the table's nine columns and the insert's nine placeholders must
 * therefore stay in the same order. completedPath and kindOf decide which form a chosen file name
 * gets.
 */
#include "search/crosswalkexport.h"

#include "platform/dao/Error.h"
#include "platform/dao/Transaction.h"
#include "platform/jet/delimited.h"

#include <QDir>
#include <QFileDevice>
#include <vector>

namespace crosswalkexport {

namespace {

// Jet's text columns without a size hold 255 characters.
const QString kCreateNdExport = QStringLiteral(
    "CREATE TABLE [ND Export] ([HCPCS Code] TEXT(255), [Labeler Name] TEXT(255), [NDC] TEXT(255), "
    "[HCPCS DOSAGE] TEXT(255),[Drug Name] TEXT(255), [PKG SIZE] TEXT(255), [PKG QTY] TEXT(255),"
    "[BILLUNITS] TEXT(255), [BILLUNITSPKG] TEXT(255))");
const QString kInsertNdExport = QStringLiteral("INSERT INTO [ND Export] VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");

// A short write counts as a failure. A file device reports its own cause through dao::writeError;
// any other device gets a generic path access error naming `name`.
void write(QIODevice& out, const QByteArray& line, const QString& name)
{
    if (out.write(line) == line.size())
        return;
    if (auto* file = qobject_cast<QFileDevice*>(&out))
        throw dao::writeError(name, *file);
    throw dao::Error(dao::errPathAccess,
                     QStringLiteral("Path/File access error: '%1'").arg(QDir::toNativeSeparators(name)));
}

// Only the last three characters count, in any letter case, so "x.MDB", "xmdb" and "list.csv"
// qualify while "a.md" does not.
bool endsAsExportable(const QString& path)
{
    const QString type = path.right(3).toLower();
    return type == QLatin1String("mdb") || type == QLatin1String("csv");
}

}  // namespace

const QStringList& columns()
{
    static const QStringList names = {
        QStringLiteral("HCPCS Code"),   QStringLiteral("Labeler Name"), QStringLiteral("NDC"),
        QStringLiteral("HCPCS DOSAGE"), QStringLiteral("Drug Name"),    QStringLiteral("PKG SIZE"),
        QStringLiteral("PKG QTY"),      QStringLiteral("BILLUNITS"),    QStringLiteral("BILLUNITSPKG")};
    return names;
}

const QStringList& csvHeader()
{
    static const QStringList texts = {QStringLiteral("HCPCS Code"),
                                      QStringLiteral("Labeler Name"),
                                      QStringLiteral("NDC"),
                                      QStringLiteral("HCPCS DOSAGE"),
                                      QStringLiteral("Drug Name"),
                                      QStringLiteral("Package Size"),
                                      QStringLiteral("Package Quantity"),
                                      QStringLiteral("Billable Units"),
                                      QStringLiteral("Billable Units Per Package")};
    return texts;
}

QString completedPath(const QString& path, int filterIndex)
{
    if (endsAsExportable(path))
        return path;
    // Filter entry 2 is the comma-delimited one, and every other index gives ".mdb". For example,
    // "crosswalk" with index 2 becomes "crosswalk.csv".
    return path + (filterIndex == 2 ? QStringLiteral(".csv") : QStringLiteral(".mdb"));
}

Kind kindOf(const QString& completedPath)
{
    // Anything not ending in csv counts as Access, so the path should already have gone through
    // completedPath.
    return completedPath.right(3).toLower() == QLatin1String("csv") ? Kind::Csv : Kind::Access;
}

void writeCsv(dao::Recordset& rows, QIODevice& out, const QString& name)
{
    std::vector<jet::TextField> fields;
    for (const QString& text : csvHeader())
        fields.push_back({text, true});
    // The empty last field gives the header its trailing comma.
    fields.push_back({QString(), true});
    write(out, jet::delimitedLine(fields), name);

    // The field vector is reused for each row. A failed write throws and leaves the lines already
    // written on the device.
    while (!rows.EOF()) {
        fields.clear();
        for (const QString& column : columns())
            fields.push_back({rows[column].Value().toString(), true});
        fields.push_back({QString(), false});
        write(out, jet::delimitedLine(fields), name);
        rows.MoveNext();
    }
}

void writeAccess(dao::Recordset& rows, dao::Database& target)
{
    // The CREATE runs outside the transaction, so the table exists even when no row follows or an
    // insert fails.
    target.Execute(kCreateNdExport);
    {
        // One transaction for speed; what was appended before a failure is kept all the same.
        dao::Transaction appended(target);
        // One value per column, reused for each row, in the order of the INSERT's placeholders.
        std::vector<dao::Variant> values(std::size_t(columns().size()));
        try {
            while (!rows.EOF()) {
                for (qsizetype i = 0; i < columns().size(); ++i) {
                    const dao::Variant v = rows[columns()[i]].Value();
                    // Numbers go in as the text they read as ("12", not "12.0").
                    values[std::size_t(i)] = v.isNull() ? dao::Variant() : dao::Variant(v.toString());
                }
                target.Execute(kInsertNdExport, values);
                rows.MoveNext();
            }
        } catch (...) {
            // Committing before rethrowing keeps the rows appended so far instead of rolling them
            // back.
            appended.Commit();
            throw;
        }
        appended.Commit();
    }
    // This runs only after every row went in; a failure above leaves the placeholder table in
    // place.
    target.Execute(QStringLiteral("DROP TABLE export"));
}

}  // namespace crosswalkexport
