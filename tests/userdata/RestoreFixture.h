/*
 * Extends the backup fixture for restore tests. SetUp adds four codes, makes sessions Main and
 * Office with their own values, and takes a complete backup. It then removes both sessions, makes
 * Mine in DATA0001, and changes Default's code row and SESSIONS row, so a test can tell restored
 * values from today's Default. The read helpers return values as text, with "<null>" for null.
 * restoreCompletes and restoreFails click Restore through the message seam and check the program's
 * state afterwards.
 */
#pragma once

#include "userdata/BackupFixture.h"
#include "userdata/RestoreMessages.h"

#include "app/endprogram.h"
#include "export/ExprtInd.h"
#include "userdata/frmBackup.h"
#include "userdata/restore.h"

#include "db/sessions.h"
#include "platform/controls/BusyCursor.h"

#include <QDir>
#include <map>

// A backup set of two sessions, Main (DATA0001) and Office (DATA0003), and then a database that holds only
// "Default" and a first session of its own, Mine (DATA0001), whose "Default" row has changed since.
class RestoreTest : public BackupTest {
protected:
    void SetUp() override
    {
        BackupTest::SetUp();
        // Cleared before any restore can end the program, so programEnded reports only this test's
        // restore.
        resetProgramEnded();
        addCode({{"CODEMOD", "99213"}, {"CPT", "99213"}, {"calcflag", 1}, {"USRDF", "A1"}});
        addCode({{"CODEMOD", "71010"}, {"CPT", "71010"}, {"calcflag", 1}});
        addCode({{"CODEMOD", "0001F"}, {"CPT", "0001F"}, {"calcflag", 1}});
        addCode({{"CODEMOD", "99214"}, {"CPT", "99214"}, {"calcflag", 1}});
        // A practice of one locality: every session has the "Default" row's.
        db().Execute("UPDATE SESSIONS SET GEOLOC = 'TEXAS - HOUSTON' WHERE Session = 'Default'");
        addSession("Main", "DATA0001");
        // The apostrophes here, and Office's USRDF below ('it''s' stores it's), put quote
        // characters into the backed-up values.
        addSession("Office", "DATA0003",
                   {{"S2NAME", "Dr. O'Neil"},
                    {"F1NAME", "Visits"},
                    {"OPTName", "Note's"},
                    {"selectzip", "10001"},
                    {"CURCONVF", 50.0},
                    {"CURWORKGPCI", 1.019}});
        db().Execute("UPDATE DATA0001 SET S1 = 11 WHERE CODEMOD = '99213'");
        db().Execute("UPDATE DATA0003 SET Tag = '+', S1 = 5, USRDF = 'it''s' WHERE CODEMOD = '99213'");
        db().Execute("UPDATE DATA0003 SET S1 = 12.5 WHERE CODEMOD = '71010'");
        db().Execute("UPDATE DATA0003 SET S2 = 7, Freq5 = -2 WHERE CODEMOD = '0001F'");
        // The backup set is taken here; every change below reaches only the live database.
        backupCompletes();

        db().Execute("DROP TABLE DATA0003");
        db().Execute("DROP TABLE DATA0001");
        // Every session row but the one on DATA0000 is deleted, so only Default remains before
        // Mine is added.
        db().Execute("DELETE FROM SESSIONS WHERE SESTAB <> 'DATA0000'");
        // Mine takes DATA0001, the table name Main has in the set; the default closing message
        // reports this as Mine (now Main).
        addSession("Mine", "DATA0001");
        // What changed in "Default" since the backup reaches the restored sessions.
        db().Execute("UPDATE DATA0000 SET S3 = 9, DESC = 'Now' WHERE CODEMOD = '99214'");
        // These run after Mine was made, so Mine keeps the earlier Default values while Default
        // now holds these.
        db().Execute(
            "UPDATE SESSIONS SET CURCONVF = 40.5, CURWORKGPCI = 1.1, CURPRACGPCI = 1.2, CURMALPGPCI = 0.9, "
            "CURUSEADJ = 0, GEOLOC = 'TEXAS - HOUSTON', PLIMCOL = 44, COLWS = '100,200', "
            "COLVS = 'true,false', CV00 = 0, CV03 = -1, CV44 = -1 WHERE Session = 'Default'");
    }
    void TearDown() override
    {
        resetProgramEnded();
        // Busy count set back to zero, so a restore that left it raised does not reach the next
        // test.
        platform::SetBusyCursor(0);
        BackupTest::TearDown();
    }

    QStringList sessions() { return db::sessionNames(db()); }
    QString parms(const QString& column)
    {
        return restoretest::shown(db().scalar("SELECT " + column + " FROM PARMS_CL"));
    }
    QString sessionOf(const QString& table)
    {
        return restoretest::shown(db().scalar("SELECT Session FROM SESSIONS WHERE SESTAB = ?", {table}));
    }
    QString cell(const QString& table, const QString& codemod, const QString& column)
    {
        // Table and column are double-quoted, so names such as DESC, an SQL keyword, can be read.
        return restoretest::shown(
            db().scalar("SELECT \"" + column + "\" FROM \"" + table + "\" WHERE CODEMOD = ?", {codemod}));
    }
    QString sessionCell(const QString& table, const QString& column)
    {
        return restoretest::shown(db().scalar("SELECT \"" + column + "\" FROM SESSIONS WHERE SESTAB = ?", {table}));
    }
    void execBackup(const QString& file, const QString& sql)
    {
        // Opened as the restore opens it, so a test can change the set before restoring.
        dao::Database d = openBackup(file);
        d.Execute(sql);
        d.Close();
    }

    // The set's first session Main takes the place of the database's own, Mine.
    static QString mineReplaced() { return restoretest::closingReplacing({"Mine (now Main)"}); }
    void restoreCompletes(const QString& closing = mineReplaced())
    {
        seam.expectMsgBox(restore::kQuestion, vbYesNo, vbYes, restore::kQuestionTitle);
        seam.expectMsgBox(closing, vbOKOnly);
        load<frmBackup>().Command2_Click();
        settle();
        EXPECT_TRUE(programEnded());
        EXPECT_FALSE(forms().isLoaded<frmBackup>());
        EXPECT_FALSE(forms().isLoaded<ExprtInd>());
    }
    // Expects the question, then the failure's description (returned) and `stage`; every table as it was.
    QString restoreFails(const QString& stage)
    {
        // Taken before anything runs; a failed restore must leave every table equal to this.
        const std::map<QString, QStringList> before = snapshot();
        seam.expectMsgBox(restore::kQuestion, vbYesNo, vbYes, restore::kQuestionTitle);
        // Counted when the question is only registered, not yet shown, so the texts taken later
        // are the question, the answered description and the stage.
        const qsizetype shownBefore = seam.messages().size();
        seam.answerMsgBox(vbOK);
        seam.expectMsgBox(stage, vbOKOnly);
        // The current folder is moved away first, so finding it equal to the program folder
        // afterwards shows the restore set it.
        QDir::setCurrent(QDir::tempPath());
        load<frmBackup>().Command2_Click();
        settle();
        EXPECT_TRUE(before == snapshot());
        EXPECT_FALSE(programEnded());
        EXPECT_TRUE(forms().isLoaded<frmBackup>());
        EXPECT_FALSE(forms().isLoaded<ExprtInd>());
        EXPECT_FALSE(forms().get<frmBackup>().backupRunning());
        EXPECT_EQ(platform::busyCount(), 0);
        EXPECT_EQ(QDir::current().canonicalPath(), QDir(folder.path()).canonicalPath());
        const QStringList texts = seam.messages().mid(shownBefore);
        EXPECT_EQ(texts.size(), 3);  // the question, the description, the stage
        return texts.size() == 3 ? texts[1] : QString();
    }
};
