/*
 * Keeps a backup folder's set of database files and the column maps used to fill it. A set is the
 * list file kAllSessionsFile, whose allsessions table names session tables, plus one
 * "<SESTAB>.mdb" per listed table and any DATA<n>.mdb lying there; setFiles gathers it. replaceSet
 * swaps in a new set by moving the old one into .previousset, writing the .setaside mark, then
 * moving the new one in, list first on the way out and last on the way in, so a list file in the
 * backup folder means a whole set. putBack, run after a failed swap and by recoverSet, brings an
 * interrupted swap back to a whole set. converted and convertedSql give each column conversion
 * both as a value and as SQL text.
 */
#include "userdata/backupset.h"

#include "platform/dao/RecordEdit.h"
#include "platform/dao/jetfunctions.h"
#include "platform/files/filegate.h"
#include "platform/forms/guarded.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace backupset {

namespace {

using C = Conversion;

// A user field holding exactly this text counts as empty and is written as null.
const QString kUserFieldEmpty = QStringLiteral("XXXXXXX");
// Notes are cut to this many characters.
constexpr int kNoteLength = 150;
// The previous set waits here while the new one moves in.
const QString kPreviousSetFolder = QStringLiteral(".previousset");
// The incoming set's own folder inside the backup folder, as newSetFolder builds it.
const QString kNewSetFolder = QStringLiteral(".newset");
// Written into the previous set's folder once every file of that set is there: from then on the set
// files in the backup folder are the new set's.
const QString kSetAsideMark = QStringLiteral(".setaside");

std::function<void(const QString&)>& moveWatcher()
{
    // One watcher for the program, called after each completed move with the destination; while it
    // is empty nothing is called.
    static std::function<void(const QString&)> watcher;
    return watcher;
}

void moveFile(const QString& from, const QString& to)
{
    // QFile::rename does not overwrite, so a destination already there makes it fail; pathError
    // throws, so the watcher hears only of moves that took place.
    if (!QFile::rename(from, to))
        pathError(from);
    if (moveWatcher())
        moveWatcher()(to);
}

void moveNames(const QStringList& names, const QDir& from, const QDir& to)
{
    for (const QString& name : names)
        moveFile(from.filePath(name), to.filePath(name));
}

void removeFile(const QString& path)
{
    // A file already gone is no error.
    if (QFileInfo::exists(path) && !QFile::remove(path))
        pathError(path);
}

bool hasList(const QDir& folder)
{
    return QFileInfo(folder.filePath(kAllSessionsFile)).isFile();
}

// The ordinary files of a folder (the mark left out).
QStringList filesIn(const QDir& folder)
{
    // Hidden and system files are included so that a folder's whole content moves.
    QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    names.removeAll(kSetAsideMark);
    return names;
}

// A set's files in the order they move: the list file first or last.
QStringList inMoveOrder(QStringList names, bool listFirst)
{
    // For ["DATA1.mdb", list, "DATA2.mdb"], listFirst gives [list, "DATA1.mdb", "DATA2.mdb"],
    // otherwise ["DATA1.mdb", "DATA2.mdb", list]; without a list file the order is unchanged.
    if (names.removeAll(kAllSessionsFile) > 0) {
        if (listFirst)
            names.prepend(kAllSessionsFile);
        else
            names.append(kAllSessionsFile);
    }
    return names;
}

bool isFileName(const QString& name)
{
    // Names read from the list file must stay inside the folder: empty, ".", ".." and any name
    // with a slash or backslash are refused.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") && !name.contains('/') &&
           !name.contains('\\');
}

// The files that backupAllSess.mdb lists; nothing when it cannot be read.
QStringList listedFiles(const QDir& folder)
{
    QStringList names;
    const QString path = folder.filePath(kAllSessionsFile);
    if (!QFileInfo(path).isFile())
        return names;
    // Run under resumeNext; rows with a null SESTAB are skipped and each other one becomes its
    // file name, "DATA3" giving "DATA3.mdb".
    platform::resumeNext([&] {
        dao::Database set = dao::OpenDatabase(path, kConnect);
        dao::Recordset rs = set.OpenRecordset(QStringLiteral("SELECT SESTAB FROM allsessions"));
        for (; !rs.EOF(); rs.MoveNext())
            if (!rs[0].Value().isNull())
                names << sessionFileName(rs[0].Value().toString());
    });
    return names;
}

}  // namespace

void pathError(const QString& path)
{
    // Always throws: every move, removal and folder failure in this file ends as a dao::Error
    // numbered 75 naming the path.
    constexpr int errPathAccess = 75;
    throw dao::Error(errPathAccess,
                     QStringLiteral("Path/File access error ('%1')").arg(QDir::toNativeSeparators(path)));
}

QString sessionFileName(const QString& sestab)
{
    return sestab + QStringLiteral(".mdb");
}

const std::vector<CodeColumn>& codeColumns()
{
    // Each entry pairs two column names, such as QNPART and NPART, with the conversion that
    // converted or convertedSql applies to its value.
    static const std::vector<CodeColumn> columns = {
        {"Tag", "Tag", C::Unchanged},
        {"Codemod", "CODEMOD", C::Unchanged},
        {"CPT", "CPT", C::Unchanged},
        {"Mod", "MOD", C::Unchanged},
        {"Status", "STATUS", C::Unchanged},
        {"Desc", "DESC", C::Unchanged},
        {"NFRBPERVU", "NFRBPERVU", C::Double},
        {"NFTPERVU", "NFTPERVU", C::RvuText},
        {"FRBPERVU", "FRBPERVU", C::Double},
        {"FTPERVU", "FTPERVU", C::Double},
        {"WORKZ", "WORKZ", C::Double},
        {"MRVU", "MRVU", C::Double},
        {"NFRBTOTAL", "NFRBTOTAL", C::Double},
        {"NFTTOTAL", "NFTTOTAL", C::Double},
        {"FTTOTAL", "FTTOTAL", C::Double},
        {"QNPART", "NPART", C::Amount},
        {"QNNPART", "NNPART", C::Amount},
        {"QNLC", "NLC", C::Amount},
        {"QFPART", "FPART", C::Amount},
        {"QFNPART", "FNPART", C::Amount},
        {"QFLC", "FLC", C::Amount},
        {"Global", "GLOBAL", C::Unchanged},
        {"S1", "S1", C::Unchanged},
        {"S2", "S2", C::Unchanged},
        {"S3", "S3", C::Unchanged},
        {"S4", "S4", C::Unchanged},
        {"S5", "S5", C::Unchanged},
        {"Freq1", "Freq1", C::Unchanged},
        {"Freq2", "Freq2", C::Unchanged},
        {"Freq3", "Freq3", C::Unchanged},
        {"Freq4", "Freq4", C::Unchanged},
        {"Freq5", "Freq5", C::Unchanged},
        {"NAIND", "NAIND", C::Unchanged},
        {"NAFIND", "NAFIND", C::Unchanged},
        {"PCTCIND", "PCTCIND", C::Unchanged},
        {"PREOP", "PREOP", C::Unchanged},
        {"INTRAOP", "INTRAOP", C::Unchanged},
        {"POSTOP", "POSTOP", C::Unchanged},
        {"MULTPROC", "MULTPROC", C::Unchanged},
        {"BILATSURG", "BILATSURG", C::Unchanged},
        {"ASSTSURG", "ASSTSURG", C::Unchanged},
        {"COSURG", "COSURG", C::Unchanged},
        {"TEAMSURG", "TEAMSURG", C::Unchanged},
        {"PHYSSUPV", "PHYSSUPV", C::Unchanged},
        {"ENDOBASE", "ENDOBASE", C::Unchanged},
        {"NOTUSEDIND", "NOTUSEDIND", C::Unchanged},
        {"USRDF", "USRDF", C::UserField},
        {"Notes", "NOTES", C::Note},
    };
    return columns;
}

QString backupNote(const QString& note)
{
    // Cut first, then line ends replaced, so the result never exceeds 150 characters; "a\r\nb"
    // becomes "a  b".
    QString out = note.left(kNoteLength);
    out.replace(QChar(13), QChar(' '));
    out.replace(QChar(10), QChar(' '));
    return out;
}

dao::Variant converted(Conversion conversion, const dao::Variant& source)
{
    // A null source stays null under every conversion.
    if (source.isNull())
        return {};
    switch (conversion) {
    case C::Unchanged:
        return source;
    case C::Double:
        return source.toDouble();
    case C::Amount:
        return jet::format(source.toDouble(), QStringLiteral("#0.00"));
    case C::RvuText:
        return jet::format(source.toDouble(), QStringLiteral("#####.00"));
    case C::UserField:
        // Only the exact text "XXXXXXX", case included, becomes null.
        return source.toString() == kUserFieldEmpty ? dao::Variant() : source;
    case C::Note: {
        const QString note = source.toString();
        // An empty note becomes null, not an empty string.
        return note.isEmpty() ? dao::Variant() : dao::Variant(backupNote(note));
    }
    }
    return source;
}

QString convertedSql(Conversion conversion, const QString& value)
{
    // Each case builds the SQL counterpart of the same case in converted around the column
    // expression `value`: Double with "MRVU" gives "CAST(MRVU AS REAL)".
    switch (conversion) {
    case C::Unchanged:
        return value;
    case C::Double:
        return QStringLiteral("CAST(%1 AS REAL)").arg(value);
    case C::Amount:
        return QStringLiteral("format(CAST(%1 AS REAL), '#0.00')").arg(value);
    case C::RvuText:
        return QStringLiteral("format(CAST(%1 AS REAL), '#####.00')").arg(value);
    case C::UserField:
        // COLLATE BINARY makes the test case-sensitive, as QString's == is in converted.
        return QStringLiteral("CASE WHEN %1 = '%2' COLLATE BINARY THEN NULL ELSE %1 END").arg(value, kUserFieldEmpty);
    case C::Note:
        // As in backupNote, the first 150 characters are taken before CR and LF become spaces;
        // every %1 is the same column expression.
        return QStringLiteral(
                   "CASE WHEN %1 = '' THEN NULL ELSE replace(replace(substr(%1, 1, %2), char(13), ' '), "
                   "char(10), ' ') END")
            .arg(value)
            .arg(kNoteLength);
    }
    return value;
}

const std::vector<SessionColumn>& sessionColumns()
{
    using R = db::SessionRow;
    static const std::vector<SessionColumn> columns = {
        {&R::Session, "Session"},         {&R::SESTAB, "SESTAB"},           {&R::CURCONVF, "CURCONVF"},
        {&R::CURCONVA, "CURCONVA"},       {&R::CURUSEADJ, "curuseadj"},     {&R::CURWORKGPCI, "CURWORKGPCI"},
        {&R::CURPRACGPCI, "CURPRACGPCI"}, {&R::CURMALPGPCI, "CURMALPGPCI"}, {&R::scheduleName(0), "S1NAME"},
        {&R::scheduleName(1), "S2NAME"},  {&R::scheduleName(2), "S3NAME"},  {&R::scheduleName(3), "S4NAME"},
        {&R::scheduleName(4), "S5NAME"},  {&R::GEOLOC, "GEOLOC"},           {&R::GDEC, "GDEC"},
        {&R::PLIMCOL, "PLIMCOL"},         {&R::frequencyName(0), "F1NAME"}, {&R::frequencyName(1), "F2NAME"},
        {&R::frequencyName(2), "F3NAME"}, {&R::frequencyName(3), "F4NAME"}, {&R::frequencyName(4), "F5NAME"},
        {&R::OPTName, "OPTName"},         {&R::selectzip, "SelectZip"},
    };
    return columns;
}

void addSessionRecord(dao::Recordset& target, const db::SessionRow& row)
{
    // The record is added through RecordEdit and stored by Update; a column whose source value is
    // null is not assigned at all.
    dao::RecordEdit record(target, dao::RecordEdit::AddNew);
    for (const SessionColumn& c : sessionColumns()) {
        const dao::Variant v = row.value(*c.source);
        if (!v.isNull())
            target[c.target] = v;
    }
    record.Update();
}

QString newSetFolder(const QString& backupFolder)
{
    return QDir(backupFolder).filePath(kNewSetFolder);
}

QStringList setFiles(const QString& folder)
{
    // Session files are DATA, digits and .mdb, case ignored, such as data12.MDB.
    static const QRegularExpression sessionFile(QStringLiteral("^DATA[0-9]+\\.mdb$"),
                                                QRegularExpression::CaseInsensitiveOption);
    const QDir dir(folder);
    QStringList names;
    // Order: the list file, then the files it names that exist under a plain name, then other
    // DATA<n>.mdb files, each once; a list naming DATA1 and DATA7 beside a DATA2.mdb gives list,
    // DATA1.mdb, DATA7.mdb, DATA2.mdb.
    if (QFileInfo(dir.filePath(kAllSessionsFile)).isFile())
        names << kAllSessionsFile;
    for (const QString& name : listedFiles(dir))
        if (isFileName(name) && QFileInfo(dir.filePath(name)).isFile() && !names.contains(name))
            names << name;
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (sessionFile.match(name).hasMatch() && !names.contains(name))
            names << name;
    return names;
}

namespace {

// A set stopped half-way through its move goes back to a complete one: the previous set when there is one
// (or when `completeNew` is false), otherwise the new set, whose files then lie in its own folder and in the
// backup folder. Nothing to do when the backup folder holds a list file: every file it names is there.
// Each step leaves a state from which it can be taken up again.
void putBack(const QDir& backup, bool completeNew)
{
    const QDir previous(backup.filePath(kPreviousSetFolder));
    const QDir incoming(backup.filePath(kNewSetFolder));
    // No .previousset means no swap had begun; a list file in the backup folder means a whole set
    // is already in place.
    if (!previous.exists() || hasList(backup))
        return;
    // The mark tells whether the old set had fully left the backup folder.
    const bool setAside = QFileInfo::exists(previous.filePath(kSetAsideMark));
    // Completing the new set needs the incoming folder still to hold its list, which moves last;
    // otherwise, or when the old set had a list or completion is not wanted, the old set returns.
    if (hasList(previous) || !completeNew || !hasList(incoming)) {
        if (setAside) {
            // The new set's files that arrived go; then the previous set's files come back, its list last.
            QStringList arrived = setFiles(backup.path());
            // Files named by the incoming list are removed too, for arrivals whose names setFiles
            // would not recognise.
            for (const QString& name : listedFiles(incoming))
                if (isFileName(name) && QFileInfo(backup.filePath(name)).isFile() && !arrived.contains(name))
                    arrived << name;
            for (const QString& name : arrived)
                removeFile(backup.filePath(name));
            removeFile(previous.filePath(kSetAsideMark));
        }
        // Without the mark nothing had arrived, and only the files already moved aside come back,
        // list last.
        moveNames(inMoveOrder(filesIn(previous), false), previous, backup);
        return;
    }
    // No previous set: what was left of none goes aside, and the new set moves in whole, its list last.
    if (!setAside)
        moveNames(setFiles(backup.path()), backup, previous);
    moveNames(inMoveOrder(filesIn(incoming), false), incoming, backup);
}

void removeFolder(const QDir& folder)
{
    // A folder already gone is no error; one that cannot be removed throws.
    if (folder.exists() && !QDir(folder).removeRecursively())
        pathError(folder.path());
}

}  // namespace

void replaceSet(const QString& backupFolder, const QString& newFolder)
{
    const QDir backup(backupFolder);
    const QDir incoming(newFolder);
    const QDir previous(backup.filePath(kPreviousSetFolder));
    // A .previousset already present is left from an interrupted swap and stops this one with an
    // error; recoverSet clears it.
    if (previous.exists() || !filegate::makeFolders(previous.path()))
        pathError(previous.path());
    try {
        // Old set out, list first: once its list has left, the backup folder no longer passes as a
        // whole set.
        moveNames(inMoveOrder(setFiles(backupFolder), true), backup, previous);
        // An empty file; only its existence counts.
        QFile mark(previous.filePath(kSetAsideMark));
        if (!mark.open(QIODevice::WriteOnly))
            pathError(mark.fileName());
        mark.close();
        // New set in, list last, so the list's arrival marks the set whole.
        moveNames(inMoveOrder(filesIn(incoming), false), incoming, backup);
    } catch (const std::exception&) {  // narrow: every failure of the move; a process ending there runs nothing
        platform::resumeNext([&] {
            // completeNew false: after a failed replace the old set comes back; the cleanup runs
            // under resumeNext and the move's own exception is the one rethrown.
            putBack(backup, false);
            removeFolder(previous);
        });
        throw;
    }
    // The new set is whole in its place; the previous one goes.
    QDir(incoming).removeRecursively();
    QDir(previous).removeRecursively();
}

void recoverSet(const QString& backupFolder)
{
    const QDir backup(backupFolder);
    // No backup folder, nothing to recover.
    if (!backup.exists())
        return;
    // completeNew true: when the old set had no list and the incoming folder still holds its list,
    // the new set is finished rather than undone.
    putBack(backup, true);
    // Then both work folders go; unlike at the end of replaceSet, a failure to remove them throws.
    removeFolder(QDir(backup.filePath(kPreviousSetFolder)));
    removeFolder(QDir(backup.filePath(kNewSetFolder)));
}

void setMoveWatcher(std::function<void(const QString& movedTo)> watcher)
{
    // Replaces any earlier watcher; an empty function turns watching off.
    moveWatcher() = std::move(watcher);
}

}  // namespace backupset
