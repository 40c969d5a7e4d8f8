#pragma once

#include "support/MountedDisk.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

// A folder whose files can be read and not written, as on a CD or a write-protected drive: as root, whom file
// modes do not stop, a small file system of its own mounted read-only; as a user who is not root, files of mode
// 0444 in a folder of mode 0555, as a clerk meets a folder he may not write (such a user mounts none here, though
// the test process's namespace would let him). Files are put in first, then the disk is locked.
class ReadOnlyDisk : public MountedDisk {
public:
    ReadOnlyDisk()
    {
        if (::geteuid() == 0)
            mountTmpfs("size=64m");
        else
            setWhy(QStringLiteral("a user who is not root meets a folder he may not write"));
    }
    ~ReadOnlyDisk()
    {
        if (mounted())
            return;
        ::chmod(QFile::encodeName(path()).constData(), 0755);
        for (const QString& name : QDir(path()).entryList(QDir::Files | QDir::Hidden))
            ::chmod(QFile::encodeName(file(name)).constData(), 0644);
    }

    // A copy of `from` under `name`, before the disk is locked.
    void put(const QString& from, const QString& name) const
    {
        if (!QFile::copy(from, file(name)))
            ADD_FAILURE() << "cannot copy " << from.toStdString() << " to " << name.toStdString();
    }
    // From now on nothing can be written there. False when the test can neither mount nor be stopped by modes.
    bool lock()
    {
        if (mounted()) {
            if (!remount(MS_RDONLY))
                ADD_FAILURE() << "cannot mount the disk read-only";
        } else {
            for (const QString& name : QDir(path()).entryList(QDir::Files | QDir::Hidden))
                ::chmod(QFile::encodeName(file(name)).constData(), 0444);
            ::chmod(QFile::encodeName(path()).constData(), 0555);
        }
        const QByteArray probe = QFile::encodeName(file("probe"));
        const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT, 0644);
        if (fd < 0)
            return true;
        ::close(fd);
        ::unlink(probe.constData());
        return false;
    }
};

// What reading may not change about a file: its bytes, its time, and the files beside it.
struct FileState {
    QByteArray sha256;
    qint64 modified = 0;  // nanoseconds
    QStringList folder;

    static FileState of(const QString& path)
    {
        FileState s;
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            s.sha256 = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) == 0)
            s.modified = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        s.folder = QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        return s;
    }
    bool operator==(const FileState&) const = default;
};

inline void PrintTo(const FileState& s, std::ostream* os)
{
    *os << s.sha256.left(12).constData() << " @" << s.modified << " [" << s.folder.join(", ").toStdString() << "]";
}
