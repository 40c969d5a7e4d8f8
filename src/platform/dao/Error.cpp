#include "Error.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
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

}  // namespace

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
