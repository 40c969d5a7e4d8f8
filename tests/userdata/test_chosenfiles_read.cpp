// Every command that reads a database file the clerk chooses reads it without changing it, and reads it from a
// read-only disk too.
#include "ImportFixture.h"
#include "support/ReadOnlyDisk.h"

#include "userdata/importrows.h"
#include "support/Skip.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <cstdlib>
#include <functional>
#include <sqlite3.h>
#include <unistd.h>

namespace {

using platform::forms;

class ChosenFileRead;

// How the chosen file keeps its changes: SQLite's rollback journal, or a WAL, as a database once opened by the
// program that wrote it (a prior year's kelva.mdb) is left.
enum class Journal { Rollback, Wal };

// A command that reads a database file the clerk chooses, run whole from its dialog to its end.
struct ReadingCommand {
    const char* name;
    const char* source;    // the file of src/ whose open dialog chooses the file
    const char* fileName;  // the name the command reads
    void (*make)(ChosenFileRead& t, const QString& path);
    void (*run)(ChosenFileRead& t, const QString& path);
    void (*check)(ChosenFileRead& t);  // what reading the file brought
};

void PrintTo(const ReadingCommand& c, std::ostream* os)
{
    *os << c.name;
}

// The started program on its first session, and one code of the session to carry values over to.
class ChosenFileRead : public ImportWindows, public ::testing::WithParamInterface<std::tuple<ReadingCommand, Journal>> {
public:
    using ImportWindows::applyPriorYearTagList;
    using ImportWindows::carryOverPriorYear;
    using ImportWindows::chooseFirstTable;
    using ImportWindows::importFrom;
    using ImportWindows::load;
    using ImportWindows::main;
    using ImportWindows::priorYearFile;
    using ImportWindows::seam;
    using ImportWindows::tagListFile;
    using ImportWindows::valueFile;

    void SetUp() override
    {
        ImportWindows::SetUp();
        code = sessionCode(0);
        ASSERT_FALSE(code.isEmpty());
        resetCode();
    }
    // The code's values before any command brought some.
    void resetCode() { resetValues(code); }
    void TearDown() override
    {
        closeOtherWindows();
        platform::SetBusyCursor(0);
        ImportWindows::TearDown();
    }

    // The file made as the command's row says, in the journal of the case.
    void make(const QString& file)
    {
        std::get<0>(GetParam()).make(*this, file);
        if (std::get<1>(GetParam()) == Journal::Wal) {
            sqlite3* raw = nullptr;
            ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &raw), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(raw, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(raw);
        }
        ASSERT_EQ(QDir(QFileInfo(file).path()).entryList(QDir::Files), QStringList{QFileInfo(file).fileName()});
    }
    // The command run on the file, and what it read checked.
    void readWhole(const QString& file)
    {
        const ReadingCommand& c = std::get<0>(GetParam());
        c.run(*this, file);
        seam.verifyNothingLeft();
        c.check(*this);
        EXPECT_EQ(platform::busyCount(), 0);
        closeOtherWindows();
        settle();
    }
    dao::Variant sessionValue(const QString& column) { return value(code, column); }

    // The WAL file's rows left in its -wal alone, as a program that still has the file open, or ended without
    // closing it, leaves them: the file itself holds its tables empty.
    static void leaveRowsInWal(const QString& file)
    {
        QTemporaryDir side;
        const QString whole = side.filePath("whole.mdb");
        ASSERT_TRUE(QFile::copy(file, whole));
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &raw), SQLITE_OK);
        QStringList tables;
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(raw,
                                     "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                                     "'sqlite%' AND name <> 'kelva_dao_meta'",
                                     -1, &st, nullptr),
                  SQLITE_OK);
        while (sqlite3_step(st) == SQLITE_ROW)
            tables << dao::quoteIdentifier(
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))));
        sqlite3_finalize(st);
        const auto exec = [&](const QString& sql) {
            EXPECT_EQ(sqlite3_exec(raw, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK)
                << sql.toStdString();
        };
        for (const QString& t : tables)
            exec("DELETE FROM " + t);
        exec("PRAGMA wal_checkpoint(TRUNCATE)");
        sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        exec("PRAGMA wal_autocheckpoint = 0");
        exec("ATTACH '" + whole + "' AS whole");
        for (const QString& t : tables)
            exec("INSERT INTO main." + t + " SELECT * FROM whole." + t);
        exec("DETACH whole");
        sqlite3_close(raw);
        ASSERT_GT(QFileInfo(file + "-wal").size(), 0);
    }

    QString code;
};

const QString kImported = QStringLiteral("File Imported Successfully");

const ReadingCommand kReadingCommands[] = {
    {"PriorYearCarryOver", "userdata/WinSeek.cpp", "kelva.mdb",
     [](ChosenFileRead& t, const QString& path) { ChosenFileRead::priorYearFile(path, t.code); },
     [](ChosenFileRead& t, const QString& path) { t.carryOverPriorYear(path); },
     [](ChosenFileRead& t) {
         EXPECT_EQ(t.sessionValue("S1").toDouble(), 42.5);
         EXPECT_EQ(t.sessionValue("Freq1").toDouble(), 3.0);
     }},
    {"PriorYearTagLists", "tagging/frmListSave.cpp", "taglist.mdb",
     [](ChosenFileRead& t, const QString& path) { ChosenFileRead::tagListFile(path, t.code); },
     [](ChosenFileRead& t, const QString& path) { t.applyPriorYearTagList(path); },
     [](ChosenFileRead& t) { EXPECT_EQ(t.sessionValue("Tag").toString(), "+"); }},
    {"ScheduleImport", "main/frmMain_import.cpp", "fees.mdb",
     [](ChosenFileRead& t, const QString& path) { ChosenFileRead::valueFile(path, "Fees", "S1", t.code, 42.5); },
     [](ChosenFileRead& t, const QString& path) {
         t.seam.answerMsgBox(vbOK);  // the note
         t.seam.answerFileDialog(path);
         t.chooseFirstTable();
         t.seam.expectMsgBox(kImported, vbOKOnly);
         t.main().ImportUserSchedules();
     },
     [](ChosenFileRead& t) { EXPECT_EQ(t.sessionValue("S1").toDouble(), 42.5); }},
    {"FrequencyImport", "main/frmMain_import.cpp", "visits.mdb",
     [](ChosenFileRead& t, const QString& path) { ChosenFileRead::valueFile(path, "Visits", "Freq1", t.code, 3); },
     [](ChosenFileRead& t, const QString& path) {
         t.seam.answerMsgBox(vbOK);  // the note
         t.seam.answerFileDialog(path);
         t.chooseFirstTable();
         t.seam.expectMsgBox(kImported, vbOKOnly);
         t.main().ImportUserFrequencies();
     },
     [](ChosenFileRead& t) { EXPECT_EQ(t.sessionValue("Freq1").toDouble(), 3.0); }},
    {"FeeManagerImport", "userdata/frmImport.cpp", "manager.mdb",
     [](ChosenFileRead& t, const QString& path) { ChosenFileRead::valueFile(path, "Fees", "S1", t.code, 42.5); },
     [](ChosenFileRead& t, const QString& path) {
         t.load<frmImport>();
         t.chooseFirstTable();
         t.seam.expectMsgBox(kImported, vbOKOnly);
         t.importFrom(path);
     },
     [](ChosenFileRead& t) { EXPECT_EQ(t.sessionValue("S1").toDouble(), 42.5); }},
};

// Open dialogs whose file no command opens as a database: the update file is copied byte for byte into the
// program folder, and the copy is what the update opens.
const QStringList kCopiedNotOpened = {"update/frmDataUpdate2.cpp"};

TEST_P(ChosenFileRead, LeavesAWritableFileAsItWasByteForByte)
{
    QTemporaryDir elsewhere;
    const QString file = QDir(elsewhere.path()).filePath(std::get<0>(GetParam()).fileName);
    make(file);
    const FileState before = FileState::of(file);
    ::usleep(20000);  // a write now would show in the file's time
    readWhole(file);
    EXPECT_EQ(FileState::of(file), before);
}

// Chosen as "Documents/../shared/<file>", where Documents is a link to data/docs: the file read is data/shared's,
// where the system takes ".." from, though no folder "shared" is beside Documents.
TEST_P(ChosenFileRead, ReadsTheFileADotDotAfterALinkedFolderReaches)
{
    QTemporaryDir data;
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QDir(data.path()).mkpath("docs") && QDir(data.path()).mkpath("shared"));
    const QString documents = QDir(elsewhere.path()).filePath("Documents");
    ASSERT_EQ(::symlink(QFile::encodeName(data.filePath("docs")).constData(), QFile::encodeName(documents).constData()),
              0);
    const QString name = std::get<0>(GetParam()).fileName;
    make(data.filePath("shared/" + name));
    readWhole(documents + "/../shared/" + name);
    EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"Documents"});
}

TEST_P(ChosenFileRead, ReadsAFileOnAReadOnlyDisk)
{
    QTemporaryDir elsewhere;
    const QString name = std::get<0>(GetParam()).fileName;
    make(QDir(elsewhere.path()).filePath(name));
    ReadOnlyDisk disk;
    disk.put(QDir(elsewhere.path()).filePath(name), name);
    if (!disk.lock())
        SKIP_FOR(Lack::Means, "no read-only disk can be made here");
    const FileState before = FileState::of(disk.file(name));
    readWhole(disk.file(name));
    EXPECT_EQ(FileState::of(disk.file(name)), before);
}

// Another program writes the file at once when the command is done, while its windows are still open: the
// command held one state of the file for its reading alone, and nothing of it keeps the writer waiting (a lock
// of the rollback journal) or its -wal from being emptied (a reader's older state in WAL).
TEST_P(ChosenFileRead, AnotherProgramWritesTheFileOnceTheCommandIsDone)
{
    QTemporaryDir elsewhere;
    const QString file = QDir(elsewhere.path()).filePath(std::get<0>(GetParam()).fileName);
    make(file);
    std::get<0>(GetParam()).run(*this, file);
    seam.verifyNothingLeft();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &other), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(other, "CREATE TABLE written (x); DROP TABLE written", nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(other);
    int readersInTheWay = -1;
    sqlite3_exec(
        other, "PRAGMA wal_checkpoint(TRUNCATE)",
        [](void* busy, int, char** values, char**) {
            *static_cast<int*>(busy) = values[0] ? std::atoi(values[0]) : -1;
            return 0;
        },
        &readersInTheWay, nullptr);
    EXPECT_EQ(readersInTheWay, 0);
    sqlite3_close(other);
    std::get<0>(GetParam()).check(*this);
}

// Another program writes an Access file at once when an import from it stopped at its message (the chosen table
// has no code column), its window still open: the main window's data control that read the file keeps the rows
// it read and nothing of the file.
class StoppedImport : public ImportWindows {
protected:
    void TearDown() override
    {
        closeOtherWindows();
        platform::SetBusyCursor(0);
        ImportWindows::TearDown();
    }
};

TEST_F(StoppedImport, AnotherProgramWritesTheFileWhileTheWindowStaysOpen)
{
    for (const bool wal : {false, true}) {
        SCOPED_TRACE(wal ? "WAL" : "rollback journal");
        const QString file = path(wal ? "wal.mdb" : "rollback.mdb");
        dao::Database d = dao::CreateDatabase(file);
        d.Execute("CREATE TABLE Fees (S1 REAL)");
        d.Execute("INSERT INTO Fees VALUES (42.5)");
        if (wal)
            d.Execute("PRAGMA journal_mode = WAL");
        d.Close();
        load<frmImport>();
        seam.onModal<frmTableSelect>([](frmTableSelect& w) { w.Command1(0)->click(); });
        seam.expectMsgBox(QString::fromLatin1(userimport::kNoCodeColumnText), vbOKOnly);
        importFrom(file);
        seam.verifyNothingLeft();
        ASSERT_TRUE(main().Data4.hasRecordset());  // the rows read stay with the main window
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &other), SQLITE_OK);
        EXPECT_EQ(
            sqlite3_exec(other, "UPDATE Fees SET S1 = 1; PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr),
            SQLITE_OK)
            << sqlite3_errmsg(other);
        if (wal) {
            EXPECT_EQ(QFileInfo(file + "-wal").size(), 0);
        }
        sqlite3_close(other);
        closeOtherWindows();
    }
}

// The file chosen through a link, and through such a link in a linked folder, its rows only in the -wal beside
// the real file: the newest rows are read, and nothing is left beside either name.
class ChosenFileThroughLink : public ChosenFileRead {};

TEST_P(ChosenFileThroughLink, ReadsTheNewestRowsOfTheFileALinkReaches)
{
    QTemporaryDir elsewhere;
    const QDir there(elsewhere.path());
    ASSERT_TRUE(there.mkpath("real") && there.mkpath("links"));
    const QString name = std::get<0>(GetParam()).fileName;
    const QString real = there.filePath("real/" + name);
    make(real);
    leaveRowsInWal(real);
    ASSERT_TRUE(QFile::link(real, there.filePath("links/" + name)));
    ASSERT_TRUE(QFile::link(there.filePath("links"), there.filePath("linked")));
    const FileState before = FileState::of(real);
    for (const QString& chosen : {there.filePath("links/" + name), there.filePath("linked/" + name)}) {
        SCOPED_TRACE(chosen.toStdString());
        resetCode();
        readWhole(chosen);
        EXPECT_EQ(FileState::of(real), before);
        EXPECT_EQ(QDir(there.filePath("links")).entryList(QDir::Files | QDir::Hidden | QDir::System),
                  QStringList{name});
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, ChosenFileThroughLink,
                         ::testing::Combine(::testing::ValuesIn(kReadingCommands), ::testing::Values(Journal::Wal)),
                         [](const auto& info) { return std::string(std::get<0>(info.param).name); });

INSTANTIATE_TEST_SUITE_P(Commands, ChosenFileRead,
                         ::testing::Combine(::testing::ValuesIn(kReadingCommands),
                                            ::testing::Values(Journal::Rollback, Journal::Wal)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == Journal::Wal ? "Wal" : "Rollback");
                         });

// The table holds every command that lets the clerk choose a file to open: each source with an open dialog is a
// row's, or its file is never opened as a database.
TEST(ChosenFileCommands, TableHoldsEveryOpenDialogOfTheProgram)
{
    QStringList withDialog;
    const QString src = QStringLiteral(KELVA_SOURCE_DIR "/src/");
    for (QDirIterator it(src, {"*.cpp"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        QFile f(it.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        if (QString::fromUtf8(f.readAll()).contains(QRegularExpression(QStringLiteral(R"(\.ShowOpen\(\))"))))
            withDialog << it.filePath().mid(src.size());
    }
    ASSERT_FALSE(withDialog.isEmpty());
    QStringList covered = kCopiedNotOpened;
    for (const ReadingCommand& c : kReadingCommands)
        covered << QString::fromLatin1(c.source);
    for (const QString& file : withDialog)
        EXPECT_TRUE(covered.contains(file)) << qPrintable(file + " lets the clerk choose a file no row reads");
}

}  // namespace
