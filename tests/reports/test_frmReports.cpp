/*
 * Tests the report chooser frmReports and how it hands off to the report builder frmReportz.
 * open() loads and shows the chooser. recordBuilder registers a handler for the builder's next
 * modal show that copies the frame title, the chosen texts and numbers, and whether the chosen
 * list can be edited into a Seen, then closes the builder. The tests check the captions and the 14
 * options, each preselected layout reached through the chooser and through openPreselectedReport,
 * the exclusive frames, Next with nothing chosen, and Custom Reports.
 */
#include "reports/ReportsFixture.h"

#include "main/frmPlimView.h"
#include "platform/forms/controls.h"
#include "reports/frmReports.h"
#include "reports/openreport.h"
#include "reports/reportitems.h"

namespace {

class ChooserTest : public ReportsFixture {
protected:
    frmReports& open()
    {
        // Shown modeless here, so it is the active window the builder returns to.
        frmReports& w = load<frmReports>();
        w.Show();
        return w;
    }
    struct Seen {
        QString frame;
        QStringList chosen, numbers;
        bool listEnabled = true;
    };
    // Answers the builder's next modal show: records what it shows and closes it.
    void recordBuilder(Seen& seen)
    {
        // The handler fires once, on the next modal frmReportz. It closes the builder with btn(0)
        // so that the caller's Show returns and the checks can follow.
        seam.onModal<frmReportz>([&seen](frmReportz& r) {
            // isVisibleTo checks visibility relative to the builder itself, so it works whether or
            // not the window is on screen. A hidden Frame3 is recorded as an empty title.
            seen.frame = r.Frame3->isVisibleTo(&r) ? r.Frame3->title() : QString();
            seen.chosen = texts(r.lst(1));
            seen.numbers = texts(r.lst(3));
            seen.listEnabled = r.lst(1)->isEnabled();
            r.btn(0)->click();
        });
    }
};

TEST_F(ChooserTest, OpensWithTheCaptionsAndNoOptionOn)
{
    // Loading the chooser resets PlimViewActive from -1 to 0 and does not load frmPlimView.
    g().PlimViewActive = -1;
    frmReports& w = open();
    EXPECT_EQ(w.Caption(), g().AppTitle + " Reports");
    EXPECT_EQ(w.Label1->text(), "Sample");
    EXPECT_EQ(g().PlimViewActive, 0);
    EXPECT_FALSE(platform::forms().isLoaded<frmPlimView>());
    // Options 0 to 12 are the thirteen preselected reports, numbered from a padded " 1." on, and
    // option 13 is Custom Reports.
    EXPECT_EQ(w.rptopt.Count(), 14);
    EXPECT_EQ(w.rptopt(0)->text(),
              " 1.Code, Mod, Description, Total Non Facility KELVA Units, Non Facility Participating Fee");
    EXPECT_EQ(w.rptopt(8)->text(), " 9.Code, Mod, Total Non Facility KELVA Units, Non Facility Non-Participating Fee");
    EXPECT_EQ(w.rptopt(12)->text(), "13.Code, Mod, Total Facility KELVA Units, Facility Limiting Fee");
    EXPECT_EQ(w.rptopt(13)->text(), "Custom Reports");
    for (auto [i, o] : w.rptopt)
        EXPECT_FALSE(o->isChecked()) << i;
}

TEST_F(ChooserTest, EveryLayoutThroughTheChooserAndThroughTheMenusCall)
{
    for (const reports::PreselectedLayout& layout : reports::preselectedLayouts()) {
        SCOPED_TRACE(layout.number);
        QStringList expected, numbers;
        for (int item : layout.items) {
            expected << reports::reportItemText(item);
            numbers << QString::number(item);
        }
        const QString frame = QStringLiteral("Preselected Report #%1").arg(layout.number);

        frmReports& w = open();
        // Option index number - 1 selects layout number. Command1 opens the builder, whose chosen
        // list is then fixed and disabled.
        w.rptopt(layout.number - 1)->click();
        Seen seen;
        recordBuilder(seen);
        w.Command1->click();
        EXPECT_EQ(seen.frame, frame);
        EXPECT_EQ(seen.chosen, expected);
        EXPECT_EQ(seen.numbers, numbers);
        EXPECT_FALSE(seen.listEnabled);
        EXPECT_TRUE(w.Command1->isEnabled());
        EXPECT_TRUE(w.Command2->isEnabled());
        EXPECT_TRUE(w.rptopt(layout.number - 1)->isChecked());
        w.Command2->click();
        EXPECT_FALSE(platform::forms().isLoaded<frmReports>());
        settle();

        Seen direct;
        recordBuilder(direct);
        // The menu path opens the builder straight from the layout number and items, with no
        // chooser.
        reports::openPreselectedReport(layout.number, layout.items);
        EXPECT_EQ(direct.frame, frame);
        EXPECT_EQ(direct.chosen, expected);
        EXPECT_FALSE(direct.listEnabled);
        settle();
    }
    EXPECT_EQ(platform::busyCount(), 0);
}

TEST_F(ChooserTest, SevenAndNineWordForWord)
{
    const auto& layouts = reports::preselectedLayouts();
    Seen seven, nine;
    recordBuilder(seven);
    // layouts is zero-based, so report n is layouts[n - 1].
    reports::openPreselectedReport(7, layouts[6].items);
    recordBuilder(nine);
    reports::openPreselectedReport(9, layouts[8].items);
    EXPECT_EQ(seven.chosen, (QStringList{"Code", "User Schedule 1", "User Schedule 2", "User Schedule 3",
                                         "User Schedule 4", "User Schedule 5"}));
    EXPECT_EQ(nine.chosen,
              (QStringList{"Code", "Total Non Facility KELVA Units", "Non Facility Non Participating Fee"}));
}

TEST_F(ChooserTest, TheTwoFramesAreKeptExclusive)
{
    frmReports& w = open();
    // Option 13 and options 0 to 12 sit in separate frames, yet clicking in one frame still clears
    // the other.
    w.rptopt(13)->click();
    w.rptopt(4)->click();
    EXPECT_FALSE(w.rptopt(13)->isChecked());
    EXPECT_TRUE(w.rptopt(4)->isChecked());
    w.rptopt(13)->click();
    EXPECT_TRUE(w.rptopt(13)->isChecked());
    for (int i = 0; i < 13; ++i)
        EXPECT_FALSE(w.rptopt(i)->isChecked()) << i;
}

TEST_F(ChooserTest, NextWithNothingChosenDisablesUntilTheNextActivation)
{
    frmReports& w = open();
    w.Command1->click();
    // No option is on, so Next opens no modal form and instead disables both buttons until
    // Form_Activate runs again.
    EXPECT_TRUE(seam.calls("ShowModal").empty());
    EXPECT_FALSE(w.Command1->isEnabled());
    EXPECT_FALSE(w.Command2->isEnabled());
    w.Form_Activate();
    EXPECT_TRUE(w.Command1->isEnabled());
    EXPECT_TRUE(w.Command2->isEnabled());
}

TEST_F(ChooserTest, CustomReportsOpensTheLastCustomReport)
{
    setParms("Last_Print = '10000,20000,0,Code,Work RVU,Description'");
    frmReports& w = open();
    w.rptopt(13)->click();
    Seen seen;
    recordBuilder(seen);
    w.Command1->click();
    // Custom Reports shows no preselected frame and a chosen list that can be edited. That list is
    // read from Last_Print and comes out in item-number order (Description is 1, Work RVU is 10),
    // not in the stored order.
    EXPECT_EQ(seen.frame, "");
    EXPECT_EQ(seen.chosen, (QStringList{"Code", "Description", "Work RVU"}));
    EXPECT_TRUE(seen.listEnabled);
}

}  // namespace
