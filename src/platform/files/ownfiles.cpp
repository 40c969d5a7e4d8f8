#include "platform/files/ownfiles.h"

#include "platform/seam/Seam.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <climits>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace ownfiles {

namespace {

const QString kProgram = QStringLiteral("kelva");
const QString kMainDb = QStringLiteral("kelva.mdb");
const char* const kJournals[] = {"-wal", "-shm", "-journal"};
// Links that lead on further than this are followed no more (the system itself gives up sooner).
constexpr int kMostLinks = 40;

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
    QStringList names{kMainDb};
    for (const char* suffix : kJournals)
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
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(folder) : canonical;
}

// Where a path leads: relative to the current folder, every link followed, also one to a file that is not
// there (a link to a journal not made yet leads to the journal).
QString resolvedPath(const QString& path)
{
    QString p = QFileInfo(path).absoluteFilePath();
    for (int hops = 0;; ++hops) {
        const QFileInfo info(p);
        const QString folder = canonicalFolder(info.absolutePath());
        p = QDir(folder).filePath(info.fileName());
        char target[PATH_MAX];
        const ssize_t n = hops < kMostLinks ? ::readlink(QFile::encodeName(p).constData(), target, sizeof target) : -1;
        if (n <= 0 || n >= ssize_t(sizeof target))
            return p;
        const QString next = QFile::decodeName(QByteArray(target, int(n)));
        p = QDir::isAbsolutePath(next) ? next : QDir(folder).filePath(next);
    }
}

struct Identity {
    dev_t device;
    ino_t inode;
    bool operator==(const Identity&) const = default;
};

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
    const QString resolved = resolvedPath(path);
    const QFileInfo info(resolved);
    if (!programFolder.isEmpty()) {
        const QString folder = canonicalFolder(programFolder);
        if (info.absolutePath() == folder)
            for (const QString& name : names)
                if (info.fileName().compare(name, Qt::CaseInsensitive) == 0)
                    return true;
        if (backup && info.absolutePath() == canonicalFolder(QDir(folder).filePath(kBackupFolder)) &&
            isBackupName(info.fileName()))
            return true;
    }
    for (const QString& file : files)
        if (resolved == resolvedPath(file))
            return true;
    const std::optional<Identity> chosen = identity(path);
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

void setProgramFolderSource(std::function<QString()> source)
{
    folderSource() = std::move(source);
}

QString programFolder()
{
    const std::function<QString()>& source = folderSource();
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
    return leadsTo(path, {kMainDb}, false, {});
}

bool isRunningDatabaseByName(const QString& path)
{
    const QString programFolder = ownfiles::programFolder();
    if (programFolder.isEmpty() || path.trimmed().isEmpty())
        return false;
    const QFileInfo info(QFileInfo(path).absoluteFilePath());
    return info.fileName().compare(kMainDb, Qt::CaseInsensitive) == 0 &&
           canonicalFolder(info.absolutePath()) == canonicalFolder(programFolder);
}

bool isWorkingFile(const QString& path)
{
    return leadsTo(path, workingNames(), false, {});
}

bool isOwnFile(const QString& path)
{
    return leadsTo(path, ownNames(), true, {QCoreApplication::applicationFilePath()});
}

QString targetRefusal(const QString& path)
{
    return QStringLiteral("%1 is one of KELVA Morvex's own files and cannot be replaced.  Please choose another name.")
        .arg(QDir::toNativeSeparators(path));
}

QString sourceRefusal(const QString& path)
{
    return QStringLiteral(
               "%1 is one of KELVA Morvex's own working files and cannot be opened.  Please choose another file.")
        .arg(QDir::toNativeSeparators(path));
}

}  // namespace ownfiles
