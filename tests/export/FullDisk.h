#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

// A folder on a small file system of its own, filled to its last byte: every byte written there fails as
// on a full disk. Where the test may not mount one, the folder is made read-only instead, so that no new
// file can be written in it either.
class FullDisk {
public:
    FullDisk()
    {
        path_ = dir_.filePath("disk");
        QDir().mkpath(path_);
        mounted_ = ::mount("tmpfs", QFile::encodeName(path_).constData(), "tmpfs", 0, "size=8m") == 0;
    }
    ~FullDisk()
    {
        empty();
        if (mounted_)
            ::umount2(QFile::encodeName(path_).constData(), MNT_DETACH);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool mounted() const { return mounted_; }
    QString path() const { return path_; }
    QString file(const QString& name) const { return QDir(path_).filePath(name); }

    // A file of the folder holding `bytes`, written while there is room.
    void put(const QString& name, const QByteArray& bytes) const
    {
        QFile f(file(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            ADD_FAILURE() << "cannot write " << name.toStdString();
    }
    // Takes what is left.
    void fill()
    {
        if (!mounted_) {
            ::chmod(QFile::encodeName(path_).constData(), 0555);
            return;
        }
        const int fd = ::open(QFile::encodeName(file(kFiller)).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const QByteArray block(4096, 'x');
        while (::write(fd, block.constData(), std::size_t(block.size())) > 0) {
        }
        while (::write(fd, block.constData(), 1) > 0) {
        }
        ::close(fd);
    }
    // Takes all but `bytes` (whole pages of the file system): a write larger than that is cut short there, and
    // the next one fails.
    void leave(qint64 bytes)
    {
        fill();
        if (!mounted_)
            return;
        const QByteArray filler = QFile::encodeName(file(kFiller));
        struct stat st {};
        if (::stat(filler.constData(), &st) != 0 || ::truncate(filler.constData(), st.st_size - bytes) != 0)
            ADD_FAILURE() << "cannot give back " << bytes << " bytes";
    }
    // Gives it back.
    void empty()
    {
        ::chmod(QFile::encodeName(path_).constData(), 0755);
        QFile::remove(file(kFiller));
    }
    // The folder's files but the filler, by name.
    QStringList files() const
    {
        QStringList names = QDir(path_).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        names.removeAll(kFiller);
        return names;
    }

private:
    static inline const QString kFiller = QStringLiteral("filler");
    QTemporaryDir dir_;
    QString path_;
    bool mounted_ = false;
};
