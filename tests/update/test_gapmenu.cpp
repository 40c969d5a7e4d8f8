/*
 * Drives the gap-code update from the started program's upgrades menu. Each test starts the
 * program with its first session flagged for adjustment, triggers the menu's gap entry and expects
 * the program to end. On success, the code's status gains "g" and the gap date is recorded. On
 * failure, two messages appear in order and no date is written.
 */
#include "support/StartedProgram.h"

#include "update/gapmerge.h"

namespace {

class GapMenuTest : public StartedProgram {
protected:
    QString status(const QString& table, const QString& codemod)
    {
        return db().scalar("SELECT STATUS FROM [" + table + "] WHERE CODEMOD = ?", {codemod}).toString();
    }
};

}  // namespace

TEST_F(GapMenuTest, GapCodeUpdateMergesAndEndsTheProgram)
{
    const auto first = withFirstSession();
    db().Execute("UPDATE SESSIONS SET CURUSEADJ = -1");
    // The first GAP code by insertion order is the one followed.
    const QString code = db().scalar("SELECT Codemod FROM GAP ORDER BY rowid").toString();
    const QString before = status(first.table, code);
    frmMain& w = start();
    settleStarted();

    seam.expectMsgBox("Gap Update complete.  The application will need to be restarted.", vbOKOnly);
    w.mnuupgrades(2)->trigger();
    EXPECT_TRUE(programEnded());
    EXPECT_EQ(status(first.table, code), before + "g");
    EXPECT_EQ(status("DATA0000", code), before + "g");
    EXPECT_EQ(parms("gapdate").toString(), "2014-06-16");
}

TEST_F(GapMenuTest, AFailedGapCodeUpdateEndsTheProgramToo)
{
    withFirstSession();
    db().Execute("UPDATE SESSIONS SET CURUSEADJ = -1");
    frmMain& w = start();
    settleStarted();
    // GAP is dropped only after startup, so the failure comes from the merge itself.
    db().Execute("DROP TABLE GAP");

    seam.expectMsgBox("no such table: GAP", vbOKOnly);
    seam.expectMsgBox("An error has occurred in updating with Gap information ", vbOKOnly);
    w.mnuupgrades(2)->trigger();
    EXPECT_TRUE(programEnded());
    EXPECT_TRUE(parms("gapdate").isNull());
}
