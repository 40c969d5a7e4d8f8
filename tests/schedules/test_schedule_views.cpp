/*
 * Drives the schedules window through its run button and checks, by querying the database
 * afterwards, what it wrote into a session's code table. OppsRunTest tags rows of DATAOPPSVIEW and
 * of DATA0001 before start-up and then shows the "KELVA OPPS" view, so its runs copy from that
 * view's row of carrier 13202, locality 01. SessionRunTest adds a second session, Other, in
 * DATA0002, so cases can check that only the current session's table is written. Each run
 * announces its expected message box through seam before btn_Click(0).
 */
#include "schedules/SchedulesFixture.h"

#include "db/sessions.h"
#include "platform/controls/BusyCursor.h"
#include "platform/forms/FormRegistry.h"
#include "support/ReadableTexts.h"

namespace {

using platform::setText;

// Expected after a copy run; kChanged is expected instead once opt(2) has been clicked.
const QString kCopied = "User defined schedules have been copied";
const QString kChanged = "User defined schedules have been changed";

// The sample's OPPS rows of Manhattan (13202 / 01): 12387 tagged there, 12415 tagged in another locality
// only; in the session 12815 and 99213 (no OPPS row) are tagged.
class OppsRunTest : public SchedulesFixture {
protected:
    OppsRunTest() : SchedulesFixture(testsupport::SampleSize::Full) {}
    // Tags are written before the program starts, so the window sees them at opening; 12415 is
    // tagged only outside 13202/01, so a copy of that locality must leave it untagged.
    void beforeStart() override
    {
        dao::Database d = db();
        d.Execute(
            "UPDATE DATAOPPSVIEW SET Tag = '+' WHERE CODEMOD = '12387' AND carrier = '13202' AND locality = '01'");
        d.Execute(
            "UPDATE DATAOPPSVIEW SET Tag = '+' WHERE CODEMOD = '12415' AND NOT (carrier = '13202' AND "
            "locality = '01')");
        d.Execute("UPDATE DATA0001 SET Tag = '+' WHERE CODEMOD IN ('12815', '99213')");
    }
    void SetUp() override
    {
        SchedulesFixture::SetUp();
        // Every comparison below uses the view rows of 13202/01, so the first carrier and locality
        // must be these.
        ASSERT_EQ(first.carrier, "13202");
        ASSERT_EQ(first.loc, "01");
        showView("KELVA OPPS");
    }
    dao::Variant sessionValue(const QString& column, const QString& code)
    {
        // The column is spliced into the SQL text while the code is bound; a NULL cell reads back
        // as a null value, which the tag checks rely on.
        return db().scalar(QString("SELECT %1 FROM DATA0001 WHERE CODEMOD = ?").arg(column), {code});
    }
    // Session codes whose column differs from factor times the capped fee of the view's row.
    qint64 differing(const QString& column, double factor)
    {
        // Counts joined rows whose column is NULL or differs by more than 1e-9 from NFTTOTAL times
        // factor rounded to 4 places; with factor 2 and NFTTOTAL 288.97 the expected value is
        // 577.94. The inner join skips session codes without a view row, such as 99213.
        return db()
            .scalar(QString("SELECT COUNT(*) FROM DATA0001 s JOIN DATAOPPSVIEW v ON v.CODEMOD = s.CODEMOD AND "
                            "v.carrier = '13202' AND v.locality = '01' WHERE s.%1 IS NULL OR "
                            "abs(s.%1 - round(v.NFTTOTAL * %2, 4)) > 1e-9")
                        .arg(column)
                        .arg(factor))
            .toLongLong();
    }
};

TEST_F(OppsRunTest, CopyWritesTheCappedFeeAndTheViewsTagsOfTheLocality)
{
    // The session's column of the same name holds RVUs, not the capped fee.
    ASSERT_NE(sessionValue("NFTTOTAL", "12387").toDouble(), 288.97);
    frmSchedules& w = open();
    choose(w.Combo1, 0);
    choose(w.Combo2, 1);
    seam.expectMsgBox(kCopied, vbOKOnly);
    w.btn_Click(0);
    EXPECT_EQ(differing("S2", 1), 0);
    EXPECT_DOUBLE_EQ(sessionValue("S2", "12387").toDouble(), 288.97);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM DATA0001 WHERE S2 IS NOT NULL").toLongLong(), 161);
    EXPECT_EQ(sessionValue("Tag", "12387").toString(), "+");
    EXPECT_TRUE(sessionValue("Tag", "12415").isNull());
    EXPECT_TRUE(sessionValue("Tag", "12815").isNull());       // untagged in the view
    EXPECT_EQ(sessionValue("Tag", "99213").toString(), "+");  // not in the view: untouched

    // Twice the base conversion factor doubles the capped fee and leaves the tags.
    const QStringList tagsBefore = [&] {
        dao::Database d = db();
        return testsupport::tableRows(d, "DATA0001").filter("+|");
    }();
    w.opt(2)->click();
    choose(w.Combo1, 0);
    choose(w.Combo2, 2);
    // Twice the main window's kelvacf value, written with 15 significant digits so the doubling
    // survives the round trip through text; differing("S3", 2) then checks it.
    setText(w.Text3, QString::number(2 * main->kelvacf->text().toDouble(), 'g', 15));
    seam.expectMsgBox(kChanged, vbOKOnly);
    w.btn_Click(0);
    EXPECT_EQ(differing("S3", 2), 0);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM DATA0001 WHERE S3 IS NOT NULL").toLongLong(), 161);
    // Only 12387 and 99213 carry '+' after the first run, and the second run must not change that.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM DATA0001 WHERE Tag = '+'").toLongLong(), 2);
    EXPECT_EQ(platform::busyCount(), 0);
}

TEST_F(OppsRunTest, TaggedCopyWritesOnlyTheCodesTaggedInTheView)
{
    frmSchedules& w = open();
    choose(w.Combo1, 1);
    choose(w.Combo2, 0);
    // With the check set only codes tagged in the view are written, which is 12387 alone here, and
    // session tags such as 12815's stay as they were.
    platform::setCheckValue(w.chk, 1);
    seam.expectMsgBox(kCopied, vbOKOnly);
    w.btn_Click(0);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM DATA0001 WHERE S1 IS NOT NULL").toLongLong(), 1);
    EXPECT_DOUBLE_EQ(sessionValue("S1", "12387").toDouble(), 199.56);
    EXPECT_EQ(sessionValue("Tag", "12815").toString(), "+");
}

TEST_F(OppsRunTest, AListBuiltInTheOtherViewIsBuiltAgainAtActivation)
{
    // The list is filled while the KELVA view is shown; after switching to KELVA OPPS, activating
    // the main and schedules windows must rebuild it with two entries and no selection, so a run
    // reports blank choices and changes no rows.
    showView("KELVA");
    frmSchedules& w = open();
    choose(w.Combo1, 10);
    choose(w.Combo2, 0);
    showView("KELVA OPPS");
    platform::forms().activated(*main);
    platform::forms().activated(w);
    ASSERT_EQ(w.Combo1->count(), 2);
    EXPECT_EQ(w.Combo1->itemText(1), "Facility Participating Fee");
    EXPECT_EQ(platform::listIndex(w.Combo1), -1);
    const QStringList before = rows();
    seam.expectMsgBox("The fees and/or schedule selections cannot be blank..  Please correct and try again.", vbOKOnly);
    w.btn_Click(0);
    EXPECT_EQ(rows(), before);
}

// A second session "Other" (DATA0002) beside "Sample".
class SessionRunTest : public SchedulesFixture {
protected:
    void beforeStart() override
    {
        dao::Database d = db();
        db::NewSession other;
        other.name = "Other";
        other.source = "Sample";
        other.number = 2;
        db::createSession(d, other);
        d.Execute("UPDATE PARMS_CL SET SESCOUNT = 3");
    }
};

TEST_F(SessionRunTest, RunWritesTheSessionCurrentAtTheClick)
{
    frmSchedules& w = open();
    choose(w.Combo1, 10);
    choose(w.Combo2, 4);
    // The session is switched after the window opened, so the run must use the session current at
    // the click, DATA0002, and leave DATA0001 untouched.
    platform::setListIndex(main->Combo1, main->Combo1->findText("Other"));
    ASSERT_EQ(g().CurSesTab, "DATA0002");
    seam.expectMsgBox(kCopied, vbOKOnly);
    w.btn_Click(0);
    EXPECT_EQ(w.Label2->text(), "Other");
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM DATA0002 WHERE S5 IS NULL OR S5 <> WORKZ").toLongLong(), 0);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM DATA0001 WHERE S5 IS NOT NULL").toLongLong(), 0);
}

TEST_F(SessionRunTest, ARestoredSessionsTableIsWrittenUnderItsName)
{
    dao::Database d = db();
    // Sample's table becomes DATA00031 in SESSIONS and Data3 is refreshed and placed on Sample, so
    // the run has to follow SESTAB rather than write DATA0001.
    db::createSessionCodeTable(d, "DATA00031", "DATA0001", "DATA00031Index");
    d.Execute("UPDATE SESSIONS SET SESTAB = 'DATA00031' WHERE Session = 'Sample'");
    main->Data3.Refresh();
    main->Data3.Recordset().FindFirst("Session = 'Sample'");
    frmSchedules& w = open();
    choose(w.Combo1, 13);
    choose(w.Combo2, 0);
    seam.expectMsgBox(kCopied, vbOKOnly);
    w.btn_Click(0);
    EXPECT_EQ(d.scalar("SELECT COUNT(*) FROM DATA00031 WHERE S1 IS NULL OR S1 <> MRVU").toLongLong(), 0);
    EXPECT_EQ(d.scalar("SELECT COUNT(*) FROM DATA0001 WHERE S1 IS NOT NULL").toLongLong(), 0);
}

TEST_F(SessionRunTest, AStatementTheDatabaseRefusesIsSaidAndTheWindowStays)
{
    smallTable();
    // The trigger aborts every UPDATE of DATA0001; the message must carry the database's text,
    // rows stay unchanged, the busy count returns to zero and the window stays loaded and visible.
    db().Execute("CREATE TRIGGER refuse BEFORE UPDATE ON DATA0001 BEGIN SELECT RAISE(ABORT, 'refused here'); END");
    frmSchedules& w = open();
    const QStringList before = rows();
    w.opt(3)->click();
    choose(w.Combo1, 0);
    choose(w.Combo2, 1);
    seam.answerMsgBox(vbOK);
    w.btn_Click(0);
    EXPECT_TRUE(seam.messages().last().contains("refused here")) << qPrintable(seam.messages().last());
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(platform::busyCount(), 0);
    EXPECT_TRUE(platform::forms().isLoaded<frmSchedules>());
    EXPECT_TRUE(w.isVisible());
}

TEST_F(SessionRunTest, TheMainGridShowsTheCopiedSchedule)
{
    frmSchedules& w = open();
    choose(w.Combo1, 0);
    choose(w.Combo2, 0);
    seam.expectMsgBox(kCopied, vbOKOnly);
    w.btn_Click(0);
    // With the main grid on 99213, S1 must equal NPart, so the grid reads the copied values after
    // the run.
    goToCode(*main, "99213");
    EXPECT_EQ(main->Data1.Recordset().Fields(db::feecol::S1).Value().toDouble(),
              main->Data1.Recordset().Fields(db::feecol::NPart).Value().toDouble());
    main->show();
    main->resize(1200, 800);
    testsupport::saveShot(main, "frmSchedules_main_after_copy");
}

}  // namespace
