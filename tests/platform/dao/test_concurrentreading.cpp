// A file read read-only while another program writes it: every read of the handle sees one state of the file, or
// the opening is refused with its cause.
#include "platform/dao/Database.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kRows = 2000;

// How the other program holds the file when the reader comes.
enum class Holding {
    RollbackOpen,     // a file of the rollback journal, open
    RollbackLocked,   // the same, in the middle of its write: locked
    WalOpenEmptyWal,  // a WAL file, open, its -wal emptied by a checkpoint
    WalNotYetOpen,    // a WAL file that the other program opens only once the reader has begun
};

// Another program on the file: a child process that opens it with SQLite, and on a word from the test writes
// every row anew and checkpoints.
class OtherProgram {
public:
    OtherProgram(const QString& file, Holding holding)
    {
        if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0) {
            ADD_FAILURE() << "no pipe";
            return;
        }
        pid = ::fork();
        if (pid == 0)
            ::_exit(run(QFile::encodeName(file), holding));
        ::close(toChild[0]);
        ::close(fromChild[1]);
        if (holding != Holding::WalNotYetOpen) {
            EXPECT_EQ(answer(), 'r');
        }
    }
    ~OtherProgram()
    {
        if (pid <= 0)
            return;
        tell('q');
        int status = 0;
        ::waitpid(pid, &status, 0);
        ::close(toChild[1]);
        ::close(fromChild[0]);
    }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    // Writes every row and checkpoints, and has done so (or given up on a lock) on return.
    void writeEveryRow()
    {
        tell('w');
        EXPECT_EQ(answer(), 'd');
    }

private:
    void tell(char c) { EXPECT_EQ(::write(toChild[1], &c, 1), 1); }
    char answer()
    {
        char c = 0;
        return ::read(fromChild[0], &c, 1) == 1 ? c : 0;
    }

    int run(const QByteArray& file, Holding holding)
    {
        ::close(toChild[1]);
        ::close(fromChild[0]);
        const auto say = [&](char c) { return ::write(fromChild[1], &c, 1) == 1; };
        const auto heard = [&] {
            char c = 0;
            return ::read(toChild[0], &c, 1) == 1 ? c : 'q';
        };
        sqlite3* db = nullptr;
        const auto open = [&] {
            sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
            sqlite3_busy_timeout(db, 100);
            sqlite3_exec(db, "SELECT count(*) FROM t", nullptr, nullptr, nullptr);
        };
        if (holding != Holding::WalNotYetOpen) {
            open();
            if (holding == Holding::WalOpenEmptyWal)
                sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
            if (holding == Holding::RollbackLocked)
                sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
            say('r');
        }
        for (char c = heard(); c == 'w'; c = heard()) {
            if (!db)
                open();
            sqlite3_exec(db, "UPDATE t SET v = v + 1", nullptr, nullptr, nullptr);
            sqlite3_exec(db, "PRAGMA wal_checkpoint(PASSIVE)", nullptr, nullptr, nullptr);
            say('d');
        }
        sqlite3_close(db);
        return 0;
    }

    int toChild[2] = {-1, -1};
    int fromChild[2] = {-1, -1};
    pid_t pid = -1;
};

// A table of kRows rows, all at 1, in a file of the rollback journal or in WAL mode.
QString makeConcurrentFile(const QTemporaryDir& dir, bool wal)
{
    const QString file = dir.filePath("prior.mdb");
    dao::Database db = dao::CreateDatabase(file);
    db.Execute("CREATE TABLE t (v INTEGER, payload BLOB)");
    db.Execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                              "INSERT INTO t SELECT 1, randomblob(200) FROM n")
                   .arg(kRows));
    if (wal)
        db.Execute("PRAGMA journal_mode = WAL");
    db.Close();
    return file;
}

struct HoldingCase {
    const char* name;
    Holding holding;
    bool wal;
};

void PrintTo(const HoldingCase& c, std::ostream* os)
{
    *os << c.name;
}

class ConcurrentReading : public ::testing::TestWithParam<HoldingCase> {
protected:
    QTemporaryDir dir;
};

// The reader reads a row, the other program writes every row and checkpoints, the reader reads them all: every
// row at the value of the first read, never rows of two states, never "malformed"; or a refusal that names the
// file and its cause.
TEST_P(ConcurrentReading, ReadsOneStateOrIsRefusedWithItsCause)
{
    const QString file = makeConcurrentFile(dir, GetParam().wal);
    OtherProgram other(file, GetParam().holding);
    try {
        dao::Database reader = dao::OpenDatabase(file, false, true);
        const qint64 first = reader.scalar("SELECT v FROM t WHERE rowid = 1").toLongLong();
        other.writeEveryRow();
        EXPECT_EQ(reader.scalar("SELECT count(*) || ' ' || min(v) || ' ' || max(v) FROM t").toString(),
                  QStringLiteral("%1 %2 %2").arg(kRows).arg(first));
        reader.Close();
    } catch (const dao::Error& e) {
        EXPECT_FALSE(e.description.contains("malformed")) << e.description.toStdString();
        EXPECT_EQ(e.number, 3045);
        EXPECT_EQ(e.description, "Could not use '" + file + "'; file already in use.");
    }
}

const HoldingCase kHoldingCases[] = {
    {"RollbackOpen", Holding::RollbackOpen, false},
    {"WalOpenEmptyWal", Holding::WalOpenEmptyWal, true},
    {"WalNotYetOpen", Holding::WalNotYetOpen, true},
};

INSTANTIATE_TEST_SUITE_P(Holdings, ConcurrentReading, ::testing::ValuesIn(kHoldingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A file that the other program keeps locked in the middle of its write is refused with its cause, once the
// reader has waited its while.
TEST(ConcurrentReadingLocked, FileLockedByAWriterIsRefusedWithItsCause)
{
    QTemporaryDir dir;
    const QString file = makeConcurrentFile(dir, false);
    OtherProgram other(file, Holding::RollbackLocked);
    try {
        dao::OpenDatabase(file, false, true);
        ADD_FAILURE() << "a locked file was read";
    } catch (const dao::Error& e) {
        EXPECT_EQ(e.number, 3045);
        EXPECT_EQ(e.description, "Could not use '" + file + "'; file already in use.");
    }
}

}  // namespace
