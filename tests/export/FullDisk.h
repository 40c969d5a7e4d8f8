#pragma once

#include "support/MountedDisk.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// A folder on a small file system of its own, filled to its last byte: every byte written there fails as
// on a full disk. A test that uses one skips where it cannot be mounted (REQUIRE_MOUNTED).
class FullDisk : public MountedDisk {
public:
    FullDisk() { mountTmpfs("size=8m"); }
    ~FullDisk() { empty(); }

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
        if (!mounted())
            return;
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
        if (!mounted())
            return;
        const QByteArray filler = QFile::encodeName(file(kFiller));
        struct stat st {};
        if (::stat(filler.constData(), &st) != 0 || ::truncate(filler.constData(), st.st_size - bytes) != 0)
            ADD_FAILURE() << "cannot give back " << bytes << " bytes";
    }
    // Gives it back.
    void empty() { QFile::remove(file(kFiller)); }
    // The folder's files but the filler, by name.
    QStringList files() const
    {
        QStringList names = QDir(path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        names.removeAll(kFiller);
        return names;
    }

private:
    static inline const QString kFiller = QStringLiteral("filler");
};
