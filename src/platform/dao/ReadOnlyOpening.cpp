#include "ReadOnlyOpening.h"

#include "Connection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <map>
#include <mutex>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace dao {

namespace {

// The reading connections, so that a failure SQLite reports on one names its file, whichever call met it.
std::mutex gReadersMutex;
std::map<sqlite3*, const Connection*> gReaders;

// Nothing can write the file, through this name or any other, while it is read, so that it can be read as it
// stands, without locks and without the -wal and -shm that a WAL reader needs: the file system itself is
// read-only (not only the mount this name goes through: a folder mounted read-only may be written through
// another mount of it, or by another user who may write there), and it keeps its data on this machine, on a disk
// or in memory, not on a server that other machines write to (their file systems have no device number of a
// disk).
bool nothingCanWrite(const QString& real)
{
    struct stat st {};
    if (::stat(QFile::encodeName(real).constData(), &st) != 0)
        return false;
    QFile mounts(QStringLiteral("/proc/self/mountinfo"));
    if (!mounts.open(QIODevice::ReadOnly))
        return false;
    const QByteArray device = QByteArray::number(major(st.st_dev)) + ':' + QByteArray::number(minor(st.st_dev));
    for (const QByteArray& line : mounts.readAll().split('\n')) {
        // "id parent major:minor root mount-point mount-options [optional fields] - type source super-options"
        const QList<QByteArray> fields = line.split(' ');
        const qsizetype dash = fields.indexOf("-");
        if (fields.size() < 3 || fields[2] != device || dash < 0 || dash + 3 >= fields.size())
            continue;
        const QByteArray& type = fields[dash + 1];
        const bool local = major(st.st_dev) != 0 || type == "tmpfs" || type == "ramfs";
        return local && fields[dash + 3].split(',').contains("ro");
    }
    return false;
}

// The file that a name reaches, every link on the way resolved: SQLite reads that file, and its -wal and -shm
// lie beside it, not beside the link.
QString realFile(const QString& path)
{
    const QString real = QFileInfo(path).canonicalFilePath();
    return real.isEmpty() ? QFileInfo(path).absoluteFilePath() : real;
}

Error fileInUse(const QString& path)
{
    return Error(3045, QStringLiteral("Could not use '%1'; file already in use.").arg(QDir::toNativeSeparators(path)));
}

// A file of the rollback journal whose last change was cut off (its writer ended in the middle of it): the
// journal beside it must undo the change before the file can be read, which only a program that writes the file
// does.
Error cutOffChange(const QString& path)
{
    return Error(3051,
                 QStringLiteral("'%1' cannot be read: '%2' beside it holds a change that was cut off before it "
                                "was complete, and reading the file cannot undo it.  Open the file in the "
                                "program that wrote it, and choose it again.")
                     .arg(QDir::toNativeSeparators(path), QFileInfo(path).fileName() + QStringLiteral("-journal")));
}

// A WAL file in a folder where SQLite cannot make the -shm that keeps a reader apart from a writer.
Error noSharedIndex(const QString& path)
{
    return Error(3051, QStringLiteral("'%1' cannot be read where it is: another program may write it while it is "
                                      "read, and '%2', which a reader needs beside it then, cannot be made in its "
                                      "folder.  Copy the file and the files beside it to a folder you can write "
                                      "to, and choose it there.")
                           .arg(QDir::toNativeSeparators(path), QFileInfo(path).fileName() + QStringLiteral("-shm")));
}

}  // namespace

QByteArray fileUri(const QString& path, const char* query)
{
    return "file:" + QUrl::toPercentEncoding(QFileInfo(path).absoluteFilePath(), "/") + "?" + query;
}

// Read through SQLite's own descriptor of the file: another descriptor, once closed, would take its locks.
bool walHeader(sqlite3* db)
{
    sqlite3_file* f = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &f) != SQLITE_OK || !f || !f->pMethods)
        return false;
    unsigned char header[100] = {};
    const int rc = f->pMethods->xRead(f, header, sizeof header, 0);
    return (rc == SQLITE_OK || rc == SQLITE_IOERR_SHORT_READ) && (header[18] == 2 || header[19] == 2);
}

// A file of the rollback journal is read under SQLite's shared lock, which keeps a writer out while a call or a
// transaction reads it and needs no file beside it. A WAL file is read through its -wal and -shm, which the
// reading makes where they are missing (and removes again at the close); where they cannot be made, SQLite's
// refusal is said with its cause. Only where nothing can write the file is it read as it stands, without them.
void openReader(Connection& c)
{
    c.realPath = realFile(c.path);
    const auto open = [&](const char* query) {
        if (c.db) {
            {
                std::lock_guard lock(gReadersMutex);
                gReaders.erase(c.db);
            }
            sqlite3_close_v2(c.db);
            c.db = nullptr;
        }
        const int rc = sqlite3_open_v2(fileUri(c.realPath, query).constData(), &c.db,
                                       SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
        if (c.db) {
            std::lock_guard lock(gReadersMutex);
            gReaders[c.db] = &c;
        }
        if (rc != SQLITE_OK)
            throw sqliteError(c.db, rc);
    };
    open("mode=ro");
    c.wal = walHeader(c.db);
    if (!c.wal)
        return;
    const QFileInfo wal(c.realPath + QStringLiteral("-wal"));
    if (nothingCanWrite(c.realPath) && (!wal.exists() || wal.size() == 0)) {
        open("immutable=1");
        c.immutable = true;
        return;
    }
    c.madeWal = !wal.exists();
    c.madeShm = !QFileInfo::exists(c.realPath + QStringLiteral("-shm"));
}

void beginRead(Connection& c)
{
    int rc = sqlite3_exec(c.db, "BEGIN", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(c.db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        return;
    const Error e = sqliteError(c.db, sqlite3_extended_errcode(c.db));
    if (!sqlite3_get_autocommit(c.db))
        sqlite3_exec(c.db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw e;
}

ReadScope::ReadScope(Connection& conn) : c(conn)
{
    if (c.readOnly && sqlite3_get_autocommit(c.db)) {
        beginRead(c);
        held = true;
    }
}

ReadScope::~ReadScope()
{
    if (held && !sqlite3_get_autocommit(c.db))
        sqlite3_exec(c.db, "COMMIT", nullptr, nullptr, nullptr);
}

std::optional<Error> readerFailure(sqlite3* db, int code)
{
    QString path, real;
    bool wal = false;
    {
        std::lock_guard lock(gReadersMutex);
        const auto it = gReaders.find(db);
        if (!db || it == gReaders.end())
            return std::nullopt;
        path = it->second->path;
        real = it->second->realPath;
        wal = it->second->wal;
    }
    // SQLite's extended code, where the caller passed its primary one.
    const int extended = sqlite3_extended_errcode(db);
    if ((extended & 0xff) == (code & 0xff))
        code = extended;
    switch (code) {
    case SQLITE_READONLY_ROLLBACK:
        return cutOffChange(path);
    case SQLITE_READONLY_CANTINIT:
    case SQLITE_READONLY_RECOVERY:
    case SQLITE_READONLY_CANTLOCK:
    case SQLITE_READONLY_DIRECTORY:
        break;
    default:
        switch (code & 0xff) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
            return Error(errNotDatabase, QStringLiteral("Unrecognized database format '%1'.").arg(path));
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return fileInUse(path);
        case SQLITE_CANTOPEN:
            break;
        default:
            return std::nullopt;
        }
    }
    if (!wal)
        return std::nullopt;
    return QFileInfo(real + QStringLiteral("-wal")).size() > 0 ? unreadableChanges(path) : noSharedIndex(path);
}

void forgetReader(sqlite3* db)
{
    std::lock_guard lock(gReadersMutex);
    gReaders.erase(db);
}

void removeMadeJournals(const Connection& c)
{
    if (!c.madeWal && !c.madeShm)
        return;
    const QString wal = c.realPath + QStringLiteral("-wal");
    const QString shm = c.realPath + QStringLiteral("-shm");
    // A -wal that holds changes is another program's, written since: both stay for the next opening to take the
    // changes in.
    if (c.madeWal && QFileInfo(wal).size() > 0)
        return;
    // Removed as SQLite removes them when its last connection closes: under the exclusive lock of the file,
    // taken through SQLite's own descriptor, which no connection gets while another has the file open in WAL mode
    // (each holds its shared lock), and none can open it meanwhile. The connection that takes the lock writes
    // nothing, not even at its close, where SQLite would write the -wal's changes into the file.
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(fileUri(c.realPath, "mode=rw").constData(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK &&
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr) == SQLITE_OK) {
        sqlite3_file* f = nullptr;
        if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &f) == SQLITE_OK && f && f->pMethods &&
            f->pMethods->xLock(f, SQLITE_LOCK_SHARED) == SQLITE_OK) {
            if (f->pMethods->xLock(f, SQLITE_LOCK_EXCLUSIVE) == SQLITE_OK) {
                if (c.madeWal && QFileInfo(wal).size() == 0)
                    ::unlink(QFile::encodeName(wal).constData());
                if (c.madeShm)
                    ::unlink(QFile::encodeName(shm).constData());
            }
            f->pMethods->xUnlock(f, SQLITE_LOCK_NONE);
        }
    }
    sqlite3_close(db);
}

Error unreadableChanges(const QString& path)
{
    return Error(3051, QStringLiteral("'%1' cannot be read where it is: '%2' beside it holds changes not yet written "
                                      "into it, and its folder is read-only.  Copy the file and the files beside it "
                                      "to a folder you can write to, and choose it there.")
                           .arg(QDir::toNativeSeparators(path), QFileInfo(path).fileName() + QStringLiteral("-wal")));
}

}  // namespace dao
