/*
 * Decides whether a path the clerk names leads to one of the program's own files, without opening
 * anything. resolve walks a path part by part with lstat and readlink, as the system would, and
 * reached resolves a name only up to its last "." or ".." part. leadsTo matches a resolved path by
 * folder and case-insensitive name, then by exact path, then by device and inode, so that a hard
 * link under another name matches too. The program folder comes from the function given to
 * setProgramFolderSource and is asked anew on each check. refusal builds the message for a refused
 * file.
 */
#include "platform/files/ownfiles.h"

#include "platform/seam/Seam.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <deque>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace ownfiles {

namespace {

const QString kProgram = QStringLiteral("kelva");
const QString kMainDb = QStringLiteral("kelva.mdb");
// The links the system follows in one name before it gives up.
constexpr int kMostLinks = 40;

// A function-local static, so the source exists on first use whatever order the globals are made
// in; it stays empty until setProgramFolderSource runs.
std::function<QString()>& folderSource()
{
    static std::function<QString()> source;
    return source;
}

const QString kBackupFolder = QStringLiteral("backup");

// backupAllSess.mdb, a session file DATAnnnn.mdb and taglist.mdb, in any letter case.
bool isBackupName(const QString& name)
{
    static const QRegularExpression names(QStringLiteral("^(backupAllSess|taglist|DATA[0-9]+)\\.mdb$"),
                                          QRegularExpression::CaseInsensitiveOption);
    return names.match(name).hasMatch();
}

// The files of the backup folder there now that bear its names: a link to one is known by its inode.
QStringList backupFiles(const QString& programFolder)
{
    QStringList files;
    if (programFolder.isEmpty())
        return files;
    const QDir dir(QDir(programFolder).filePath(kBackupFolder));
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden))
        if (isBackupName(name))
            files << dir.filePath(name);
    return files;
}

QStringList workingNames()
{
    // Gives kelva.mdb, then kelva.mdb-journal, kelva.mdb-wal and kelva.mdb-shm, then the lock
    // file.
    QStringList names{kMainDb};
    for (const char* suffix : kSideFiles)
        names << kMainDb + QLatin1String(suffix);
    names << kLockFileName;
    return names;
}

QStringList ownNames()
{
    return QStringList{kProgram, kMainDb} + workingNames() + shippedFiles();
}

// A folder with its links and "." and ".." resolved, as far as it exists.
QString canonicalFolder(const QString& folder)
{
    return resolve(folder).path;
}

struct Identity {
    dev_t device;
    ino_t inode;
    bool operator==(const Identity&) const = default;
};

// stat follows links, so a symbolic link yields the identity of the file it ends at; an empty path
// or a missing file gives nullopt.
std::optional<Identity> identity(const QString& path)
{
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return Identity{st.st_dev, st.st_ino};
}

// Whether path leads to one of `names` in the program folder, to a backup file (with `backup`), or to one of
// `files` anywhere.
bool leadsTo(const QString& path, const QStringList& names, bool backup, const QStringList& files)
{
    if (path.trimmed().isEmpty())
        return false;
    const QString programFolder = ownfiles::programFolder();
    const QString resolved = resolve(path).path;
    const QFileInfo info(resolved);
    if (!programFolder.isEmpty()) {
        const QString folder = canonicalFolder(programFolder);
        // This test needs no existing file: resolve keeps a missing last part as spelled, so a
        // file about to be made is known by its name.
        if (info.absolutePath() == folder)
            for (const QString& name : names)
                if (info.fileName().compare(name, Qt::CaseInsensitive) == 0)
                    return true;
        if (backup && info.absolutePath() == canonicalFolder(QDir(folder).filePath(kBackupFolder)) &&
            isBackupName(info.fileName()))
            return true;
    }
    // These paths compare exactly, with letter case.
    for (const QString& file : files)
        if (resolved == resolve(file).path)
            return true;
    const std::optional<Identity> chosen = identity(path);
    // A path that does not exist cannot be a link to an existing file, so only the name tests
    // above apply to it.
    if (!chosen)
        return false;
    if (!programFolder.isEmpty()) {
        for (const QString& name : names)
            if (identity(QDir(programFolder).filePath(name)) == chosen)
                return true;
        if (backup)
            for (const QString& file : backupFiles(programFolder))
                if (identity(file) == chosen)
                    return true;
    }
    for (const QString& file : files)
        if (identity(file) == chosen)
            return true;
    return false;
}

}  // namespace

Resolved resolve(const QString& path)
{
    QByteArray name = QFile::encodeName(path);
    // A relative name is taken from the current folder, as the system takes it.
    if (!name.startsWith('/'))
        name = QFile::encodeName(QDir::currentPath()) + '/' + name;
    // The parts still to take, first part first; a link's target goes in front of them.
    std::deque<QByteArray> rest;
    const auto takeLater = [&rest](const QByteArray& spelled) {
        const QList<QByteArray> parts = spelled.split('/');
        // Pushed last part first, so the first part ends at the front; empty parts (from "//") and
        // "." are dropped.
        for (auto part = parts.rbegin(); part != parts.rend(); ++part)
            if (!part->isEmpty() && *part != ".")
                rest.push_front(*part);
    };
    // The rest as spelled, after the part where resolving ended.
    const auto ending = [&rest](QByteArray reached, int error) {
        for (const QByteArray& part : rest)
            reached += '/' + part;
        return Resolved{QFile::decodeName(reached), error};
    };
    takeLater(name);
    QByteArray reached;  // the real folder reached so far; empty for the root
    int links = 0;
    while (!rest.empty()) {
        const QByteArray part = rest.front();
        rest.pop_front();
        if (part == "..") {
            // Drops the last part of reached. Example: "/x/y" becomes "/x"; at the root, reached
            // stays empty, so "/.." is "/".
            reached.truncate(std::max<qsizetype>(reached.lastIndexOf('/'), 0));
            continue;
        }
        const QByteArray next = reached + '/' + part;
        struct stat st {};
        if (::lstat(next.constData(), &st) != 0)
            return ending(next, rest.empty() ? 0 : errno);
        if (S_ISLNK(st.st_mode)) {
            char target[PATH_MAX];
            const ssize_t n = ::readlink(next.constData(), target, sizeof target);
            // An n of sizeof target may be a cut-off target. readlink adds no terminating zero,
            // hence the explicit length below.
            if (++links > kMostLinks || n <= 0 || n >= ssize_t(sizeof target))
                return ending(next, ELOOP);
            // An absolute target starts again from the root; a relative one is taken from the
            // link's own folder, which reached still names.
            if (target[0] == '/')
                reached.clear();
            takeLater(QByteArray(target, n));
            continue;
        }
        // A part that is not a folder cannot have parts after it.
        if (!rest.empty() && !S_ISDIR(st.st_mode))
            return ending(next, ENOTDIR);
        reached = next;
    }
    // An empty reached is the root.
    return {reached.isEmpty() ? QStringLiteral("/") : QFile::decodeName(reached), 0};
}

QString reached(const QString& name)
{
    if (name.isEmpty())
        return name;
    const QString spelled = QDir::isAbsolutePath(name) ? name : QDir::currentPath() + QLatin1Char('/') + name;
    const QStringList parts = spelled.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Index of the last "." or ".." part; everything after it is kept as spelled.
    qsizetype last = -1;
    for (qsizetype i = 0; i < parts.size(); ++i)
        if (parts[i] == QLatin1String(".") || parts[i] == QLatin1String(".."))
            last = i;
    if (last < 0)
        return spelled;
    // Example: "/a/l/../b/c" has its last ".." at index 2, so "/a/l/.." is resolved (the real
    // parent of what l leads to), then "b" and "c" are added.
    QString folder = resolve(QLatin1Char('/') + parts.mid(0, last + 1).join(QLatin1Char('/'))).path;
    for (const QString& part : parts.mid(last + 1))
        folder += (folder.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + part;
    return folder;
}

void setProgramFolderSource(std::function<QString()> source)
{
    folderSource() = std::move(source);
}

QString programFolder()
{
    const std::function<QString()>& source = folderSource();
    // With no source set, the program folder is empty.
    return source ? source() : QString();
}

const QStringList& shippedFiles()
{
    static const QStringList files = {
        QStringLiteral("export.mdb"),     QStringLiteral("backup.mdb"),     QStringLiteral("backupAllSess.mdb"),
        QStringLiteral("export.xls"),     QStringLiteral("export.dbf"),     QStringLiteral("export.wk1"),
        QStringLiteral("exportpre1.xls"), QStringLiteral("exportpre2.xls"), QStringLiteral("exportpre3.xls"),
        QStringLiteral("exportpre4.xls"), QStringLiteral("exportpre5.xls"), QStringLiteral("exportpre6.xls"),
        QStringLiteral("elleg.xls"),      QStringLiteral("kvdis.txt"),
    };
    return files;
}

bool isRunningDatabase(const QString& path)
{
    // With no program folder known, this is always false, since no extra files are passed.
    return leadsTo(path, {kMainDb}, false, {});
}

bool isRunningDatabaseByName(const QString& path)
{
    const QString programFolder = ownfiles::programFolder();
    // Goes by name only: a link named otherwise is not matched, nor a file that is merely linked.
    if (programFolder.isEmpty() || path.trimmed().isEmpty())
        return false;
    const QFileInfo file(reached(path));
    // Both sides are made canonical, so a linked program folder still matches.
    return file.fileName().compare(kMainDb, Qt::CaseInsensitive) == 0 &&
           canonicalFolder(file.absolutePath()) == canonicalFolder(programFolder);
}

bool isWorkingFile(const QString& path)
{
    return leadsTo(path, workingNames(), false, {});
}

bool isOwnFile(const QString& path)
{
    // The only check that includes the backup folder and the program's own executable.
    return leadsTo(path, ownNames(), true, {QCoreApplication::applicationFilePath()});
}

const Words kNotReplaced{QStringLiteral("%1"), QStringLiteral("one of KELVA Morvex's own files"), QString(),
                         QStringLiteral(" and cannot be replaced"), QStringLiteral("Please choose another name.")};
const Words kNotOpened{QStringLiteral("%1"), QStringLiteral("one of KELVA Morvex's own working files"), QString(),
                       QStringLiteral(" and cannot be opened"), QStringLiteral("Please choose another file.")};

QString refusal(const QString& path, const Words& words)
{
    // whatOfDatabase counts only when set; neither kNotReplaced nor kNotOpened sets it.
    const QString what = !words.whatOfDatabase.isEmpty() && isRunningDatabase(path) ? words.whatOfDatabase : words.what;
    const QString file = QDir::toNativeSeparators(path);
    // Each part takes the name on its own: a name holding "%2" is not read as a place of the sentence.
    QString naming = words.naming;
    QString advice = words.advice;
    // Example with kNotReplaced: "/x/kelva.mdb is one of KELVA Morvex's own files and cannot be
    // replaced.  Please choose another name."
    return naming.replace(QLatin1String("%1"), file) + QLatin1String(" is ") + what + words.outcome +
           QLatin1String(".  ") + advice.replace(QLatin1String("%1"), file);
}

QString targetRefusal(const QString& path)
{
    // Always uses kNotReplaced.
    return refusal(path, kNotReplaced);
}

QString sourceRefusal(const QString& path, const Words& words)
{
    // Defaults to kNotOpened, as the header declares.
    return refusal(path, words);
}

}  // namespace ownfiles
