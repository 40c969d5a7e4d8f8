/*
 * Tests of a restore that cannot finish, or that has nothing to do: the database must be left as
 * it was. restoreFails runs the restore expecting a failure at the given stage and returns the
 * error text. The cases cover values a restored column cannot take, a missing backup folder or
 * file, a No answer, and triggers that refuse a SESSIONS change. They also cover a set file that
 * is a link to the running database or one of its journals.
 */
#include "userdata/RestoreFixture.h"

#include <QFile>
#include <unistd.h>

namespace {

using restore::kQuestion;
using restore::kQuestionTitle;
using restore::kStageNoBackup;
using restore::kStageTables;

// ---- Failures leave every table as it was.

struct RefusedCase {
    const char* name;
    const char* update;
    const char* description;
};

class RestoreRefusedTest : public RestoreTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RestoreRefusedTest, ValueTheColumnRefusesUndoesTheWholeRestore)
{
    // The backup file's triggers are dropped first, so the update below reaches the table however
    // those triggers would answer it.
    dao::Database file = openBackup("DATA0003.mdb");
    QStringList triggers;
    dao::Recordset rs = file.OpenRecordset("SELECT name FROM sqlite_master WHERE type = 'trigger'");
    for (; !rs.EOF(); rs.MoveNext())
        triggers << rs[0].Value().toString();
    rs.Close();
    for (const QString& t : triggers)
        file.Execute("DROP TRIGGER \"" + t + "\"");
    // Puts into the set a value the restored column cannot take; the restore must stop with the
    // matching dao text.
    file.Execute(QString::fromLatin1(GetParam().update));
    file.Close();
    EXPECT_EQ(restoreFails(kStageTables), QString::fromLatin1(GetParam().description));
}

// printf('%.300c', 'x') makes 300 x's, too long for USRDF; 1e308 * 10 goes past every double.
INSTANTIATE_TEST_SUITE_P(
    Cases, RestoreRefusedTest,
    ::testing::Values(RefusedCase{"TextInASchedule", "UPDATE Data0000Bkp SET S1 = 'abc' WHERE Codemod = '71010'",
                                  dao::kConversionText},
                      RefusedCase{"LongUserField",
                                  "UPDATE Data0000Bkp SET USRDF = printf('%.300c', 'x') WHERE Codemod = '0001F'",
                                  dao::kFieldTooSmallText},
                      RefusedCase{"ScheduleBeyondEveryNumber",
                                  "UPDATE Data0000Bkp SET S3 = 1e308 * 10 WHERE Codemod = '99214'", dao::kOverflowText},
                      RefusedCase{"TextInAnAddedCode", "INSERT INTO Data0000Bkp (Codemod, S2) VALUES ('80000', 'abc')",
                                  dao::kConversionText}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Nothing to do, or No.

struct NothingCase {
    // The case's name, used as the test name.
    const char* name;
    bool removeFolder;
    bool emptyFolder;
};

class RestoreNothingTest : public RestoreTest, public ::testing::WithParamInterface<NothingCase> {};

TEST_P(RestoreNothingTest, NothingChangesAndTheWindowStaysOpen)
{
    const NothingCase& c = GetParam();
    // No backup folder at all, or one with no files, both give the kStageNoBackup message.
    if (c.removeFolder) {
        ASSERT_TRUE(QDir(backupFile("")).removeRecursively());
    }
    if (c.emptyFolder) {
        QDir dir(backupFile(""));
        for (const QString& f : dir.entryList(QDir::Files))
            ASSERT_TRUE(dir.remove(f));
        dir.mkdir(".newset");  // a folder is no backup information
    }
    const std::map<QString, QStringList> before = snapshot();
    // With backup files present, the question is answered No instead.
    if (c.removeFolder || c.emptyFolder)
        seam.expectMsgBox(kStageNoBackup, vbOKOnly);
    else
        seam.expectMsgBox(kQuestion, vbYesNo, vbNo, kQuestionTitle);
    // The window is shown first, so the test can check it is still loaded afterwards.
    load<frmBackup>().Show();
    load<frmBackup>().Command2_Click();
    settle();
    EXPECT_TRUE(before == snapshot());
    EXPECT_EQ(seam.messages().size(), 2);  // "Backup complete" of the fixture and this one
    EXPECT_TRUE(forms().isLoaded<frmBackup>());
    EXPECT_FALSE(forms().isLoaded<ExprtInd>());
    EXPECT_FALSE(programEnded());
}

INSTANTIATE_TEST_SUITE_P(Cases, RestoreNothingTest,
                         ::testing::Values(NothingCase{"NoBackupFolder", true, false},
                                           NothingCase{"EmptyBackupFolder", false, true},
                                           NothingCase{"AnsweredNo", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The trigger lets Mine's table be dropped but refuses its SESSIONS row, so the failure comes
// after the drop.
TEST_F(RestoreTest, ReplacedFirstSessionComesBackWhenTheRestoreFails)
{
    db().Execute(
        "CREATE TRIGGER refuse BEFORE DELETE ON SESSIONS WHEN OLD.SESTAB = 'DATA0001' "
        "BEGIN SELECT RAISE(ABORT, 'Mine refused'); END");
    // Its table is dropped first, then its row refused: the table must come back.
    EXPECT_EQ(restoreFails(kStageTables), "Mine refused");
    // The dropped table of the replaced session exists again after the rollback.
    EXPECT_TRUE(db().hasTable("DATA0001"));
}

TEST_F(RestoreTest, MissingSessionFileFails)
{
    // Office's file is gone; the message quotes its path in native separators.
    ASSERT_TRUE(QFile::remove(backupFile("DATA0003.mdb")));
    EXPECT_EQ(restoreFails(kStageNoBackup),
              "Could not find file '" + QDir::toNativeSeparators(backupFile("DATA0003.mdb")) + "'.");
}

// ---- A file of the set that is the running database, reached through a link.

struct LinkCase {
    const char* name;
    const char* file;    // of the set
    const char* target;  // in the program folder
    bool hard;
    bool working;  // a working file of the database rather than the database
};

class RestoreLinkTest : public RestoreTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(RestoreLinkTest, SetFileThatIsTheRunningDatabaseIsRefusedSayingWhatToDo)
{
    const LinkCase& c = GetParam();
    const QString file = backupFile(c.file);
    const QString target = programFile(c.target);
    // The set's file is replaced by a symbolic or hard link to the program folder's file of the
    // same case.
    ASSERT_TRUE(QFile::remove(file));
    if (c.hard)
        ASSERT_EQ(::link(QFile::encodeName(target).constData(), QFile::encodeName(file).constData()), 0);
    else
        ASSERT_TRUE(QFile::link(target, file));
    // A journal link is called a working file; a link to kelva.mdb is called the database itself.
    const QString what =
        c.working ? "one of the working files of the KELVA Morvex database in use" : "the KELVA Morvex database in use";
    EXPECT_EQ(restoreFails(kStageNoBackup), "The backup file '" + QDir::toNativeSeparators(file) + "' is " + what +
                                                ", not a backup: nothing was restored.  Make a new backup with "
                                                "\"Create Backup File\", or remove the link from the backup folder.");
    // The database keeps its locks and takes writes as before.
    db().Execute("UPDATE PARMS_CL SET EXPMSG = 2");
    // A write right after the refusal is read back as 2.
    EXPECT_EQ(db().scalar("SELECT EXPMSG FROM PARMS_CL").toLongLong(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RestoreLinkTest,
    ::testing::Values(LinkCase{"ListIsALinkToTheDatabase", "backupAllSess.mdb", "kelva.mdb", false, false},
                      LinkCase{"SessionFileIsAHardLinkToTheDatabase", "DATA0003.mdb", "kelva.mdb", true, false},
                      LinkCase{"SessionFileIsALinkToItsJournal", "DATA0001.mdb", "kelva.mdb-journal", false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// With no session list the stage is kStageNoBackup; only a non-empty message is required.
TEST_F(RestoreTest, MissingSessionListFailsBeforeAnySession)
{
    ASSERT_TRUE(QFile::remove(backupFile("backupAllSess.mdb")));
    EXPECT_FALSE(restoreFails(kStageNoBackup).isEmpty());
}

TEST_F(RestoreTest, TriggerFailingAtTheSecondSessionUndoesTheFirst)
{
    // Refuses only the SESSIONS insert naming DATA00031, Office's restored table, so the failure
    // comes at the second session and restoreFails returns the RAISE text.
    db().Execute(
        "CREATE TRIGGER refuse BEFORE INSERT ON SESSIONS WHEN NEW.SESTAB = 'DATA00031' "
        "BEGIN SELECT RAISE(ABORT, 'Office refused'); END");
    EXPECT_EQ(restoreFails(kStageTables), "Office refused");
}

}  // namespace
