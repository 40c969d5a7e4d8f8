/*
 * Brings the GAP table's codes into every session's table in one transaction of the main database,
 * then stamps the gap date in PARMS_CL. mergeGapCodes reads the session table names from SESSIONS.
 * For each table it runs two statements: one copies GAP's values onto codes the table already
 * holds and marks them, and one adds the codes the table lacks. MergeGapData runs the merge for
 * the window with today's date, showing the hourglass and the messages.
 */
#include "update/gapmerge.h"

#include "app/globals.h"
#include "db/sessions.h"
#include "platform/dao/Recordset.h"
#include "platform/dao/Transaction.h"
#include "platform/seam/Seam.h"
#include "update/updatedb.h"

namespace update {

namespace {

// Held codes: the mark by text addition and the nine gap columns.
const char* const kMarkHeld =
    "UPDATE %1 SET STATUS = STATUS || 'g', WORKZ = GAP.WORKZ, NFTPERVU = GAP.NFTPERVU, FTPERVU = GAP.FTPERVU, "
    "MRVU = GAP.MRVU, NFTTOTAL = GAP.NFTTOTAL, FTTOTAL = GAP.FTTOTAL, GLOBAL = GAP.Global, "
    "F98WORK = GAP.FTPERVU, NF98WORK = GAP.NFTPERVU FROM GAP WHERE %1.CODEMOD = GAP.Codemod";

// Missing codes, in GAP's order; the columns not named take the table's defaults.
const char* const kAddMissing =
    "INSERT INTO %1 (CODEMOD, CPT, MOD, STATUS, WORKZ, NFTPERVU, FTPERVU, MRVU, NFTTOTAL, FTTOTAL, GLOBAL, "
    "\"DESC\", LDESC, F98WORK, NF98WORK, calcflag, CWORK) "
    "SELECT Codemod, CPT, Mod, 'g', WORKZ, NFTPERVU, FTPERVU, MRVU, NFTTOTAL, FTTOTAL, Global, \"Desc\", LDesc, "
    "FTPERVU, NFTPERVU, 1, 0 FROM GAP WHERE NOT EXISTS (SELECT 1 FROM %1 WHERE %1.CODEMOD = GAP.Codemod) "
    "ORDER BY GAP.rowid";

}  // namespace

void mergeGapCodes(dao::Database& db, const QDate& gapDate)
{
    dao::Transaction trans(db);
    QStringList tables;
    dao::Recordset sessions = db.OpenRecordset(QStringLiteral("SELECT * FROM SESSIONS ORDER BY rowid"));
    for (; !sessions.EOF(); sessions.MoveNext())
        tables << db::SessionRow(sessions).get(db::SessionRow::SESTAB);
    // The table names are all gathered and this recordset is closed before any statement writes to
    // the session tables.
    sessions.Close();
    for (const QString& table : tables) {
        // tableDef gives the name as the database spells it; once quoted, it fills both %1 places
        // in each statement.
        const QString t = dao::quoteIdentifier(db.tableDef(table).name);
        // Marking runs before adding because added rows already get STATUS 'g', and marking them
        // afterwards would turn that into 'gg'.
        db.Execute(QString::fromLatin1(kMarkHeld).arg(t));
        db.Execute(QString::fromLatin1(kAddMissing).arg(t));
    }
    // With no WHERE clause, every row of PARMS_CL takes the date.
    db.Execute(QStringLiteral("UPDATE PARMS_CL SET gapdate = ?"), {dao::Variant(gapDate)});
    // Commit is reached only when every statement above has succeeded.
    trans.Commit();
}

bool MergeGapData()
{
    try {
        seam().SetMousePointer(vbHourglass);
        mergeGapCodes(g().MainDb, seam().Now().date());
    } catch (...) {
        // The error's own description is shown first and then the general message; the pointer is
        // restored before returning false.
        const dao::Error e = dao::trapped();
        seam().MsgBox(e.description, vbOKOnly);
        seam().MsgBox(QStringLiteral("An error has occurred in updating with Gap information "), vbOKOnly);
        seam().SetMousePointer(vbDefault);
        return false;
    }
    seam().MsgBox(QStringLiteral("Gap Update complete.  The application will need to be restarted."), vbOKOnly);
    seam().SetMousePointer(vbDefault);
    return true;
}

}  // namespace update
