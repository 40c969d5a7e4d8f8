#include "platform/files/filegate.h"

#include "platform/files/ownfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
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

// The file a name stands for, as the system resolves it: a symbolic link is followed, link by link, to the name it
// ends at (which need not exist yet).
QString followLinks(const QString& path)
{
    const ownfiles::Resolved file = ownfiles::resolve(path);
    if (file.error == ELOOP)
        throw dao::writeError(path, ELOOP);
    return file.path;
}

// The longest name the engine gives a file of its own beside a database ("-journal").
constexpr qsizetype kLongestSideName = 8;

// The staged file's name: the file's name with `tag` before its type, its name shortened where the whole would
// be longer than the folder takes (in the bytes of the name on the disk), with room for the engine's side files.
QString stagedName(const QString& base, const QString& suffix, const QString& tag)
{
    QString name = base;
    QString type = suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
    const auto bytes = [&] { return QFile::encodeName(name + tag + type).size(); };
    const auto shorten = [&bytes](QString& text) {
        while (!text.isEmpty() && bytes() > NAME_MAX - kLongestSideName)
            text.chop(text.size() > 1 && text.back().isLowSurrogate() ? 2 : 1);
    };
    shorten(name);
    shorten(type);
    return name + tag + type;
}

// The time a staged file is made with: nothing has written it while it still bears it.
constexpr timespec kUnwritten{0, 0};

bool unwritten(const struct stat& st)
{
    return st.st_mtim.tv_sec == kUnwritten.tv_sec && st.st_mtim.tv_nsec == kUnwritten.tv_nsec;
}

// The permission bits and group of the file that will be replaced; none where no file is there.
struct Owner {
    bool there = false;
    mode_t mode = 0;
    gid_t group = 0;
};
Owner ownerOf(const QString& file)
{
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    return {true, static_cast<mode_t>(st.st_mode & 0777), st.st_gid};
}

// Gives the new file the bits and group of the one it replaces; a group the program may not set stays its own.
void takeOwner(const QString& path, const Owner& owner)
{
    if (!owner.there)
        return;
    const QByteArray name = QFile::encodeName(path);
    // Refused where the program is not of that group: the file keeps the program's then.
    [[maybe_unused]] const int grouped = ::chown(name.constData(), static_cast<uid_t>(-1), owner.group);
    ::chmod(name.constData(), owner.mode);
}

// The refusal of a folder that does not let a new file be made in it.
dao::Error folderRefused(const QString& target, const QString& folder, int why)
{
    return dao::Error(kRefused, QStringLiteral("Path/File access error: '%1' (no file can be made in the "
                                               "folder '%2': %3)")
                                    .arg(QDir::toNativeSeparators(target), QDir::toNativeSeparators(folder),
                                         QString::fromLocal8Bit(std::strerror(why))));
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

dao::Error sourceRefused(const QString& path, const ownfiles::Words& words)
{
    return dao::Error(kRefused, ownfiles::sourceRefusal(path, words));
}

void checkTarget(const QString& path)
{
    if (ownfiles::isOwnFile(path))
        throw targetRefused(path);
}

void checkSource(const QString& path, const ownfiles::Words& words)
{
    if (ownfiles::isWorkingFile(path))
        throw sourceRefused(path, words);
}

void copyTemplate(const QString& templatePath, const QString& staged)
{
    QFile from(templatePath);
    if (!QFileInfo(templatePath).isFile() || !from.open(QIODevice::ReadOnly))
        throw dao::Error(dao::errFileNotFound,
                         QStringLiteral("Could not find file '%1'.").arg(QDir::toNativeSeparators(templatePath)));
    const QByteArray bytes = from.readAll();
    from.close();
    // Into the file the writer made, never a new one: it stays private to its owner until it is committed.
    const int fd = ::open(QFile::encodeName(staged).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        throw dao::writeError(staged, errno);
    // A write cut short (a disk with a little room left) goes on with the rest: the next write then fails with
    // its cause.
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, std::size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int why = n < 0 ? errno : ENOSPC;
            ::close(fd);
            throw dao::writeError(staged, why);
        }
        done += n;
    }
    if (::close(fd) != 0)
        throw dao::writeError(staged, errno);
}

bool openForReading(QFile& file, QIODevice::OpenMode extra)
{
    checkSource(file.fileName());
    return file.open(QIODevice::ReadOnly | extra);
}

Writer::Writer(const QString& target, Leftover leftover) : target_(target), leftover_(leftover)
{
    checkTarget(target);
    // A link is followed: the file it names is replaced, and the link stays.
    file_ = followLinks(target);
    checkTarget(file_);
    const QFileInfo info(file_);
    const QString suffix = info.suffix();
    const QString base = suffix.isEmpty() ? info.fileName() : info.completeBaseName();
    const QDir folder = info.absoluteDir();
    const Owner owner = ownerOf(file_);
    // Made now, so that the name is ours and the folder is known to take a new file. It is private to the
    // clerk from the start where the file it replaces is: it may be read or written by its owner only until
    // it takes the bits of that file.
    const mode_t mode = owner.there ? (owner.mode & 0700) | S_IRUSR | S_IWUSR : 0666;
    for (;;) {
        const QString tag = QLatin1Char('~') + QString::number(QRandomGenerator::global()->bounded(0x1000000u), 36);
        path_ = folder.filePath(stagedName(base, suffix, tag));
        const int fd = ::open(QFile::encodeName(path_).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            // Marked unwritten: whatever writes it, or opens it to write it anew, gives it a time of its own.
            const timespec times[2] = {{0, UTIME_OMIT}, kUnwritten};
            ::futimens(fd, times);
            ::close(fd);
            break;
        }
        if (errno != EEXIST)
            throw folderRefused(target_, folder.absolutePath(), errno);
    }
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
    // A database with a journal beside it is not whole without it: it goes; so does a file nothing reached.
    const bool journal = QFileInfo::exists(path_ + QLatin1String("-journal"));
    const QFileInfo written(path_);
    if (leftover_ == Leftover::KeptWhereNoFileWas && !journal && written.isFile() && written.size() > 0 &&
        !QFileInfo::exists(file_) && !ownfiles::isOwnFile(target_) && !ownfiles::isOwnFile(file_) &&
        renameOnto(path_, file_))
        return;
    removeWithSideFiles(path_);
}

dao::Error Writer::named(const dao::Error& e) const
{
    // The engine's full disk knows no file: it is this one.
    if (e.number == dao::errDiskFull && e.description == QLatin1String(dao::kDiskFullText))
        return dao::diskFullError(target_);
    const QFileInfo staged(path_);
    const QFileInfo chosen(target_);
    QString text = e.description;
    text.replace(QDir::toNativeSeparators(path_), QDir::toNativeSeparators(target_));
    text.replace(path_, target_);
    text.replace(staged.fileName(), chosen.fileName());
    text.replace(staged.completeBaseName(), chosen.completeBaseName());
    return dao::Error(e.number, text);
}

dao::Error Writer::giveUp(const dao::Error& e)
{
    abandon();
    return named(e);
}

void Writer::commit()
{
    struct stat st {};
    if (!open_ || ::stat(QFile::encodeName(path_).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        throw dao::writeError(target_, ENOENT);
    // A file nothing wrote is not the clerk's file: the file there stays.
    if (unwritten(st)) {
        discard();
        throw dao::writeError(target_, ENOENT);
    }
    if (!syncFile(path_)) {
        const int why = errno;
        abandon();
        throw dao::writeError(target_, why);
    }
    // The last word on the name, just before it is replaced.
    if (ownfiles::isOwnFile(target_) || ownfiles::isOwnFile(file_)) {
        discard();
        throw targetRefused(target_);
    }
    takeOwner(path_, ownerOf(file_));
    if (!renameOnto(path_, file_)) {
        const int why = errno;
        abandon();
        throw dao::writeError(target_, why);
    }
    open_ = false;
    syncFolder(QFileInfo(file_).absolutePath());
    // A journal left beside the file that was replaced would be taken as the new database's own.
    if (isDatabaseName(file_))
        for (const char* suffix : kSideFiles)
            QFile::remove(file_ + QLatin1String(suffix));
    // The staged file's own side files, if the engine left any.
    for (const char* suffix : kSideFiles)
        QFile::remove(path_ + QLatin1String(suffix));
}

}  // namespace filegate
