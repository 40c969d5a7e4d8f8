/*
 * Creates a database at path holding a WIDE table of 61 columns: Tag, CODEMOD, DESCR and the REAL
 * columns N3 to N60. It fills the table with 16,000 rows from a recursive counter, closes the
 * database and returns path.
 */
#include "widetable.h"

#include "platform/dao/Database.h"

#include <QStringList>

QString makeWideTable(const QString& path)
{
    dao::Database db = dao::CreateDatabase(path);
    QStringList columns{"Tag TEXT(1) COLLATE NOCASE", "CODEMOD TEXT(7) COLLATE NOCASE",
                        "DESCR TEXT(50) COLLATE NOCASE"};
    // Row i gets a NULL Tag and CODEMOD 10000 + i zero-padded, so 10000 to 25999; each Nc column
    // holds i × c / 7.
    QStringList values{"NULL", "printf('%05d', 10000 + i)", "'Description of code ' || i"};
    for (int c = 3; c < 61; ++c) {
        columns << QString("N%1 REAL").arg(c);
        values << QString("(i * %1) / 7.0").arg(c);
    }
    db.Execute("CREATE TABLE WIDE (" + columns.join(", ") + ")");
    db.Execute(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < 16000) "
        "INSERT INTO WIDE SELECT " +
        values.join(", ") + " FROM n");
    db.Close();
    return path;
}
