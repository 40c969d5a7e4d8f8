#include "platform/files/filegate.h"

#include "platform/files/ownfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace filegate {

namespace {

// The journal and other files SQLite keeps beside a database.
const char* const kSideFiles[] = {"-journal", "-wal", "-shm"};

void removeWithSideFiles(const QString& path)
{
    QFile::remove(path);
    for (const char* suffix : kSideFiles)
        QFile::remove(path + QLatin1String(suffix));
}

bool isDatabaseName(const QString& path)
{
    return path.right(3).compare(QLatin1String("mdb"), Qt::CaseInsensitive) == 0;
}

// Writes the file's data through to the disk: a full disk shows here at the latest.
bool syncFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

void syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool renameOnto(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

}  // namespace

bool isRefusal(const dao::Error& e)
{
    return e.number == kRefused;
}

dao::Error targetRefused(const QString& path)
{
    return dao::Error(kRefused, ownfiles::targetRefusal(path));
}

dao::Error sourceRefused(const QString& path)
{
    return dao::Error(kRefused, ownfiles::sourceRefusal(path));
}

void checkTarget(const QString& path)
{
    if (ownfiles::isOwnFile(path))
        throw targetRefused(path);
}

void checkSource(const QString& path)
{
    if (ownfiles::isWorkingFile(path))
        throw sourceRefused(path);
}

bool openForReading(QFile& file, QIODevice::OpenMode extra)
{
    checkSource(file.fileName());
    return file.open(QIODevice::ReadOnly | extra);
}

Writer::Writer(const QString& target) : target_(target)
{
    checkTarget(target);
    const QFileInfo info(target);
    const QString suffix = info.suffix();
    const QString base = suffix.isEmpty() ? info.fileName() : info.completeBaseName();
    const QDir folder = info.absoluteDir();
    do {
        const QString tag = QString::number(QRandomGenerator::global()->bounded(0x1000000u), 36);
        path_ =
            folder.filePath(base + QLatin1Char('~') + tag + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix));
    } while (QFileInfo::exists(path_));
}

Writer::~Writer()
{
    abandon();
}

void Writer::discard()
{
    open_ = false;
    removeWithSideFiles(path_);
}

void Writer::abandon()
{
    if (!open_)
        return;
    open_ = false;
    // A database with a journal beside it is not whole without it: it goes.
    const bool journal = QFileInfo::exists(path_ + QLatin1String("-journal"));
    if (!journal && QFileInfo(path_).isFile() && !QFileInfo::exists(target_) && !ownfiles::isOwnFile(target_) &&
        renameOnto(path_, target_))
        return;
    removeWithSideFiles(path_);
}

dao::Error Writer::named(const dao::Error& e) const
{
    const QFileInfo passing(path_);
    const QFileInfo chosen(target_);
    QString text = e.description;
    text.replace(QDir::toNativeSeparators(path_), QDir::toNativeSeparators(target_));
    text.replace(path_, target_);
    text.replace(passing.fileName(), chosen.fileName());
    text.replace(passing.completeBaseName(), chosen.completeBaseName());
    return dao::Error(e.number, text);
}

dao::Error Writer::giveUp(const dao::Error& e)
{
    abandon();
    return named(e);
}

void Writer::commit()
{
    if (!open_ || !QFileInfo(path_).isFile())
        throw dao::writeError(target_, ENOENT);
    if (!syncFile(path_)) {
        const int why = errno;
        abandon();
        throw dao::writeError(target_, why);
    }
    // The last word on the name, just before it is replaced.
    if (ownfiles::isOwnFile(target_)) {
        discard();
        throw targetRefused(target_);
    }
    if (!renameOnto(path_, target_)) {
        const int why = errno;
        abandon();
        throw dao::writeError(target_, why);
    }
    open_ = false;
    syncFolder(QFileInfo(target_).absolutePath());
    // A journal left beside the file that was replaced would be taken as the new database's own.
    if (isDatabaseName(target_))
        for (const char* suffix : kSideFiles)
            QFile::remove(target_ + QLatin1String(suffix));
    // The passing file's own side files, if the engine left any.
    for (const char* suffix : kSideFiles)
        QFile::remove(path_ + QLatin1String(suffix));
}

}  // namespace filegate
