#include "platform/dao/Transaction.h"

#include "DaoFixture.h"
#include "export/FullDisk.h"
#include "support/ReadOnlyDisk.h"
#include "support/Skip.h"

#include <QDir>
#include <QFile>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QString journalMode(dao::Database& db)
{
    return db.scalar("PRAGMA journal_mode").toString().toLower();
}

using DatabaseTest = DaoFixture;

TEST_F(DatabaseTest, MissingFileIsReportedAsJetDoes)
{
    const QString missing = path("nowhere.mdb");
    const dao::Error e = errorOf([&] { dao::OpenDatabase(missing, ";PWD=x"); });
    EXPECT_EQ(e.number, 3024);
    EXPECT_EQ(e.description, "Could not find file '" + missing + "'.");
}

TEST_F(DatabaseTest, FileThatIsNoDatabaseIsRefused)
{
    QFile f(path("text.mdb"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is no database file at all, just some text that is long enough to have a header");
    f.close();
    EXPECT_EQ(errorOf([&] { dao::OpenDatabase(path("text.mdb")); }).number, 3343);
}

TEST_F(DatabaseTest, RecordedPasswordGuardsTheFile)
{
    db.SetPassword("Secret#2014");
    db.Close();
    for (const QString& connect : {QString(), QString(";PWD=wrong"), QString(";PWD=secret#2014")}) {
        const dao::Error e = errorOf([&] { dao::OpenDatabase(path("test.mdb"), connect); });
        EXPECT_EQ(e.number, 3031) << connect.toStdString();
        EXPECT_EQ(e.description, "Not a valid password.");
    }
    dao::Database ok = dao::OpenDatabase(path("test.mdb"), ";PWD=Secret#2014");
    EXPECT_TRUE(ok.hasTable("CODES"));
    // Even while the file is open, a second open must name the password.
    EXPECT_EQ(errorOf([&] { dao::OpenDatabase(path("test.mdb"), ";PWD=nope"); }).number, 3031);
    EXPECT_FALSE(ok.TableNames().contains("kelva_dao_meta", Qt::CaseInsensitive));
}

TEST_F(DatabaseTest, FileWithoutPasswordOpensWhateverTheConnectText)
{
    db.Close();
    for (const QString& connect : {QString(), QString(";PWD=anything"), QString("Excel 4.0;")})
        EXPECT_NO_THROW(dao::OpenDatabase(path("test.mdb"), connect));
}

TEST_F(DatabaseTest, PasswordFilesUseWalOthersTheRollbackJournal)
{
    EXPECT_EQ(journalMode(db), "delete");
    db.SetPassword("pw");
    db.Close();
    dao::Database main = dao::OpenDatabase(path("test.mdb"), ";PWD=pw");
    EXPECT_EQ(journalMode(main), "wal");
}

TEST_F(DatabaseTest, OneConnectionPerFileSoATransactionCoversEveryHandle)
{
    dao::Database second = dao::OpenDatabase(path("test.mdb"));
    EXPECT_EQ(second.handle(), db.handle());
    {
        dao::Transaction t(db);
        second.Execute("DELETE FROM CODES");
    }  // no Commit: rolled back
    EXPECT_EQ(db.scalar("SELECT count(*) FROM CODES").toLongLong(), 4);
    second.Close();
    EXPECT_TRUE(db.isOpen());
    EXPECT_EQ(db.scalar("SELECT count(*) FROM CODES").toLongLong(), 4);
}

// A file open already is the same file under any other name: a symbolic link, a hard link or another spelling
// reaches its one connection, read-only or not, and no journal is made beside the other name.
TEST_F(DatabaseTest, AFileOpenUnderAnotherNameIsReachedThroughItsOneConnection)
{
    db.SetPassword("pw");
    db.Close();
    dao::Database main = dao::OpenDatabase(path("test.mdb"), ";PWD=pw");
    ASSERT_EQ(journalMode(main), "wal");
    ASSERT_TRUE(QDir().mkpath(path("other")));
    ASSERT_EQ(::symlink(QFile::encodeName(path("test.mdb")).constData(),
                        QFile::encodeName(path("other/symbolic.mdb")).constData()),
              0);
    ASSERT_EQ(
        ::link(QFile::encodeName(path("test.mdb")).constData(), QFile::encodeName(path("other/kelva.mdb")).constData()),
        0);
    dao::Database firstReader = dao::OpenDatabase(path("test.mdb"), false, true, ";PWD=pw");
    for (const char* name : {"other/symbolic.mdb", "other/kelva.mdb", "other/../test.mdb"})
        for (const bool readOnly : {true, false}) {
            SCOPED_TRACE(std::string(name) + (readOnly ? " read-only" : ""));
            dao::Database again = dao::OpenDatabase(path(name), false, readOnly, ";PWD=pw");
            // A read-only opening has a connection of its own, which cannot write.
            EXPECT_EQ(again.handle(), readOnly ? firstReader.handle() : main.handle());
            EXPECT_EQ(again.Name(), path("test.mdb"));
            EXPECT_EQ(errorOf([&] { dao::OpenDatabase(path(name), false, readOnly, ";PWD=nope"); }).number, 3031);
        }
    EXPECT_NE(firstReader.handle(), main.handle());
    main.Execute("DELETE FROM CODES WHERE CODEMOD = '99211'");
    EXPECT_EQ(firstReader.scalar("SELECT count(*) FROM CODES").toLongLong(), 3);
    EXPECT_EQ(errorOf([&] { firstReader.Execute("DELETE FROM CODES"); }).number, 3027);
    firstReader.Close();
    // Opened read-only first, the file is opened for writing under the name it was first opened with.
    main.Close();
    dao::Database reader = dao::OpenDatabase(path("test.mdb"), false, true, ";PWD=pw");
    dao::Database writer = dao::OpenDatabase(path("other/kelva.mdb"), ";PWD=pw");
    EXPECT_NE(writer.handle(), reader.handle());
    EXPECT_EQ(writer.Name(), path("test.mdb"));
    writer.Execute("DELETE FROM CODES WHERE CODEMOD = '99212'");
    // The reader's next call sees the write, as does the same reader reached through another name.
    EXPECT_EQ(reader.scalar("SELECT count(*) FROM CODES").toLongLong(), 2);
    EXPECT_EQ(dao::OpenDatabase(path("other/symbolic.mdb"), false, true, ";PWD=pw")
                  .scalar("SELECT count(*) FROM CODES")
                  .toLongLong(),
              2);
    EXPECT_EQ(QDir(path("other")).entryList(QDir::Files | QDir::System | QDir::Hidden),
              QStringList({"kelva.mdb", "symbolic.mdb"}));
}

TEST_F(DatabaseTest, FailureRollsBackEveryTableOfTheTransaction)
{
    db.Execute("CREATE TABLE SESSIONS (Session TEXT(50) COLLATE NOCASE, SESTAB TEXT(8) COLLATE NOCASE)");
    db.Execute("INSERT INTO SESSIONS VALUES ('Default', 'DATA0000')");
    auto run = [&] {
        dao::Transaction t(db);
        db.Execute("INSERT INTO SESSIONS VALUES (?, ?)", {"New", "DATA0001"});
        db.Execute("UPDATE CODES SET WORKZ = WORKZ * 2");
        db.Execute("INSERT INTO NOSUCHTABLE VALUES (1)");
        t.Commit();
    };
    EXPECT_EQ(errorOf(run).number, 3078);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM SESSIONS").toLongLong(), 1);
    EXPECT_DOUBLE_EQ(db.scalar("SELECT WORKZ FROM CODES WHERE CODEMOD = '99211'").toDouble(), 0.18);
    EXPECT_EQ(db.transactionDepth(), 0);
}

TEST_F(DatabaseTest, NestedTransactionsAreSavepoints)
{
    db.BeginTrans();
    db.Execute("DELETE FROM CODES WHERE CODEMOD = '99211'");
    db.BeginTrans();
    db.Execute("DELETE FROM CODES");
    db.Rollback();
    db.CommitTrans();
    EXPECT_EQ(db.scalar("SELECT count(*) FROM CODES").toLongLong(), 3);
    EXPECT_EQ(errorOf([&] { db.CommitTrans(); }).number, 3034);
}

// A disk that fails part-way through a transaction: SQLite ends the transaction itself, and its commit (a
// nested one too, as a failure's handler may still call it) fails with the disk's cause (`cause`, its beginning;
// %1: the file), naming the file, not with the want of a transaction. The file keeps what it held before; the
// next transaction runs as usual.
void commitOnAFailingDisk(const MountedDisk& disk, const QString& cause)
{
    const QString file = disk.file("fees.mdb");
    dao::Database db = dao::CreateDatabase(file);
    db.Execute("CREATE TABLE FEES (CODE TEXT(200))");
    db.Execute("INSERT INTO FEES VALUES ('before')");
    db.Execute("PRAGMA cache_size = 8");
    db.BeginTrans();
    db.BeginTrans();
    const dao::Error first = errorOf([&] {
        for (int i = 0; i < 1000000; ++i)
            db.Execute("INSERT INTO FEES VALUES (?)", {QString(200, QChar('a' + i % 26))});
    });
    EXPECT_TRUE(first.description.startsWith(cause.arg(file))) << first.description.toStdString();
    for (int depth : {1, 0}) {
        const dao::Error commit = errorOf([&] { db.CommitTrans(); });
        EXPECT_EQ(commit.number, first.number);
        EXPECT_EQ(commit.description.toStdString(), first.description.toStdString());
        EXPECT_EQ(db.transactionDepth(), depth);
    }
    EXPECT_EQ(db.scalar("SELECT count(*) FROM FEES").toLongLong(), 1);
    db.BeginTrans();
    db.Execute("DELETE FROM FEES");
    db.CommitTrans();
    EXPECT_EQ(db.scalar("SELECT count(*) FROM FEES").toLongLong(), 0);
    db.Close();
}

TEST(TransactionOnAFailingDisk, ItsCommitSaysTheFullDisksCause)
{
    FullDisk disk;
    if (!disk.mounted())
        SKIP_FOR(disk.lack(), "no full disk: " + disk.why());
    disk.leave(64 * 1024);
    commitOnAFailingDisk(disk, "Not enough space on disk.");
}

TEST(TransactionOnAFailingDisk, ItsCommitSaysTheFatDisksCause)
{
    FatDisk disk;
    if (!disk.mounted())
        SKIP_FOR(disk.lack(), "no FAT disk: " + disk.why());
    commitOnAFailingDisk(disk, "Disk or network error writing '%1': ");
}

TEST_F(DatabaseTest, TableDefinitionsReportKindsSizesAndIndexNames)
{
    const dao::TableDef def = db.tableDef("codes");
    EXPECT_EQ(def.name, "CODES");
    ASSERT_EQ(def.fields.size(), 7u);
    EXPECT_EQ(def.fields[1].name, "CODEMOD");
    EXPECT_EQ(def.fields[1].type, dao::FieldType::Text);
    EXPECT_EQ(def.fields[1].size, 7);
    EXPECT_EQ(def.fields[2].type, dao::FieldType::Memo);
    EXPECT_EQ(def.fields[3].type, dao::FieldType::Double);
    EXPECT_EQ(def.fields[4].type, dao::FieldType::Long);
    EXPECT_EQ(def.fields[5].type, dao::FieldType::YesNo);
    EXPECT_EQ(def.fields[6].type, dao::FieldType::Date);
    ASSERT_EQ(def.indexes.size(), 1u);
    EXPECT_EQ(def.indexes[0].name, "CODEMODIndexx");
    EXPECT_EQ(def.indexes[0].fields, QStringList{"CODEMOD"});
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sqlite_master WHERE name = 'CODES_CODEMODIndexx'").toLongLong(), 1);

    // The same index name on another table is no clash.
    dao::TableDef copy = def;
    copy.name = "DATA0001";
    db.CreateTable(copy);
    EXPECT_EQ(db.tableDef("DATA0001").indexes.at(0).name, "CODEMODIndexx");
    EXPECT_EQ(db.TableNames(), (QStringList{"CODES", "DATA0001"}));
    EXPECT_EQ(errorOf([&] { db.tableDef("NOPE"); }).number, 3265);
}

TEST_F(DatabaseTest, TextColumnsCompareWithoutLetterCase)
{
    EXPECT_EQ(db.scalar("SELECT count(*) FROM CODES WHERE CODEMOD = 'a0021'").toLongLong(), 1);
    EXPECT_EQ(db.scalar("SELECT CODEMOD FROM CODES ORDER BY DESC LIMIT 1 OFFSET 2").toString(), "99211");
}

struct StatementCase {
    const char* sql;
    const char* column;
    dao::Variant expected;
};

TEST_F(DatabaseTest, StatementTextFollowsTheColumnKinds)
{
    const StatementCase cases[] = {
        {"UPDATE CODES SET WORKZ = '' WHERE CODEMOD = '99211'", "WORKZ", dao::Variant()},
        {"UPDATE CODES SET calcflag = '' WHERE CODEMOD = '99211'", "calcflag", dao::Variant()},
        {"UPDATE CODES SET WORKZ = '12.50' WHERE CODEMOD = '99211'", "WORKZ", dao::Variant(12.5)},
        {"UPDATE CODES SET FLAG = 1 WHERE CODEMOD = '99211'", "FLAG", dao::Variant(-1)},
        {"UPDATE CODES SET FLAG = 7.5 WHERE CODEMOD = '99211'", "FLAG", dao::Variant(-1)},
        {"UPDATE CODES SET FLAG = True WHERE CODEMOD = '99211'", "FLAG", dao::Variant(-1)},
        {"UPDATE CODES SET FLAG = false WHERE CODEMOD = '99211'", "FLAG", dao::Variant(0)},
        {"UPDATE CODES SET SEEN = #12/4/2003# WHERE CODEMOD = '99211'", "SEEN", dao::Variant("2003-12-04")},
        {"UPDATE CODES SET SEEN = #1/2/2004 1:05:00 PM# WHERE CODEMOD = '99211'", "SEEN",
         dao::Variant("2004-01-02 13:05:00")},
        {"UPDATE CODES SET DESC = '' WHERE CODEMOD = '99211'", "DESC", dao::Variant("")},
        {"UPDATE CODES SET DESC = '#1/2/2004#' WHERE CODEMOD = '99211'", "DESC", dao::Variant("#1/2/2004#")},
        {"UPDATE CODES SET DESC = 'True' WHERE CODEMOD = '99211'", "DESC", dao::Variant("True")},
    };
    for (const auto& c : cases) {
        db.Execute(c.sql);
        EXPECT_EQ(db.scalar(QString("SELECT %1 FROM CODES WHERE CODEMOD = '99211'").arg(c.column)), c.expected)
            << c.sql;
    }
    EXPECT_EQ(db.scalar("SELECT count(*) FROM CODES WHERE FLAG = True").toLongLong(), 0);
    db.Execute("INSERT INTO CODES (CODEMOD, WORKZ, FLAG) VALUES ('X', '', 2)");
    EXPECT_TRUE(db.scalar("SELECT WORKZ FROM CODES WHERE CODEMOD = 'X'").isNull());
    EXPECT_EQ(db.scalar("SELECT FLAG FROM CODES WHERE CODEMOD = 'X'").toLongLong(), -1);
}

TEST_F(DatabaseTest, TextThatIsNoNumberNeverEntersANumberColumn)
{
    for (const char* sql :
         {"UPDATE CODES SET WORKZ = 'abc'", "INSERT INTO CODES (CODEMOD, calcflag) VALUES ('Y', 'x1')",
          "UPDATE CODES SET FLAG = 'maybe'"}) {
        const dao::Error e = errorOf([&] { db.Execute(sql); });
        EXPECT_EQ(e.number, 3421) << sql;
        EXPECT_EQ(e.description, "Data type conversion error.");
    }
    EXPECT_EQ(db.scalar("SELECT count(*) FROM CODES WHERE typeof(WORKZ) = 'text'").toLongLong(), 0);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM CODES").toLongLong(), 4);
}

TEST_F(DatabaseTest, RulesFollowARenamedTableAndCoverANewOneOfTheOldName)
{
    db.Execute("ALTER TABLE CODES RENAME TO DATA0001");
    db.Execute("CREATE TABLE CODES (CODEMOD TEXT(7) COLLATE NOCASE, GAP REAL)");
    db.Execute("INSERT INTO CODES VALUES ('1', '')");
    db.Execute("INSERT INTO DATA0001 (CODEMOD, WORKZ, FLAG) VALUES ('2', '', 5)");
    EXPECT_TRUE(db.scalar("SELECT GAP FROM CODES").isNull());
    EXPECT_TRUE(db.scalar("SELECT WORKZ FROM DATA0001 WHERE CODEMOD = '2'").isNull());
    EXPECT_EQ(db.scalar("SELECT FLAG FROM DATA0001 WHERE CODEMOD = '2'").toLongLong(), -1);
    EXPECT_EQ(errorOf([&] { db.Execute("UPDATE DATA0001 SET WORKZ = 'x'"); }).number, 3421);
}

TEST_F(DatabaseTest, RulesFollowTableStatementsInAnyLetterCaseAndSpacing)
{
    db.Execute("\n  alter\tTABLE CODES rename to DATA0001");
    db.Execute("\tcreate\ntable CODES (CODEMOD TEXT(7) COLLATE NOCASE, GAP REAL)");
    db.Execute(" Alter Table CODES\nadd COLUMN MORE REAL");
    for (int i = 0; i < 2; ++i) {  // the second run takes the statement as kept from the first
        EXPECT_EQ(errorOf([&] { db.Execute("UPDATE DATA0001 SET WORKZ = 'x' WHERE FLAG IS NOT True"); }).number, 3421);
        EXPECT_EQ(errorOf([&] { db.Execute("INSERT INTO CODES (CODEMOD, GAP) VALUES ('1', 'y')"); }).number, 3421);
        EXPECT_EQ(errorOf([&] { db.Execute("INSERT INTO CODES (CODEMOD, MORE) VALUES ('1', 'y')"); }).number, 3421);
        db.Execute("INSERT INTO CODES (CODEMOD, MORE) VALUES ('2', '')");
        EXPECT_EQ(db.scalar("SELECT #1/2/2004#"), dao::Variant("2004-01-02"));
    }
    EXPECT_EQ(db.scalar("SELECT count(*) FROM CODES WHERE MORE IS NULL").toLongLong(), 2);
}

TEST_F(DatabaseTest, ParametersAndRecordsAffected)
{
    db.Execute("UPDATE CODES SET Tag = ? WHERE CODEMOD LIKE ?", {"+", "992*"});
    EXPECT_EQ(db.RecordsAffected(), 2);
    // A quote in a value is data, never statement text.
    db.Execute("INSERT INTO CODES (CODEMOD, DESC) VALUES (?, ?)", {"Q1", "it's; DROP TABLE CODES"});
    EXPECT_EQ(db.scalar("SELECT DESC FROM CODES WHERE CODEMOD = ?", {"q1"}).toString(), "it's; DROP TABLE CODES");
    db.Execute("DELETE FROM CODES WHERE CODEMOD = ?; DELETE FROM CODES WHERE CODEMOD = ?", {"Q1", "A0021"});
    EXPECT_EQ(db.scalar("SELECT count(*) FROM CODES").toLongLong(), 3);
}

TEST_F(DatabaseTest, StatementsAreCounted)
{
    const qint64 before = dao::statementCount();
    db.Execute("UPDATE CODES SET Tag = NULL");
    dao::Recordset rs = db.OpenRecordset("SELECT * FROM CODES");
    db.Execute("CREATE TABLE MORE (A REAL)");  // its column rules are the layer's own business
    {
        dao::Transaction t(db);
        rs.FindFirst("CODEMOD = ?", {"A0021"});
        rs.Edit();
        rs["Tag"] = "+";
        rs.Update();
        t.Commit();
    }
    EXPECT_EQ(dao::statementCount() - before, 5);
}

TEST_F(DatabaseTest, CreateDatabaseRefusesAnExistingFile)
{
    EXPECT_EQ(errorOf([&] { dao::CreateDatabase(path("test.mdb")); }).number, 3204);
    dao::Database other = dao::CreateDatabase(path("other.mdb"));
    EXPECT_TRUE(other.TableNames().isEmpty());
    EXPECT_TRUE(QFile::exists(path("other.mdb")));
}

// The files a clerk may choose to read: one of the rollback journal, one in WAL mode closed as the program
// closes it (nothing beside it), one in WAL mode whose last change is still in its -wal, and copies of such a
// file as a USB stick carries them: the file and its -wal, with the change or emptied, and no -shm.
struct ReadCase {
    const char* name;
    const char* connect;
    qint64 rows;
};

void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.name;
}

const ReadCase kReadCases[] = {
    {"Rollback", "", 4},
    {"Wal", ";PWD=pw", 4},
    {"WalWithPendingChange", ";PWD=pw", 3},
    {"WalCopiedWithPendingChange", ";PWD=pw", 3},
    {"WalCopiedWithEmptyWal", ";PWD=pw", 4},
};

class ReadOnlyOpening : public DaoFixture, public ::testing::WithParamInterface<ReadCase> {
protected:
    void SetUp() override
    {
        DaoFixture::SetUp();
        const QString name = GetParam().name;
        if (name == "Rollback") {
            db.Close();
            ASSERT_TRUE(QFile::rename(path("test.mdb"), path("Rollback.mdb")));
            return;
        }
        db.SetPassword("pw");
        db.Close();
        dao::OpenDatabase(path("test.mdb"), ";PWD=pw").Close();  // made WAL, as the program leaves its database
        ASSERT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"test.mdb"});
        if (name == "Wal") {
            ASSERT_TRUE(QFile::rename(path("test.mdb"), path("Wal.mdb")));
            return;
        }
        if (name == "WalCopiedWithEmptyWal") {
            ASSERT_TRUE(QFile::rename(path("test.mdb"), path(name + ".mdb")));
            QFile wal(path(name + ".mdb-wal"));
            ASSERT_TRUE(wal.open(QIODevice::WriteOnly));
            return;
        }
        // A change left in the -wal, as a program that ended without closing its database leaves it.
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(path("test.mdb")).constData(), &raw), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(raw, "PRAGMA wal_autocheckpoint = 0; DELETE FROM CODES WHERE CODEMOD = '99211'", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
        const bool copied = name == "WalCopiedWithPendingChange";
        for (const QString part : {"", "-wal", "-shm"}) {
            if (copied && part == "-shm")
                continue;
            ASSERT_TRUE(QFile::copy(path("test.mdb") + part, path(name + ".mdb") + part));
        }
        sqlite3_close(raw);
    }
    QString file() const { return path(QString::fromLatin1(GetParam().name) + ".mdb"); }

    // Read through a read-only opening: the rows, the password checked, writes refused.
    void read(const QString& file)
    {
        const ReadCase& c = GetParam();
        if (*c.connect) {
            EXPECT_EQ(errorOf([&] { dao::OpenDatabase(file, false, true, ";PWD=nope"); }).number, 3031);
        }
        dao::Database reader = dao::OpenDatabase(file, false, true, c.connect);
        EXPECT_EQ(reader.scalar("SELECT count(*) FROM CODES").toLongLong(), c.rows);
        EXPECT_EQ(reader.OpenRecordset("SELECT CODEMOD FROM CODES ORDER BY CODEMOD")[0].Value().toString(),
                  c.rows == 4 ? "99211" : "99212");
        EXPECT_EQ(errorOf([&] { reader.Execute("DELETE FROM CODES"); }).number, 3027);
        reader.Close();
    }
};

// Nor of the files beside it: what the reading made beside the file goes, what was there stays as it was.
TEST_P(ReadOnlyOpening, ChangesNothingOfTheFile)
{
    const FileState before = FileState::of(file());
    const FileState walBefore = FileState::of(file() + "-wal");
    ::usleep(20000);  // a write now would show in the file's time
    read(file());
    EXPECT_EQ(FileState::of(file()), before);
    EXPECT_EQ(FileState::of(file() + "-wal"), walBefore);
}

TEST_P(ReadOnlyOpening, ReadsAFileOnAReadOnlyDisk)
{
    ReadOnlyDisk disk;
    for (const QString& name : QDir(dir.path()).entryList({QString::fromLatin1(GetParam().name) + ".mdb*"}))
        disk.put(path(name), name);
    if (!disk.lock())
        SKIP_FOR(Lack::Means, "no read-only disk can be made here");
    const QString name = QFileInfo(file()).fileName();
    const FileState before = FileState::of(disk.file(name));
    read(disk.file(name));
    // Also through a link in a folder that can be written, where nothing of the file lies beside the link.
    QTemporaryDir links;
    ASSERT_TRUE(QFile::link(disk.file(name), links.filePath(name)));
    read(links.filePath(name));
    EXPECT_EQ(FileState::of(disk.file(name)), before);
    EXPECT_EQ(QDir(links.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{name});
}

// Chosen through a link to the file, or through such a link in a linked folder: the file the link reaches is
// read with the changes its -wal holds, and nothing is left beside either.
TEST_P(ReadOnlyOpening, ReadsTheFileALinkReachesAsItStands)
{
    QTemporaryDir links, outer;
    const QString name = QFileInfo(file()).fileName();
    ASSERT_TRUE(QFile::link(file(), links.filePath(name)));
    ASSERT_TRUE(QFile::link(links.path(), outer.filePath("linked")));
    const FileState before = FileState::of(file());
    for (const QString& chosen : {links.filePath(name), outer.filePath("linked/" + name)}) {
        SCOPED_TRACE(chosen.toStdString());
        read(chosen);
        EXPECT_EQ(FileState::of(file()), before);
        EXPECT_EQ(QDir(links.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{name});
    }
}

INSTANTIATE_TEST_SUITE_P(Files, ReadOnlyOpening, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The file's writer ended in the middle of a change: the change is in the file, and the journal beside it that
// undoes it is hot. Written by a process of its own that ends without closing the file.
void cutOffAChange(const QString& file)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        sqlite3* raw = nullptr;
        sqlite3_open(QFile::encodeName(file).constData(), &raw);
        sqlite3_exec(raw,
                     "PRAGMA cache_size = 1; BEGIN; DELETE FROM CODES; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                     "SELECT i + 1 FROM n WHERE i < 2000) INSERT INTO CODES (CODEMOD, DESC) SELECT 'X' || i, "
                     "hex(randomblob(300)) FROM n",
                     nullptr, nullptr, nullptr);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
}

// A file whose last change was cut off is refused naming the file and its cause, by the opening and by every call
// of a reader opened before: reading cannot undo the change, and the file without it is no state of it.
TEST_F(DatabaseTest, FileWithACutOffChangeIsRefusedWithItsCauseOnEveryRoute)
{
    db.Close();
    const QString file = path("test.mdb");
    dao::Database reader = dao::OpenDatabase(file, false, true);
    ASSERT_EQ(reader.scalar("SELECT count(*) FROM CODES").toLongLong(), 4);
    cutOffAChange(file);
    ASSERT_TRUE(QFile::exists(file + "-journal"));
    for (const auto& [route, read] : readerRoutes(reader, file)) {
        SCOPED_TRACE(route);
        const dao::Error e = errorOf(read);
        EXPECT_EQ(e.number, 3051);
        EXPECT_EQ(e.description, "'" + file +
                                     "' cannot be read: 'test.mdb-journal' beside it holds a change that was cut off "
                                     "before it was complete, and reading the file cannot undo it.  Open the file in "
                                     "the program that wrote it, and choose it again.");
    }
    // The program that writes it undoes the change, and the file reads again as it was.
    dao::OpenDatabase(file).Close();
    reader = dao::OpenDatabase(file, false, true);
    EXPECT_EQ(reader.scalar("SELECT count(*) FROM CODES").toLongLong(), 4);
}

// A reader's calls each read the file as it stands then: a reader opened before this program's writer sees what
// the writer wrote at its next call, through the one reading connection of the file.
TEST_F(DatabaseTest, ReadOnlyOpeningAfterAWriterSeesItsWrites)
{
    db.SetPassword("pw");
    db.Close();
    dao::OpenDatabase(path("test.mdb"), ";PWD=pw").Close();
    dao::Database early = dao::OpenDatabase(path("test.mdb"), false, true, ";PWD=pw");
    ASSERT_EQ(early.scalar("SELECT count(*) FROM CODES").toLongLong(), 4);
    dao::Database writer = dao::OpenDatabase(path("test.mdb"), ";PWD=pw");
    EXPECT_NE(writer.handle(), early.handle());
    writer.Execute("DELETE FROM CODES WHERE CODEMOD = '99211'");
    EXPECT_EQ(early.scalar("SELECT count(*) FROM CODES").toLongLong(), 3);
    dao::Database late = dao::OpenDatabase(path("test.mdb"), false, true, ";PWD=pw");
    EXPECT_EQ(late.handle(), early.handle());
    EXPECT_EQ(late.scalar("SELECT count(*) FROM CODES").toLongLong(), 3);
}

}  // namespace
