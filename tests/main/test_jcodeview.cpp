/*
 * Starts the program on the sample data and checks the J-code view. Switching to the view and
 * formatting its grid must log no Qt warning and must set the state-dependent captions. The
 * crosswalk window, opened for code 90485, must list the code's two drug codes and switch between
 * all drug codes and the code's own with one button.
 */
#include "support/StartedProgram.h"

#include "search/frmMedCrossCode.h"

#include <QtGlobal>

namespace {

// The started program on the sample data, whose crosswalk holds two drug codes of 90485.
class JCodeViewTest : public StartedProgram {
protected:
    void SetUp() override
    {
        StartedProgram::SetUp();
        startMain();
        settleStarted();
    }
};

// Filled by `keepWarning` while it is installed as the Qt message handler; other message types are
// dropped.
QStringList warnings;
void keepWarning(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtWarningMsg)
        warnings << text;
}

TEST_F(JCodeViewTest, EnteringTheViewLaysItsColumnsOutQuietly)
{
    warnings.clear();
    // The handler is swapped in only around the view switch and the grid formatting, and the
    // previous one is restored before any assertion.
    const QtMessageHandler previous = qInstallMessageHandler(keepWarning);
    platform::setListIndex(main->cmboCurrentView, 4);
    main->FormatJCodeGrid();
    qInstallMessageHandler(previous);
    EXPECT_TRUE(warnings.isEmpty()) << qPrintable(warnings.join(" | "));
    const QString state = main->Combo3->currentText();
    ASSERT_FALSE(state.isEmpty());
    // The participating column's caption follows the state chosen in `Combo3`.
    EXPECT_EQ(main->DBGrid3->Columns(5).Caption(), state + " Participating");
    EXPECT_EQ(main->DBGrid3->Columns(4).Caption(), "\r\nASP Fee");
}

TEST_F(JCodeViewTest, CrosswalkShowsTheDrugCodesOfTheCodeInTheCodeBox)
{
    platform::setListIndex(main->cmboCurrentView, 4);
    platform::setText(main->Text1(0), "90485");
    // Setting the code box moves `Data7` onto the record of that code.
    ASSERT_EQ(main->Data7.Recordset()["HCPCS"].Value().toString(), "90485");
    // The box shows the code with its (empty) modifier after a blank.
    ASSERT_EQ(main->Text1(0)->text(), "90485 ");
    ASSERT_TRUE(main->Command5->isEnabled());
    bool shown = false;
    // The callback runs while the crosswalk window is shown modally, and pressing button 0 ends
    // that modal run.
    seam.onModal<frmMedCrossCode>([&](frmMedCrossCode& w) {
        shown = true;
        EXPECT_EQ(w.dsp(0)->text(), "90485");
        EXPECT_EQ(w.Data1.Recordset().RecordCount(), 2);
        EXPECT_FALSE(w.Text1->text().isEmpty());
        w.btn(3)->click();  // every drug code
        EXPECT_EQ(w.btn(3)->text(), "View Drug codes for: 90485");
        w.btn(3)->click();  // back to the code's own
        EXPECT_EQ(w.btn(3)->text(), "View All Drug Codes");
        EXPECT_EQ(w.Data1.Recordset().RecordCount(), 2);
        w.btn(0)->click();
    });
    main->Command5_Click();
    EXPECT_TRUE(shown);
}

}  // namespace
