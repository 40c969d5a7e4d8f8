#pragma once

#include <QByteArray>
#include <QString>

#include <cerrno>
#include <cstring>
#include <exception>
#include <functional>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

// Work done as a user who is not root, as a clerk is: the tests run as root, who may write every file. `work` runs
// in a child process that has taken the user `uid` with the group `gid` and no other group; what it returns comes
// back as the answer, and a child that could not take the user, threw or died says so instead. The child ends
// without running the test process's exit handlers.
inline QString asUser(uid_t uid, gid_t gid, const std::function<QString()>& work)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return QStringLiteral("no pipe: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    const pid_t pid = ::fork();
    if (pid < 0)
        return QStringLiteral("no child process: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    if (pid == 0) {
        ::close(channel[0]);
        QByteArray answer;
        if (::setgroups(0, nullptr) != 0 || ::setresgid(gid, gid, gid) != 0 || ::setresuid(uid, uid, uid) != 0) {
            answer = "the user cannot be taken: " + QByteArray(std::strerror(errno));
        } else {
            try {
                answer = work().toUtf8();
            } catch (const std::exception& e) {
                answer = "threw: " + QByteArray(e.what());
            }
        }
        for (qsizetype done = 0; done < answer.size();) {
            const ssize_t n = ::write(channel[1], answer.constData() + done, size_t(answer.size() - done));
            if (n <= 0)
                break;
            done += n;
        }
        ::_exit(0);
    }
    ::close(channel[1]);
    QByteArray answer;
    char buffer[4096];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        answer.append(buffer, n);
    }
    ::close(channel[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status))
        return QStringLiteral("the child ended by signal %1").arg(WTERMSIG(status));
    return QString::fromUtf8(answer);
}
