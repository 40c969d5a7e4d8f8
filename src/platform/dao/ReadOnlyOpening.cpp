#include "ReadOnlyOpening.h"

#include "Connection.h"
#include "PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <limits>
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

// The -wal and -shm that SQLite would make beside the file stay usable by every program that may write it, should
// another program open it while it is read and keep them: SQLite gives them the file's owner and mode where it
// runs as root, and the reading's own user and group otherwise, which are the file's only where they are ours.
// Only then may the reading make them, and it must be able to remove them again, which takes a lock only a
// writer of the file gets.
bool madeFilesStayUsable(const QString& real)
{
    struct stat st {};
    const QByteArray file = QFile::encodeName(real);
    if (::stat(file.constData(), &st) != 0)
        return false;
    if (::geteuid() == 0)
        return true;
    return st.st_uid == ::geteuid() && st.st_gid == ::getegid() && ::access(file.constData(), W_OK) == 0;
}

// Whether SQLite could make a file beside the one read.
bool folderTakesFiles(const QString& real)
{
    return ::access(QFile::encodeName(QFileInfo(real).absolutePath()).constData(), W_OK | X_OK) == 0;
}

// The -wal and -shm beside a WAL file, as the reading of a private copy finds them before and after: while a
// reader holds its shared lock of the file, no program's last connection can remove them, so a -wal or -shm that
// was missing then and is still missing after shows that no program opened the file in between.
struct SideFiles {
    bool wal = false;
    bool shm = false;
    qint64 walSize = 0;
    qint64 walChanged = 0;  // nanoseconds

    static SideFiles of(const QString& real)
    {
        SideFiles s;
        struct stat st {};
        if (::stat(QFile::encodeName(real + QStringLiteral("-wal")).constData(), &st) == 0) {
            s.wal = true;
            s.walSize = st.st_size;
            s.walChanged = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        }
        s.shm = QFileInfo::exists(real + QStringLiteral("-shm"));
        return s;
    }
    bool operator==(const SideFiles&) const = default;
};

Error readingFailure(const QString& path, const QString& cause)
{
    return Error(errDiskIo,
                 QStringLiteral("Disk or network error reading '%1': %2.").arg(QDir::toNativeSeparators(path), cause));
}

// The bytes of the file through SQLite's own descriptor of it, which holds the reading's lock.
QByteArray readThrough(sqlite3_file* f)
{
    sqlite3_int64 size = 0;
    if (f->pMethods->xFileSize(f, &size) != SQLITE_OK || size < 100 || size > std::numeric_limits<int>::max())
        return {};
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    if (f->pMethods->xRead(f, bytes.data(), int(size), 0) != SQLITE_OK)
        return {};
    return bytes;
}

// The changes of a copied -wal written into a private copy of the file: SQLite takes in what the -wal holds of
// whole transactions, as it would beside the file. The copy goes again at once. A failure names `path`, the
// file read, and its cause.
QByteArray withChanges(const QString& path, const QByteArray& file, const QByteArray& wal)
{
    const auto failed = [&](const QString& cause) {
        return readingFailure(path, QStringLiteral("the changes '%1' beside it holds cannot be taken in: %2")
                                        .arg(QFileInfo(path).fileName() + QStringLiteral("-wal"), cause));
    };
    const QString temp = QDir::toNativeSeparators(QDir::tempPath());
    const std::unique_ptr<QTemporaryDir> dir = makePrivateFolder(PrivateFolderKind::Reading);
    if (!dir->isValid())
        throw failed(QStringLiteral("no private copy can be made in '%1' (%2)").arg(temp, dir->errorString()));
    const QString copy = dir->filePath(QStringLiteral("copy.mdb"));
    for (const auto& [name, bytes] : {std::pair{copy, &file}, std::pair{copy + QStringLiteral("-wal"), &wal}}) {
        QFile out(name);
        if (!out.open(QIODevice::WriteOnly) || out.write(*bytes) != bytes->size() || !out.flush())
            throw failed(QStringLiteral("no private copy can be made in '%1' (%2)").arg(temp, out.errorString()));
    }
    sqlite3* db = nullptr;
    int rc =
        sqlite3_open_v2(QFile::encodeName(copy).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    // The first read takes in the -wal; the checkpoint then writes all of it into the copy.
    int log = -1, done = -2;
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_TRUNCATE, &log, &done);
    const QString said = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    sqlite3_close(db);
    if (rc != SQLITE_OK || log < 0 || log != done)
        throw failed(said);
    QFile in(copy);
    if (!in.open(QIODevice::ReadOnly))
        throw failed(in.errorString());
    return in.readAll();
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

// What the disk said when a file was read, or the files a reader needs beside it were made: the file and the
// cause, in the words of the part of the reading that failed.
Error diskFailure(const QString& path, int code, int systemError)
{
    const QString file = QDir::toNativeSeparators(path);
    const QString shm = QFileInfo(path).fileName() + QStringLiteral("-shm");
    const QString said =
        systemError == 0 ? QString() : QStringLiteral(" (%1)").arg(QString::fromLocal8Bit(std::strerror(systemError)));
    if ((code & 0xff) == SQLITE_FULL || systemError == ENOSPC || systemError == EDQUOT)
        return Error(errDiskFull, QStringLiteral("Not enough space on disk for '%1', which reading '%2' needs beside "
                                                 "it.  Copy the file to a folder on another disk, and choose it there.")
                                      .arg(shm, file));
    if ((code & 0xff) == SQLITE_CANTOPEN)
        return Error(3051, QStringLiteral("'%1' cannot be opened%2.").arg(file, said));
    QString cause;
    switch (code) {
    case SQLITE_IOERR_SHMOPEN:
    case SQLITE_IOERR_SHMSIZE:
    case SQLITE_IOERR_SHMMAP:
    case SQLITE_IOERR_SHMLOCK:
        cause = QStringLiteral(
                    "'%1', which a reader needs beside it, cannot be made on its disk%2.  Copy the file "
                    "and the files beside it to a folder on another disk, and choose it there")
                    .arg(shm, said);
        break;
    case SQLITE_IOERR_LOCK:
    case SQLITE_IOERR_RDLOCK:
    case SQLITE_IOERR_UNLOCK:
    case SQLITE_IOERR_CHECKRESERVEDLOCK:
        cause = QStringLiteral("its disk refused the lock that keeps a writer out while it is read%1").arg(said);
        break;
    case SQLITE_IOERR_READ:
    case SQLITE_IOERR_SHORT_READ:
        cause = QStringLiteral("its disk failed while it was read%1").arg(said);
        break;
    default:
        cause = QStringLiteral("its disk failed%1").arg(said);
        break;
    }
    return readingFailure(path, cause);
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

namespace {

// The reader reads a copy of the file in memory, taken under the file's shared lock with what its -wal holds:
// one state, as the file stood when it was opened, and nothing made beside it. False where a program opened the
// file meanwhile, which leaves its -wal and -shm for the reading to use; refused where one keeps it locked.
bool readPrivateCopy(Connection& c)
{
    sqlite3_file* f = nullptr;
    if (sqlite3_file_control(c.db, "main", SQLITE_FCNTL_FILE_POINTER, &f) != SQLITE_OK || !f || !f->pMethods)
        throw fileInUse(c.path);
    // A writer's last connection holds the file's exclusive lock a moment while it closes.
    int rc = f->pMethods->xLock(f, SQLITE_LOCK_SHARED);
    for (int tries = 0; rc == SQLITE_BUSY && tries < 50; ++tries) {
        ::usleep(10000);
        rc = f->pMethods->xLock(f, SQLITE_LOCK_SHARED);
    }
    if (rc != SQLITE_OK)
        throw rc == SQLITE_BUSY ? fileInUse(c.path) : diskFailure(c.path, rc, 0);
    const SideFiles before = SideFiles::of(c.realPath);
    QByteArray bytes = readThrough(f);
    QByteArray wal;
    if (before.wal && before.walSize > 0) {
        QFile in(c.realPath + QStringLiteral("-wal"));
        if (in.open(QIODevice::ReadOnly))
            wal = in.readAll();
    }
    const bool unchanged = SideFiles::of(c.realPath) == before && !(before.wal && before.shm);
    f->pMethods->xUnlock(f, SQLITE_LOCK_NONE);
    if (!unchanged)
        return false;
    if (bytes.isEmpty() || wal.size() != before.walSize)
        throw diskFailure(c.path, SQLITE_IOERR_READ, 0);
    if (!wal.isEmpty())
        bytes = withChanges(c.path, bytes, wal);
    // The copy records the rollback journal: SQLite reads no copy in memory that records WAL.
    bytes[18] = 1;
    bytes[19] = 1;
    auto* image = static_cast<unsigned char*>(sqlite3_malloc64(sqlite3_uint64(bytes.size())));
    if (!image)
        throw Error(SQLITE_NOMEM, QString::fromUtf8(sqlite3_errstr(SQLITE_NOMEM)));
    std::memcpy(image, bytes.constData(), size_t(bytes.size()));
    {
        std::lock_guard lock(gReadersMutex);
        gReaders.erase(c.db);
    }
    sqlite3_close_v2(c.db);
    c.db = nullptr;
    rc = sqlite3_open_v2(":memory:", &c.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (c.db) {
        std::lock_guard lock(gReadersMutex);
        gReaders[c.db] = &c;
    }
    if (rc == SQLITE_OK)
        rc = sqlite3_deserialize(c.db, "main", image, bytes.size(), bytes.size(),
                                 SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY);
    else
        sqlite3_free(image);
    if (rc != SQLITE_OK)
        throw sqliteError(c.db, rc);
    c.immutable = true;
    return true;
}

}  // namespace

// A file of the rollback journal is read under SQLite's shared lock, which keeps a writer out while a call or a
// transaction reads it and needs no file beside it. A WAL file is read through its -wal and -shm. Where both are
// there, SQLite uses them; where one is missing, the reading makes it and removes it again at the close, if the
// files it makes stay usable by the file's writers (see madeFilesStayUsable); otherwise it reads a private copy of
// the file, which leaves its folder as it was. Where SQLite cannot make them, its refusal is said with its cause.
// Only where nothing can write the file is it read as it stands, without them.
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
    bool privateCopy = false;
    for (int attempt = 0; attempt < 3 && !c.immutable; ++attempt) {
        const SideFiles side = SideFiles::of(c.realPath);
        privateCopy = !(side.wal && side.shm) && !madeFilesStayUsable(c.realPath) && folderTakesFiles(c.realPath);
        if (!privateCopy || readPrivateCopy(c))
            break;
    }
    if (c.immutable)
        return;
    if (privateCopy)
        throw fileInUse(c.path);
    c.madeWal = !QFileInfo::exists(c.realPath + QStringLiteral("-wal"));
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
        case SQLITE_IOERR:
        case SQLITE_FULL:
            return diskFailure(path, code, sqlite3_system_errno(db));
        case SQLITE_CANTOPEN:
            if (!wal)
                return diskFailure(path, code, sqlite3_system_errno(db));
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
