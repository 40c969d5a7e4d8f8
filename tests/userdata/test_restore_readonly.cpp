// The restore reads the backup set without changing it, and reads a set on a read-only disk.
#include "userdata/BackupFixture.h"
#include "support/ReadOnlyDisk.h"

#include "app/endprogram.h"
#include "db/sessions.h"
#include "platform/controls/BusyCursor.h"
#include "userdata/frmBackup.h"
#include "userdata/restore.h"
#include "support/Skip.h"

#include <QDir>
#include <QFile>
#include <sqlite3.h>

namespace {

// A backup set of one session, Main (DATA0001), whose session and table are gone from the database since.
class RestoreReadsTheSet : public BackupTest, public ::testing::WithParamInterface<bool> {
protected:
    // Builds a backup set holding Main with S1 of 99213 at 11, then drops Main's table and session
    // row, so the restore alone must bring them back. When the parameter is true, every .mdb of
    // the set is switched to WAL mode first.
    void SetUp() override
    {
        BackupTest::SetUp();
        // The restore ends the program, so the flag is cleared first; programEnded() then shows
        // only this test's restore.
        resetProgramEnded();
        addCode({{"CODEMOD", "99213"}, {"CPT", "99213"}, {"calcflag", 1}});
        addSession("Main", "DATA0001");
        db().Execute("UPDATE DATA0001 SET S1 = 11 WHERE CODEMOD = '99213'");
        backupCompletes();
        db().Execute("DROP TABLE DATA0001");
        // Keeps only the session on DATA0000, which is why the restore must leave exactly Default
        // and Main.
        db().Execute("DELETE FROM SESSIONS WHERE SESTAB <> 'DATA0000'");
        // The set's files as a program that opened them in WAL mode leaves them.
        if (GetParam())
            for (const QString& name : QDir(programFile("backup")).entryList({"*.mdb"}, QDir::Files)) {
                sqlite3* raw = nullptr;
                ASSERT_EQ(sqlite3_open(QFile::encodeName(backupFile(name)).constData(), &raw), SQLITE_OK);
                // SQLite stores WAL mode in the file itself, so the restore meets the set in that
                // mode.
                ASSERT_EQ(sqlite3_exec(raw, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr), SQLITE_OK);
                sqlite3_close(raw);
            }
    }
    void TearDown() override
    {
        resetProgramEnded();
        platform::SetBusyCursor(0);
        BackupTest::TearDown();
    }
    // Maps each file name in the folder to its FileState; comparing a map taken before the restore
    // with one taken after shows any file added, removed or changed.
    std::map<QString, FileState> setFiles(const QString& folder) const
    {
        std::map<QString, FileState> files;
        for (const QString& name : QDir(folder).entryList(QDir::Files))
            files[name] = FileState::of(QDir(folder).filePath(name));
        return files;
    }
    void restoreCompletes()
    {
        seam.expectMsgBox(restore::kQuestion, vbYesNo, vbYes, restore::kQuestionTitle);
        seam.expectMsgBox(restore::kComplete, vbOKOnly);
        load<frmBackup>().Command2_Click();
        settle();
        EXPECT_TRUE(programEnded());
        EXPECT_EQ(db::sessionNames(db()), QStringList({"Default", "Main"}));
        // The restore gives Main's DATA0001 one "1" more, and the value 11 typed before the backup
        // must be back.
        EXPECT_EQ(db().scalar("SELECT S1 FROM DATA00011 WHERE CODEMOD = '99213'").toDouble(), 11.0);
    }
};

TEST_P(RestoreReadsTheSet, LeavingItsFilesAsTheyWere)
{
    const auto before = setFiles(programFile("backup"));
    // An empty folder would make the later equality pass with nothing read.
    ASSERT_FALSE(before.empty());
    ::usleep(20000);  // a write now would show in a file's time
    restoreCompletes();
    EXPECT_EQ(setFiles(programFile("backup")), before);
}

TEST_P(RestoreReadsTheSet, FromAReadOnlyDisk)
{
    ReadOnlyDisk disk;
    for (const QString& name : QDir(programFile("backup")).entryList(QDir::Files))
        disk.put(backupFile(name), name);
    ASSERT_TRUE(QDir(programFile("backup")).removeRecursively());
    // The program's backup path now leads through a symlink to the copies on the disk that lock()
    // makes read-only.
    ASSERT_EQ(
        ::symlink(QFile::encodeName(disk.path()).constData(), QFile::encodeName(programFile("backup")).constData()), 0);
    if (!disk.lock())
        SKIP_FOR(Lack::Means, "no read-only disk can be made here");
    const auto before = setFiles(disk.path());
    restoreCompletes();
    EXPECT_EQ(setFiles(disk.path()), before);
}

// Each test runs twice: on files in rollback mode and on files in WAL mode.
INSTANTIATE_TEST_SUITE_P(Journals, RestoreReadsTheSet, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Wal" : "Rollback"); });

}  // namespace
