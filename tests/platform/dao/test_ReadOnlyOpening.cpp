#include "platform/dao/Transaction.h"

#include "DaoFixture.h"
#include "support/FolderWatch.h"
#include "support/MountedDisk.h"
#include "support/OtherUser.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <functional>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Two users of the machine who are not root: the one whose program writes a file, and the clerk who reads it.
constexpr uid_t kOwner = 61001;
constexpr uid_t kClerk = 61002;

// A file the clerk chooses to read, in a folder both users may write or in one of a user's own that the clerk may
// not write, and what its owner's program left beside it.
struct ClerkReadCase {
    const char* name;
    uid_t owner;
    mode_t mode;
    bool wal;            // a WAL file (the program's own kind); otherwise one of the rollback journal
    bool pendingChange;  // a copy with its -wal holding the last change, and no -shm
    qint64 rows;
    mode_t folderMode = 0777;  // the folder's, of root where 0777, of the file's owner otherwise
};

void PrintTo(const ClerkReadCase& c, std::ostream* os)
{
    *os << c.name;
}

const ClerkReadCase kClerkReadCases[] = {
    {"AnotherUsersFile", kOwner, 0644, true, false, 4},
    {"AnotherUsersCopyWithPendingChange", kOwner, 0644, true, true, 3},
    {"OwnFileMadeReadOnly", kClerk, 0444, true, false, 4},
    {"OwnReadOnlyCopyWithPendingChange", kClerk, 0444, true, true, 3},
    {"AnotherUsersRollbackFile", kOwner, 0644, false, false, 4},
    {"AnotherUsersFileInHisFolder", kOwner, 0644, true, false, 4, 02755},
    {"AnotherUsersCopyWithPendingChangeInHisFolder", kOwner, 0644, true, true, 3, 02755},
    {"OwnFileInOwnReadOnlyFolder", kClerk, 0644, true, false, 4, 0555},
    {"OwnCopyWithPendingChangeInOwnReadOnlyFolder", kClerk, 0644, true, true, 3, 0555},
};

bool runAsRoot()
{
    return ::geteuid() == 0;
}

// Each file of a folder with its size, owner, mode and time, a line each.
std::string folderListing(const QString& folder)
{
    QStringList out;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        struct stat st {};
        ::stat(QFile::encodeName(QDir(folder).filePath(name)).constData(), &st);
        out << QStringLiteral("%1 %2 bytes, user %3, mode %4, time %5.%6")
                   .arg(name)
                   .arg(st.st_size)
                   .arg(st.st_uid)
                   .arg(st.st_mode & 07777, 0, 8)
                   .arg(st.st_mtim.tv_sec)
                   .arg(st.st_mtim.tv_nsec);
    }
    return out.join('\n').toStdString();
}

// Run as root, the owner and the clerk are users of their own; run by a user who is not root, the clerk is that
// user, and reads his own files.
class ReadingAsAClerk : public DaoFixture, public ::testing::WithParamInterface<ClerkReadCase> {
protected:
    void SetUp() override
    {
        if (!runAsRoot() && GetParam().owner != kClerk)
            SKIP_FOR(Lack::OtherUser, "only root can make a file of another user, and read it as the clerk");
        DaoFixture::SetUp();
        const ClerkReadCase& c = GetParam();
        shared = path("shared");
        ASSERT_TRUE(QDir().mkpath(shared));
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0777), 0);
        file = QDir(shared).filePath("prior.mdb");
        connect = c.wal ? ";PWD=pw" : "";
        if (c.wal) {
            db.SetPassword("pw");
            db.Close();
            dao::OpenDatabase(path("test.mdb"), connect).Close();  // made WAL, closed as the program closes it
        }
        db.Close();
        sqlite3* raw = nullptr;
        if (c.pendingChange) {
            // Its program ended without closing it: the last change is in the -wal alone.
            ASSERT_EQ(sqlite3_open(QFile::encodeName(path("test.mdb")).constData(), &raw), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(raw, "PRAGMA wal_autocheckpoint = 0; DELETE FROM CODES WHERE CODEMOD = '99211'",
                                   nullptr, nullptr, nullptr),
                      SQLITE_OK);
            ASSERT_TRUE(QFile::copy(path("test.mdb-wal"), file + "-wal"));
            chown(file + "-wal", 0644);
        }
        ASSERT_TRUE(QFile::copy(path("test.mdb"), file));
        sqlite3_close(raw);
        chown(file, GetParam().mode);
        if (c.folderMode != 0777)
            chown(shared, c.folderMode);
        // The clerk's own temporary folder: the machine's may be one that only root writes.
        clerkTemp = path("clerk-temp");
        ASSERT_TRUE(QDir().mkpath(clerkTemp));
        if (runAsRoot()) {
            ASSERT_EQ(::chown(QFile::encodeName(clerkTemp).constData(), kClerk, kClerk), 0);
        }
    }
    void TearDown() override
    {
        // Left so that the test's folder can be removed.
        if (!shared.isEmpty())
            ::chmod(QFile::encodeName(shared).constData(), 0755);
    }

    void chown(const QString& name, mode_t mode) const
    {
        const QByteArray native = QFile::encodeName(name);
        if (runAsRoot()) {
            ASSERT_EQ(::chown(native.constData(), GetParam().owner, GetParam().owner), 0);
        }
        ASSERT_EQ(::chmod(native.constData(), mode), 0);
    }

    // `work` as the user `uid`: in a child process that has taken the user where the test runs as root, and in
    // the test's own process otherwise, where the user is the test's, and its temporary folder is set again.
    static QString as(uid_t uid, const std::function<QString()>& work)
    {
        if (runAsRoot())
            return asUser(uid, uid, work);
        struct KeptTemporaryFolder {
            QByteArray folder = qgetenv("TMPDIR");
            bool set = qEnvironmentVariableIsSet("TMPDIR");
            ~KeptTemporaryFolder()
            {
                if (set)
                    qputenv("TMPDIR", folder);
                else
                    qunsetenv("TMPDIR");
            }
        } kept;
        try {
            return work();
        } catch (const dao::Error& e) {
            return QStringLiteral("threw: %1").arg(e.description);
        }
    }

    QString shared, file, connect, clerkTemp;
};

// The clerk reads the file whole (rows of one state, a table's definition, a command's transaction) and can
// write nothing of it; the folder is left as it was, and the owner's program writes the file afterwards.
TEST_P(ReadingAsAClerk, LeavesTheFolderAsItWasForTheOwnersProgram)
{
    const ClerkReadCase& c = GetParam();
    const std::string before = folderListing(shared);
    FolderWatch made(clerkTemp, IN_CREATE);
    ASSERT_TRUE(made.watching());
    const QString read = as(kClerk, [&] {
        qputenv("TMPDIR", QFile::encodeName(clerkTemp));
        dao::Database prior = dao::OpenDatabase(file, false, true, connect);
        QStringList seen;
        {
            dao::Transaction oneState(prior);
            seen << QString::number(prior.tableDef("CODES").fields.size());
            seen << prior.OpenRecordset("SELECT CODEMOD FROM CODES ORDER BY CODEMOD")[0].Value().toString();
            oneState.Commit();
        }
        seen << QString::number(prior.scalar("SELECT count(*) FROM CODES").toLongLong());
        try {
            prior.Execute("DELETE FROM CODES");
            seen << "written";
        } catch (const dao::Error& e) {
            seen << QString::number(e.number);
        }
        prior.Close();
        return seen.join(' ');
    });
    EXPECT_EQ(read.toStdString(),
              QStringLiteral("7 %1 %2 3027").arg(c.rows == 4 ? "99211" : "99212").arg(c.rows).toStdString());
    EXPECT_EQ(folderListing(shared), before);
    EXPECT_EQ(QDir(clerkTemp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    // A WAL file without its -wal and -shm is read from a private copy, in a private folder named with the
    // reading's process, which a start after a killed reading takes away.
    const QStringList madeThere = made.seen(true);
    if (c.wal) {
        ASSERT_EQ(madeThere.size(), 1) << madeThere.join(' ').toStdString();
        EXPECT_TRUE(
            QRegularExpression("^kelva-reading-[1-9][0-9]*-[A-Za-z0-9]{6}$").match(madeThere.front()).hasMatch())
            << madeThere.front().toStdString();
    } else {
        EXPECT_EQ(madeThere, QStringList());
    }
    const QString written = as(c.owner, [&] {
        if (c.mode == 0444 && ::chmod(QFile::encodeName(file).constData(), 0644) != 0)
            return QStringLiteral("the owner cannot make the file writable");
        if (c.folderMode == 0555 && ::chmod(QFile::encodeName(shared).constData(), 0755) != 0)
            return QStringLiteral("the owner cannot make the folder writable");
        dao::Database own = dao::OpenDatabase(file, connect);
        own.Execute("DELETE FROM CODES WHERE CODEMOD = 'G0008'");
        const qint64 rows = own.scalar("SELECT count(*) FROM CODES").toLongLong();
        own.Close();
        return QString::number(rows);
    });
    EXPECT_EQ(written.toStdString(), std::to_string(c.rows - 1));
}

INSTANTIATE_TEST_SUITE_P(Files, ReadingAsAClerk, ::testing::ValuesIn(kClerkReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

using ReadingFailureTest = DaoFixture;

// A FAT stick through FUSE takes no -shm, which a WAL file's reader needs: every route of a reader says the file
// and the disk's cause. The reader opens the file while it records the rollback journal; then its writer turns
// it to WAL (holding its lock alone, which needs no -shm), and the reader's next call meets the WAL file.
TEST_F(ReadingFailureTest, DiskThatCannotHoldTheIndexIsSaidWithTheFileOnEveryRoute)
{
    FatDisk fat;
    REQUIRE_MOUNTED(fat);
    db.Close();
    const QString file = fat.file("prior.mdb");
    ASSERT_TRUE(QFile::copy(path("test.mdb"), file));
    dao::Database reader = dao::OpenDatabase(file, false, true);
    ASSERT_EQ(reader.scalar("SELECT count(*) FROM CODES").toLongLong(), 4);
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &raw), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(raw, "PRAGMA locking_mode = EXCLUSIVE; PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(raw);
    for (const auto& [route, read] : readerRoutes(reader, file)) {
        SCOPED_TRACE(route);
        const dao::Error e = errorOf(read);
        EXPECT_EQ(e.number, 3043);
        EXPECT_EQ(e.description.toStdString(),
                  ("Disk or network error reading '" + file +
                   "': 'prior.mdb-shm', which a reader needs beside it, cannot be made on its disk "
                   "(Operation not permitted).  Copy the file and the files beside it to a folder "
                   "on another disk, and choose it there.")
                      .toStdString());
    }
}

}  // namespace
