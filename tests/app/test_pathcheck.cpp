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

#include <sys/stat.h>

namespace {

struct PathCase {
    const char* name;
    QString path;  // "@" stands for the temporary folder
    const char* expected;
};

class CheckPathExistsTest : public ::testing::TestWithParam<PathCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        QDir(tmp.path()).mkpath(QStringLiteral("Exports/2013"));
        QFile file(QDir(tmp.path()).filePath(QStringLiteral("plain")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QTemporaryDir tmp;
};

TEST_P(CheckPathExistsTest, GivesTheResultOfTheDeepestFolder)
{
    QString path = GetParam().path;
    path.replace(QLatin1Char('@'), tmp.path());
    EXPECT_EQ(CheckPathExists(path), QString::fromLatin1(GetParam().expected)) << path.toStdString();
}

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

TEST(SingleInstanceTest, LockFileThatCannotBeMadeIsAFailureNotAnotherInstance)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(QDir(tmp.path()).mkdir(QStringLiteral(".kelva.lock")));
    const QString missing = QDir(tmp.path()).filePath(QStringLiteral("gone"));
    for (const QString& folder : {tmp.path(), missing}) {
        SingleInstance lock(folder);
        EXPECT_FALSE(lock.acquired()) << folder.toStdString();
        EXPECT_FALSE(lock.heldByAnother()) << folder.toStdString();
        EXPECT_FALSE(lock.failure().isEmpty()) << folder.toStdString();
    }
}

// The lock file takes the user's umask as his other files do, and one he may only read still keeps a second run
// out: a lock needs no write.
TEST(SingleInstanceTest, LockFileFollowsTheUmaskAndOneOnlyReadStillLocks)
{
    for (const mode_t umask : {mode_t(002), mode_t(022), mode_t(077)}) {
        SCOPED_TRACE(testing::Message() << "umask " << testsupport::octal(umask));
        QTemporaryDir tmp;
        const mode_t was = ::umask(umask);
        {
            SingleInstance run(tmp.path());
        }
        ::umask(was);
        const QByteArray lockFile = QFile::encodeName(QDir(tmp.path()).filePath(QStringLiteral(".kelva.lock")));
        struct stat st {};
        ASSERT_EQ(::stat(lockFile.constData(), &st), 0);
        EXPECT_EQ(testsupport::octal(st.st_mode & 0777), testsupport::octal(0666 & ~umask));

        ASSERT_EQ(::chmod(lockFile.constData(), 0444), 0);
        SingleInstance first(tmp.path());
        EXPECT_TRUE(first.acquired()) << first.failure().toStdString();
        SingleInstance second(tmp.path());
        EXPECT_TRUE(second.heldByAnother()) << second.failure().toStdString();
    }
}

// A program folder two clerks of one group share (2775, each clerk's umask 002): whoever ran the program first and
// ended it, the other starts it; while one runs it, the other's start finds it running. With the first clerk's
// umask 022 his lock file stays readable only, and still serves the other.
TEST(SingleInstanceTest, ClerksOfOneGroupShareTheProgramFolder)
{
    if (const QString why = whyNoOtherUser(); !why.isEmpty())
        SKIP_FOR(Lack::OtherUser, QStringLiteral("two clerks of one group are needed: %1").arg(why));
    constexpr uid_t kAnn = 61941, kBen = 61942;
    constexpr gid_t kBilling = 61940;
    const auto starts = [](const QString& folder, mode_t umask) {
        return [folder, umask] {
            ::umask(umask);
            SingleInstance run(folder);
            return run.acquired()        ? QStringLiteral("started")
                   : run.heldByAnother() ? QStringLiteral("running elsewhere")
                                         : run.failure();
        };
    };
    const struct {
        uid_t first, second;
        mode_t firstUmask;
    } orders[] = {{kAnn, kBen, 002}, {kBen, kAnn, 002}, {kAnn, kBen, 022}};
    for (const auto& order : orders) {
        SCOPED_TRACE(testing::Message() << order.first << " then " << order.second << ", umask "
                                        << testsupport::octal(order.firstUmask));
        QTemporaryDir tmp;
        const QString folder = QDir(tmp.path()).filePath(QStringLiteral("program"));
        ASSERT_TRUE(QDir().mkdir(folder));
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), order.first, kBilling), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 02775), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(tmp.path()).constData(), 0755), 0);

        EXPECT_EQ(asUser(order.first, kBilling, starts(folder, order.firstUmask)).toStdString(), "started");
        EXPECT_EQ(asUser(order.second, kBilling, starts(folder, 002)).toStdString(), "started");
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
        EXPECT_EQ(asUser(order.second, kBilling, starts(folder, 002)).toStdString(), "running elsewhere");
        EXPECT_EQ(running.finish().toStdString(), "");
    }
}

}  // namespace
