#include "support/StartedProgram.h"

#include "platform/forms/FormRegistry.h"

#include <QWindow>
#include <array>
#include <functional>
#include <set>
#include <string>

// Every window the menus and the toolbar open without waiting for it is owned by the main window: its native
// window is a transient of the main window's, which keeps it above the main window when the main window is
// clicked.

namespace {

// A command and the window it opens, in every view where it is enabled.
struct ModelessCommand {
    std::string name;
    std::function<QAction*(frmMain&)> item;
    std::array<std::string, 7> window;  // by view
    std::function<void(ScriptedSeam&)> answer = {};
};

std::array<std::string, 7> sameInEveryView(const char* window)
{
    std::array<std::string, 7> w;
    w.fill(window);
    return w;
}

std::vector<ModelessCommand> modelessWindows()
{
    std::vector<ModelessCommand> o = {
        {"File 5", [](frmMain& w) { return w.mnufile(5); }, sameInEveryView("frmDropSession")},
        {"File 7", [](frmMain& w) { return w.mnufile(7); }, sameInEveryView("frmExportWLT")},
        {"File 8", [](frmMain& w) { return w.mnufile(8); }, sameInEveryView("frmExportELIG")},
        {"File 10", [](frmMain& w) { return w.mnufile(10); }, sameInEveryView("frmBackup")},
        {"Export 0", [](frmMain& w) { return w.mnuFileExport(0); }, sameInEveryView("frmExportInfo")},
        {"Export 8", [](frmMain& w) { return w.mnuFileExport(8); }, sameInEveryView("frmExportOPPS")},
        {"Table Export Wizard", [](frmMain& w) { return w.mnu_WizExport; }, sameInEveryView("frmExportWiz")},
        {"Table Export Wizard (Beta)", [](frmMain& w) { return w.mnuExportWizBeta; },
         sameInEveryView("frmExportWizBeta")},
        {"KELVA Lookup Utility", [](frmMain& w) { return w.mnu_KELVAExportUtility; }, sameInEveryView("frmExportWiz2")},
        {"Save/Load Tagged List", [](frmMain& w) { return w.mnuSaveTagList; }, sameInEveryView("frmListSave"),
         [](ScriptedSeam& s) { s.answerMsgBox(vbOK); }},
        {"Features 1", [](frmMain& w) { return w.mnuSpecial(1); }, sameInEveryView("frmSchedules")},
        {"Upgrades 1", [](frmMain& w) { return w.mnuupgrades(1); }, sameInEveryView("frmDataUpdate2")},
        {"Toolbar Display", [](frmMain& w) { return w.Toolbar1Buttons(1); }, sameInEveryView("frmGridSet")},
        {"Toolbar KELVA", [](frmMain& w) { return w.Toolbar1Buttons(2); }, sameInEveryView("frmKelva")},
        {"Toolbar Find/Search",
         [](frmMain& w) { return w.Toolbar1Buttons(5); },
         {"frmSearch", "frmSearch", "frmSearchDME", "frmSearchLAB", "frmSearchJCD", "frmSearchASC", "frmSearchDRG"}},
        {"Toolbar Fee Manager",
         [](frmMain& w) { return w.Toolbar1Buttons(6); },
         {"frmSchedules", "frmSchedules", "frmSchedulesDME", "frmSchedulesLAB", "frmSchedulesJCD", "frmSchedulesASC",
          "frmSchedulesDRG"}},
        {"Toolbar Utilization", [](frmMain& w) { return w.Toolbar1Buttons(7); }, sameInEveryView("frmAnal")},
    };
    for (int i = 1; i <= 7; ++i)
        o.push_back({"Export " + std::to_string(i), [i](frmMain& w) { return w.mnuFileExport(i); },
                     sameInEveryView("frmExportOther")});
    return o;
}

class WindowOwnersTest : public StartedProgram {};

TEST_F(WindowOwnersTest, EveryModelessWindowIsATransientOfTheMainWindow)
{
    startShown();
    const std::vector<ModelessCommand> table = modelessWindows();
    std::set<std::string> opened;
    for (int view = testsupport::Kelva; view <= testsupport::DrgCodes; ++view) {
        choose(view);
        for (const ModelessCommand& o : table) {
            QAction* item = o.item(*main);
            if (!item->isEnabled() || !item->isVisible())
                continue;
            const std::string& window = o.window[view];
            SCOPED_TRACE(o.name + " " + window + " in view " + std::to_string(view));
            if (o.answer)
                o.answer(seam);
            item->trigger();
            settle();
            seam.verifyNothingLeft();
            platform::Form* f = platform::forms().loadedByName(QString::fromStdString(window));
            ASSERT_NE(f, nullptr);
            ASSERT_TRUE(f->isVisible());
            ASSERT_NE(f->windowHandle(), nullptr);
            EXPECT_EQ(f->windowHandle()->transientParent(), main->windowHandle());
            // X11 window managers keep a window above its owner only when it carries WM_TRANSIENT_FOR, which the
            // window system gives a dialog's (or a tool window's) type, never a plain window's.
            const Qt::WindowType type = f->windowHandle()->type();
            EXPECT_TRUE(type == Qt::Dialog || type == Qt::Tool) << "type " << type;
            opened.insert(o.name);
            closeOtherWindows();
        }
    }
    for (const ModelessCommand& o : table)
        EXPECT_TRUE(opened.count(o.name)) << "never enabled: " << o.name;
}

}  // namespace
