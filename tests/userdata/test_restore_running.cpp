/*
 * Checks the restore while it runs and as a user sees it. A DoEvents hook on the seam samples the
 * ExprtInd progress window during the restore: its caption, its labels, a saved picture and every
 * prg1Changed bar update. One case clicks everything during the run and expects exactly one
 * restore attempt, with the usual messages and sessions. The last case shows frmBackup, answers
 * the scripted question with Yes and clicks Command2. It then expects the progress window to have
 * been visible and the program to have ended.
 */
#include "userdata/RestoreFixture.h"
#include "support/ReadableTexts.h"

#include <QApplication>
#include <QTest>

namespace {

using restore::kQuestion;

// ---- While it runs.

TEST_F(RestoreTest, BarRunsToTheCodeCountPlusTwoThousandAndFillsWhenASessionEnds)
{
    std::vector<std::pair<double, double>> bar;
    QString caption, label;
    bool label2Hidden = false;
    seam.onDoEvents([&] {
        ExprtInd& p = forms().get<ExprtInd>();
        caption = p.Caption();
        label = p.Label1->text();
        label2Hidden = p.Label2->isHidden();
        QApplication::processEvents();
        testsupport::saveShot(&p, QStringLiteral("exprtind_during_restore"));
        EXPECT_EQ(testsupport::cutTexts(&p), QStringList());
        QObject::connect(&p, &ExprtInd::prg1Changed, [&](double max, double value) { bar.emplace_back(max, value); });
    });
    restoreCompletes();
    EXPECT_EQ(caption, "Restoring");
    EXPECT_EQ(label, "Performing Restore");
    EXPECT_TRUE(label2Hidden);
    // Session Main: its four codes, then full; session Office starts again from 0.
    ASSERT_GE(bar.size(), 4u);
    // A maximum of 2004 is two thousand plus the session's four codes; the value reaches 4 after
    // those codes, then jumps to the maximum when the session ends.
    EXPECT_EQ(bar[0], std::make_pair(2004.0, 0.0));
    EXPECT_EQ(bar[1], std::make_pair(2004.0, 4.0));
    EXPECT_EQ(bar[2], std::make_pair(2004.0, 2004.0));
    EXPECT_EQ(bar[3], std::make_pair(2004.0, 0.0));
}

TEST_F(RestoreTest, ClicksDuringTheRestoreStartNothing)
{
    int attempts = 0;
    clickEverythingWhileRunning(attempts);
    restoreCompletes();
    // clickEverythingWhileRunning counts restores started into attempts, so a count of one means
    // none of the clicks made during the run started another.
    EXPECT_EQ(attempts, 1);
    EXPECT_EQ(seam.messages(), QStringList({"Backup complete", kQuestion, mineReplaced()}));
    EXPECT_EQ(sessions(), QStringList({"Default", "Main", "Office"}));
}

// ---- As a user sees it: the window shown, its button clicked, each message's words and title read.

TEST_F(RestoreTest, AsTheUserSeesItTheQuestionTheProgressAndTheClosingMessage)
{
    frmBackup& w = load<frmBackup>();
    w.Show();
    QApplication::processEvents();
    testsupport::saveShot(&w, QStringLiteral("restore_frmBackup"));
    seam.expectMsgBox(kQuestion, vbYesNo, vbYes, QStringLiteral("Restoring"));
    seam.expectMsgBox(mineReplaced(), vbOKOnly);
    bool progressShown = false;
    seam.onDoEvents([&] { progressShown = forms().isLoaded<ExprtInd>() && forms().get<ExprtInd>().isVisible(); });
    QTest::mouseClick(w.Command2, Qt::LeftButton);
    settle();
    EXPECT_TRUE(progressShown);
    EXPECT_TRUE(programEnded());
    EXPECT_EQ(sessions(), QStringList({"Default", "Main", "Office"}));
}

}  // namespace
