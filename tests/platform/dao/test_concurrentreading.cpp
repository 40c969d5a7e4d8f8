// A file read read-only while another program writes it: every read of one command sees one state of the file,
// or the opening is refused with its cause; a command over, the reader holds nothing that keeps the writer
// waiting, and the next command reads what it wrote.
#include "platform/dao/Database.h"
#include "support/ReadOnlyView.h"
#include "support/Skip.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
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
// every row anew and checkpoints, emptying the -wal where no reader holds an older state.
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

    // Writes every row and checkpoints: 'd' when it wrote them, 'b' when it gave up on a lock ("database is
    // locked").
    char writeEveryRow()
    {
        tell('w');
        return answer();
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
            const int rc = sqlite3_exec(db, "UPDATE t SET v = v + 1", nullptr, nullptr, nullptr);
            sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
            say(rc == SQLITE_OK ? 'd' : 'b');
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
    // The reader reads the file through a read-only mount of the folder that the other program writes through,
    // as a clerk without write rights reads a shared folder.
    bool readOnlyView;
    // Read from a private copy, as a WAL file with nothing beside it is where no -wal and -shm can be made: the
    // reader keeps the state the file had when it was opened.
    bool fromCopy = false;
};

void PrintTo(const HoldingCase& c, std::ostream* os)
{
    *os << c.name;
}

class ConcurrentReading : public ::testing::TestWithParam<HoldingCase> {
protected:
    QTemporaryDir dir;
};

QString state(dao::Database& reader)
{
    return reader.scalar("SELECT count(*) || ' ' || min(v) || ' ' || max(v) FROM t").toString();
}

// One command reads a row, the other program writes every row and checkpoints, the command reads them all: every
// row at the value of the first read, never rows of two states, never "malformed". A writer of the rollback
// journal waits for the command and gives up; one of WAL writes past it. Once the command is over the writer
// writes, and the next read sees every row written, where the reader reads the file and not a private copy.
TEST_P(ConcurrentReading, ReadsOneState)
{
    const HoldingCase& c = GetParam();
    const QString file = makeConcurrentFile(dir, c.wal);
    std::optional<ReadOnlyView> view;
    if (c.readOnlyView) {
        view.emplace(dir.path());
        if (!view->available())
            SKIP_FOR(Lack::Means, "no folder can be mounted read-only here");
    }
    const QString chosen = view ? view->file("prior.mdb") : file;
    OtherProgram other(file, c.holding);
    dao::Database reader = dao::OpenDatabase(chosen, false, true);
    reader.BeginTrans();
    EXPECT_EQ(reader.scalar("SELECT v FROM t WHERE rowid = 1").toLongLong(), 1);
    EXPECT_EQ(other.writeEveryRow(), c.wal ? 'd' : 'b');
    EXPECT_EQ(state(reader), QStringLiteral("%1 1 1").arg(kRows));
    reader.CommitTrans();
    if (!c.wal) {
        EXPECT_EQ(other.writeEveryRow(), 'd');
    }
    EXPECT_EQ(state(reader), QStringLiteral("%1 %2 %2").arg(kRows).arg(c.fromCopy ? 1 : 2));
    reader.Close();
}

const HoldingCase kHoldingCases[] = {
    {"RollbackOpen", Holding::RollbackOpen, false, false},
    {"WalOpenEmptyWal", Holding::WalOpenEmptyWal, true, false},
    {"WalNotYetOpen", Holding::WalNotYetOpen, true, false},
    {"RollbackOpenReadThroughReadOnlyMount", Holding::RollbackOpen, false, true},
    {"WalOpenEmptyWalReadThroughReadOnlyMount", Holding::WalOpenEmptyWal, true, true},
    {"WalNotYetOpenReadThroughReadOnlyMount", Holding::WalNotYetOpen, true, true, true},
};

INSTANTIATE_TEST_SUITE_P(Holdings, ConcurrentReading, ::testing::ValuesIn(kHoldingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Transactions inside a command's transaction on a reader are savepoints: committed or rolled back, they keep the
// state the command began with, which another program's writes meanwhile do not change.
TEST(ReaderTransactions, InnerTransactionsKeepTheCommandsState)
{
    QTemporaryDir dir;
    const QString file = makeConcurrentFile(dir, true);
    OtherProgram other(file, Holding::WalOpenEmptyWal);
    dao::Database reader = dao::OpenDatabase(file, false, true);
    reader.BeginTrans();
    EXPECT_EQ(other.writeEveryRow(), 'd');
    const QString one = QStringLiteral("%1 1 1").arg(kRows);
    for (const bool commit : {true, false}) {
        SCOPED_TRACE(commit ? "committed" : "rolled back");
        reader.BeginTrans();
        reader.BeginTrans();
        EXPECT_EQ(state(reader), one);
        reader.Rollback();
        EXPECT_EQ(reader.transactionDepth(), 2);
        EXPECT_EQ(state(reader), one);
        if (commit)
            reader.CommitTrans();
        else
            reader.Rollback();
        EXPECT_EQ(state(reader), one);
    }
    reader.CommitTrans();
    EXPECT_EQ(reader.transactionDepth(), 0);
    EXPECT_EQ(state(reader), QStringLiteral("%1 2 2").arg(kRows));
}

// The -wal and -shm that a reading made stay while another program uses them: the reader closes while the other
// program, which opened the file meanwhile, still has it open; it writes on, and the next reader reads it.
TEST(ReaderSideFiles, StayWhileAnotherProgramUsesThem)
{
    QTemporaryDir dir;
    const QString file = makeConcurrentFile(dir, true);
    OtherProgram other(file, Holding::WalNotYetOpen);
    {
        dao::Database reader = dao::OpenDatabase(file, false, true);
        EXPECT_EQ(state(reader), QStringLiteral("%1 1 1").arg(kRows));
        ASSERT_TRUE(QFile::exists(file + "-shm"));
        EXPECT_EQ(other.writeEveryRow(), 'd');
    }
    EXPECT_TRUE(QFile::exists(file + "-wal"));
    EXPECT_TRUE(QFile::exists(file + "-shm"));
    EXPECT_EQ(other.writeEveryRow(), 'd');
    dao::Database next = dao::OpenDatabase(file, false, true);
    EXPECT_EQ(state(next), QStringLiteral("%1 3 3").arg(kRows));
}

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
