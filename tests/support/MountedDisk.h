#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/Skip.h"

#include <cerrno>
#include <cstring>
#include <linux/capability.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

// A folder on a small file system of its own, in a folder of the test's own (tests running side by side each
// have theirs), unmounted when the object goes. Root may mount any; a user who is not root mounts a tmpfs or a
// FUSE disk in the test process's own namespace (support/test_main.cpp), where the kernel gives one, and else a
// FUSE disk through the system's fusermount, as a desktop does; no image through a loop device. Each disk is
// tried: where it cannot be mounted the folder is an ordinary one and why() says what stopped the mount, in the
// system's words. A test that needs the disk skips with that reason, or fails with it where the run must have
// the disk (REQUIRE_MOUNTED, Skip.h).
class MountedDisk {
public:
    ~MountedDisk()
    {
        if (!mounted_)
            return;
        // A FUSE disk that fusermount mounted for a user who is not root is unmounted by it too.
        if (::umount2(QFile::encodeName(path_).constData(), MNT_DETACH) != 0 && type_ == "fuse")
            for (const char* unmounter : {"fusermount3", "fusermount"})
                if (QProcess::execute(QString::fromLatin1(unmounter),
                                      {QStringLiteral("-u"), QStringLiteral("-z"), path_}) == 0)
                    break;
    }
    MountedDisk(const MountedDisk&) = delete;
    MountedDisk& operator=(const MountedDisk&) = delete;

    bool mounted() const { return mounted_; }
    // What stopped the mount; empty when the disk is mounted.
    const QString& why() const { return why_; }
    // What the run lacked that the disk needs: every disk here is one the run is to have where it is tried (root's,
    // or the user's in the test process's namespace or through fusermount).
    Lack lack() const { return lack_; }
    // Whether a FUSE driver mounted the disk (its file system's own limits are the driver's).
    bool throughFuse() const { return mounted_ && type_ == "fuse"; }
    QString path() const { return path_; }
    QString file(const QString& name) const { return QDir(path_).filePath(name); }

    // Why the test process has no namespace of its own to mount in (support/test_main.cpp): said with each mount
    // that failed.
    static void setRefusal(const QString& why) { refusal() = why; }

    // The disk mounted again with `flags` (MS_RDONLY) and its options: false when that fails.
    bool remount(unsigned long flags) const
    {
        return mounted_ && ::mount(type_.constData(), QFile::encodeName(path_).constData(), type_.constData(),
                                   MS_REMOUNT | flags, options_.constData()) == 0;
    }

protected:
    MountedDisk()
    {
        path_ = dir_.filePath("disk");
        QDir().mkpath(path_);
    }
    // A tmpfs with `options` ("size=8m").
    void mountTmpfs(const QByteArray& options)
    {
        type_ = "tmpfs";
        options_ = options;
        mounted_ = ::mount("tmpfs", QFile::encodeName(path_).constData(), "tmpfs", 0, options.constData()) == 0;
        if (!mounted_) {
            why_ = QStringLiteral("no tmpfs can be mounted: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
            if (!refusal().isEmpty())
                why_ += QStringLiteral(" (%1)").arg(refusal());
        }
    }
    // A file system of `type` made by `mkfs` (with `mkfsArguments` before the image's name) in an image file of
    // `megabytes`, mounted through a loop device with `options`.
    void mountImage(const QString& mkfs, const QStringList& mkfsArguments, const QByteArray& type, int megabytes,
                    const QByteArray& options)
    {
        type_ = type;
        options_ = options;
        const QString image = makeImage(mkfs, mkfsArguments, megabytes);
        if (image.isEmpty())
            return;
        mounted_ = run(QStringLiteral("mount"), {QStringLiteral("-t"), QString::fromLatin1(type), QStringLiteral("-o"),
                                                 QStringLiteral("loop,") + QString::fromLatin1(options), image, path_});
    }
    // The same image mounted by a FUSE driver (`driver` -o options image folder), for a file system the kernel
    // has no driver of its own for.
    void mountFuseImage(const QString& mkfs, const QStringList& mkfsArguments, const QString& driver, int megabytes,
                        const QByteArray& options)
    {
        type_ = "fuse";
        const QString image = makeImage(mkfs, mkfsArguments, megabytes);
        if (image.isEmpty())
            return;
        mounted_ = runDriver(driver, {QStringLiteral("-o"), QString::fromLatin1(options), image, path_});
    }
    // A folder of the test's own passed on through a FUSE driver (`driver` FOLDER arguments MOUNTPOINT).
    void mountFuseFolder(const QString& driver, const QStringList& arguments)
    {
        type_ = "fuse";
        const QString folder = dir_.filePath("folder");
        QDir().mkpath(folder);
        mounted_ = runDriver(driver, QStringList{folder} + arguments + QStringList{path_});
    }
    // Whether the kernel has a driver of its own for file systems of `type`.
    static bool kernelHas(const QByteArray& type)
    {
        QFile list(QStringLiteral("/proc/filesystems"));
        if (!list.open(QIODevice::ReadOnly))
            return false;
        for (const QByteArray& line : list.readAll().split('\n'))
            if (line.split('\t').last().trimmed() == type)
                return true;
        return false;
    }
    void setWhy(const QString& why) { why_ = why; }

private:
    static QString& refusal()
    {
        static QString why;
        return why;
    }
    // An image file of `megabytes` made by `mkfs`; empty with why() set when it cannot be.
    QString makeImage(const QString& mkfs, const QStringList& mkfsArguments, int megabytes)
    {
        const QString image = dir_.filePath("disk.img");
        QFile file(image);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(qint64(megabytes) * 1024 * 1024)) {
            why_ = QStringLiteral("no image file can be made: %1").arg(file.errorString());
            return {};
        }
        file.close();
        return run(mkfs, mkfsArguments + QStringList{image}) ? image : QString();
    }
    // Whether the folder is a mount point now (a FUSE driver may start and mount nothing).
    bool mountedHere()
    {
        QFile mounts(QStringLiteral("/proc/self/mountinfo"));
        if (mounts.open(QIODevice::ReadOnly))
            for (const QByteArray& line : mounts.readAll().split('\n')) {
                const QList<QByteArray> fields = line.split(' ');
                if (fields.size() > 4 && fields.at(4) == QFile::encodeName(path_))
                    return true;
            }
        why_ = QStringLiteral("nothing is mounted at %1").arg(path_);
        return false;
    }
    // A FUSE driver run to mount the disk: true where the disk is mounted, its root read once (a FUSE disk mounted in
    // a namespace that maps no root holds its root folder as root's until it is first read, and the kernel lets no
    // file be made in a folder of an owner the namespace does not know). Where the driver fails, why() has its
    // words, and why the test process has no namespace of its own where it has none.
    bool runDriver(const QString& driver, const QStringList& arguments)
    {
        if (!run(driver, arguments, true)) {
            if (::geteuid() != 0 && !refusal().isEmpty())
                why_ += QStringLiteral(" (%1)").arg(refusal());
            return false;
        }
        if (!mountedHere()) {
            // A driver may end well having mounted nothing (fusefat): its own words say why.
            QStringList words;
            for (const QString& line : said_.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                if (line.startsWith(QLatin1String("fuse")))
                    words << line.trimmed();
            if (!words.isEmpty())
                why_ += QStringLiteral(": %1").arg(words.join(QLatin1String("; ")));
            return false;
        }
        struct stat root {};
        ::stat(QFile::encodeName(path_).constData(), &root);
        return true;
    }
    // The mount right of the test process's namespace (support/test_main.cpp) kept by a program it starts, where
    // the process has it: a FUSE driver mounts there itself, as root does. Elsewhere the driver's library falls
    // back to the system's fusermount. Runs in the child before the program starts: system calls alone.
    static void keepMountRight()
    {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
        if (::syscall(SYS_capget, &header, data) != 0 ||
            !(data[CAP_TO_INDEX(CAP_SYS_ADMIN)].permitted & CAP_TO_MASK(CAP_SYS_ADMIN)))
            return;
        data[CAP_TO_INDEX(CAP_SYS_ADMIN)].inheritable |= CAP_TO_MASK(CAP_SYS_ADMIN);
        if (::syscall(SYS_capset, &header, data) == 0)
            ::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_RAISE, CAP_SYS_ADMIN, 0, 0);
    }
    // False with why() set when the program cannot be run or fails. `mounting`: the program mounts the disk, with
    // the mount right of the test process where a user who is not root has one.
    // A tool of the system's by its name: found on the PATH, else among the administrator's tools, which a user's
    // PATH need not name (mkfs.vfat, in /usr/sbin, runs for any user on an image of his own).
    static QString systemTool(const QString& name)
    {
        if (name.contains(QLatin1Char('/')))
            return name;
        QString found = QStandardPaths::findExecutable(name);
        if (found.isEmpty())
            found = QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
        return found.isEmpty() ? name : found;
    }
    bool run(const QString& program, const QStringList& arguments, bool mounting = false)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        if (mounting && ::geteuid() != 0)
            p.setChildProcessModifier(&MountedDisk::keepMountRight);
        p.start(systemTool(program), arguments);
        if (!p.waitForFinished(60000)) {
            why_ = QStringLiteral("%1 cannot be run: %2").arg(program, p.errorString());
            return false;
        }
        said_ = QString::fromLocal8Bit(p.readAll()).trimmed();
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            why_ = QStringLiteral("%1 failed: %2").arg(program, said_);
            return false;
        }
        return true;
    }

    QTemporaryDir dir_;
    QString path_;
    QByteArray type_;
    QByteArray options_;
    bool mounted_ = false;
    QString why_;
    QString said_;  // what the last program run said
    Lack lack_ = Lack::Means;
};

// Skips the test, with the reason, where `disk` could not be mounted; under CI fails it where the run must have
// the disk.
#define REQUIRE_MOUNTED(disk)                      \
    do {                                           \
        if (!(disk).mounted())                     \
            SKIP_FOR((disk).lack(), (disk).why()); \
    } while (0)

// A FAT disk, as the USB sticks clerks carry files on: names of up to 255 UTF-16 characters taken as UTF-8,
// times in two-second steps from 1980 on, no links, and file modes fixed by the mount. Where the kernel has no
// FAT driver, or the run's user is not root (only root mounts an image through a loop device), the same disk
// through FUSE (fusefat), whose times are its own, each file the user's who mounted it. `everyUser`: every user
// may write on it, as on a stick mounted for the desktop's user, each file still the mount's; for a test where
// another user uses the disk alone: a FUSE disk that other users may use is one fusermount mounts for a user only
// where the machine allows it (user_allow_other in /etc/fuse.conf), though the user mounts the disk for himself.
class FatDisk : public MountedDisk {
public:
    explicit FatDisk(bool everyUser = false)
    {
        if (kernelHas("vfat") && ::geteuid() == 0)
            mountImage(QStringLiteral("mkfs.vfat"), {}, "vfat", 16,
                       everyUser ? "utf8,shortname=mixed,umask=0" : "utf8,shortname=mixed");
        else if (!QFile::exists(QStringLiteral("/dev/fuse")))
            setWhy(
                QStringLiteral("there is no /dev/fuse for fusefat%1")
                    .arg(kernelHas("vfat") ? QString() : QStringLiteral(", and the kernel has no FAT driver (vfat)")));
        else
            mountFuseImage(QStringLiteral("mkfs.vfat"), {}, QStringLiteral("fusefat"), 16,
                           QStringLiteral("rw+,uid=%1,gid=%2%3")
                               .arg(::geteuid())
                               .arg(::getegid())
                               .arg(everyUser ? QStringLiteral(",allow_other") : QString())
                               .toLatin1());
    }
};

// A disk whose folders take names of `nameMax` bytes at most, as old disks did (minix's 14 or 30), and say so to
// pathconf: through FUSE (shortnamefs, built beside the tests where libfuse is).
class ShortNameDisk : public MountedDisk {
public:
    explicit ShortNameDisk(int nameMax)
    {
#ifdef KELVA_SHORTNAMEFS
        if (!QFile::exists(QStringLiteral("/dev/fuse")))
            setWhy(QStringLiteral("there is no /dev/fuse for shortnamefs"));
        else
            mountFuseFolder(QStringLiteral(KELVA_SHORTNAMEFS), {QString::number(nameMax)});
#else
        (void)nameMax;
        setWhy(QStringLiteral("shortnamefs was not built: no libfuse (libfuse-dev)"));
#endif
    }
};
