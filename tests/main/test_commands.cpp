/*
 * Checks that each main-window menu item and toolbar button, in each of the seven views, opens its
 * window (waiting for it or not) or runs its procedure. `commands()` builds the table: for each
 * item it gives how it shows, the window name per view, dialog answers scripted before it runs,
 * and, for procedures, a check over the seam calls it made. `CommandsTest` first confirms the
 * table covers every visible command item of the menu bar except Exit, plus toolbar buttons 1 to
 * 8. It then triggers each enabled item and checks its outcome against only the calls that item
 * made, calling `seam.verifyNothingLeft` and `closeOtherWindows` after each one. Exit is triggered
 * last, since it ends the program.
 */
#include "support/StartedProgram.h"

#include "app/endprogram.h"
#include "platform/controls/BusyCursor.h"
#include "platform/forms/FormRegistry.h"

#include <QMenu>
#include <QMenuBar>
#include <array>
#include <functional>
#include <set>

// Every command of the main window's menus and toolbar, in every view where it is enabled: the window it opens
// and whether it waits for it, or the procedure it runs.

namespace {

using enum testsupport::View;

// How a command's result is checked: Modal counts one call of the `onModal` handler, Modeless
// looks for a loaded visible window with no `ShowModal` call, Procedure runs the command's own
// `ran` check.
enum class Shows { Modal, Modeless, Procedure };

using Windows = std::array<const char*, 7>;  // what opens, by view

// One window name for all seven views; `every(nullptr)` marks procedures, whose names the registry
// test skips.
Windows every(const char* window)
{
    Windows w;
    w.fill(window);
    return w;
}

// One row of the table; `item` is a function so the same row can be resolved against whichever
// `frmMain` the test started.
struct Command {
    const char* name;
    std::function<QAction*(frmMain&)> item;
    Shows shows;
    // Indexed by the view parameter, so a row that differs by view lists seven names in view
    // order.
    Windows window = every(nullptr);
    // The dialogs the command or its window asks on the way, answered before it runs.
    std::function<void(ScriptedSeam&)> answer = {};
    // For a procedure: what shows that it ran (the calls of the seam made by the command).
    std::function<void(const std::vector<ScriptedSeam::Call>&, frmMain&)> ran = {};
};

// The last call of a kind among the command's calls.
const ScriptedSeam::Call* last(const std::vector<ScriptedSeam::Call>& calls, const char* kind)
{
    // Searches from the newest call backwards, so a later call of the same kind wins; nullptr
    // means none, which each caller asserts against.
    for (auto it = calls.rbegin(); it != calls.rend(); ++it)
        if (it->kind == QLatin1String(kind))
            return &*it;
    return nullptr;
}

// A help command: the newest "Help" call must name a path ending in the file and carry the context
// in its flags, e.g. "References 0" needs refer.chm with 40.
Command help(const char* name, std::function<QAction*(frmMain&)> item, const char* file, int context)
{
    // No answers are scripted, as a help call is recorded rather than shown.
    return {name,
            std::move(item),
            Shows::Procedure,
            every(nullptr),
            {},
            [file, context](const std::vector<ScriptedSeam::Call>& calls, frmMain&) {
                const ScriptedSeam::Call* h = last(calls, "Help");
                ASSERT_NE(h, nullptr);
                EXPECT_TRUE(h->text.endsWith(QLatin1String(file))) << qPrintable(h->text);
                EXPECT_EQ(h->flags, context);
            }};
}

// A message box the procedure shows, by its text.
Command message(const char* name, std::function<QAction*(frmMain&)> item, const char* text, int flags = vbOKOnly,
                int answer = vbOK)
{
    // The box is expected with exactly this text and these flags and answered with `answer`, so
    // "Settings 4" is answered No and clears nothing; the check only asks that some MsgBox call
    // happened.
    return {name,
            std::move(item),
            Shows::Procedure,
            every(nullptr),
            [text, flags, answer](ScriptedSeam& s) { s.expectMsgBox(QString::fromUtf8(text), flags, answer); },
            [](const std::vector<ScriptedSeam::Call>& calls, frmMain&) { EXPECT_NE(last(calls, "MsgBox"), nullptr); }};
}

// A user-column import: it opens with its introduction, answered Cancel.
Command userImport(const char* name, int index, const char* title)
{
    // Answered Cancel at the introduction, so the import stops there; the newest message box's
    // title tells which import ran.
    return {name,
            [index](frmMain& w) { return w.mnufile(index); },
            Shows::Procedure,
            every(nullptr),
            [](ScriptedSeam& s) { s.answerMsgBox(vbCancel); },
            [title](const std::vector<ScriptedSeam::Call>& calls, frmMain&) {
                const ScriptedSeam::Call* m = last(calls, "MsgBox");
                ASSERT_NE(m, nullptr);
                EXPECT_EQ(m->title, QString::fromLatin1(title));
            }};
}

// Answer for "Save/Load Tagged List", which the table still expects to open `frmListSave` without
// waiting.
void noLists(ScriptedSeam& s)
{
    s.expectMsgBox(
        "There are no current lists available. Click the Load Prior Year button or select the Create List "
        "Tab to continue.",
        vbOKOnly);
}

// Answers the "no tagged codes" notice with OK without matching its text; `viewTaggedRan` checks
// the text afterwards.
void noTags(ScriptedSeam& s)
{
    s.answerMsgBox(vbOK);
}

// Toggling to tagged codes when none is tagged: the notice, and the grid stays on all codes.
void viewTaggedRan(const std::vector<ScriptedSeam::Call>& calls, frmMain& w)
{
    const ScriptedSeam::Call* m = last(calls, "MsgBox");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->text, "There are no tagged codes.");
    // The button keeps its "View Tagged" caption, meaning the toggle did not switch to tagged
    // codes.
    EXPECT_EQ(w.Toolbar1Buttons(3)->text(), "View Tagged");
}

std::vector<Command> commands()
{
    // Rows with seven window names are per view: in view 2 (Dmepos) "Toolbar Tag/Filter" must open
    // `frmTagDME`, in views 0 and 1 `frmTag`.
    std::vector<Command> c = {
        userImport("File 0", 0, "Import Schedules"),
        userImport("File 1", 1, "Import Frequencies"),
        {"File 2", [](frmMain& w) { return w.mnufile(2); }, Shows::Modal, every("WinSeek")},
        {"File 5", [](frmMain& w) { return w.mnufile(5); }, Shows::Modeless, every("frmDropSession")},
        {"File 7", [](frmMain& w) { return w.mnufile(7); }, Shows::Modeless, every("frmExportWLT")},
        {"File 8", [](frmMain& w) { return w.mnufile(8); }, Shows::Modeless, every("frmExportELIG")},
        {"File 10", [](frmMain& w) { return w.mnufile(10); }, Shows::Modeless, every("frmBackup")},
        {"Export 0", [](frmMain& w) { return w.mnuFileExport(0); }, Shows::Modeless, every("frmExportInfo")},
        {"Export 8", [](frmMain& w) { return w.mnuFileExport(8); }, Shows::Modeless, every("frmExportOPPS")},
        {"Table Export Wizard", [](frmMain& w) { return w.mnu_WizExport; }, Shows::Modeless, every("frmExportWiz")},
        {"Table Export Wizard (Beta)", [](frmMain& w) { return w.mnuExportWizBeta; }, Shows::Modeless,
         every("frmExportWizBeta")},
        {"KELVA Lookup Utility", [](frmMain& w) { return w.mnu_KELVAExportUtility; }, Shows::Modeless,
         every("frmExportWiz2")},
        {"Edit 0", [](frmMain& w) { return w.mnuEdit(0); }, Shows::Modal, every("frmSearch")},
        {"Edit 2", [](frmMain& w) { return w.mnuEdit(2); }, Shows::Procedure, every(nullptr), noTags, viewTaggedRan},
        {"Settings 0", [](frmMain& w) { return w.mnuSettings(0); }, Shows::Modal, every("frmGridSet")},
        {"Settings 1", [](frmMain& w) { return w.mnuSettings(1); }, Shows::Modal, every("frmKelva")},
        {"Settings 3", [](frmMain& w) { return w.mnuSettings(3); }, Shows::Modal, every("frmTag")},
        message(
            "Settings 4", [](frmMain& w) { return w.mnuSettings(4); },
            "Warning 'Clear All Tags' will permenantly remove all tagged codes from the main screen! Yes to "
            "Continue.",
            vbYesNo + vbExclamation, vbNo),
        {"Save/Load Tagged List", [](frmMain& w) { return w.mnuSaveTagList; }, Shows::Modeless, every("frmListSave"),
         noLists},
        {"Reports 14", [](frmMain& w) { return w.mnuReports(14); }, Shows::Modal, every("frmReportz")},
        {"Reports 16", [](frmMain& w) { return w.mnuReports(16); }, Shows::Modal, every("frmAnal")},
        {"Features 0", [](frmMain& w) { return w.mnuSpecial(0); }, Shows::Modal, every("frmAnal")},
        {"Features 1", [](frmMain& w) { return w.mnuSpecial(1); }, Shows::Modeless, every("frmSchedules")},
        help(
            "References 0", [](frmMain& w) { return w.mnuReferences(0); }, "refer.chm", 40),
        help(
            "References 1", [](frmMain& w) { return w.mnuReferences(1); }, "refer.chm", 20),
        help(
            "References 2", [](frmMain& w) { return w.mnuReferences(2); }, "refer.chm", 10),
        help(
            "References 3", [](frmMain& w) { return w.mnuReferences(3); }, "refer.chm", 30),
        {"Federal Register", [](frmMain& w) { return w.mnumain(6); }, Shows::Procedure, every(nullptr),
         [](ScriptedSeam& s) { s.shellResult(42); },
         [](const std::vector<ScriptedSeam::Call>& calls, frmMain&) {
             const ScriptedSeam::Call* sh = last(calls, "Shell");
             ASSERT_NE(sh, nullptr);
             EXPECT_TRUE(sh->text.endsWith("fedreg.pdf")) << qPrintable(sh->text);
         }},
        help(
            "Help 0", [](frmMain& w) { return w.mnuhelp(0); }, "morvex.chm", 20),
        help(
            "Help 2", [](frmMain& w) { return w.mnuhelp(2); }, "morvex.chm", 420),
        help(
            "Help 3", [](frmMain& w) { return w.mnuhelp(3); }, "morvex.chm", 900),
        {"Help 5", [](frmMain& w) { return w.mnuhelp(5); }, Shows::Modal, every("frmAbout")},
        {"Upgrades 1", [](frmMain& w) { return w.mnuupgrades(1); }, Shows::Modeless, every("frmDataUpdate2")},
        message(
            "Upgrades 2", [](frmMain& w) { return w.mnuupgrades(2); }, "Gap table already updated"),

        {"Toolbar Display", [](frmMain& w) { return w.Toolbar1Buttons(1); }, Shows::Modeless, every("frmGridSet")},
        {"Toolbar KELVA", [](frmMain& w) { return w.Toolbar1Buttons(2); }, Shows::Modeless, every("frmKelva")},
        {"Toolbar View Tagged", [](frmMain& w) { return w.Toolbar1Buttons(3); }, Shows::Procedure, every(nullptr),
         noTags, viewTaggedRan},
        {"Toolbar Tag/Filter",
         [](frmMain& w) { return w.Toolbar1Buttons(4); },
         Shows::Modal,
         {"frmTag", "frmTag", "frmTagDME", "frmTagLAB", "frmTagJCD", "frmTagASC", "frmTagDRG"}},
        {"Toolbar Find/Search",
         [](frmMain& w) { return w.Toolbar1Buttons(5); },
         Shows::Modeless,
         {"frmSearch", "frmSearch", "frmSearchDME", "frmSearchLAB", "frmSearchJCD", "frmSearchASC", "frmSearchDRG"}},
        {"Toolbar Fee Manager",
         [](frmMain& w) { return w.Toolbar1Buttons(6); },
         Shows::Modeless,
         {"frmSchedules", "frmSchedules", "frmSchedulesDME", "frmSchedulesLAB", "frmSchedulesJCD", "frmSchedulesASC",
          "frmSchedulesDRG"}},
        {"Toolbar Utilization", [](frmMain& w) { return w.Toolbar1Buttons(7); }, Shows::Modeless, every("frmAnal")},
        {"Toolbar Reports",
         [](frmMain& w) { return w.Toolbar1Buttons(8); },
         Shows::Modal,
         {"frmReports", "frmReports", "frmReportOther", "frmReportOther", "frmReportOther", "frmReportOther",
          "frmReportOther"}},
    };
    // Export items 1 to 7 share one window; `names[0]` is never read since `i` starts at 1, and
    // the array is kept apart from `i` so the `const char*` name stays valid after the loop.
    for (int i = 1; i <= 7; ++i) {
        static const char* names[] = {"",         "Export 1", "Export 2", "Export 3",
                                      "Export 4", "Export 5", "Export 6", "Export 7"};
        c.push_back(
            {names[i], [i](frmMain& w) { return w.mnuFileExport(i); }, Shows::Modeless, every("frmExportOther")});
    }
    // Report items 0 to 12 all open `frmReportz` and wait for it.
    for (int i = 0; i <= 12; ++i) {
        static const char* names[] = {"Reports 0",  "Reports 1",  "Reports 2", "Reports 3", "Reports 4",
                                      "Reports 5",  "Reports 6",  "Reports 7", "Reports 8", "Reports 9",
                                      "Reports 10", "Reports 11", "Reports 12"};
        c.push_back({names[i], [i](frmMain& w) { return w.mnuReports(i); }, Shows::Modal, every("frmReportz")});
    }
    return c;
}

// The item can be chosen: it and every menu on the way to it are enabled and visible.
bool enabled(QAction* a)
{
    // An item counts as choosable only if the whole path to it is usable.
    if (!a->isEnabled() || !a->isVisible())
        return false;
    // Each menu that holds the item must itself be enabled and visible, checked through its own
    // menu action up to the menu bar; non-menu holders such as a toolbar add no condition.
    for (QObject* o : a->associatedObjects())
        if (auto* menu = qobject_cast<QMenu*>(o))
            if (!enabled(menu->menuAction()))
                return false;
    return true;
}

// The items of a menu bar or menu that run a command: no separators, no submenus, only what the person sees.
void commandItems(const QList<QAction*>& actions, std::set<QAction*>& out)
{
    // Hidden items are skipped with their whole submenu, and submenus are flattened, so `out`
    // holds only leaf commands a person could see.
    for (QAction* a : actions) {
        if (a->isSeparator() || !a->isVisible())
            continue;
        if (a->menu() != nullptr)
            commandItems(a->menu()->actions(), out);
        else
            out.insert(a);
    }
}

class CommandsTest : public StartedProgram, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        StartedProgram::SetUp();
        // Every command is tried with the first session open.
        withFirstSession();
        // The gap codes are merged already, so the gap update only says so.
        db().Execute("UPDATE PARMS_CL SET gapdate = '2014-01-01'");
    }
};

}  // namespace

TEST(CommandTableTest, NamesOnlyRegisteredWindows)
{
    // Every name in the table must be one the form registry knows, so a typo fails here instead of
    // as a missing window in one view.
    for (const Command& c : commands()) {
        for (const char* w : c.window) {
            if (w != nullptr) {
                EXPECT_TRUE(platform::FormRegistry::hasName(w)) << c.name << ": " << w;
            }
        }
    }
}

TEST_P(CommandsTest, EveryEnabledItemOpensItsWindowOrRunsItsProcedure)
{
    const int view = GetParam();
    startMain({.view = view});
    frmMain& w = *main;
    const std::vector<Command> table = commands();

    // The table holds every item of the menu bar, but "Exit", and every button of the toolbar.
    std::set<QAction*> items, listed;
    commandItems(w.menuBar->actions(), items);
    // Exit is left out of the coverage check and run separately at the end, as it ends the
    // program.
    items.erase(w.mnufile(12));
    for (const Command& c : table)
        listed.insert(c.item(w));
    for (QAction* a : items)
        EXPECT_TRUE(listed.count(a)) << "not in the table: " << a->text().toStdString();
    // Toolbar buttons are not in the menu bar, so their presence in the table is checked directly.
    for (int i = 1; i <= 8; ++i)
        EXPECT_TRUE(listed.count(w.Toolbar1Buttons(i))) << "toolbar button " << i;

    int ran = 0;
    for (const Command& c : table) {
        QAction* item = c.item(w);
        // Items disabled or hidden in this view, or under a disabled menu, are skipped rather than
        // triggered.
        if (!enabled(item))
            continue;
        SCOPED_TRACE(c.name);
        ++ran;
        // Answers are queued before the trigger so that dialogs shown during it find them.
        if (c.answer)
            c.answer(seam);
        const char* window = c.window[view];
        int modal = 0;
        // The handler counts the modal window and unloads it, which lets the waiting call return
        // inside `trigger()`.
        if (c.shows == Shows::Modal)
            seam.onModal(QString::fromLatin1(window), [&](platform::Form& f) {
                ++modal;
                f.Unload();
            });
        // Only the seam calls after this index belong to this command, so earlier commands' calls
        // cannot satisfy its checks.
        const size_t before = seam.calls().size();
        item->trigger();
        settle();
        const std::vector<ScriptedSeam::Call> calls(seam.calls().begin() + before, seam.calls().end());
        // No command but Exit may end the program.
        EXPECT_FALSE(programEnded());
        switch (c.shows) {
        case Shows::Modal:
            EXPECT_EQ(modal, 1) << window;
            break;
        case Shows::Modeless: {
            platform::Form* f = platform::forms().loadedByName(QString::fromLatin1(window));
            ASSERT_NE(f, nullptr) << window;
            EXPECT_TRUE(f->isVisible()) << window;
            EXPECT_EQ(last(calls, "ShowModal"), nullptr) << window;
            break;
        }
        case Shows::Procedure:
            c.ran(calls, w);
            break;
        }
        seam.verifyNothingLeft();
        // Each command starts with only the main window open, so a modeless window left over
        // cannot pass the next row's check.
        closeOtherWindows();
    }
    // At least eleven items must have run in each view, so a broken `enabled()` cannot pass by
    // skipping everything.
    EXPECT_GT(ran, 10);

    // "Exit" ends the program, whatever the view.
    w.mnufile(12)->trigger();
    // Exit is checked once per view.
    EXPECT_TRUE(programEnded());
}

static std::string viewName(const ::testing::TestParamInfo<int>& info)
{
    // Names follow the parameter range 0 to 6 and become the test name suffixes, one per view.
    static const char* names[] = {"Kelva", "KelvaOpps", "Dmepos", "LabFees", "JCodes", "AscCodes", "DrgCodes"};
    return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(Views, CommandsTest, ::testing::Range(0, 7), viewName);
