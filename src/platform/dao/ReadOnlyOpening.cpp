#include "ReadOnlyOpening.h"

#include "Connection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <sqlite3.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace dao {

namespace {

// Nothing can write the file while it is read, so that it can be read as it stands, without locks and without
// the -wal and -shm a WAL reader needs: its disk is mounted read-only (where a -wal left empty holds nothing),
// or nothing of a writer is beside it and neither the file nor its folder takes a write, as a writer in WAL
// mode needs both.
bool nothingCanWrite(const QString& real)
{
    const QFileInfo wal(real + QStringLiteral("-wal"));
    const QByteArray file = QFile::encodeName(real);
    struct statvfs fs {};
    if (::statvfs(file.constData(), &fs) == 0 && (fs.f_flag & ST_RDONLY))
        return !wal.exists() || wal.size() == 0;
    if (wal.exists() || QFileInfo::exists(real + QStringLiteral("-shm")))
        return false;
    return ::access(file.constData(), W_OK) != 0 ||
           ::access(QFile::encodeName(QFileInfo(real).absolutePath()).constData(), W_OK) != 0;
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

// A file of the rollback journal is read under SQLite's shared lock, which is no write. A WAL file is read
// through its -wal and -shm, which the reading makes where they are missing (and removes again at the close);
// only where nothing can write it meanwhile is it read as it stands, without them.
void openReader(Connection& c, bool writerOpen)
{
    c.realPath = realFile(c.path);
    const auto open = [&](const char* query) {
        if (c.db) {
            sqlite3_close_v2(c.db);
            c.db = nullptr;
        }
        const int rc = sqlite3_open_v2(fileUri(c.realPath, query).constData(), &c.db,
                                       SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK)
            throw sqliteError(c.db, rc);
    };
    open("mode=ro");
    if (!walHeader(c.db))
        return;
    if (!writerOpen && nothingCanWrite(c.realPath)) {
        open("immutable=1");
        c.immutable = true;
        return;
    }
    c.madeWal = !QFileInfo::exists(c.realPath + QStringLiteral("-wal"));
}

void beginSnapshot(Connection& c)
{
    int rc = sqlite3_exec(c.db, "BEGIN", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(c.db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        c.snapshot = true;
        return;
    }
    const int code = sqlite3_extended_errcode(c.db);
    switch (code & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        throw Error(3343, QStringLiteral("Unrecognized database format '%1'.").arg(c.path));
    case SQLITE_CANTOPEN:
        throw unreadableChanges(c.path);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        throw fileInUse(c.path);
    default:
        throw sqliteError(c.db, code);
    }
}

void removeMadeJournals(const Connection& c)
{
    if (!c.madeWal)
        return;
    // One that holds changes is another program's: it stays for the next opening to take them in.
    const QFileInfo wal(c.realPath + QStringLiteral("-wal"));
    if (!wal.exists() || wal.size() != 0)
        return;
    // The last connection of a WAL file to close removes them, one that may write: as SQLite decides it, with
    // its locks, so that nothing another connection uses goes. An empty -wal gives it nothing to write.
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(c.realPath.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) ==
        SQLITE_OK)
        sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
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
