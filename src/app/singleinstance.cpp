#include "app/singleinstance.h"

#include "app/endprogram.h"
#include "platform/seam/Seam.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The lock taken on `fd` at once; the errno of a refusal otherwise.
int lockNow(int fd)
{
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return 0;
        if (errno != EINTR)
            return errno;
    }
}

}  // namespace

SingleInstance::SingleInstance(const QString& folder)
{
    // The program folder itself is locked: every clerk who may run the program in it may open it to read, and
    // no clerk can make it his own, as his umask or an older build made the lock file. Nothing is made for it.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        failure_ = reason(errno);
        return;
    }
    if (const int error = lockNow(fd)) {
        ::close(fd);
        if (error == EWOULDBLOCK)
            heldByAnother_ = true;
        else
            failure_ = reason(error);
        return;
    }
    // An older build locks its lock file instead. Where one is there and may be read, it is locked too, so that
    // a run of that build and this one never run at once; one that may not be read, or is no file, stops nobody.
    const QByteArray lockFile = QFile::encodeName(QDir(folder).filePath(kLockFileName));
    const int older = ::open(lockFile.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (older >= 0) {
        struct stat st {};
        const int held = ::fstat(older, &st) == 0 && S_ISREG(st.st_mode) ? lockNow(older) : EBADF;
        if (held == EWOULDBLOCK) {
            ::close(older);
            ::close(fd);
            heldByAnother_ = true;
            return;
        }
        if (held == 0)
            olderFd_ = older;
        else
            ::close(older);
    }
    fd_ = fd;
}

SingleInstance::~SingleInstance()
{
    if (olderFd_ >= 0)
        ::close(olderFd_);
    if (fd_ >= 0)
        ::close(fd_);
}

std::unique_ptr<SingleInstance> claimProgramFolder(const QString& folder)
{
    auto instance = std::make_unique<SingleInstance>(folder);
    if (instance->heldByAnother()) {
        EndProgram(0);
    } else if (!instance->acquired()) {
        platform::seam().MsgBox(
            QStringLiteral("KELVA Morvex cannot start: it cannot lock its program folder %1\r\n\r\n%2.")
                .arg(QDir::toNativeSeparators(folder), instance->failure()),
            vbOKOnly + vbCritical);
        EndProgram(1);
    }
    return instance;
}
