/*
 * Tests the code editor over the program's main database, whose Procoden table is seeded with code
 * 00123. open fetches the editor by name and fills its code and description boxes. Saving pads the
 * code, stores the description with apostrophes replaced by grave accents and closes the window,
 * while a failed save reports and stays open. Cancel puts "1" in the main window's work box. Key
 * handling empties non-numeric boxes, and Enter and LoadStat move the focus.
 */
#include "support/StartedProgram.h"

#include "search/frmUpdateCode.h"

#include <QTest>

// The editor over the program's main database, its Procoden holding 00123.
class UpdateCodeTest : public StartedProgram {
protected:
    void SetUp() override
    {
        StartedProgram::SetUp();
        startMain();
        settleStarted();
        g().MainDb.Execute("INSERT INTO Procoden (Code, [DESC]) VALUES ('00123', 'Old text')");
    }
    frmUpdateCode& open(const QString& code, const QString& description)
    {
        auto* w = qobject_cast<frmUpdateCode*>(platform::forms().getByName("frmUpdateCode"));
        EXPECT_NE(w, nullptr);
        platform::setText(w->txt(0), code);
        platform::setText(w->txt(1), description);
        return *w;
    }
    static bool stillOpen() { return platform::forms().loadedOrNull<frmUpdateCode>() != nullptr; }
    QString stored(const QString& code)
    {
        return g().MainDb.scalar("SELECT [DESC] FROM Procoden WHERE Code = ?", {code}).toString();
    }
};

TEST_F(UpdateCodeTest, UpdateStoresThePaddedCodesDescriptionWithGraveAccents)
{
    auto& w = open("123", "Surgeon's fee");
    // The work box and Check1 are recorded first, to show that a save leaves both unchanged.
    const QString workBefore = main->work->text();
    const int checkBefore = platform::checkValue(main->Check1);
    QString shownCode;
    // Records each text the code box shows, so the check can see "123" padded to "00123" in the
    // box itself.
    QObject::connect(w.txt(0), &QLineEdit::textChanged, [&](const QString& t) { shownCode = t; });
    w.btn(1)->click();
    EXPECT_EQ(shownCode, "00123");
    EXPECT_EQ(stored("00123"), "Surgeon`s fee");
    EXPECT_FALSE(stillOpen());
    EXPECT_EQ(main->work->text(), workBefore);
    EXPECT_EQ(platform::checkValue(main->Check1), checkBefore);
}

TEST_F(UpdateCodeTest, FailedUpdateSaysSoAndStaysOpen)
{
    auto& w = open("00123", "New text");
    // Dropping Procoden makes the update fail. Exactly one non-empty message appears and the
    // window stays open.
    g().MainDb.Execute("DROP TABLE Procoden");
    seam.answerMsgBox(vbOK);
    w.SaveCode();
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_FALSE(seam.messages().front().isEmpty());
    EXPECT_TRUE(stillOpen());
}

TEST_F(UpdateCodeTest, CancelHandsBackOne)
{
    auto& w = open("00123", "New text");
    w.btn(0)->click();
    // Cancel hands "1" back through the main window's work box and stores nothing.
    EXPECT_EQ(main->work->text(), "1");
    EXPECT_EQ(stored("00123"), "Old text");
    EXPECT_FALSE(stillOpen());
}

TEST_F(UpdateCodeTest, TypedLettersEmptyTheBoxes)
{
    auto& w = open("", "");
    w.show();
    // A letter into an empty percentile box passes the key check; the change check empties it and says so.
    seam.expectMsgBox("User Percentiles must be numeric.", vbOKOnly);
    QTest::keyClicks(w.txt(3), "a");
    EXPECT_TRUE(w.txt(3)->text().isEmpty());
    // Into a box holding a number: the key check empties it, then the letter itself is refused.
    platform::setText(w.txt(4), "12");
    seam.expectMsgBox("User Percentiles must be numeric.", vbOKOnly);
    seam.expectMsgBox("User Percentiles must be numeric.", vbOKOnly);
    QTest::keyClicks(w.txt(4), "x");
    EXPECT_TRUE(w.txt(4)->text().isEmpty());
    // Digits and Backspace are no fault.
    QTest::keyClicks(w.txt(5), "75");
    QTest::keyClick(w.txt(5), Qt::Key_Backspace);
    EXPECT_EQ(w.txt(5)->text(), "7");
    // The code box empties itself without a word.
    QTest::keyClicks(w.txt(0), "1a");
    EXPECT_TRUE(w.txt(0)->text().isEmpty());
    // Three messages in all: the code box emptied itself without adding one.
    EXPECT_EQ(seam.messages().size(), 3);
}

TEST_F(UpdateCodeTest, LoadStatAndEnterMoveTheFocus)
{
    auto& w = open("00123", "Text");
    w.show();
    // With LoadStat at "3", activation puts the focus on box 2.
    platform::setText(w.LoadStat, "3");
    w.Form_Activate();
    EXPECT_EQ(w.ActiveControl(), w.txt(2));

    struct Step {
        int from;
        QWidget* to;
    };
    // Enter (key 13) moves the focus: box 0 to 1, box 1 to the save button, 2 to 3, 7 to 8, and
    // box 8 back to box 1.
    for (const Step s :
         {Step{0, w.txt(1)}, Step{1, w.btn(1)}, Step{2, w.txt(3)}, Step{7, w.txt(8)}, Step{8, w.txt(1)}}) {
        SCOPED_TRACE(s.from);
        platform::SetFocus(w.txt(s.from));
        int key = 13;
        w.txt_KeyPress(s.from, key);
        EXPECT_EQ(w.ActiveControl(), s.to);
    }
}
