#include "Error.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <sqlite3.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace dao {

namespace {

Error pathAccessError(const QString& path, const QString& cause)
{
    const QString file = QDir::toNativeSeparators(path);
    if (cause.isEmpty())
        return Error(errPathAccess, QStringLiteral("Path/File access error: '%1'").arg(file));
    return Error(errPathAccess, QStringLiteral("Path/File access error: '%1' (%2)").arg(file, cause));
}

// Whether the file system that holds `path` has no room left for this process. A write cut short by a full
// disk reports no cause of its own (only the next one would): the disk tells it.
bool noRoomLeft(const QString& path)
{
    struct statvfs fs {};
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    if (::statvfs(folder.constData(), &fs) != 0)
        return false;
    return (::geteuid() == 0 ? fs.f_bfree : fs.f_bavail) == 0;
}

// Made with the program, so that telling a shortage needs no memory: a copy shares their texts.
const Error kOutOfMemory(7, QStringLiteral("Out of memory"));
const Error kInvalidCall(5, QStringLiteral("Invalid procedure call or argument"));

Error invalidCall(const char* cause) noexcept
{
    std::fprintf(stderr, "Run-time error '5' (%s)\n", cause ? cause : "");
    return kInvalidCall;
}

}  // namespace

Error trapped(const std::exception& e) noexcept
{
    if (const auto* error = dynamic_cast<const Error*>(&e))
        return *error;
    if (dynamic_cast<const std::bad_alloc*>(&e))
        return kOutOfMemory;
    return invalidCall(e.what());
}

Error trapped() noexcept
{
    try {
        throw;
    } catch (const std::exception& e) {  // narrow: read by its kind
        return trapped(e);
    } catch (...) {
        return invalidCall("a failure that is no C++ exception");
    }
}

bool isRuntimeFault(const Error& e)
{
    return e.number == kOutOfMemory.number || e.number == kInvalidCall.number;
}

Error engineError(sqlite3* db, int number)
{
    const int code = sqlite3_extended_errcode(db);
    if ((code & 0xff) == SQLITE_NOMEM || code == SQLITE_IOERR_NOMEM)
        return kOutOfMemory;
    return Error(number, QString::fromUtf8(sqlite3_errmsg(db)));
}

Error::Error(int number, QString description)
    : number(number), description(std::move(description)), utf8(this->description.toUtf8())
{
}

Error diskFullError()
{
    return Error(errDiskFull, QString::fromLatin1(kDiskFullText));
}

Error diskFullError(const QString& path)
{
    return Error(errDiskFull,
                 QStringLiteral("Not enough space on disk to write '%1'.").arg(QDir::toNativeSeparators(path)));
}

Error writeError(const QString& path, int systemError)
{
    if (systemError == ENOSPC || systemError == EDQUOT || (systemError == 0 && noRoomLeft(path)))
        return diskFullError(path);
    return pathAccessError(path, systemError == 0 ? QString() : QString::fromLocal8Bit(std::strerror(systemError)));
}

Error writeError(const QString& path, const QFileDevice& file)
{
    // The device files a full disk under its own kind (which also takes a process out of file handles); its
    // text for an unknown cause says nothing.
    if (file.error() == QFileDevice::ResourceError &&
        file.errorString() != QString::fromLocal8Bit(std::strerror(EMFILE)))
        return diskFullError(path);
    QString cause = file.error() == QFileDevice::NoError ? QString() : file.errorString();
    if (cause == QLatin1String("Unknown error"))
        cause.clear();
    if (cause.isEmpty() && noRoomLeft(path))
        return diskFullError(path);
    return pathAccessError(path, cause);
}

}  // namespace dao
