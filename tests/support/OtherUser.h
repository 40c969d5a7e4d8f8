#pragma once

#include "support/Skip.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QEvent>
#include <QFile>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <functional>
#include <grp.h>
#include <optional>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

// A user a child process of the test's takes, with the group `gid` and no other group.
struct TestUser {
    uid_t uid;
    gid_t gid;
};

namespace child_process {

// In a forked child: takes `user` where one is given, runs `work`, writes what it returned (or why it could not
// run) to `out`, and ends the child without the test process's exit handlers.
[[noreturn]] inline void answer(int out, const std::optional<TestUser>& user, const std::function<QString()>& work)
{
    QByteArray answer;
    if (user && (::setgroups(0, nullptr) != 0 || ::setresgid(user->gid, user->gid, user->gid) != 0 ||
                 ::setresuid(user->uid, user->uid, user->uid) != 0)) {
        answer = "the user cannot be taken: " + QByteArray(std::strerror(errno));
    } else {
        try {
            answer = work().toUtf8();
        } catch (const std::exception& e) {
            answer = "threw: " + QByteArray(e.what());
        }
    }
    for (qsizetype done = 0; done < answer.size();) {
        const ssize_t n = ::write(out, answer.constData() + done, size_t(answer.size() - done));
        if (n <= 0)
            break;
        done += n;
    }
    ::_exit(0);
}

// What the child `pid` writes to `from` until it ends, once it has ended; or the signal that ended it.
inline QString answerOf(pid_t pid, int from)
{
    QByteArray answer;
    char buffer[4096];
    for (ssize_t n; (n = ::read(from, buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        answer.append(buffer, n);
    }
    ::close(from);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status))
        return QStringLiteral("the child ended by signal %1").arg(WTERMSIG(status));
    return QString::fromUtf8(answer);
}

}  // namespace child_process

// In a forked child of the test process, before it shows windows: nothing is painted from then on. The painting
// threads the test process may hold idle are not in the child, and a paint that hands them work would wait for
// them for ever; nothing a child shows needs to be seen.
inline void paintNothingInThisChild()
{
    class NoPainting : public QObject {
    protected:
        bool eventFilter(QObject*, QEvent* e) override
        {
            const QEvent::Type t = e->type();
            return t == QEvent::Paint || t == QEvent::UpdateRequest || t == QEvent::UpdateLater || t == QEvent::Expose;
        }
    };
    static NoPainting filter;
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(&filter);
}

// `work` in a forked child of the test process: as `user` where one is given (as a user who is not root, as a
// clerk is: the tests may run as root, who may write every file), and otherwise as the test's own user, where it
// may change what the test process must keep (its limits, its environment) or be killed. What `work` returns
// comes back as the answer; a child that could not take the user, threw or died says so instead.
inline QString inChild(const std::function<QString()>& work, const std::optional<TestUser>& user = std::nullopt)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return QStringLiteral("no pipe: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    const pid_t pid = ::fork();
    if (pid < 0)
        return QStringLiteral("no child process: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    if (pid == 0) {
        ::close(channel[0]);
        child_process::answer(channel[1], user, work);
    }
    ::close(channel[1]);
    return child_process::answerOf(pid, channel[0]);
}

// `work` in a child process that has taken the user `uid` with the group `gid` (inChild).
inline QString asUser(uid_t uid, gid_t gid, const std::function<QString()>& work)
{
    return inChild(work, TestUser{uid, gid});
}

// Why this process cannot take another user, empty where it can: only root may, and a test run by a user who is
// not root has no other user to take. Decided once, by a child process that tries to take one.
inline QString whyNoOtherUser()
{
    static const QString why = [] {
        constexpr uid_t kProbe = 61999;  // a user no file of the test's belongs to
        const QString said = asUser(kProbe, kProbe, [] { return QString(); });
        if (said.isEmpty())
            return QString();
        return QStringLiteral("no other user can be taken by user %1 (%2)").arg(::geteuid()).arg(said);
    }();
    return why;
}

// Skips the test, with the reason, where no other user can be had; under CI fails it where the run must have one.
#define REQUIRE_OTHER_USER()                                            \
    do {                                                                \
        if (const QString whyNot = whyNoOtherUser(); !whyNot.isEmpty()) \
            SKIP_FOR(Lack::OtherUser, whyNot);                          \
    } while (0)

// The parts of a test that need another user. Where none can be had, each is left out, and once the rest of the
// test has run it ends skipped, naming them and why (SKIP_PARTS_LEFT_OUT).
class OtherUserParts {
public:
    // Whether `part` runs: false, and the part noted as left out, where no other user can be had.
    bool run(const QString& part)
    {
        if (whyNoOtherUser().isEmpty())
            return true;
        leftOut_ << part;
        return false;
    }
    // What was left out and why; empty when nothing was.
    QString leftOut() const
    {
        return leftOut_.isEmpty()
                   ? QString()
                   : QStringLiteral("left out: %1; %2").arg(leftOut_.join(QLatin1String(", ")), whyNoOtherUser());
    }

private:
    QStringList leftOut_;
};

#define SKIP_PARTS_LEFT_OUT(parts)                                         \
    do {                                                                   \
        if (const QString leftOut = (parts).leftOut(); !leftOut.isEmpty()) \
            SKIP_FOR(Lack::OtherUser, leftOut);                            \
    } while (0)

// Gives the file or folder `path`, and everything in the folder, to the user `uid` with the group `gid`: a test's
// files made the other user's own. False where one could not be given.
inline bool giveToUser(const QString& path, uid_t uid, gid_t gid)
{
    bool given = ::lchown(QFile::encodeName(path).constData(), uid, gid) == 0;
    for (QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
         it.hasNext();)
        given = ::lchown(QFile::encodeName(it.next()).constData(), uid, gid) == 0 && given;
    return given;
}

// A program of another user that runs beside the test, in a child process that has taken the user as inChild's
// does. `work` talks with the test over a channel: heard() waits for the test's next word ('q' once the test has
// finished with it), told() says whether one is waiting, say() answers. finish() (or the end of the object)
// ends the channel and returns what `work` returned.
class UserProgram {
public:
    class Channel {
    public:
        char heard() const
        {
            char c = 0;
            for (ssize_t n; (n = ::read(in, &c, 1)) != 1;)
                if (n == 0 || errno != EINTR)
                    return 'q';
            return c;
        }
        bool told() const
        {
            pollfd p{in, POLLIN, 0};
            return ::poll(&p, 1, 0) > 0;
        }
        void say(char c) const
        {
            while (::write(out, &c, 1) != 1 && errno == EINTR) {
            }
        }

    private:
        friend class UserProgram;
        int in = -1;
        int out = -1;
    };

    UserProgram(uid_t uid, gid_t gid, const std::function<QString(const Channel&)>& work)
    {
        int toChild[2], fromChild[2];
        if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0)
            return;
        pid = ::fork();
        if (pid == 0) {
            ::close(toChild[1]);
            ::close(fromChild[0]);
            Channel channel;
            channel.in = toChild[0];
            channel.out = fromChild[1];
            child_process::answer(fromChild[1], TestUser{uid, gid}, [&] { return work(channel); });
        }
        ::close(toChild[0]);
        ::close(fromChild[1]);
        toProgram = toChild[1];
        fromProgram = fromChild[0];
    }
    ~UserProgram() { finish(); }
    UserProgram(const UserProgram&) = delete;
    UserProgram& operator=(const UserProgram&) = delete;

    // Says `word` and waits for the program's answer: 0 where it ended instead.
    char ask(char word) const
    {
        if (::write(toProgram, &word, 1) != 1)
            return 0;
        char c = 0;
        return ::read(fromProgram, &c, 1) == 1 ? c : 0;
    }

    QString finish()
    {
        if (pid <= 0)
            return QStringLiteral("no child process");
        ::close(toProgram);
        const QString answer = child_process::answerOf(pid, fromProgram);
        pid = -1;
        return answer;
    }

private:
    pid_t pid = -1;
    int toProgram = -1;
    int fromProgram = -1;
};
