/*
 * Holds the steps the file exports share: reading the parameter row, proposing and checking the
 * target, classifying its file type, advancing the running count and preparing the rows to write.
 * The functions keep no state of their own. Those that show messages go through seam(). readParms
 * and advanceCount read and write Parms_CL on the database they are given.
 */
#include "export/rules/exportrules.h"

#include "app/pathcheck.h"
#include "platform/Progress.h"
#include "db/sqltext.h"
#include "platform/seam/CommonDialog.h"
#include "platform/seam/Seam.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace exportrules {

namespace {
// The save dialog's Help button, which nothing answers.
constexpr int cdlOFNHelpButton = 0x10;
}  // namespace

// Only the first parameter row counts, and a missing row throws no-current-record instead of
// returning defaults.
Parms readParms(dao::Database& db)
{
    dao::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM Parms_CL LIMIT 1"));
    if (rs.EOF())
        throw dao::Error(dao::errNoCurrentRecord, QStringLiteral("No current record."));
    Parms p;
    p.exportPath = rs.Fields(QStringLiteral("exportpath")).Value().toString();
    p.exportCnt = dao::CLng(rs.Fields(QStringLiteral("ExportCnt")).Value());
    rs.Close();
    return p;
}

// The comparison with "(Default)" is case-sensitive. Empty text from CheckPathExists counts as a
// missing folder.
QString proposedFolder(const QString& exportPath, const QString& programFolder)
{
    if (exportPath == QLatin1String("(Default)"))
        return programFolder;
    if (!CheckPathExists(exportPath).isEmpty())
        return exportPath;
    seam().MsgBox(QStringLiteral("Unable to find user defined path ") + exportPath + QLatin1Char('.'), vbOKOnly);
    return programFolder;
}

// An empty folder gives the bare name, which is then relative to the current folder.
QString joinPath(const QString& folder, const QString& name)
{
    if (folder.isEmpty())
        return name;
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// The blank pad comes before the cut: 5 gives " 5", 1234 gives "234", and -7 gives "-7".
QString countSuffix(qint64 count)
{
    const QString text = count < 0 ? QString::number(count) : QLatin1Char(' ') + QString::number(count);
    return text.right(3);
}

QString countDigits(qint64 count)
{
    return QString::number(count).right(3);
}

QString proposedName(qint64 count)
{
    return QStringLiteral("morvex") + countSuffix(count);
}

// Only the title is compared, in upper case, so "export1.xls" or "kelva.mdb" is refused in any
// folder.
bool refused(const QString& fileTitle)
{
    const QString upper = fileTitle.toUpper();
    return upper == QLatin1String("KELVA.MDB") || upper.left(6) == QLatin1String("EXPORT");
}

void showRefused()
{
    seam().MsgBox(kRefusedMessage, vbOKOnly);
}

FileType fileType(const QString& path)
{
    // Only the last three characters count, so "a.XLS" is Xls, and so is a name ending "txls" or
    // "xls" with no dot.
    const QString type = path.right(3).toLower();
    if (type == QLatin1String("dbf"))
        return FileType::Dbf;
    if (type == QLatin1String("xls"))
        return FileType::Xls;
    if (type == QLatin1String("wk1"))
        return FileType::Wk1;
    if (type == QLatin1String("mdb"))
        return FileType::Mdb;
    if (type == QLatin1String("csv"))
        return FileType::Csv;
    return FileType::Other;
}

dao::Error unwrittenType(const QString& path, const QString& filter)
{
    // The filter is pairs of a description and a pattern: "Excel 4.0 (*.xls)|*.xls|Access (*.mdb)|*.mdb".
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList types;
    // Each pattern loses its leading star, and its description loses " (pattern)". For the filter
    // above this gives ".xls (Excel 4.0)" and ".mdb (Access)". A trailing unpaired part is
    // skipped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString pattern = parts[i + 1];
        const QString ending = pattern.startsWith(QLatin1Char('*')) ? pattern.mid(1) : pattern;
        QString description = parts[i];
        description.remove(QStringLiteral(" (") + pattern + QLatin1Char(')'));
        types << (description.isEmpty() || description == pattern
                      ? ending
                      : ending + QStringLiteral(" (") + description + QLatin1Char(')'));
    }
    // The last type is joined with " or " and any earlier ones with commas, so two types read
    // ".xls (Excel 4.0) or .mdb (Access)".
    QString list = types.isEmpty() ? QString() : types.takeLast();
    if (!types.isEmpty())
        list = types.join(QStringLiteral(", ")) + QStringLiteral(" or ") + list;
    return dao::Error(0, QStringLiteral("'%1' does not end in a file type this export writes.  Please pick a name "
                                        "ending in %2.")
                             .arg(QDir::toNativeSeparators(path), list));
}

// FileName and FileTitle are read back after ShowSave returns. The flags hide the read-only check
// box.
Target chooseTarget(const QString& filter, const QString& folder, const QString& name)
{
    platform::CommonDialog dia;
    dia.CancelError = true;
    dia.DialogTitle = QStringLiteral("Export");
    dia.Filter = filter;
    dia.FilterIndex = 1;
    dia.InitDir = folder;
    dia.FileName = name;
    dia.Flags = cdlOFNHideReadOnly | cdlOFNHelpButton;
    dia.ShowSave();
    return {dia.FileName, dia.FileTitle};
}

qint64 nextCount(qint64 n)
{
    // 2000 itself gives 2001, so after the first restart the count runs from 1001 to 2001.
    return (n > 2000 ? 1000 : n) + 1;
}

void advanceCount(dao::Database& db, qint64 n)
{
    db.Execute(QStringLiteral("UPDATE Parms_CL SET ExportCnt = ") + db::sqlNumber(double(nextCount(n))));
}

void startRows(dao::Recordset& rows, platform::Progress* progress)
{
    // The recordset moves to the last row before RecordCount is read, and MoveFirst then returns
    // it to the first row. This matters because appendRows and writeCsv read from the current row
    // on. A null progress skips only setting the maximum.
    if (rows.EOF())
        throw dao::Error(dao::errNoCurrentRecord, QStringLiteral("No current record."));
    rows.MoveLast();
    if (progress)
        progress->setMaximum(double(rows.RecordCount() + 2000));
    rows.MoveFirst();
}

void makeCurrent(const QString& folder)
{
    // An empty folder leaves the current folder as it is.
    if (!folder.isEmpty())
        QDir::setCurrent(folder);
}

}  // namespace exportrules
