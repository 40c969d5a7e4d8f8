// A clerk who is not root reads a file of its owner's in a folder he may not write, whatever the owner's program
// did to it and the files beside it: it turned the file to WAL while the clerk's reader was open, or was killed
// and left a -shm the clerk may not read, and the reading meets any want of memory. Run as root, the clerk and
// the owner are two users of their own; run by a user who is not root, that user is both, and his file and
// folder are read-only while the clerk reads them.
#include "platform/dao/Database.h"

#include "DaoFixture.h"
#include "OwnersProgram.h"
#include "support/MemoryLimit.h"
#include "support/OtherUser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <functional>
#include <optional>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

// Named apart from the other reading tests, which may be compiled in one unit with these.
namespace clerks_reading {
namespace {

constexpr uid_t kOwner = 61021;
constexpr uid_t kClerk = 61022;

bool runAsRoot()
{
    return ::geteuid() == 0;
}

// The test's own temporary folder for the work it runs in its own process, and the system's again afterwards.
class TemporaryFolder {
public:
    explicit TemporaryFolder(const QString& folder) : old(qgetenv("TMPDIR")), had(qEnvironmentVariableIsSet("TMPDIR"))
    {
        qputenv("TMPDIR", QFile::encodeName(folder));
    }
    ~TemporaryFolder()
    {
        if (had)
            qputenv("TMPDIR", old);
        else
            qunsetenv("TMPDIR");
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

private:
    QByteArray old;
    bool had;
};

// The owner's file prior.mdb of the fixture's CODES (4 rows) in the owner's folder, which the clerk may read and
// not write (as root: the owner's, of mode 2755, the file 0644; otherwise the test's user's own, of mode 0555,
// the file 0444), and the clerk's own temporary folder.
class ClerksReading : public DaoFixture {
protected:
    void SetUp() override
    {
        DaoFixture::SetUp();
        db.Close();
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
        folder = path("owner");
        file = QDir(folder).filePath("prior.mdb");
        clerkTemp = path("clerk-temp");
        ASSERT_TRUE(QDir().mkpath(folder) && QDir().mkpath(clerkTemp));
        if (runAsRoot()) {
            ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), kOwner, kOwner), 0);
            ASSERT_EQ(::chown(QFile::encodeName(clerkTemp).constData(), kClerk, kClerk), 0);
        }
    }
    void TearDown() override
    {
        // Left so that the test's folder can be removed.
        ::chmod(QFile::encodeName(folder).constData(), 0755);
    }

    // The fixture's database in the owner's folder, in place of what was there; a WAL file where `wal`, closed as
    // its program closes it.
    void makeFile(bool wal)
    {
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
        for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
            ASSERT_TRUE(QFile::remove(QDir(folder).filePath(name)));
        ASSERT_TRUE(QFile::copy(path("test.mdb"), file));
        if (wal) {
            sqlite3* raw = nullptr;
            ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &raw), SQLITE_OK);
            ASSERT_EQ(ownerRuns(raw, "PRAGMA journal_mode = WAL"), QString());
            sqlite3_close(raw);
        }
        if (runAsRoot()) {
            ASSERT_EQ(::chown(QFile::encodeName(file).constData(), kOwner, kOwner), 0);
        }
        lock();
    }
    // The folder and the file as the clerk finds them.
    void lock() const
    {
        const bool root = runAsRoot();
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), root ? 0644 : 0444), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), root ? 02755 : 0555), 0);
    }
    // The user who is not root may write his own file and folder again, as their owner.
    void unlock() const
    {
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0644), 0);
    }

    // The owner's program runs `sql` on the file and closes it: what SQLite said, empty where all succeeded.
    QString ownerWrites(const char* sql) const
    {
        const auto work = [&] {
            sqlite3* raw = ownerOpens(file);
            const QString said = ownerRuns(raw, sql);
            return sqlite3_close(raw) == SQLITE_OK ? said : said + QStringLiteral(" (not closed)");
        };
        if (runAsRoot())
            return asUser(kOwner, kOwner, work);
        unlock();
        const QString said = work();
        lock();
        return said;
    }
    // The owner's program runs `sql` on the file, and is killed before it closes it: its -wal and -shm stay.
    QString ownerKilledAfter(const char* sql) const
    {
        const auto work = [&] {
            sqlite3* raw = nullptr;
            sqlite3_open_v2(QFile::encodeName(file).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
            return ownerRuns(raw, sql);
        };
        if (runAsRoot())
            return asUser(kOwner, kOwner, work);
        unlock();
        const QString said = inChild(work);
        lock();
        return said;
    }

    // The clerk's `work` in a child process of his, with his temporary folder: as root, a user of his own.
    QString asClerk(const std::function<QString()>& work) const
    {
        const auto withTemporaryFolder = [&] {
            qputenv("TMPDIR", QFile::encodeName(clerkTemp));
            return work();
        };
        return inChild(withTemporaryFolder, runAsRoot() ? std::optional(TestUser{kClerk, kClerk}) : std::nullopt);
    }

    // The rows of CODES as the clerk's reading of the file reads them, or the error's number and text.
    static QString rowsRead(const QString& file)
    {
        try {
            dao::Database reader = dao::OpenDatabase(file, false, true);
            const QString rows = reader.scalar("SELECT count(*) FROM CODES").toString();
            reader.Close();
            return rows;
        } catch (const dao::Error& e) {
            return QStringLiteral("%1 %2").arg(e.number).arg(e.description);
        }
    }

    // What the folders hold: the owner's, and the clerk's temporary folder.
    QStringList left() const
    {
        const auto all = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
        return QDir(folder).entryList(all, QDir::Name) + QDir(clerkTemp).entryList(all, QDir::Name);
    }

    QString folder, file, clerkTemp;
};

// The clerk's reader is open on the file, of the rollback journal, when its owner's program turns it to WAL,
// deletes a row and closes it, which leaves nothing beside it. Each route of the reader's next call reads the
// file as it is now, from a private copy: the clerk may make no -wal or -shm beside it.
TEST_F(ClerksReading, FileTurnedToWalWhileItIsReadIsReadOnEveryRoute)
{
    dao::Database none;
    const auto routes = readerRoutes(none, file);
    for (std::size_t route = 0; route < routes.size(); ++route) {
        SCOPED_TRACE(routes[route].first);
        makeFile(false);
        // The clerk's reader: its rows before, and through the route after `meanwhile`.
        const auto clerkReads = [&](const std::function<void()>& meanwhile) -> QString {
            try {
                dao::Database reader = dao::OpenDatabase(file, false, true);
                const QString before = reader.scalar("SELECT count(*) FROM CODES").toString();
                meanwhile();
                readerRoutes(reader, file)[route].second();
                const QString after = rowsRead(file);
                reader.Close();
                return before + " then " + after;
            } catch (const dao::Error& e) {
                return QStringLiteral("%1 %2").arg(e.number).arg(e.description);
            }
        };
        constexpr const char* kTurn = "PRAGMA journal_mode = WAL; DELETE FROM CODES WHERE CODEMOD = '99211'";
        QString owner, read;
        if (runAsRoot()) {
            UserProgram clerk(kClerk, kClerk, [&](const UserProgram::Channel& channel) {
                qputenv("TMPDIR", QFile::encodeName(clerkTemp));
                return clerkReads([&] {
                    channel.heard();
                    channel.say('o');
                    channel.heard();
                });
            });
            if (clerk.ask('o') == 'o')
                owner = ownerWrites(kTurn);
            read = clerk.finish();
        } else {
            const TemporaryFolder clerks(clerkTemp);
            read = clerkReads([&] { owner = ownerWrites(kTurn); });
        }
        EXPECT_EQ(owner.toStdString(), "");
        EXPECT_EQ(read.toStdString(), "4 then 3");
        EXPECT_EQ(left(), QStringList{"prior.mdb"});
    }
}

// The owner's program was killed while it had the file open in WAL, its last change in the -wal alone or already
// written into the file by a checkpoint: the -wal and -shm it left are of a mode that keeps them from the clerk. A
// -shm is of no use to a private copy, which reads the change; a -wal the clerk may not read may hold a change he
// cannot read, which is said, and no more than can be known without reading it.
TEST_F(ClerksReading, KilledOwnersFilesTheClerkMayNotReadAreReadFromACopyOrSaid)
{
    const std::string mayHold =
        "3051 '%1' cannot be read: 'prior.mdb-wal' beside it may hold changes not yet written into it, and you may "
        "not read it (Permission denied).  Ask the owner of the files to let you read them, or to open the file in "
        "the program that wrote it and close it again.";
    constexpr const char* kChange = "PRAGMA wal_autocheckpoint = 0; DELETE FROM CODES WHERE CODEMOD = '99211'";
    const struct {
        const char* name;
        std::string owner;       // what the owner did before he was killed
        const char* unreadable;  // the files beside it the clerk may not read
        std::string read;
    } cases[] = {
        {"Index", kChange, "-shm", "3"},
        {"Changes", kChange, "-wal -shm", mayHold},
        {"ChangesWritten", std::string(kChange) + "; PRAGMA wal_checkpoint(PASSIVE)", "-wal -shm", mayHold},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        makeFile(true);
        ASSERT_EQ(ownerKilledAfter(c.owner.c_str()).toStdString(), "");
        ASSERT_GT(QFileInfo(file + "-wal").size(), 0);
        for (const QString& part : QString::fromLatin1(c.unreadable).split(' ')) {
            ASSERT_TRUE(QFile::exists(file + part)) << part.toStdString();
            ASSERT_EQ(::chmod(QFile::encodeName(file + part).constData(), 0), 0);
        }
        const QStringList before = left();
        EXPECT_EQ(asClerk([&] { return rowsRead(file); }).toStdString(),
                  QString::fromStdString(c.read).replace("%1", file).toStdString());
        EXPECT_EQ(left(), before);
    }
}

// The owner's program ended without closing the file, leaving 8 MB of changes in its -wal and no -shm: the clerk's
// reading takes them in from a private copy. With no more memory than a limit that rises from none, in steps of
// 64 KB, to where it first reads the file, and then in steps of 4 KB through the 256 KB on either side of that
// (where the memory runs out in one part of the reading or another, and not always more often the less there is),
// each reading either reads the file or says it is out of memory.
TEST_F(ClerksReading, ReadingShortOfMemoryAnywhereSaysSo)
{
    SKIP_WHERE_NO_ADDRESS_SPACE_LIMIT_HOLDS();
    makeFile(true);
    ASSERT_EQ(ownerKilledAfter("PRAGMA wal_autocheckpoint = 0; CREATE TABLE pending (payload BLOB); WITH RECURSIVE "
                               "n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 128) INSERT INTO pending "
                               "SELECT randomblob(65536) FROM n")
                  .toStdString(),
              "");
    // The -shm taken away, as a copy of the file and its -wal has none.
    unlock();
    ASSERT_TRUE(QFile::remove(file + "-shm"));
    lock();
    const QString outOfMemory = QStringLiteral("7 Out of memory reading '%1'.").arg(file);
    const auto readWith = [&](rlim_t room) {
        return asClerk([&] {
            QString read;
            {
                const MemoryLimit limit(room);
                read = rowsRead(file);
            }
            return read;
        });
    };
    QStringList others;
    int short_ = 0;
    rlim_t enough = 0;
    for (rlim_t room = 0; room <= (rlim_t(64) << 20); room += 64 << 10) {
        const QString read = readWith(room);
        if (read == "4") {
            enough = room;
            break;
        }
        if (read == outOfMemory)
            ++short_;
        else
            others << QStringLiteral("%1 KB: %2").arg(room >> 10).arg(read);
    }
    ASSERT_GT(enough, rlim_t(0)) << "not read with 64 MB";
    for (rlim_t room = enough > (256 << 10) ? enough - (256 << 10) : 0; room < enough + (256 << 10); room += 4 << 10) {
        const QString read = readWith(room);
        if (read == outOfMemory)
            ++short_;
        else if (read != "4")
            others << QStringLiteral("%1 KB: %2").arg(room >> 10).arg(read);
    }
    EXPECT_GT(short_, 0);
    EXPECT_EQ(others.join('\n').toStdString(), "");
    EXPECT_EQ(QDir(clerkTemp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

}  // namespace
}  // namespace clerks_reading
