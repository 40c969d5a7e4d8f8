#include "platform/files/filegate.h"

#include "platform/files/ownfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <vector>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace filegate {

namespace {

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

}  // namespace

QString stagedName(const QString& base, const QString& suffix, const QString& tag, long nameMax)
{
    QString name = base;
    QString type = suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
    const auto fits = [&] {
        const QString whole = name + tag + type;
        return QFile::encodeName(whole).size() <= nameMax - ownfiles::kLongestSideName &&
               whole.size() <= NAME_MAX - ownfiles::kLongestSideName;
    };
    const auto shorten = [&fits](QString& text) {
        while (!text.isEmpty() && !fits())
            text.chop(text.size() > 1 && text.back().isLowSurrogate() ? 2 : 1);
    };
    shorten(name);
    shorten(type);
    return name + tag + type;
}

namespace {

// The command running now (Command): 0 outside every event procedure and every DoEvents.
struct Running {
    std::uint64_t command = 0;
    bool procedure = false;  // an event procedure runs in it: what it calls is part of it
    std::uint64_t last = 0;  // the last command's number
} running;

// The writers made and not yet gone, oldest first: the failure path gives up those of its command still open.
std::vector<Writer*>& liveWriters() noexcept
{
    static std::vector<Writer*> writers;
    return writers;
}

void forgetWriter(Writer* writer) noexcept
{
    std::vector<Writer*>& writers = liveWriters();
    writers.erase(std::remove(writers.begin(), writers.end(), writer), writers.end());
}

// The longest name, in bytes, the folder takes; the usual one where it does not say.
long nameMaxOf(const QString& folder)
{
    const long max = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    return max > 0 ? max : NAME_MAX;
}

// A watch of the staged file just made (and closed): every write and every close of it opened to be written is
// heard, whichever disk it is on, since the kernel tells them before the disk sees them. -1 where none is made.
int watchWrites(const QString& path)
{
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0)
        return -1;
    if (::inotify_add_watch(fd, QFile::encodeName(path).constData(), IN_MODIFY | IN_CLOSE_WRITE) < 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The time a staged file is marked with where no watch can be had, 1 January 1990 at noon: one every disk can keep
// (FAT's first is 1980, in local time), in even seconds (FAT keeps two-second steps), and long before any write.
constexpr timespec kUnwritten{631195200, 0};

bool isMark(const struct stat& st)
{
    return st.st_mtim.tv_sec == kUnwritten.tv_sec && st.st_mtim.tv_nsec == kUnwritten.tv_nsec;
}

// Marks the staged file just made, where no watch tells its writes: whatever writes it, or opens it to write it
// anew, gives it a time of its own. False where the disk shows no such thing: it keeps no time that old (it sets
// its own), or an opening to write anew leaves the mark as it was (a FUSE disk whose times are its own).
bool markUnwritten(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    const timespec times[2] = {{0, UTIME_OMIT}, kUnwritten};
    struct stat st {};
    if (::utimensat(AT_FDCWD, name.constData(), times, 0) != 0 || ::stat(name.constData(), &st) != 0 || !isMark(st))
        return false;
    const int fd = ::open(name.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    if (::stat(name.constData(), &st) != 0 || isMark(st))
        return false;
    return ::utimensat(AT_FDCWD, name.constData(), times, 0) == 0 && ::stat(name.constData(), &st) == 0 && isMark(st);
}

// Whether the watch heard anything (a lost event too).
bool heard(int watch)
{
    pollfd p{watch, POLLIN, 0};
    return ::poll(&p, 1, 0) != 0;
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

// The main database's bits and group, which a file or folder made at `path` takes where it is in the program
// folder (makeFolders); none elsewhere, or where no main database is known.
Owner databaseOwnerFor(const QString& path)
{
    const QString programFolder = ownfiles::programFolder();
    if (programFolder.isEmpty())
        return {};
    const QString root = ownfiles::resolve(QFileInfo(programFolder).absoluteFilePath()).path;
    const QString in = ownfiles::resolve(QFileInfo(path).absolutePath()).path;
    if (in != root && !in.startsWith(root + QLatin1Char('/')))
        return {};
    const QDir folder(root);
    Owner owner = ownerOf(folder.filePath(QStringLiteral("kelva.mdb")));
    if (!owner.there) {
        // The name compares without regard to case in the program folder.
        for (const QString& name : folder.entryList({QStringLiteral("kelva.mdb")}, QDir::Files | QDir::Hidden))
            if (owner = ownerOf(folder.filePath(name)); owner.there)
                break;
    }
    return owner;
}

// Gives what was just made at `fd` the database's bits and group (databaseOwnerFor); a folder may also be searched
// where it may be read, and keeps the bit by which what is made in it takes its group.
void takeDatabaseOwner(int fd, const Owner& owner, bool folder)
{
    if (!owner.there)
        return;
    // Refused where the program is not of that group: it keeps the program's then.
    [[maybe_unused]] const int grouped = ::fchown(fd, static_cast<uid_t>(-1), owner.group);
    mode_t mode = owner.mode & 0666;
    struct stat st {};
    if (folder) {
        mode |= (mode & 0444) >> 2;
        if (::fstat(fd, &st) == 0)
            mode |= st.st_mode & S_ISGID;
    }
    ::fchmod(fd, mode);
}

// What the new file at `file` takes: the bits and group of the file it replaces; a new name the usual mode, or,
// for a file the program keeps for a later run, in the program folder those of the database beside it.
Owner ownerFor(const QString& file, NewFile newFile)
{
    const Owner replaced = ownerOf(file);
    if (replaced.there || newFile == NewFile::Clerks)
        return replaced;
    return databaseOwnerFor(file);
}

// The refusal of a folder that does not let a new file be made in it.
dao::Error folderRefused(const QString& target, const QString& folder, int why)
{
    return dao::Error(kRefused, QStringLiteral("Path/File access error: '%1' (no file can be made in the "
                                               "folder '%2': %3)")
                                    .arg(QDir::toNativeSeparators(target), QDir::toNativeSeparators(folder),
                                         QString::fromLocal8Bit(std::strerror(why))));
}

// The refusal of an empty staged file where nothing can tell whether it was written.
dao::Error unknownEmptyFile(const QString& target)
{
    return dao::Error(dao::errPathAccess, QStringLiteral("Path/File access error: '%1' (the new file is empty, and "
                                                         "this disk cannot show that anything wrote it: it is "
                                                         "not saved)")
                                              .arg(QDir::toNativeSeparators(target)));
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

std::optional<int> writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : 0;
        data += n;
        size -= std::size_t(n);
    }
    return std::nullopt;
}

dao::Error templateMissing(const QString& templatePath)
{
    return dao::Error(dao::errFileNotFound,
                      QStringLiteral("Could not find file '%1'.").arg(QDir::toNativeSeparators(templatePath)));
}

namespace {

QByteArray templateBytes(const QString& templatePath)
{
    QFile from(templatePath);
    if (!QFileInfo(templatePath).isFile() || !from.open(QIODevice::ReadOnly))
        throw templateMissing(templatePath);
    return from.readAll();
}

// The bytes written whole at fd, which is closed: the cause of the write or the close that failed.
std::optional<int> writeAndClose(int fd, const QByteArray& bytes)
{
    std::optional<int> failed = writeAll(fd, bytes.constData(), std::size_t(bytes.size()));
    if (::close(fd) != 0 && !failed)
        failed = errno;
    return failed;
}

}  // namespace

void copyTemplate(const QString& templatePath, const QString& staged)
{
    const QByteArray bytes = templateBytes(templatePath);
    // Into the file the writer made, never a new one: it stays private to its owner until it is committed.
    const int fd = ::open(QFile::encodeName(staged).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        throw dao::writeError(staged, errno);
    if (const std::optional<int> failed = writeAndClose(fd, bytes))
        throw dao::writeError(staged, *failed);
}

bool copyTemplateToNew(const QString& templatePath, const QString& path)
{
    const QByteArray bytes = templateBytes(templatePath);
    const QByteArray name = QFile::encodeName(path);
    const Owner owner = databaseOwnerFor(path);
    // Beside the database it is the clerk's alone until it has the database's bits.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, owner.there ? 0600 : 0666);
    if (fd < 0)
        return false;
    takeDatabaseOwner(fd, owner, false);
    if (const std::optional<int> failed = writeAndClose(fd, bytes)) {
        ::unlink(name.constData());
        errno = *failed;
        return false;
    }
    return true;
}

bool makeFolders(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return true;
    const QString above = info.absolutePath();
    if (above != info.absoluteFilePath() && !makeFolders(above))
        return false;
    const Owner owner = databaseOwnerFor(info.absoluteFilePath());
    const QByteArray name = QFile::encodeName(info.absoluteFilePath());
    if (::mkdir(name.constData(), owner.there ? 0700 : 0777) != 0)
        return errno == EEXIST && QFileInfo(path).isDir();
    if (owner.there) {
        const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            takeDatabaseOwner(fd, owner, true);
            ::close(fd);
        }
    }
    return true;
}

bool openForReading(QFile& file, QIODevice::OpenMode extra)
{
    checkSource(file.fileName());
    return file.open(QIODevice::ReadOnly | extra);
}

Writer::Writer(const QString& target, NewFile newFile) : target_(target), newFile_(newFile), command_(running.command)
{
    checkTarget(target);
    // A link is followed: the file it names is replaced, and the link stays.
    file_ = followLinks(target);
    checkTarget(file_);
    const QFileInfo info(file_);
    const QString suffix = info.suffix();
    const QString base = suffix.isEmpty() ? info.fileName() : info.completeBaseName();
    const QDir folder = info.absoluteDir();
    const Owner owner = ownerFor(file_, newFile_);
    // Made now, so that the name is ours and the folder is known to take a new file. It is private to the
    // clerk from the start where the file it replaces is (or the database beside it): it may be read or written
    // by its owner only until it takes the bits of that file.
    const mode_t mode = owner.there ? (owner.mode & 0700) | S_IRUSR | S_IWUSR : 0666;
    const long nameMax = nameMaxOf(folder.absolutePath());
    for (;;) {
        const QString tag = QLatin1Char('~') + QString::number(QRandomGenerator::global()->bounded(0x1000000u), 36);
        path_ = folder.filePath(stagedName(base, suffix, tag, nameMax));
        stagedName_ = QFile::encodeName(path_);
        const int fd = ::open(stagedName_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            struct stat st {};
            if (::fstat(fd, &st) == 0)
                inode_ = st.st_ino;
            ::close(fd);
            // Watched from here on: the writer's own making of it is no write. Where the user's watches are all
            // taken (by other programs), the disk's time tells it instead, where the disk keeps one.
            watch_ = watchWrites(path_);
            if (watch_ < 0)
                marked_ = markUnwritten(path_);
            break;
        }
        if (errno != EEXIST)
            throw folderRefused(target_, folder.absolutePath(), errno);
    }
    try {
        liveWriters().push_back(this);
    } catch (...) {
        removeStaged();
        if (watch_ >= 0)
            ::close(watch_);
        throw;
    }
}

Writer::~Writer()
{
    forgetWriter(this);
    abandon();
    // Given up before its message, the file may have been written again since (a driver writing out what it
    // held, the engine's journal): nothing of it stays.
    if (!committed_)
        removeStaged();
    if (watch_ >= 0)
        ::close(watch_);
}

void Writer::removeStaged() noexcept
{
    // Without taking memory: it runs as a failure (a memory shortage among them) is handled.
    ::unlink(stagedName_.constData());
    char side[PATH_MAX + 16];
    for (const char* suffix : ownfiles::kSideFiles) {
        const std::size_t length = std::size_t(stagedName_.size());
        const std::size_t more = std::strlen(suffix);
        if (length + more >= sizeof side)
            continue;
        std::memcpy(side, stagedName_.constData(), length);
        std::memcpy(side + length, suffix, more + 1);
        ::unlink(side);
    }
}

void Writer::discard() noexcept
{
    open_ = false;
    removeStaged();
}

void Writer::abandon() noexcept
{
    if (!open_)
        return;
    open_ = false;
    // What the write reached is not the chosen file: the name keeps what it held.
    removeStaged();
}

QString Writer::namedText(QString text) const
{
    const QFileInfo staged(path_);
    const QFileInfo chosen(target_);
    text.replace(QDir::toNativeSeparators(path_), QDir::toNativeSeparators(target_));
    text.replace(path_, target_);
    text.replace(staged.fileName(), chosen.fileName());
    text.replace(staged.completeBaseName(), chosen.completeBaseName());
    return text;
}

dao::Error Writer::named(const dao::Error& e) const
{
    // The engine's full disk knows no file: it is this one.
    if (e.number == dao::errDiskFull && e.description == QLatin1String(dao::kDiskFullText))
        return dao::diskFullError(target_);
    return dao::Error(e.number, namedText(e.description));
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
    // A file nothing wrote is not the clerk's file: the file there stays. Where neither a watch nor the disk's
    // time can tell, an empty file may be one nothing wrote, and is refused.
    if (st.st_size == 0 && st.st_ino == inode_) {
        if (watch_ >= 0 ? !heard(watch_) : marked_ && isMark(st)) {
            discard();
            throw dao::writeError(target_, ENOENT);
        }
        if (watch_ < 0 && !marked_) {
            discard();
            throw unknownEmptyFile(target_);
        }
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
    takeOwner(path_, ownerFor(file_, newFile_));
    if (!renameOnto(path_, file_)) {
        const int why = errno;
        abandon();
        throw dao::writeError(target_, why);
    }
    open_ = false;
    committed_ = true;
    syncFolder(QFileInfo(file_).absolutePath());
    // A journal left beside the file that was replaced would be taken as the new database's own.
    if (isDatabaseName(file_))
        for (const char* suffix : ownfiles::kSideFiles)
            QFile::remove(file_ + QLatin1String(suffix));
    // The staged file's own side files, if the engine left any.
    for (const char* suffix : ownfiles::kSideFiles)
        QFile::remove(path_ + QLatin1String(suffix));
}

Command::Command() noexcept : outer_(running.command), outerRuns_(running.procedure)
{
    if (!running.procedure) {
        running.command = ++running.last;
        running.procedure = true;
    }
}

Command::~Command()
{
    running.command = outer_;
    running.procedure = outerRuns_;
}

OtherCommands::OtherCommands() noexcept : outer_(running.command), outerRuns_(running.procedure)
{
    running.command = ++running.last;
    running.procedure = false;
}

OtherCommands::~OtherCommands()
{
    running.command = outer_;
    running.procedure = outerRuns_;
}

void giveUpCommandWriters()
{
    for (Writer* w : liveWriters())
        if (w->command_ == running.command)
            w->abandon();
}

QString beforeMessage(const QString& prompt)
{
    std::vector<const Writer*> failed;
    for (const Writer* w : liveWriters())
        if (w->open_ && w->command_ == running.command)
            failed.push_back(w);
    if (std::current_exception())
        giveUpCommandWriters();
    QString text = prompt;
    for (const Writer* w : liveWriters())
        text = w->namedText(text);
    if (failed.size() == 1) {
        // The engine's full disk alone on a line: the disk of the file being written.
        QStringList lines = text.split(QStringLiteral("\r\n"));
        for (QString& line : lines)
            if (line == QLatin1String(dao::kDiskFullText))
                line = dao::diskFullError(failed.front()->target_).description;
        text = lines.join(QStringLiteral("\r\n"));
    }
    return text;
}

}  // namespace filegate
