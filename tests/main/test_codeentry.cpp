#include "MainWindowTest.h"

#include <QApplication>
#include <QTest>

namespace {

// The started program on the sample data (70016 with 26 and TC, 99213), the code box typed into key by key
// once the grid has had its first focus.
class CodeEntryTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        main = &startOnFirstSession();
        settleStarted();
        main->show();
        main->activateWindow();
        QApplication::processEvents();
        // The grid's first focus and first row change, which the start-up leaves to the user, are over.
        g().GridHadFocus = -1;
        main->FirstGridRowChange = 0;
        platform::SetFocus(main->Text1(0));
    }
    void type(const QString& keys)
    {
        main->Text1(0)->selectAll();
        QTest::keyClick(main->Text1(0), Qt::Key_Backspace);
        QTest::keyClicks(main->Text1(0), keys);
    }
    QString gridCode() { return main->Data1.Recordset()["CODEMOD"].Value().toString(); }
    QStringList recent()
    {
        QStringList list;
        for (int i = 0; i < main->cmbNewCodes->count(); ++i)
            list << main->cmbNewCodes->itemText(i);
        return list;
    }
    frmMain* main = nullptr;
};

TEST_F(CodeEntryTest, ACodeWithItsModifierIsReachedFromTheCodeBox)
{
    struct Case {
        const char* keys;
        const char* box;
        const char* row;
    };
    const Case cases[] = {
        {"7001626", "70016 26", "7001626"},  // code and modifier typed without a blank
        {"70016 26", "70016 26", "7001626"},
        {"70016  26", "70016 26", "7001626"},  // a blank after the "70016 " the box shows, then the modifier
        {"70016-tc", "70016 TC", "70016TC"},
        {"70016", "70016 ", "70016"},
        {"99213", "99213 ", "99213"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        type(QString::fromLatin1(c.keys));
        EXPECT_EQ(main->Text1(0)->text(), c.box);
        EXPECT_EQ(gridCode(), c.row);
        // Enter confirms the code as found, modifier and all.
        QTest::keyClick(main->Text1(0), Qt::Key_Return);
        EXPECT_EQ(gridCode(), c.row);
        EXPECT_EQ(main->Text1(0)->text(), c.box);
        EXPECT_EQ(main->strExchangeCodeKELVA, c.box);
        platform::SetFocus(main->Text1(0));
    }
    EXPECT_TRUE(seam.messages().isEmpty()) << qPrintable(seam.messages().join(" | "));

    // A modifier the code does not have is answered as not found.
    seam.expectMsgBox("Code could not be found, please reenter your code now", vbOKOnly);
    type("7001699");
    EXPECT_FALSE(main->cmbNewCodes->isHidden());
}

TEST_F(CodeEntryTest, OnlyCodesTheUserEntersGoIntoTheRecentList)
{
    type("70016");
    type("7001626");
    const QStringList entered = {"70016 26", "70016 "};
    EXPECT_EQ(recent(), entered);
    // Moving about the grid and switching views write codes into the box: none of them is an entry.
    for (int row : {3, 40, 41, 500})
        main->dbg->setCurrentIndex(main->dbg->model()->index(row, 1));
    ASSERT_NE(gridCode(), "7001626");
    for (int view : {2, 0, 1, 0, 3, 4, 0})
        platform::setListIndex(main->cmboCurrentView, view);
    EXPECT_EQ(recent(), entered);
    EXPECT_EQ(g().LastRecentCode, "70016 26");
}

}  // namespace
