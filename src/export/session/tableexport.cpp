#include "export/session/tableexport.h"

#include "platform/Progress.h"
#include "platform/forms/guarded.h"
#include "export/rules/exportrules.h"
#include "export/session/tablefields.h"

#include <QStringList>
#include <vector>

namespace tableexport {

void appendRows(dao::Recordset& rows, dao::Database out, dao::Recordset& table, const Target& target,
                platform::Progress* progress)
{
    // The columns by name, once: the target's as its table spells them.
    auto find = [](dao::Recordset& rs, const QString& name) {
        for (int i = 0; i < rs.FieldCount(); ++i)
            if (rs.fieldName(i).compare(name, Qt::CaseInsensitive) == 0)
                return i;
        throw dao::Error(dao::errItemNotFound, QStringLiteral("Item not found in this collection."));
    };
    struct Column {
        int source;
        tablefields::Value value;
    };
    std::vector<Column> columns;
    QStringList names, marks;
    for (const tablefields::Field& f : tablefields::fields()) {
        // dBASE names hold at most ten characters: its template has no OPPS factor columns.
        if ((target.opps || target.dbase) && f.oppsFactor)
            continue;
        names << dao::quoteIdentifier(table.fieldName(find(table, tablefields::targetName(f, target.access))));
        marks << QStringLiteral("?");
        columns.push_back({find(rows, QString::fromLatin1(f.source)), f.value});
    }
    // One statement for every record: the layer keeps it prepared.
    const QString insert = QStringLiteral("INSERT INTO ") + dao::quoteIdentifier(table.source()) +
                           QStringLiteral(" (") + names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                           marks.join(QStringLiteral(", ")) + QLatin1Char(')');

    exportrules::startRows(rows, progress);

    // A worksheet takes the amounts as number cells; the table formats convert into their number columns.
    const auto convert = !target.access && !target.dbase ? tablefields::convertedForSheet : tablefields::converted;
    std::vector<dao::Variant> values(columns.size());
    out.BeginTrans();
    try {
        for (; !rows.EOF(); rows.MoveNext()) {
            for (std::size_t i = 0; i < columns.size(); ++i)
                values[i] = convert(columns[i].value, rows.Fields(columns[i].source).Value());
            out.Execute(insert, values);
            if (progress)
                progress->setValue(progress->value() + 1);
        }
    } catch (...) {
        // The records saved before the failing one stay in the file, where the failure left them; the failure
        // is what the clerk reads.
        platform::resumeNext([&] { out.CommitTrans(); });
        throw;
    }
    out.CommitTrans();
}

}  // namespace tableexport
