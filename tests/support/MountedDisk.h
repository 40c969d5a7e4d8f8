#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/Skip.h"

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <unistd.h>

// A folder on a small file system of its own, in a folder of the test's own (tests running side by side each
// have theirs), unmounted when the object goes. Root may mount any; a user who is not root mounts a tmpfs in the
// test process's own namespace (support/test_main.cpp), where the kernel gives one, and no disk image. Where the
// disk cannot be mounted the folder is an ordinary one and why() says what stopped the mount: a test that needs
// the disk skips with that reason, or fails with it where the run must have the disk (REQUIRE_MOUNTED, Skip.h).
class MountedDisk {
public:
    ~MountedDisk()
    {
        if (mounted_)
            ::umount2(QFile::encodeName(path_).constData(), MNT_DETACH);
    }
    MountedDisk(const MountedDisk&) = delete;
    MountedDisk& operator=(const MountedDisk&) = delete;

    bool mounted() const { return mounted_; }
    // What stopped the mount; empty when the disk is mounted.
    const QString& why() const { return why_; }
    // What the run lacked that the disk needs: only root mounts an image or a FUSE disk; every other disk is one
    // the run is to have (root's, or a tmpfs in the test process's namespace).
    Lack lack() const { return lack_; }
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
        mounted_ = run(driver, {QStringLiteral("-o"), QString::fromLatin1(options), image, path_}) && mountedHere();
    }
    // A folder of the test's own passed on through a FUSE driver (`driver` FOLDER arguments MOUNTPOINT).
    void mountFuseFolder(const QString& driver, const QStringList& arguments)
    {
        type_ = "fuse";
        if (::geteuid() != 0) {
            why_ = QStringLiteral("only root may mount a FUSE disk");
            lack_ = Lack::RootOnlyDisk;
            return;
        }
        const QString folder = dir_.filePath("folder");
        QDir().mkpath(folder);
        mounted_ = run(driver, QStringList{folder} + arguments + QStringList{path_}) && mountedHere();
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
        if (::geteuid() != 0) {
            why_ = QStringLiteral("only root may mount a %1 image").arg(QString::fromLatin1(type_));
            lack_ = Lack::RootOnlyDisk;
            return {};
        }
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
    // False with why() set when the program cannot be run or fails.
    bool run(const QString& program, const QStringList& arguments)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(program, arguments);
        if (!p.waitForFinished(60000)) {
            why_ = QStringLiteral("%1 cannot be run: %2").arg(program, p.errorString());
            return false;
        }
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            why_ = QStringLiteral("%1 failed: %2").arg(program, QString::fromLocal8Bit(p.readAll()).trimmed());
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
// FAT driver, the same disk through FUSE (fusefat), whose times are its own. `everyUser`: every user may write
// on it, as on a stick mounted for the desktop's user, each file still the mount's.
class FatDisk : public MountedDisk {
public:
    explicit FatDisk(bool everyUser = false)
    {
        if (kernelHas("vfat"))
            mountImage(QStringLiteral("mkfs.vfat"), {}, "vfat", 16,
                       everyUser ? "utf8,shortname=mixed,umask=0" : "utf8,shortname=mixed");
        else if (!QFile::exists(QStringLiteral("/dev/fuse")))
            setWhy(QStringLiteral("the kernel has no FAT driver (vfat), and there is no /dev/fuse for fusefat"));
        else
            mountFuseImage(QStringLiteral("mkfs.vfat"), {}, QStringLiteral("fusefat"), 16,
                           everyUser ? "rw+,allow_other" : "rw+");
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
