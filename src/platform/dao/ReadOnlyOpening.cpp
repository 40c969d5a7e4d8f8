#include "ReadOnlyOpening.h"

#include "Connection.h"
#include "PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <utility>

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
// another program open it while it is read and keep them: SQLite gives them the file's owner where it runs as
// root, and otherwise the reading's own user and the group that the folder gives a new file, with the file's own
// mode. They are usable where the reading is the file's owner and may write it, and the group that may write it,
// if any, is the one they get. Only then may the reading make them, and it must be able to remove them again,
// which takes a lock only a writer of the file gets.
bool madeFilesStayUsable(const QString& real)
{
    struct stat st {};
    struct stat folder {};
    const QByteArray file = QFile::encodeName(real);
    if (::stat(file.constData(), &st) != 0 ||
        ::stat(QFile::encodeName(QFileInfo(real).absolutePath()).constData(), &folder) != 0)
        return false;
    if (::geteuid() == 0)
        return true;
    if (st.st_uid != ::geteuid() || ::access(file.constData(), W_OK) != 0)
        return false;
    const gid_t madeGroup = (folder.st_mode & S_ISGID) ? folder.st_gid : ::getegid();
    return (st.st_mode & S_IWGRP) == 0 || st.st_gid == madeGroup;
}

// Whether the reading may read a file, by its own user and groups; asked without opening it.
bool readable(const QString& name)
{
    return ::faccessat(AT_FDCWD, QFile::encodeName(name).constData(), R_OK, AT_EACCESS) == 0;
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

// The file layer of a reading that may make nothing beside the file: SQLite's own, except that it opens the file
// and every journal beside it only to read them, and never makes one. The reading asks for the -shm read-only
// too (the URI parameter readonly_shm, which SQLite's layer reads from the file's name). A WAL file whose -wal
// and -shm are there is read through them, which stay while the reading holds its shared lock of the file: no
// program's last connection removes them meanwhile. Where one is missing, SQLite cannot read the file in place.
constexpr const char* kReadingVfs = "kelva-reading";
sqlite3_vfs* gMachineVfs = nullptr;

int openToRead(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    constexpr int besideOrItself =
        SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL | SQLITE_OPEN_SUPER_JOURNAL;
    if (flags & besideOrItself)
        flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
    return gMachineVfs->xOpen(gMachineVfs, name, file, flags, outFlags);
}

const char* readingVfs()
{
    static const bool registered = [] {
        static sqlite3_vfs vfs{};
        gMachineVfs = sqlite3_vfs_find("unix");
        if (!gMachineVfs)
            return false;
        vfs = *gMachineVfs;
        vfs.pNext = nullptr;
        vfs.zName = kReadingVfs;
        vfs.xOpen = openToRead;
        return sqlite3_vfs_register(&vfs, 0) == SQLITE_OK;
    }();
    return registered ? kReadingVfs : "no such file layer";
}

// Runs after each part of a private copy is taken; empty but in tests.
std::function<void()> gPrivateCopyStep;

// Runs each time an opening meets the file between two states and reads it again; empty but in tests.
std::function<void()> gReadAgainStep;

// SQLite's failures of a reading in the -wal and -shm that another program's work on them takes away again: its
// writer holds the -shm while it makes or rebuilds what it holds, or makes or removes them. The file is read
// again, 10 ms apart, for about two seconds at most.
bool mayPass(int code)
{
    return code == SQLITE_READONLY_RECOVERY || code == SQLITE_READONLY_CANTINIT || code == SQLITE_READONLY_CANTLOCK ||
           code == SQLITE_READONLY_DIRECTORY;
}
constexpr int kReadsAgain = 200;

constexpr qint64 kCopyPart = qint64(1) << 20;

QString systemCause(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString noPrivateCopy(const QString& cause)
{
    return QStringLiteral("no private copy can be made in '%1' (%2)")
        .arg(QDir::toNativeSeparators(QDir::tempPath()), cause);
}

// A private copy that could not be made or settled: the file read and the cause, which names the changes of
// its -wal where the copy was to take them in.
Error copyFailure(const QString& path, bool withWal, const QString& cause)
{
    return readingFailure(path, withWal ? QStringLiteral("the changes '%1' beside it holds cannot be taken in: %2")
                                              .arg(QFileInfo(path).fileName() + QStringLiteral("-wal"), cause)
                                        : cause);
}

// A file of the private folder written a part at a time from the start. A part of zeros only is left unwritten,
// a hole of the file, which reads as zeros: a copy of a sparse file takes no more room than the file. The cause
// of the first failure is kept.
class CopyFile {
public:
    explicit CopyFile(const QString& name)
        : fd(::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600))
    {
        if (fd < 0)
            error = errno;
    }
    ~CopyFile()
    {
        if (fd >= 0)
            ::close(fd);
    }
    CopyFile(const CopyFile&) = delete;
    CopyFile& operator=(const CopyFile&) = delete;

    void write(const char* data, qint64 size)
    {
        static const char zeros[kCopyPart] = {};
        if (error == 0 && !(size <= kCopyPart && std::memcmp(data, zeros, size_t(size)) == 0)) {
            for (qint64 done = 0; done < size;) {
                const ssize_t n = ::pwrite(fd, data + done, size_t(size - done), off_t(end + done));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0) {
                    error = n < 0 ? errno : ENOSPC;
                    return;
                }
                done += n;
            }
        }
        end += size;
    }
    // The copy's length set, its holes at the end too, and the file closed; false with error set otherwise.
    bool finish()
    {
        if (error == 0 && ::ftruncate(fd, off_t(end)) != 0)
            error = errno;
        if (::close(fd) != 0 && error == 0)
            error = errno;
        fd = -1;
        return error == 0;
    }

    int error = 0;

private:
    int fd;
    qint64 end = 0;
};

// The first `size` bytes that `read` (buffer, length, offset: SQLite's code) gives, into `out` a part at a time;
// SQLite's code of a failed read, or SQLITE_OK. A failed write stops the copy with its cause in `out`.
template <typename Read>
int copyInto(CopyFile& out, qint64 size, Read&& read, const std::function<void()>& afterPart = {})
{
    const std::unique_ptr<char[]> part(new char[kCopyPart]);
    for (qint64 at = 0; at < size && out.error == 0; at += kCopyPart) {
        const int length = int(std::min(kCopyPart, size - at));
        if (const int rc = read(part.get(), length, at); rc != SQLITE_OK)
            return rc;
        out.write(part.get(), length);
        if (afterPart)
            afterPart();
    }
    return SQLITE_OK;
}

// SQLite's failure `code`, with the system's `systemError`, for want of memory: SQLite's own, or a mapping of a
// -shm or a read that the system refused for it.
bool shortOfMemory(int code, int systemError)
{
    return (code & 0xff) == SQLITE_NOMEM || code == SQLITE_IOERR_NOMEM || systemError == ENOMEM;
}

// The copy made into a file that SQLite reads as it stands: the changes of whole transactions that its copied
// -wal holds are written into it, as SQLite would beside the file, and it records the rollback journal, so that
// it needs nothing beside it. A failure names `path`, the file read, and its cause.
void settleCopy(const QString& path, const QString& copy, bool withWal)
{
    sqlite3* db = nullptr;
    int rc =
        sqlite3_open_v2(QFile::encodeName(copy).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    // The first read takes in the -wal; the checkpoint then writes all of it into the copy.
    int log = 0, done = 0;
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK && withWal)
        rc = sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_TRUNCATE, &log, &done);
    QByteArray mode;
    if (rc == SQLITE_OK && log >= 0 && log == done)
        rc = sqlite3_exec(
            db, "PRAGMA journal_mode = DELETE",
            [](void* out, int, char** values, char**) {
                *static_cast<QByteArray*>(out) = values[0];
                return 0;
            },
            &mode, nullptr);
    if (rc == SQLITE_OK && mode.compare("delete", Qt::CaseInsensitive) == 0) {
        sqlite3_close(db);
        return;
    }
    const int systemError = db ? sqlite3_system_errno(db) : 0;
    // The copy's -shm is mapped into memory, and its pages are read into it: a reading short of memory says so.
    if (shortOfMemory(db ? sqlite3_extended_errcode(db) : rc, systemError)) {
        sqlite3_close(db);
        throw outOfMemory(path);
    }
    const QString said = (rc & 0xff) == SQLITE_FULL || systemError == ENOSPC || systemError == EDQUOT
                             ? noPrivateCopy(systemCause(systemError == EDQUOT ? EDQUOT : ENOSPC))
                             : QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    sqlite3_close(db);
    throw copyFailure(path, withWal, said);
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

// The cause a failed reading of a WAL file's -wal and -shm names, checked again when it is said, where it holds
// then: the folder takes no file, and the -wal holds changes or the -shm is missing. None where it does not hold:
// the file was between two states of another program that uses it when it was read (its writer makes, rebuilds
// or removes them).
std::optional<Error> walCause(const QString& path, const QString& real)
{
    if (folderTakesFiles(real))
        return std::nullopt;
    const SideFiles now = SideFiles::of(real);
    if (now.wal && now.walSize > 0)
        return unreadableChanges(path);
    if (!now.shm)
        return noSharedIndex(path);
    return std::nullopt;
}

// A WAL file whose -wal the reading may not read. Whether its changes are all written into the file already is
// not known without reading it, and the file without changes it may hold is no state of it.
Error unreadableWal(const QString& path, int systemError)
{
    return Error(3051, QStringLiteral("'%1' cannot be read: '%2' beside it may hold changes not yet written into it, "
                                      "and you may not read it (%3).  Ask the owner of the files to let you read "
                                      "them, or to open the file in the program that wrote it and close it again.")
                           .arg(QDir::toNativeSeparators(path), QFileInfo(path).fileName() + QStringLiteral("-wal"),
                                systemCause(systemError)));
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

// The reading connection closed (its failures named no more), and `uri` opened in its place through the file
// layer `vfs` (SQLite's own where none) only to read it.
void openAs(Connection& c, const QByteArray& uri, const char* vfs)
{
    if (c.db) {
        {
            std::lock_guard lock(gReadersMutex);
            gReaders.erase(c.db);
        }
        sqlite3_close_v2(c.db);
        c.db = nullptr;
    }
    const int rc =
        sqlite3_open_v2(uri.constData(), &c.db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, vfs);
    if (c.db) {
        std::lock_guard lock(gReadersMutex);
        gReaders[c.db] = &c;
        // A writer's last connection holds the file's exclusive lock while it writes its -wal into it and
        // removes it.
        sqlite3_busy_timeout(c.db, 5000);
    }
    if (rc != SQLITE_OK)
        throw sqliteError(c.db, rc);
}

// Reads the file once where it is, in a transaction of its own: SQLite's extended code of the failure, or
// SQLITE_OK.
int readOnce(sqlite3* db)
{
    int rc = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        rc = sqlite3_extended_errcode(db);
    if (!sqlite3_get_autocommit(db))
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    return rc;
}

// The shared lock of the file, taken through SQLite's own descriptor of it and given back with the object.
class SharedLock {
public:
    explicit SharedLock(sqlite3_file* file) : f(file) {}
    ~SharedLock() { release(); }
    SharedLock(const SharedLock&) = delete;
    SharedLock& operator=(const SharedLock&) = delete;
    // SQLite's code; a writer's last connection holds the exclusive lock a moment while it closes.
    int take()
    {
        int rc = f->pMethods->xLock(f, SQLITE_LOCK_SHARED);
        for (int tries = 0; rc == SQLITE_BUSY && tries < 50; ++tries) {
            ::usleep(10000);
            rc = f->pMethods->xLock(f, SQLITE_LOCK_SHARED);
        }
        held = rc == SQLITE_OK;
        return rc;
    }
    void release() noexcept
    {
        if (held)
            f->pMethods->xUnlock(f, SQLITE_LOCK_NONE);
        held = false;
    }

private:
    sqlite3_file* f;
    bool held = false;
};

// The reader reads a private copy of the file in a private folder of the temporary folder, taken a part at a time
// under the file's shared lock with what its -wal holds: one state, as the file stood when it was opened, and
// nothing made beside it. The copy goes with the reader. False where a program opened the file meanwhile, which
// leaves its -wal and -shm for the reading to use; refused where one keeps it locked.
bool readPrivateCopy(Connection& c)
{
    sqlite3_file* f = nullptr;
    if (sqlite3_file_control(c.db, "main", SQLITE_FCNTL_FILE_POINTER, &f) != SQLITE_OK || !f || !f->pMethods)
        throw fileInUse(c.path);
    SharedLock lock(f);
    if (const int rc = lock.take(); rc != SQLITE_OK)
        throw rc == SQLITE_BUSY ? fileInUse(c.path) : diskFailure(c.path, rc, 0);
    const SideFiles before = SideFiles::of(c.realPath);
    // Both there, and both readable: the file is read through them where it is. A -shm the reading may not read
    // (a killed program's, of a user who keeps his files from others) is no use to it, and a copy needs none.
    if (before.wal && before.shm && readable(c.realPath + QStringLiteral("-wal")) &&
        readable(c.realPath + QStringLiteral("-shm")))
        return false;
    const bool withWal = before.wal && before.walSize > 0;
    std::unique_ptr<QTemporaryDir> folder = makePrivateFolder(PrivateFolderKind::Reading);
    if (!folder->isValid())
        throw copyFailure(c.path, withWal, noPrivateCopy(folder->errorString()));
    const QString copy = folder->filePath(QStringLiteral("copy.mdb"));
    int readFault = SQLITE_OK;
    int readErrno = 0;
    int writeFault = 0;
    {
        CopyFile out(copy);
        sqlite3_int64 size = 0;
        readFault = f->pMethods->xFileSize(f, &size);
        if (readFault == SQLITE_OK)
            readFault = copyInto(
                out, size, [f](char* to, int length, qint64 at) { return f->pMethods->xRead(f, to, length, at); },
                gPrivateCopyStep);
        if (!out.finish())
            writeFault = out.error;
    }
    if (withWal && readFault == SQLITE_OK && writeFault == 0) {
        CopyFile out(copy + QStringLiteral("-wal"));
        const int in = ::open(QFile::encodeName(c.realPath + QStringLiteral("-wal")).constData(), O_RDONLY | O_CLOEXEC);
        if (in < 0) {
            readFault = SQLITE_IOERR_READ;
            readErrno = errno;
        } else {
            readFault = copyInto(out, before.walSize, [&](char* to, int length, qint64 at) {
                for (int done = 0; done < length;) {
                    const ssize_t n = ::pread(in, to + done, size_t(length - done), off_t(at + done));
                    if (n < 0 && errno == EINTR)
                        continue;
                    if (n <= 0) {
                        readErrno = n < 0 ? errno : 0;
                        return n < 0 ? SQLITE_IOERR_READ : SQLITE_IOERR_SHORT_READ;
                    }
                    done += int(n);
                }
                return SQLITE_OK;
            });
            ::close(in);
        }
        if (!out.finish() && writeFault == 0)
            writeFault = out.error;
    }
    const bool unchanged = SideFiles::of(c.realPath) == before;
    lock.release();
    if (!unchanged)
        return false;
    if (readFault != SQLITE_OK && (readErrno == EACCES || readErrno == EPERM))
        throw unreadableWal(c.path, readErrno);
    if (readFault != SQLITE_OK)
        throw diskFailure(c.path, readFault, readErrno);
    if (writeFault != 0)
        throw copyFailure(c.path, withWal, noPrivateCopy(systemCause(writeFault)));
    settleCopy(c.path, copy, withWal);
    openAs(c, fileUri(copy, "immutable=1"), nullptr);
    c.immutable = true;
    c.privateFolder = std::move(folder);
    return true;
}

}  // namespace

// A file of the rollback journal is read under SQLite's shared lock, which keeps a writer out while a call or a
// transaction reads it and needs no file beside it. A WAL file is read through its -wal and -shm. Where the
// files SQLite makes beside it stay usable by the file's writers (see madeFilesStayUsable) and its folder takes
// them, the reading makes those that are missing and removes them again at the close. Otherwise it makes none
// (see openToRead): it reads the file where both are there and readable, and otherwise a private copy of the
// file, which needs nothing of its folder and leaves it as it was. Only where nothing can write the file is it
// read as it stands, without them.
void openReader(Connection& c)
{
    c.realPath = realFile(c.path);
    const bool mayMake = madeFilesStayUsable(c.realPath) && folderTakesFiles(c.realPath);
    if (mayMake)
        openAs(c, fileUri(c.realPath, "mode=ro"), nullptr);
    else
        openAs(c, fileUri(c.realPath, "mode=ro&readonly_shm=1"), readingVfs());
    c.wal = walHeader(c.db);
    if (!c.wal)
        return;
    const QFileInfo wal(c.realPath + QStringLiteral("-wal"));
    if (nothingCanWrite(c.realPath) && (!wal.exists() || wal.size() == 0)) {
        openAs(c, fileUri(c.realPath, "immutable=1"), nullptr);
        c.immutable = true;
        return;
    }
    if (mayMake) {
        c.madeWal = !QFileInfo::exists(c.realPath + QStringLiteral("-wal"));
        c.madeShm = !QFileInfo::exists(c.realPath + QStringLiteral("-shm"));
        return;
    }
    // A reading that meets the -wal and -shm while another program makes, rebuilds or removes them is read again
    // on a connection of its own, which finds them as they are then: the failure names a cause only where it
    // still holds after that (readerFailure).
    for (int attempt = 0, again = 0; attempt < 3;) {
        const int rc = readOnce(c.db);
        if (rc == SQLITE_OK)
            return;
        if (mayPass(rc) && again++ < kReadsAgain) {
            if (gReadAgainStep)
                gReadAgainStep();
            ::usleep(10000);
            openAs(c, fileUri(c.realPath, "mode=ro&readonly_shm=1"), readingVfs());
            continue;
        }
        if ((rc & 0xff) != SQLITE_CANTOPEN)
            throw sqliteError(c.db, rc);
        if (readPrivateCopy(c))
            return;
        ++attempt;
    }
    throw fileInUse(c.path);
}

namespace {

// Begins a read transaction on the reader and reads: SQLite's extended code of the failure, with the failure
// said in `failure` and no transaction left open, or SQLITE_OK.
int beginReading(Connection& c, std::optional<Error>& failure)
{
    int rc = sqlite3_exec(c.db, "BEGIN", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(c.db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        return SQLITE_OK;
    rc = sqlite3_extended_errcode(c.db);
    failure = sqliteError(c.db, rc);
    if (!sqlite3_get_autocommit(c.db))
        sqlite3_exec(c.db, "ROLLBACK", nullptr, nullptr, nullptr);
    return rc;
}

// A file that its writer turned to WAL since the reader opened it, and left without its -wal and -shm, cannot
// be read where it is by a reading that may make neither: the reader is opened again as a WAL file's reading
// is (a private copy of the file, or the file through the -wal and -shm found there now), in the place of the
// old one. False where the failure `rc` has another cause, or a statement of the reader is still in use; a
// reading that cannot be opened again throws its cause.
bool readAgainAsWal(Connection& c, int rc)
{
    if ((rc & 0xff) != SQLITE_CANTOPEN || c.immutable || c.madeWal || c.madeShm || !walHeader(c.db))
        return false;
    for (const bool inUse : std::as_const(c.busy))
        if (inUse)
            return false;
    auto fresh = std::make_unique<Connection>();
    fresh->path = c.path;
    fresh->key = c.key;
    fresh->readOnly = true;
    openReader(*fresh);
    // The old connection, its statements and its journals go with `fresh`; the reader keeps its own object.
    std::swap(c.db, fresh->db);
    std::swap(c.realPath, fresh->realPath);
    std::swap(c.wal, fresh->wal);
    std::swap(c.immutable, fresh->immutable);
    std::swap(c.madeWal, fresh->madeWal);
    std::swap(c.madeShm, fresh->madeShm);
    std::swap(c.privateFolder, fresh->privateFolder);
    std::swap(c.cache, fresh->cache);
    std::swap(c.busy, fresh->busy);
    {
        std::lock_guard lock(gReadersMutex);
        gReaders[c.db] = &c;
        gReaders[fresh->db] = fresh.get();
    }
    setUpConnection(c);
    return true;
}

}  // namespace

void beginRead(Connection& c)
{
    std::optional<Error> failure;
    const int rc = beginReading(c, failure);
    if (rc == SQLITE_OK)
        return;
    if (!readAgainAsWal(c, rc) || beginReading(c, failure) != SQLITE_OK)
        throw *failure;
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
        case SQLITE_NOMEM:
            return outOfMemory(path);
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
    if (std::optional<Error> cause = walCause(path, real))
        return cause;
    return fileInUse(path);
}

Error outOfMemory(const QString& path)
{
    return Error(7, QStringLiteral("Out of memory reading '%1'.").arg(QDir::toNativeSeparators(path)));
}

void setPrivateCopyStep(std::function<void()> step)
{
    gPrivateCopyStep = std::move(step);
}

void setReadAgainStep(std::function<void()> step)
{
    gReadAgainStep = std::move(step);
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
