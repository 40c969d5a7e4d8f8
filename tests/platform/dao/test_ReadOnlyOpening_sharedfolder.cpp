// A WAL file of one user's program, read by a clerk who is another user of the same folder while the owner's
// program works on it: the reading leaves nothing beside the file, whatever moment of the owner's work it meets,
// and reads files larger than its memory, or past 2 GiB, or says why it cannot. Run by a user who is not root,
// that user is both, and his file is read-only, in a folder he may write: the reading may make nothing beside a
// file its user may not write either, and reads it from a private copy as it reads another user's, while a file
// it left in the folder would stay there to be seen.
#include "platform/dao/Database.h"
#include "platform/dao/ReadOnlyOpening.h"

#include "support/FolderWatch.h"
#include "support/MemoryLimit.h"
#include "support/MountedDisk.h"
#include "support/OtherUser.h"

#include "OwnersProgram.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <fcntl.h>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Named apart from the other reading tests, which may be compiled in one unit with these.
namespace shared_folder_reading {
namespace {

// Two users of the machine who are not root, and the group of their shared folder, which the clerk's program
// runs with; the owner's runs with a group of its own.
constexpr uid_t kOwner = 61011;
constexpr uid_t kClerk = 61012;
constexpr gid_t kShared = 61013;

bool runAsRoot()
{
    return ::geteuid() == 0;
}

// One state of the table the reader reads: its rows, and the least and greatest of their values.
QString state(dao::Database& reader)
{
    return reader.scalar("SELECT count(*) || ' ' || min(v) || ' ' || max(v) FROM t").toString();
}

// The files of the folder that the clerk's program owns.
QStringList clerksFiles(const QString& folder)
{
    QStringList owned;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        struct stat st {};
        if (::stat(QFile::encodeName(QDir(folder).filePath(name)).constData(), &st) == 0 && st.st_uid == kClerk)
            owned << name;
    }
    return owned;
}

// The folder the two users share (the owner's file in it), and the clerk's own temporary folder. Run by a user
// who is not root, the folder is his own, and he may write it.
class SharedFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        makeFolders(dir.path());
    }
    // The shared folder and the clerk's temporary folder in `base`.
    void makeFolders(const QString& base)
    {
        ASSERT_EQ(::chmod(QFile::encodeName(base).constData(), 0755), 0);
        folder = QDir(base).filePath("shared");
        file = QDir(folder).filePath("prior.mdb");
        ASSERT_TRUE(QDir().mkpath(folder));
        clerkTemp = QDir(base).filePath("clerk-temp");
        ASSERT_TRUE(QDir().mkpath(clerkTemp));
        if (runAsRoot()) {
            ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 0, kShared), 0);
            // Every user may make files there and remove only his own.
            ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 01777), 0);
            ASSERT_EQ(::chown(QFile::encodeName(clerkTemp).constData(), kClerk, kShared), 0);
        }
    }

    // The owner's WAL file of `rows` rows of t, each v 1 and a payload of `payload` bytes, in place of what was
    // there, as its program leaves it when it closes: nothing beside it. Where `pendingBytes` is given, its
    // program ended without closing it after it had written as much again in a second table: those rows are in
    // its -wal alone, and no -shm.
    void makeFile(int rows, int payload, qint64 pendingBytes = 0)
    {
        QFile::remove(file);
        QFile::remove(file + "-wal");
        QTemporaryDir made;
        const QString source = made.filePath("source.mdb");
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(source).constData(), &db), SQLITE_OK);
        const QString fill = QStringLiteral(
                                 "PRAGMA journal_mode = WAL; CREATE TABLE t (v INTEGER, payload BLOB); "
                                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                 "INSERT INTO t SELECT 1, randomblob(%2) FROM n; PRAGMA wal_checkpoint(TRUNCATE)")
                                 .arg(rows)
                                 .arg(payload);
        ASSERT_EQ(ownerRuns(db, fill.toUtf8().constData()), QString());
        if (pendingBytes > 0) {
            const QString pending = QStringLiteral(
                                        "PRAGMA wal_autocheckpoint = 0; CREATE TABLE pending (payload BLOB); "
                                        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                        "INSERT INTO pending SELECT randomblob(65536) FROM n")
                                        .arg(pendingBytes / 65536);
            ASSERT_EQ(ownerRuns(db, pending.toUtf8().constData()), QString());
            ASSERT_TRUE(QFile::copy(source + "-wal", file + "-wal"));
            own(file + "-wal");
        }
        ASSERT_TRUE(QFile::copy(source, file));
        sqlite3_close(db);
        own(file);
    }
    // The owner's, in the folder's group, which only its owner may write; run by a user who is not root, his own,
    // which he may not write.
    static void own(const QString& name)
    {
        if (runAsRoot()) {
            ASSERT_EQ(::chown(QFile::encodeName(name).constData(), kOwner, kShared), 0);
        }
        ASSERT_EQ(::chmod(QFile::encodeName(name).constData(), runAsRoot() ? 0644 : 0444), 0);
    }

    // The clerk's reading of the file in a child process (as root, of his user), with no more memory than
    // `memory` bytes where given: its state, or the error's number and text.
    QString clerkReads(std::optional<rlim_t> memory = std::nullopt) const
    {
        const std::optional<TestUser> clerk = runAsRoot() ? std::optional(TestUser{kClerk, kShared}) : std::nullopt;
        return inChild(
            [&] {
                qputenv("TMPDIR", QFile::encodeName(clerkTemp));
                QString read;
                int number = 0;
                {
                    std::optional<MemoryLimit> limit;
                    if (memory)
                        limit.emplace(*memory);
                    try {
                        dao::Database reader = dao::OpenDatabase(file, false, true);
                        read = state(reader);
                        reader.Close();
                    } catch (const dao::Error& e) {
                        number = e.number;
                        read = e.description;
                    }
                }
                return number ? QStringLiteral("%1 %2").arg(number).arg(read) : read;
            },
            clerk);
    }
    // The files in the folder.
    QStringList inFolder() const { return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System); }

    // The owner's program writes the file afterwards.
    QString ownerWritesAfter() const
    {
        return asUser(kOwner, kOwner, [&] {
            sqlite3* db = ownerOpens(file);
            QString said = ownerRuns(db, "UPDATE t SET v = v + 100");
            sqlite3_close(db);
            return said;
        });
    }

    QTemporaryDir dir;
    QString folder, file, clerkTemp;
};

// The owner's program opens the file, writes every row and closes, again and again, a moment apart: its last
// connection writes the -wal into the file and removes the -wal and -shm as it closes. The clerk opens and reads
// the file meanwhile, whatever moment of that it meets: every reading reads it (where it is, or a private copy)
// and leaves no file beside it, and every write of the owner succeeds, during the readings and after them.
TEST_F(SharedFolder, OwnersLastConnectionClosingWhileTheClerkOpensFindsNothingOfTheClerks)
{
    REQUIRE_OTHER_USER();
    constexpr int kRows = 2000;
    makeFile(kRows, 2000);
    UserProgram owner(kOwner, kOwner, [&](const UserProgram::Channel& channel) {
        int writes = 0;
        QStringList failures;
        while (!channel.told()) {
            sqlite3* db = ownerOpens(file);
            // Its changes go into the file as it closes, which takes a while.
            if (const QString said = ownerRuns(db, "PRAGMA wal_autocheckpoint = 0; UPDATE t SET v = v + 1");
                !said.isEmpty())
                failures << said;
            sqlite3_close(db);
            ++writes;
            ::usleep(1000);
        }
        failures.removeDuplicates();
        return QStringLiteral("%1 writes; failed: %2").arg(writes > 5 ? "several" : "few", failures.join("; "));
    });
    const QString read = asUser(kClerk, kShared, [&] {
        qputenv("TMPDIR", QFile::encodeName(clerkTemp));
        int good = 0;
        QStringList faults;
        constexpr int kReadings = 100;
        for (int i = 0; i < kReadings; ++i) {
            try {
                dao::Database reader = dao::OpenDatabase(file, false, true);
                if (reader.scalar("SELECT count(*) FROM t").toLongLong() == kRows)
                    ++good;
                reader.Close();
            } catch (const dao::Error& e) {
                faults << QStringLiteral("%1 %2").arg(e.number).arg(e.description);
            }
            for (const QString& name : clerksFiles(folder))
                faults << "left " + name;
            ::usleep(2000);
        }
        faults.removeDuplicates();
        return QStringLiteral("%1 read; %2").arg(good == kReadings ? "all" : "not all", faults.join("; "));
    });
    EXPECT_EQ(read.toStdString(), "all read; ");
    EXPECT_EQ(owner.finish().toStdString(), "several writes; failed: ");
    EXPECT_EQ(clerksFiles(folder), QStringList());
    EXPECT_EQ(ownerWritesAfter().toStdString(), "");
}

// The owner's program holds the -shm while what it holds is not made yet when the clerk reads the file, as between
// its opening's making of the -shm and its rebuilding of what it holds from the -wal (here another program of
// the owner's spoils what it holds while the owner's program waits). The clerk reads the file again, and reads
// it in the state the owner's program leaves once it rebuilt the -shm; where the owner's program keeps it so, the
// clerk is told that the file is in use, and no cause that is not there: the folder takes files, and the -shm
// is there.
TEST_F(SharedFolder, ReadingThatMeetsTheOwnersSharedIndexNotMadeYetReadsItAgain)
{
    REQUIRE_OTHER_USER();
    constexpr int kRows = 200;
    const struct {
        const char* name;
        bool rebuilt;
        QString read;
    } cases[] = {
        {"Rebuilt", true, QStringLiteral("%1 3 3").arg(kRows)},
        {"KeptSo", false, QStringLiteral("3045 Could not use '%1'; file already in use.").arg(file)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        makeFile(kRows, 100);
        UserProgram owner(kOwner, kOwner, [&](const UserProgram::Channel& channel) {
            channel.heard();
            sqlite3* db = ownerOpens(file);
            QString said = ownerRuns(db, "UPDATE t SET v = v + 1");
            channel.say('o');
            if (channel.heard() == 'w') {
                said += ownerRuns(db, "UPDATE t SET v = v + 1");
                channel.say('d');
                channel.heard();
            }
            sqlite3_close(db);
            return said;
        });
        ASSERT_EQ(owner.ask('s'), 'o');
        // The -shm's header, both copies of it and what follows them, as a -shm just made holds it.
        ASSERT_EQ(asUser(kOwner, kOwner,
                         [&] {
                             const int fd = ::open(QFile::encodeName(file + "-shm").constData(), O_WRONLY | O_CLOEXEC);
                             const char zeros[136] = {};
                             const bool spoilt = fd >= 0 && ::pwrite(fd, zeros, sizeof zeros, 0) == sizeof zeros;
                             if (fd >= 0)
                                 ::close(fd);
                             return spoilt ? QString() : QString::fromLocal8Bit(std::strerror(errno));
                         })
                      .toStdString(),
                  "");
        int readsAgain = 0;
        dao::setReadAgainStep([&] {
            if (readsAgain++ == 0 && c.rebuilt)
                owner.ask('w');
        });
        const QString read = clerkReads();
        dao::setReadAgainStep({});
        EXPECT_EQ(read.toStdString(), c.read.toStdString());
        EXPECT_EQ(owner.finish().toStdString(), "");
        EXPECT_EQ(clerksFiles(folder), QStringList());
        EXPECT_EQ(ownerWritesAfter().toStdString(), "");
    }
}

// The owner's program opens the file, writes every row and writes them into the file while the clerk takes a
// private copy of it: the copy is not read, as it may hold rows of both states; the file is read through the
// -wal and -shm that the owner's program now keeps beside it, which hold its last state.
TEST_F(SharedFolder, FileOpenedByItsOwnerWhileItsCopyIsTakenIsReadInItsLastState)
{
    REQUIRE_OTHER_USER();
    constexpr int kRows = 2000;
    makeFile(kRows, 2000);
    UserProgram owner(kOwner, kOwner, [&](const UserProgram::Channel& channel) {
        if (channel.heard() != 'w')
            return QStringLiteral("not asked");
        sqlite3* db = ownerOpens(file);
        QString said = ownerRuns(db, "UPDATE t SET v = v + 1");
        said += ownerRuns(db, "PRAGMA wal_checkpoint(TRUNCATE)");
        channel.say('d');
        channel.heard();
        sqlite3_close(db);
        return said;
    });
    bool asked = false;
    dao::setPrivateCopyStep([&] {
        if (!asked)
            asked = owner.ask('w') == 'd';
    });
    const QString read = clerkReads();
    dao::setPrivateCopyStep({});
    EXPECT_EQ(read.toStdString(), QStringLiteral("%1 2 2").arg(kRows).toStdString());
    EXPECT_EQ(owner.finish().toStdString(), "");
    EXPECT_EQ(clerksFiles(folder), QStringList());
    EXPECT_EQ(ownerWritesAfter().toStdString(), "");
}

class LargeSparseDisk : public MountedDisk {
public:
    LargeSparseDisk() { mountTmpfs("size=3g"); }
};

// A sound WAL file of 2,227,212,288 bytes: its owner reads it in place, though its group is the folder's and not
// its program's, and the clerk from a private copy. The file's pages past its rows are free pages, listed in its
// free list and never written: the file is sparse, and so is the copy.
TEST_F(SharedFolder, FilePastTwoGigabytesIsReadByItsOwnerAndByTheClerk)
{
    REQUIRE_OTHER_USER();
    // In memory, where a sparse file's holes read fast.
    LargeSparseDisk disk;
    REQUIRE_MOUNTED(disk);
    ASSERT_EQ(::chmod(QFile::encodeName(QFileInfo(disk.path()).path()).constData(), 0755), 0);
    makeFolders(disk.path());
    makeFile(10, 100);
    constexpr qint64 kSize = 2227212288;
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray header = f.read(100);
        const qint64 pageSize = qFromBigEndian<quint16>(header.constData() + 16);
        ASSERT_EQ(pageSize, 4096);
        ASSERT_EQ(qFromBigEndian<quint32>(header.constData() + 36), 0u) << "a free list already";
        const quint32 used = quint32(f.size() / pageSize);
        const quint32 pages = quint32(kSize / pageSize);
        // The free pages, all but the one that holds the bytes SQLite locks, which no database uses; trunk pages
        // of the free list name as many leaves each as SQLite writes into one.
        const quint32 lockPage = quint32(0x40000000 / pageSize + 1);
        std::vector<quint32> free;
        for (quint32 p = used + 1; p <= pages; ++p)
            if (p != lockPage)
                free.push_back(p);
        const std::size_t perTrunk = std::size_t(pageSize / 4 - 8);
        QByteArray trunk(int(pageSize), '\0');
        for (std::size_t at = 0; at < free.size(); at += perTrunk + 1) {
            const std::size_t leaves = std::min(perTrunk, free.size() - at - 1);
            const std::size_t next = at + leaves + 1;
            trunk.fill('\0');
            qToBigEndian(next < free.size() ? free[next] : 0u, trunk.data());
            qToBigEndian(quint32(leaves), trunk.data() + 4);
            for (std::size_t i = 0; i < leaves; ++i)
                qToBigEndian(free[at + 1 + i], trunk.data() + 8 + 4 * i);
            ASSERT_TRUE(f.seek(qint64(free[at] - 1) * pageSize));
            ASSERT_EQ(f.write(trunk), pageSize);
        }
        const quint32 counter = qFromBigEndian<quint32>(header.constData() + 24) + 1;
        qToBigEndian(counter, header.data() + 24);
        qToBigEndian(pages, header.data() + 28);
        qToBigEndian(free.front(), header.data() + 32);
        qToBigEndian(quint32(free.size()), header.data() + 36);
        qToBigEndian(counter, header.data() + 92);
        ASSERT_TRUE(f.seek(0));
        ASSERT_EQ(f.write(header), 100);
        ASSERT_TRUE(f.resize(kSize));
    }
    {
        dao::Database check = dao::OpenDatabase(file, false, true);
        ASSERT_EQ(check.scalar("PRAGMA integrity_check").toString().toStdString(), "ok");
        ASSERT_EQ(check.scalar("PRAGMA page_count").toLongLong(), kSize / 4096);
    }
    // The owner's reading takes no private copy.
    const QString ownerTemp = QDir(disk.path()).filePath("owner-temp");
    ASSERT_TRUE(QDir().mkpath(ownerTemp));
    ASSERT_EQ(::chown(QFile::encodeName(ownerTemp).constData(), kOwner, kOwner), 0);
    FolderWatch made(ownerTemp, IN_CREATE);
    ASSERT_TRUE(made.watching());
    const QString byOwner = asUser(kOwner, kOwner, [&] {
        qputenv("TMPDIR", QFile::encodeName(ownerTemp));
        dao::Database reader = dao::OpenDatabase(file, false, true);
        const QString read = state(reader);
        reader.Close();
        return read;
    });
    EXPECT_EQ(byOwner.toStdString(), "10 1 1");
    EXPECT_EQ(made.seen(true), QStringList());
    EXPECT_EQ(clerkReads().toStdString(), "10 1 1");
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"prior.mdb"});
    EXPECT_EQ(QDir(clerkTemp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

// The file's owner ended its program without closing it, leaving 96 MB of changes in its -wal: the clerk's
// program, which may take no more than 48 MB of memory, reads them.
TEST_F(SharedFolder, ChangesLargerThanTheClerksMemoryAreRead)
{
    SKIP_WHERE_NO_ADDRESS_SPACE_LIMIT_HOLDS();
    makeFile(100, 100, 96 << 20);
    FolderWatch made(folder, IN_CREATE);
    ASSERT_TRUE(made.watching());
    EXPECT_EQ(clerkReads(48 << 20).toStdString(), "100 1 1");
    EXPECT_EQ(made.seen().join(" ").toStdString(), "");
    EXPECT_EQ(QDir(clerkTemp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    EXPECT_EQ(inFolder(), (QStringList{"prior.mdb", "prior.mdb-wal"}));
}

// A reading that cannot get the memory it needs fails as a reading of its file, with its cause.
TEST_F(SharedFolder, ReadingWithoutTheMemoryItNeedsSaysSo)
{
    SKIP_WHERE_NO_ADDRESS_SPACE_LIMIT_HOLDS();
    makeFile(100, 100, 8 << 20);
    FolderWatch made(folder, IN_CREATE);
    ASSERT_TRUE(made.watching());
    EXPECT_EQ(clerkReads(0).toStdString(), ("7 Out of memory reading '" + file + "'.").toStdString());
    EXPECT_EQ(made.seen().join(" ").toStdString(), "");
    EXPECT_EQ(inFolder(), (QStringList{"prior.mdb", "prior.mdb-wal"}));
}

// A temporary folder on a disk of 8 MB: no private copy of a larger file can be made there, which the reading
// says with the system's cause, and it leaves nothing there.
class SmallDisk : public MountedDisk {
public:
    SmallDisk() { mountTmpfs("size=8m,mode=0777"); }
};

TEST_F(SharedFolder, TemporaryFolderWithoutRoomForThePrivateCopyIsSaid)
{
    const struct {
        const char* name;
        int rows;
        qint64 pending;
        const char* cause;
    } cases[] = {
        {"Copy", 6000, 0, ""},
        {"Changes", 100, 12 << 20, "the changes 'prior.mdb-wal' beside it holds cannot be taken in: "},
    };
    SmallDisk small;
    REQUIRE_MOUNTED(small);
    ASSERT_EQ(::chmod(QFile::encodeName(QFileInfo(small.path()).path()).constData(), 0755), 0);
    clerkTemp = small.path();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        makeFile(c.rows, 2000, c.pending);
        EXPECT_EQ(clerkReads().toStdString(),
                  QStringLiteral("3043 Disk or network error reading '%1': %2no private copy can be made in '%3' "
                                 "(No space left on device).")
                      .arg(file, c.cause, small.path())
                      .toStdString());
        EXPECT_EQ(QDir(small.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }
}

}  // namespace
}  // namespace shared_folder_reading
