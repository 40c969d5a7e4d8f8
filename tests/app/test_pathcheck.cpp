/*
 * Checks two start-up helpers against real folders: CheckPathExists, which turns a path into
 * "Pass", "found" or an empty string, and SingleInstance, which takes a lock per folder that
 * another run must see as held. The path cases run in a temporary folder holding Exports/2013 and
 * an empty file named plain. Each "@" in a case is replaced by that folder before the call. The
 * lock tests first build a situation on disk (leftover lock files of several kinds, umasks,
 * group-shared folders, other users). They then compare acquired(), heldByAnother() and failure()
 * across SingleInstance objects whose lifetimes overlap as their scopes dictate.
 */
#include "app/pathcheck.h"
#include "app/singleinstance.h"
#include "support/Octal.h"
#include "support/OtherUser.h"
#include "support/Skip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One row of the table: the name gtest prints for the instance, the path given, and the exact
// string CheckPathExists must return.
struct PathCase {
    const char* name;
    QString path;  // "@" stands for the temporary folder
    const char* expected;
};

// Each case gets a fresh temporary folder with Exports/2013 and an empty regular file called
// plain. That lets the cases tell apart an existing folder, a deeper folder that is missing, and a
// file used as a folder.
class CheckPathExistsTest : public ::testing::TestWithParam<PathCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        QDir(tmp.path()).mkpath(QStringLiteral("Exports/2013"));
        // Opening for writing creates plain with no bytes, and the QFile closes it when it leaves
        // scope.
        QFile file(QDir(tmp.path()).filePath(QStringLiteral("plain")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QTemporaryDir tmp;
};

TEST_P(CheckPathExistsTest, GivesTheResultOfTheDeepestFolder)
{
    QString path = GetParam().path;
    // Every "@" is replaced, so for example "@/Exports/jan.xls" becomes the temporary path
    // followed by /Exports/jan.xls.
    path.replace(QLatin1Char('@'), tmp.path());
    EXPECT_EQ(CheckPathExists(path), QString::fromLatin1(GetParam().expected)) << path.toStdString();
}

// The lambda names each instance after its name field, so a failure reads as, for example,
// Paths/CheckPathExistsTest.GivesTheResultOfTheDeepestFolder/CaseIsIgnored. Only the two rows for
// missing folders (imports and Exports/2014) turn an existing parent into an empty result.
INSTANTIATE_TEST_SUITE_P(
    Paths, CheckPathExistsTest,
    ::testing::Values(PathCase{"NetworkPathPassesWithoutLooking", "//server/share/exports/", "Pass"},
                      PathCase{"RootAloneIsNoFolder", "/", ""}, PathCase{"FileInRootTestsNothing", "/export.csv", ""},
                      PathCase{"DefaultMarker", "(Default)", ""}, PathCase{"Empty", "", ""},
                      PathCase{"FolderWithClosingSlashExists", "@/Exports/", "found"},
                      PathCase{"FileNameTestsItsFolder", "@/Exports/jan.xls", "found"},
                      PathCase{"CaseIsIgnored", "@/EXPORTS/", "found"}, PathCase{"MissingFolder", "@/imports/", ""},
                      PathCase{"DeepestFolderDecides", "@/Exports/2014/", ""},
                      PathCase{"NestedFolderExists", "@/exports/2013/", "found"},
                      PathCase{"OrdinaryFileIsNoFolder", "@/plain/", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The inner block keeps first alive while second tries, so second sees the lock as held by
// another. Once the block ends and first is destroyed, again acquires the same folder.
TEST(SingleInstanceTest, SecondLockInTheSameFolderFailsUntilTheFirstEnds)
{
    QTemporaryDir tmp;
    {
        SingleInstance first(tmp.path());
        ASSERT_TRUE(first.acquired());
        SingleInstance second(tmp.path());
        EXPECT_FALSE(second.acquired());
        EXPECT_TRUE(second.heldByAnother());
    }
    SingleInstance again(tmp.path());
    EXPECT_TRUE(again.acquired());
}

// A folder that cannot be opened is a failure with its cause, not a running instance.
TEST(SingleInstanceTest, AFolderThatCannotBeOpenedIsAFailureNotAnotherInstance)
{
    QTemporaryDir tmp;
    const QString plain = QDir(tmp.path()).filePath(QStringLiteral("plain"));
    // Creates plain as an empty regular file, so using it as the lock folder must fail with "Not a
    // directory" and not look like a running instance.
    QFile(plain).open(QIODevice::WriteOnly);
    const struct {
        QString folder;
        const char* cause;
    } cases[] = {{QDir(tmp.path()).filePath(QStringLiteral("gone")), "No such file or directory"},
                 {plain, "Not a directory"}};
    for (const auto& c : cases) {
        SingleInstance lock(c.folder);
        EXPECT_FALSE(lock.acquired()) << c.folder.toStdString();
        EXPECT_FALSE(lock.heldByAnother()) << c.folder.toStdString();
        EXPECT_EQ(lock.failure().toStdString(), c.cause) << c.folder.toStdString();
    }
}

// Whatever lock file an older build left (read-only, private, no file at all, a link), and whatever the umask, a
// run starts and makes no file; a second one finds it running. A lock file an older build's run holds keeps a
// run out while it holds it.
TEST(SingleInstanceTest, ALockFileAnOlderBuildLeftStopsNobody)
{
    // The kinds of entry a previous run may have left under kLockFileName: none, a file of mode
    // 0444, one of mode 0, a folder, a link to /dev/null, and a named pipe.
    enum class Left { None, ReadOnly, Private, Folder, Link, Fifo };
    for (const Left left : {Left::None, Left::ReadOnly, Left::Private, Left::Folder, Left::Link, Left::Fifo}) {
        for (const mode_t umask : {mode_t(002), mode_t(077)}) {
            SCOPED_TRACE(testing::Message() << "left " << int(left) << ", umask " << testsupport::octal(umask));
            QTemporaryDir tmp;
            const QByteArray lockFile = QFile::encodeName(QDir(tmp.path()).filePath(kLockFileName));
            switch (left) {
            case Left::None:
                break;
            case Left::ReadOnly:
            case Left::Private:
                QFile(QFile::decodeName(lockFile)).open(QIODevice::WriteOnly);
                ASSERT_EQ(::chmod(lockFile.constData(), left == Left::ReadOnly ? 0444 : 0), 0);
                break;
            case Left::Folder:
                ASSERT_EQ(::mkdir(lockFile.constData(), 0700), 0);
                break;
            case Left::Link:
                ASSERT_EQ(::symlink("/dev/null", lockFile.constData()), 0);
                break;
            case Left::Fifo:
                ASSERT_EQ(::mkfifo(lockFile.constData(), 0600), 0);
                break;
            }
            // The snapshot is taken before the runs, so comparing it afterwards proves that
            // neither run created or removed any entry, whatever was left.
            const QStringList before = QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
            // The umask is changed only around the two runs and restored from was. Each of 002 and
            // 077 applies to both runs and does not carry into the next case.
            const mode_t was = ::umask(umask);
            {
                SingleInstance first(tmp.path());
                EXPECT_TRUE(first.acquired()) << first.failure().toStdString();
                SingleInstance second(tmp.path());
                EXPECT_TRUE(second.heldByAnother()) << second.failure().toStdString();
            }
            ::umask(was);
            EXPECT_EQ(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System), before);
        }
    }

    // An older build's run holds its lock file.
    QTemporaryDir tmp;
    const QByteArray lockFile = QFile::encodeName(QDir(tmp.path()).filePath(kLockFileName));
    // Opening and flock-locking the file directly, as an older build's run would, holds the lock
    // until close. So run must report heldByAnother and not acquire.
    const int held = ::open(lockFile.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    {
        SingleInstance run(tmp.path());
        EXPECT_TRUE(run.heldByAnother()) << run.failure().toStdString();
        EXPECT_FALSE(run.acquired());
    }
    ::close(held);
    SingleInstance run(tmp.path());
    EXPECT_TRUE(run.acquired()) << run.failure().toStdString();
    // And this run keeps an older build's run out.
    const int older = ::open(lockFile.constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(older, 0);
    EXPECT_NE(::flock(older, LOCK_EX | LOCK_NB), 0);
    ::close(older);
}

// A program folder clerks of one group share (2775): whoever ran the program first and ended it or was killed,
// with whichever umask, and whatever private lock file an older build of his left, the other starts it; while
// one runs it, the other's start finds it running.
TEST(SingleInstanceTest, ClerksOfOneGroupShareTheProgramFolder)
{
    if (const QString why = whyNoOtherUser(); !why.isEmpty())
        SKIP_FOR(Lack::OtherUser, QStringLiteral("two clerks of one group are needed: %1").arg(why));
    // Fixed numeric ids for the two clerks and their common group, passed to asUser and
    // UserProgram.
    constexpr uid_t kAnn = 61941, kBen = 61942;
    constexpr gid_t kBilling = 61940;
    // Builds a task that sets the umask, tries the lock and reports "started", "running elsewhere"
    // or the text of failure(). run is destroyed when the task returns, so the lock is given up
    // before the next task.
    const auto starts = [](const QString& folder, mode_t umask) {
        return [folder, umask] {
            ::umask(umask);
            SingleInstance run(folder);
            return run.acquired()        ? QStringLiteral("started")
                   : run.heldByAnother() ? QStringLiteral("running elsewhere")
                                         : run.failure();
        };
    };
    // Five sequences: each clerk goes first, umasks range from 002 to 077, one sequence has a
    // leftover 0600 lock file owned by the first clerk, and in one the first run is killed while
    // it holds the lock.
    const struct {
        uid_t first, second;
        mode_t firstUmask, secondUmask;
        bool privateLockFile;  // the first clerk's older build left a lock file of mode 0600
        bool killed;           // the first clerk's run was killed
    } orders[] = {{kAnn, kBen, 002, 002, false, false},
                  {kBen, kAnn, 022, 002, false, false},
                  {kAnn, kBen, 077, 077, false, false},
                  {kAnn, kBen, 077, 022, true, false},
                  {kBen, kAnn, 077, 002, false, true}};
    for (const auto& order : orders) {
        SCOPED_TRACE(testing::Message() << order.first << " then " << order.second << ", umasks 0" << std::oct
                                        << order.firstUmask << " and 0" << order.secondUmask << std::dec
                                        << (order.privateLockFile ? ", a private lock file" : "")
                                        << (order.killed ? ", killed" : ""));
        QTemporaryDir tmp;
        const QString folder = QDir(tmp.path()).filePath(QStringLiteral("program"));
        ASSERT_TRUE(QDir().mkdir(folder));
        // The folder is owned by the first clerk and the shared group with mode 02775, so both
        // clerks can create entries and new entries take the group. The parent is set to 0755 so
        // the other clerk can reach it.
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), order.first, kBilling), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 02775), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(tmp.path()).constData(), 0755), 0);
        if (order.privateLockFile) {
            const QByteArray lockFile = QFile::encodeName(QDir(folder).filePath(kLockFileName));
            const int fd = ::open(lockFile.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
            ASSERT_GE(fd, 0);
            ::close(fd);
            ASSERT_EQ(::chown(lockFile.constData(), order.first, order.first), 0);
            ASSERT_EQ(::chmod(lockFile.constData(), 0600), 0);
        }

        // Raising SIGKILL while the lock is held ends the child with no destructors run, so the
        // second clerk's start below checks that a killed holder keeps nobody out.
        if (order.killed) {
            EXPECT_EQ(asUser(order.first, kBilling,
                             [&] {
                                 ::umask(order.firstUmask);
                                 SingleInstance run(folder);
                                 if (run.acquired())
                                     ::raise(SIGKILL);
                                 return run.failure();
                             })
                          .toStdString(),
                      "the child ended by signal 9");
        } else {
            EXPECT_EQ(asUser(order.first, kBilling, starts(folder, order.firstUmask)).toStdString(), "started");
        }
        EXPECT_EQ(asUser(order.second, kBilling, starts(folder, order.secondUmask)).toStdString(), "started");
        // The first clerk's program runs while the second starts his.
        UserProgram running(order.first, kBilling, [&](const UserProgram::Channel& channel) {
            ::umask(order.firstUmask);
            SingleInstance run(folder);
            channel.heard();
            channel.say(run.acquired() ? 'y' : 'n');
            channel.heard();
            return QString();
        });
        ASSERT_EQ(running.ask('?'), 'y');
        EXPECT_EQ(asUser(order.second, kBilling, starts(folder, order.secondUmask)).toStdString(), "running elsewhere");
        EXPECT_EQ(running.finish().toStdString(), "");
    }
}

}  // namespace
