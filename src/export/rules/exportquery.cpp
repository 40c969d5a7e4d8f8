/*
 * Builds the SQL for the fee rows an export writes, and checks before a tagged export that this
 * query finds any row at all.
 */
#include "export/rules/exportquery.h"

#include "app/globals.h"
#include "platform/dao/Database.h"
#include "platform/seam/Seam.h"

namespace exportquery {

// An OPPS source takes db::oppsFeeQuery whatever the form. Otherwise the query is the session's
// select list, the three OPPS columns for Form::Session only, the trimmed and quoted table name, a
// TAG ='+' filter for tagged lists, and CODEMOD order. That branch sets no parameters.
db::FeeQuery build(const Source& source, Form form)
{
    if (source.opps)
        return db::oppsFeeQuery(source.factors, source.carrier, source.loc, source.list);
    db::FeeQuery q;
    q.sql = QStringLiteral("SELECT ") + db::sessionSelectList(source.factors) +
            (form == Form::Session ? QStringLiteral(", NON_PE_OPPS, FAC_PE_OPPS, MAL_PE_OPPS") : QString()) +
            QStringLiteral(" FROM ") + dao::quoteIdentifier(source.sessionTable.trimmed()) +
            (source.list == db::FeeList::Tagged ? QStringLiteral(" WHERE TAG ='+' ORDER BY CODEMOD")
                                                : QStringLiteral(" ORDER BY CODEMOD"));
    return q;
}

bool refuseUntagged(const Source& source)
{
    if (source.list != db::FeeList::Tagged)
        return false;
    // Wrapping the query in SELECT EXISTS gets one boolean from the main database instead of the
    // rows. The query's own parameters are bound to it.
    const db::FeeQuery q = build(source, Form::Predefined);
    const bool none =
        !g().MainDb.scalar(QStringLiteral("SELECT EXISTS (") + q.sql + QLatin1Char(')'), q.params).toBool();
    if (none)
        seam().MsgBox(QStringLiteral("No codes are tagged."), vbOKOnly);
    return none;
}

}  // namespace exportquery
