/*
 * Tests of the main window's menus against a started program: the tree of captions, indices and
 * separators, which items each view enables, the tables that export, preselected report and help
 * items hand over, and what each command does. Results are read through the seam, which records
 * message boxes, help calls and modal windows, and through the database and the form registry.
 * MenusTest adds helpers that tag rows straight in the database, count them, ask whether a window
 * is loaded by name, and count the main grid's rows. Message boxes and modal handlers are set on
 * the seam before the item that raises them is triggered.
 */
#include "support/StartedProgram.h"

#include "export/menu/exportmenu.h"
#include "main/menudata.h"
#include "platform/forms/FormRegistry.h"
#include "reports/frmReportz.h"
#include "reports/reportitems.h"
#include "sessions/frmAbout.h"
#include "sessions/frmGridSet.h"
#include "sessions/frmKelva.h"
#include "tagging/frmTag.h"

#include <QApplication>
#include <QMenu>

namespace {

// The started program on a completed first run ("Sample", DATA0001).
class MenusTest : public StartedProgram {
protected:
    // Sets TAG to '+' on the rows that where selects; the table name and condition are spliced
    // into the SQL text, so callers pass literal SQL, and the brackets quote the table name.
    void tag(const QString& table, const QString& where)
    {
        db().Execute("UPDATE [" + table + "] SET TAG = '+' WHERE " + where);
    }
    // Counts the rows whose TAG is '+', which is how the tests tell which tables a command cleared
    // or left alone.
    qint64 tagged(const QString& table)
    {
        return db().scalar("SELECT COUNT(*) FROM [" + table + "] WHERE TAG = '+'").toLongLong();
    }
    // A non-null lookup in the form registry means the window is loaded, whether or not it is
    // shown.
    bool loaded(const char* name) { return platform::forms().loadedByName(QString::fromLatin1(name)) != nullptr; }
    // The record count of the recordset behind the main grid, so it drops when the grid shows the
    // tagged codes only.
    qint64 rows() { return main->Data1.Recordset().RecordCount(); }
};

// The captions of a menu's items as its array holds them, by index; "-" for a separator.
QStringList captions(const platform::ControlArray<QAction>& items, int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i) {
        QAction* a = items(i);
        out << (a == nullptr ? QStringLiteral("<none>") : a->isSeparator() ? QStringLiteral("-") : a->text());
    }
    return out;
}

}  // namespace

// ---- The menu tree.

TEST_F(MenusTest, MenuTreeHasEveryCaptionIndexAndSeparator)
{
    startMain();
    frmMain& w = *main;
    // Only indices 0 to 6 here; the top array has no index 7, checked next, and Help sits at 8.
    EXPECT_EQ(captions(w.mnumain, 7), QStringList({"&File", "&Edit", "&Settings", "&Reports", "F&eatures",
                                                   "Re&ferences", "&Federal Register"}));
    EXPECT_FALSE(w.mnumain.contains(7));
    EXPECT_EQ(w.mnumain(8)->text(), "&Help");
    // The bar shows them in index order.
    const QList<QAction*> bar = w.menuBar->actions();
    // Eight actions, indices 0 to 6 and 8, so bar position 7 holds array index 8: the position and
    // the index part after the gap.
    ASSERT_EQ(bar.size(), 8);
    EXPECT_EQ(bar[6], w.mnumain(6));
    EXPECT_EQ(bar[7], w.mnumain(8));

    // Thirteen entries with separators at 3, 9 and 11; Exit is item 12 and Delete / Rename Session
    // item 5, which later tests trigger.
    EXPECT_EQ(captions(w.mnufile, 13),
              QStringList({"Import User Defined Fees (S1-S5)", "Import User Defined Frequencies (Freq1 - Freq5)",
                           "Update S1-S5 and Freq1-Freq5 from a Prior Year's version of KELVA Morvex", "-", "Export",
                           "Delete / Rename Session", "National Access Table Export Wizard", "WLT Export Wizard",
                           "Zuzizavoz Export Wizard", "-", "Backup/Restore", "-", "Exit"}));
    // Items 4 and 6 are not commands but open the Export and wizard submenus.
    EXPECT_EQ(w.mnufile(4)->menu(), w.mnuFileExportMenu);
    EXPECT_EQ(w.mnufile(6)->menu(), w.mnuFileWizardMenu);
    EXPECT_EQ(w.mnuFileWizardMenu->actions(),
              QList<QAction*>({w.mnu_WizExport, w.mnuExportWizBeta, w.mnu_KELVAExportUtility}));
    EXPECT_EQ(w.mnu_WizExport->text(), "Table Export Wizard");
    EXPECT_EQ(w.mnuExportWizBeta->text(), "Table Export Wizard (Beta)");
    EXPECT_EQ(w.mnu_KELVAExportUtility->text(), "KELVA Lookup Utility");
    // The session switch names the session in Export item 0.
    EXPECT_EQ(captions(w.mnuFileExport, 9),
              QStringList({"KELVA Session: Sample", "DMEPOS Codes", "Lab Fees", "J-Codes", "ASC Codes", "DRG Codes",
                           "Localities", "Zip Codes", "OPPS Export"}));

    EXPECT_EQ(captions(w.mnuEdit, 3), QStringList({"&Find (key word or code)", "-", "Toggle View Tagged Only"}));
    EXPECT_EQ(captions(w.mnuSettings, 5), QStringList({"Main Grid and Screen Settings", "KELVA Settings", "-",
                                                       "Code Tagging", "Clear All Tagged Items"}));
    EXPECT_FALSE(w.mnuSettings(0)->isChecked());
    EXPECT_EQ(w.mnuSaveTagList->text(), "Save/Load Tagged List");
    // Save/Load Tagged List is the last action of the Settings menu yet stays outside the
    // five-item mnuSettings array.
    EXPECT_EQ(w.mnumainMenu(2)->actions().last(), w.mnuSaveTagList);

    // Seventeen entries: the 13 preselected reports, a separator, Custom Fee Reports at 14, a
    // separator, and the analysis reports at 16.
    const QStringList reports = captions(w.mnuReports, 17);
    EXPECT_EQ(reports.mid(0, 13), menudata::preselectedReportCaptions());
    EXPECT_EQ(reports.mid(13), QStringList({"-", "Custom Fee Reports", "-", "Utilization/Frequency Analysis Reports"}));
    EXPECT_EQ(reports[0], "1. Code, Mod, Description, Total Non Facility KELVA Units, Non Facility Participating Fee");
    EXPECT_EQ(reports[6], "7. Code, Mod, User Schedules S1, S2, S3, S4, and S5");
    EXPECT_EQ(reports[12], "13. Code, Mod, Total Facility KELVA Units, Facility Limiting Fee");

    EXPECT_EQ(captions(w.mnuSpecial, 2), QStringList({"Utilization/Frequency Analysis", "Fee Manager"}));
    EXPECT_EQ(captions(w.mnuReferences, 4), QStringList({"Medicare Carriers", "State Insurance Commisioners",
                                                         "State License Departments", "State Workers Compensation"}));
    EXPECT_EQ(captions(w.mnuhelp, 6),
              QStringList({"Help Topics", "Help Index", "Ordering Updates", "Disclaimer", "&Upgrades", "About"}));
    // Help Index keeps index 1, so later Help items keep their indices, but it is hidden.
    EXPECT_FALSE(w.mnuhelp(1)->isVisible());
    EXPECT_EQ(w.mnuhelp(4)->menu(), w.mnuUpgradesMenu);
    // The Upgrades array starts at index 1.
    EXPECT_FALSE(w.mnuupgrades.contains(0));
    EXPECT_EQ(w.mnuupgrades(1)->text(), "Data Upgrade");
    EXPECT_EQ(w.mnuupgrades(2)->text(), "Gap Code Update");
}

TEST_F(MenusTest, OppsAndFamilyViewsEnableWhatTheViewSwitchSays)
{
    startMain();
    // View 1 is "KELVA OPPS": its OPPS export and Fee Manager are on, the session switch, the
    // analysis item and the analysis reports off.
    choose(1);
    EXPECT_TRUE(main->mnuFileExport(8)->isEnabled());
    EXPECT_FALSE(main->mnuFileExport(0)->isEnabled());
    EXPECT_TRUE(main->mnumain(1)->isEnabled());
    EXPECT_FALSE(main->mnuSpecial(0)->isEnabled());
    EXPECT_TRUE(main->mnuSpecial(1)->isEnabled());
    EXPECT_FALSE(main->mnuReports(16)->isEnabled());
    // View 2 is "DMEPOS": Edit, Settings, Reports and Features go off, References stays on, and
    // the DMEPOS export replaces the OPPS one.
    choose(2);
    for (int i : {1, 2, 3, 4})
        EXPECT_FALSE(main->mnumain(i)->isEnabled()) << i;
    EXPECT_TRUE(main->mnumain(5)->isEnabled());
    EXPECT_TRUE(main->mnuFileExport(1)->isEnabled());
    EXPECT_FALSE(main->mnuFileExport(8)->isEnabled());
    // "Help Index" stays hidden whatever the view.
    EXPECT_FALSE(main->mnuhelp(1)->isVisible());
}

// ---- Data handed over by the menus.

TEST(MenuDataTest, ExportSettingsAreTheExportMenusTable)
{
    // One row for each export item, in item order; window is the window the item opens and option2
    // is -1 for OPPS, which has no such option.
    struct Row {
        const char* window;
        const char* caption;
        const char* all;
        const char* tagged;  // nullptr: hidden
        bool selectAll;
        const char* first;
        int option2;
    };
    const Row rows[] = {
        {"frmExportOther", "DMEPOS Export", "All DMEPOS Codes", "Tagged DMEPOS Codes", false,
         "DMEPOS export allows two file formats: CSV and Microsoft Access", 0},
        {"frmExportOther", "Lab Fees Export", "All Lab Fees Codes", "Tagged Lab Fees Codes", false,
         "Lab Fees export allows two file formats: CSV and Microsoft Access", 1},
        {"frmExportOther", "J-Codes Export", "All J-Codes", "Tagged J-Codes", false,
         "J-Codes export allows two file formats: CSV and Microsoft Access", 2},
        {"frmExportOther", "ASC Codes Export", "All ASC Codes", "Tagged ASC Codes", false,
         "ASC export allows two file formats: CSV and Microsoft Access", 3},
        {"frmExportOther", "DRG Export", "All DRG Codes", "Tagged DRG Codes", false,
         "DRG export allows two file formats: CSV and Microsoft Access", 4},
        {"frmExportOther", "Locality Export", "All Locality Codes", nullptr, true,
         "Locality export allows two file formats: CSV and Microsoft Access", 5},
        {"frmExportOther", "Zip Codes Export", "All Zip Codes", nullptr, true,
         "Zip Codes export allows two file formats: CSV and Microsoft Access", 6},
        {"frmExportOPPS", "OPPS Export", "All codes", "Tagged Codes Only", true,
         "OPPS export allows two file formats: CSV and Microsoft Access", -1},
    };
    // Two carriage returns join the two paragraphs of each note.
    const QString cr2 = QString(QChar(13)) + QChar(13);
    // Export item i uses rows[i - 1]; item 0 is the session switch and has no setting, and 9 is
    // past the end.
    for (int i = 1; i <= 8; ++i) {
        SCOPED_TRACE(i);
        const Row& r = rows[i - 1];
        const exportmenu::Setting* s = exportmenu::setting(i);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->index, i);
        EXPECT_STREQ(s->window, r.window);
        EXPECT_EQ(s->caption, r.caption);
        EXPECT_EQ(s->allCaption, r.all);
        EXPECT_EQ(s->selectAll, r.selectAll);
        EXPECT_EQ(s->tagged == exportmenu::TaggedChoice::Shown, r.tagged != nullptr);
        EXPECT_EQ(s->taggedCaption, r.tagged ? QString(r.tagged) : QString());
        // J-Codes, item 3, is the one note whose second paragraph lacks "the".
        const QString second = i == 3 ? "For Microsoft Excel spreadsheets use CSV format."
                                      : "For Microsoft Excel spreadsheets use the CSV format.";
        EXPECT_EQ(s->note, r.first + cr2 + second);
        EXPECT_EQ(s->option2, r.option2);
    }
    EXPECT_EQ(exportmenu::setting(0), nullptr);
    EXPECT_EQ(exportmenu::setting(9), nullptr);
}

TEST(MenuDataTest, PreselectedReportsHandOverTheirItemsInOrder)
{
    // One item list per preselected report, report 1 first; for example report 7 hands over items
    // 0, 12, 13, 14, 15 and 16.
    const std::vector<std::vector<int>> items = {
        {0, 1, 8, 2}, {0, 1, 8, 3}, {0, 1, 8, 4}, {0, 1, 9, 5}, {0, 1, 9, 6}, {0, 1, 9, 7}, {0, 12, 13, 14, 15, 16},
        {0, 8, 2},    {0, 8, 3},    {0, 8, 4},    {0, 9, 5},    {0, 9, 6},    {0, 9, 7}};
    const auto& layouts = reports::preselectedLayouts();
    ASSERT_EQ(layouts.size(), items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        // Report numbers are 1-based, so layouts[0] is report 1.
        EXPECT_EQ(layouts[i].number, int(i) + 1);
        EXPECT_EQ(layouts[i].items, items[i]) << i;
    }
    EXPECT_EQ(menudata::preselectedReportCaptions().size(), 13);
}

TEST(MenuDataTest, HelpTopicsOfTheHelpAndReferencesMenus)
{
    using menudata::HelpMenu;
    // Each case maps a menu and item index to a help file and context number; the hidden Help
    // Index, item 1, still has its topic, 10.
    const struct {
        HelpMenu menu;
        int index;
        const char* file;
        int context;
    } cases[] = {{HelpMenu::Help, 0, "morvex.chm", 20},      {HelpMenu::Help, 1, "morvex.chm", 10},
                 {HelpMenu::Help, 2, "morvex.chm", 420},     {HelpMenu::Help, 3, "morvex.chm", 900},
                 {HelpMenu::References, 0, "refer.chm", 40}, {HelpMenu::References, 1, "refer.chm", 20},
                 {HelpMenu::References, 2, "refer.chm", 10}, {HelpMenu::References, 3, "refer.chm", 30}};
    for (const auto& c : cases) {
        const auto t = menudata::helpTopic(c.menu, c.index);
        ASSERT_TRUE(t.has_value());
        EXPECT_EQ(t->file, c.file);
        EXPECT_EQ(t->context, c.context);
    }
    // Item 4 opens the Upgrades submenu and so has no topic; an index below 0 has none either.
    EXPECT_FALSE(menudata::helpTopic(HelpMenu::Help, 4));
    EXPECT_FALSE(menudata::helpTopic(HelpMenu::References, -1));
}

// ---- Commands.

TEST_F(MenusTest, HelpItemsOpenTheirTopicsThroughTheSeam)
{
    startMain();
    // Help item 1 is hidden and left out, so the seam records 3 + 4 = 7 calls in trigger order.
    for (int i : {0, 2, 3})
        main->mnuhelp(i)->trigger();
    for (int i : {0, 1, 2, 3})
        main->mnuReferences(i)->trigger();
    const auto calls = seam.calls("Help");
    ASSERT_EQ(calls.size(), 7u);
    const std::pair<const char*, int> expected[] = {{"morvex.chm", 20}, {"morvex.chm", 420}, {"morvex.chm", 900},
                                                    {"refer.chm", 40},  {"refer.chm", 20},   {"refer.chm", 10},
                                                    {"refer.chm", 30}};
    for (size_t i = 0; i < calls.size(); ++i) {
        // The file arrives as a path under the program folder and the context arrives in the
        // call's flags.
        EXPECT_EQ(calls[i].text, programPath(expected[i].first));
        EXPECT_EQ(calls[i].flags, expected[i].second);
    }
    // HelpFile is left at the file of the last topic opened, the references file.
    EXPECT_EQ(g().HelpFile, programPath("refer.chm"));
}

TEST_F(MenusTest, PreselectedReportsAndTheCustomReportOpenAFreshReportBuilder)
{
    startMain();
    // Reads the texts of the report builder's list 4, where the handed-over item numbers appear as
    // strings.
    auto lst4 = [](frmReportz& r) {
        QStringList out;
        for (int i = 0; i < r.lst(4)->count(); ++i)
            out << r.lst(4)->item(i)->text();
        return out;
    };
    QStringList first, seventh, custom;
    QString frame;
    // Each onModal call replaces the handler, so each trigger below meets its own handler.
    seam.onModal<frmReportz>([&](frmReportz& r) {
        first = lst4(r);
        frame = r.Frame3->title();
        r.Unload();
    });
    main->mnuReports(0)->trigger();
    seam.onModal<frmReportz>([&](frmReportz& r) {
        seventh = lst4(r);
        r.Hide();  // left loaded: the next item unloads it first
    });
    main->mnuReports(6)->trigger();
    seam.onModal<frmReportz>([&](frmReportz& r) {
        custom = lst4(r);
        r.Unload();
    });
    main->mnuReports(14)->trigger();
    EXPECT_EQ(frame, "Preselected Report #1");
    EXPECT_EQ(first, QStringList({"0", "1", "8", "2"}));
    EXPECT_EQ(seventh, QStringList({"0", "12", "13", "14", "15", "16"}));
    // The custom report meets an empty list, not report 7's items, which shows the hidden builder
    // was replaced by a fresh one.
    EXPECT_TRUE(custom.isEmpty());
}

TEST_F(MenusTest, ToggleViewTaggedOnlyBothWaysAndWithoutTaggedCodes)
{
    startMain();
    const qint64 all = rows();
    // With nothing tagged, the toggle only says so; the caption, the grid and the busy cursor stay
    // as they were.
    seam.expectMsgBox("There are no tagged codes.", vbOKOnly);
    main->mnuEdit(2)->trigger();  // nothing tagged
    EXPECT_EQ(seam.messages(), QStringList({"There are no tagged codes."}));
    EXPECT_EQ(main->ViewTaggedCaption(), "View Tagged");
    EXPECT_EQ(rows(), all);
    // The busy count is back at zero even on the early return without tagged codes.
    EXPECT_EQ(platform::busyCount(), 0);

    // With two codes tagged the toggle filters the grid to those two rows and flips the caption.
    tag("DATA0001", "CODEMOD IN ('99213', '99214')");
    main->mnuEdit(2)->trigger();
    EXPECT_EQ(main->ViewTaggedCaption(), "View All");
    EXPECT_EQ(rows(), 2);
    EXPECT_EQ(main->Data1.Recordset()["Tag"].Value().toString(), "+");
    // Moving to 99214 before toggling back checks that the current code survives the return to
    // every row.
    goToCode(*main, "99214");
    main->mnuEdit(2)->trigger();
    EXPECT_EQ(main->ViewTaggedCaption(), "View Tagged");
    EXPECT_EQ(rows(), all);
    EXPECT_EQ(main->CurrentCodemod(), "99214");
    EXPECT_EQ(platform::busyCount(), 0);
    // Only the first message was shown over the whole test.
    EXPECT_EQ(seam.messages().size(), 1);
}

TEST_F(MenusTest, ClearAllTaggedItems)
{
    const QString question =
        "Warning 'Clear All Tags' will permenantly remove all tagged codes from the main screen! Yes to Continue.";
    startMain();
    tag("DATA0001", "CODEMOD IN ('99213', '99214')");
    tag("DME", "rowid IN (SELECT rowid FROM DME LIMIT 3)");
    // More than five OPPS rows, so tagging five leaves some untagged and the count check below
    // means something.
    const qint64 opps = db().scalar("SELECT COUNT(*) FROM DATAOPPSVIEW").toLongLong();
    db().Execute("UPDATE DATAOPPSVIEW SET TAG = '+' WHERE rowid IN (SELECT rowid FROM DATAOPPSVIEW LIMIT 5)");
    ASSERT_GT(opps, 5);

    // No: nothing changes and nothing more is said.
    seam.expectMsgBox(question, vbYesNo | vbExclamation, vbNo);
    // Settings item 4 is Clear All Tagged Items.
    main->mnuSettings(4)->trigger();
    EXPECT_EQ(tagged("DATA0001"), 2);
    // Answering No shows only the question: no confirmation follows.
    EXPECT_EQ(seam.messages().size(), 1);
    EXPECT_EQ(platform::busyCount(), 0);

    // Yes in "KELVA OPPS": only the OPPS rows, of every carrier and locality.
    choose(1);
    seam.expectMsgBox(question, vbYesNo | vbExclamation, vbYes);
    seam.expectMsgBox("All tags have been cleared.", vbOKOnly);
    main->mnuSettings(4)->trigger();
    EXPECT_EQ(tagged("DATAOPPSVIEW"), 0);
    EXPECT_EQ(tagged("DATA0001"), 2);
    EXPECT_EQ(platform::busyCount(), 0);

    // Yes while the tagged codes are shown in "KELVA": the session's tags go, the family tables keep theirs,
    // and the grid goes back to every code.
    choose(0);
    // Sets the caption and filters the grid directly, reaching the tagged-only state without the
    // toggle.
    main->setViewTaggedCaption("View All");
    main->ViewTagRecs();
    ASSERT_EQ(rows(), 2);
    seam.expectMsgBox(question, vbYesNo | vbExclamation, vbYes);
    seam.expectMsgBox("All tags have been cleared.", vbOKOnly);
    main->mnuSettings(4)->trigger();
    EXPECT_EQ(tagged("DATA0001"), 0);
    // The DME family table keeps its three tags; only the session table was cleared in this view.
    EXPECT_EQ(tagged("DME"), 3);
    EXPECT_EQ(main->ViewTaggedCaption(), "View Tagged");
    EXPECT_GT(rows(), 2);
    // Back in every-code view, txt(0) shows again.
    EXPECT_TRUE(main->txt(0)->isVisibleTo(main));
    EXPECT_EQ(platform::busyCount(), 0);
}

TEST_F(MenusTest, OpeningAMenuClearsTheGridClickSoAMovedRowTogglesNoTag)
{
    startMain();
    for (int i : {0, 1, 2, 3, 4, 5, 8}) {
        // -1 marks the field so the test can see aboutToShow set it to 0.
        main->GridClickPending = -1;
        emit main->mnumainMenu(i)->aboutToShow();
        EXPECT_EQ(main->GridClickPending, 0) << i;
    }
    for (QMenu* sub : {main->mnuFileExportMenu, main->mnuFileWizardMenu, main->mnuUpgradesMenu}) {
        main->GridClickPending = -1;
        emit sub->aboutToShow();
        EXPECT_EQ(main->GridClickPending, 0);
    }
    // A command that moves the main grid while the Tag column is current toggles nothing.
    tag("DATA0001", "CODEMOD IN ('99213', '99214')");
    // Column 0 is the Tag column; a pending grid click there would toggle a tag when the row
    // moves.
    main->dbg->setCol(0);
    emit main->mnumainMenu(1)->aboutToShow();
    main->mnuEdit(2)->trigger();
    // Two toggles move the grid twice; the tag count stays 2 because opening the menu cleared the
    // pending click.
    main->mnuEdit(2)->trigger();
    EXPECT_EQ(tagged("DATA0001"), 2);
}

TEST_F(MenusTest, GapCodeUpdateWhenAlreadyMergedSaysSoAndTheProgramGoesOn)
{
    startMain();
    // Storing a gap date makes the Gap Code Update treat the gap table as already merged.
    main->Parms().store(db::ParmsRow::gapdate, QDateTime(QDate(2014, 3, 1), QTime()));
    seam.expectMsgBox("Gap table already updated", vbOKOnly);
    main->mnuupgrades(2)->trigger();
    EXPECT_FALSE(programEnded());
    EXPECT_TRUE(main->isLoaded());
}

TEST_F(MenusTest, ExitUnloadsEveryWindowAndEndsTheProgram)
{
    startMain();
    main->mnufile(5)->trigger();  // frmDropSession, modeless
    seam.expectMsgBox(
        "There are no current lists available. Click the Load Prior Year button or select the "
        "Create List Tab to continue.",
        vbOKOnly);
    main->mnuSaveTagList->trigger();  // frmListSave, modeless
    ASSERT_TRUE(loaded("frmDropSession"));
    ASSERT_TRUE(loaded("frmListSave"));
    // File item 12 is Exit; it must unload both modeless windows opened above and end the program.
    main->mnufile(12)->trigger();
    EXPECT_TRUE(programEnded());
    EXPECT_TRUE(platform::forms().loaded().empty());
    // The one message is the list-save note raised above; Exit itself shows none.
    EXPECT_EQ(seam.messages().size(), 1);
}

TEST_F(MenusTest, SessionWindowsOpenAsTheMenusSay)
{
    startMain();
    int gridSet = 0, kelva = 0, about = 0;
    // The comma operator counts the showing, then unloads the window so the next trigger starts
    // clean.
    seam.onModal<frmGridSet>([&](frmGridSet& f) { ++gridSet, f.Unload(); });
    seam.onModal<frmKelva>([&](frmKelva& f) { ++kelva, f.Unload(); });
    seam.onModal<frmAbout>([&](frmAbout& f) { ++about, f.Unload(); });
    main->mnuSettings(0)->trigger();
    main->mnuSettings(1)->trigger();
    main->mnuhelp(5)->trigger();
    EXPECT_EQ(gridSet + kelva + about, 3);
    main->mnufile(5)->trigger();
    EXPECT_TRUE(loaded("frmDropSession"));
    EXPECT_EQ(platform::busyCount(), 0);

    // A display-settings window the toolbar left open comes forward with its edits instead of going modal.
    main->Toolbar1Buttons(1)->trigger();
    frmGridSet* open = platform::forms().loadedOrNull<frmGridSet>();
    ASSERT_NE(open, nullptr);
    open->SText(0)->setText("Edited");
    // The menu item reuses that loaded window, so the same object and its unsaved text remain.
    main->mnuSettings(0)->trigger();
    EXPECT_EQ(platform::forms().loadedOrNull<frmGridSet>(), open);
    EXPECT_EQ(open->SText(0)->text(), "Edited");
}

TEST_F(MenusTest, CodeTaggingIsTheFreshPhysicianWindowWhateverTheView)
{
    startMain();
    // The OPPS view is chosen to show the tagging window opens the same way outside the default
    // view.
    choose(1);
    int shown = 0;
    seam.onModal<frmTag>([&](frmTag& f) { ++shown, f.Unload(); });
    main->mnuSettings(3)->trigger();
    EXPECT_EQ(shown, 1);
    // The window is unloaded after its handler, so the next opening starts fresh.
    EXPECT_FALSE(loaded("frmTag"));
}

TEST_F(MenusTest, TheFileMenuLowersTheBusyCursorAfterEveryItem)
{
    startMain();
    // Raises the busy count to 11 so the checks below show the File menu lowering it all the way
    // to zero.
    platform::SetBusyCursor(11);
    emit main->mnuFileExportMenu->aboutToShow();  // File item 4: a submenu
    EXPECT_EQ(platform::busyCount(), 0);
    main->mnufile(5)->trigger();
    EXPECT_EQ(platform::busyCount(), 0);
}

// Pictures of every menu in "KELVA", "KELVA OPPS" and "DMEPOS" and of the toolbar's tagged round trip, for a
// person to look at (run on a real display with --gtest_also_run_disabled_tests; KELVA_SHOTS names the folder).
TEST_F(MenusTest, DISABLED_MenuPictures)
{
    startMain();
    // Pictures go to the folder KELVA_SHOTS names, or to /tmp when it is unset.
    const QString out = qEnvironmentVariable("KELVA_SHOTS", "/tmp");
    main->show();
    main->resize(1000, 700);
    auto shoot = [&](QMenu* m, const QString& name) {
        // Events are processed after popup so the menu is laid out and painted before it is
        // grabbed.
        m->popup(main->mapToGlobal(QPoint(10, 30)));
        QApplication::processEvents();
        m->grab().save(out + "/" + name + ".png");
        m->hide();
    };
    const std::pair<int, const char*> views[] = {{0, "kelva"}, {1, "opps"}, {2, "dmepos"}};
    // Inside the loop tag names the view's picture prefix; after the loop it refers to the member
    // helper again.
    for (auto [view, tag] : views) {
        choose(view);
        // Index 7 is skipped because the top array has none; 8 is Help.
        for (int i : {0, 1, 2, 3, 4, 5, 8})
            shoot(main->mnumainMenu(i), QString("%1_menu%2").arg(tag).arg(i));
        shoot(main->mnuFileExportMenu, QString("%1_export").arg(tag));
        shoot(main->mnuFileWizardMenu, QString("%1_wizard").arg(tag));
        shoot(main->mnuUpgradesMenu, QString("%1_upgrades").arg(tag));
    }
    choose(0);
    tag("DATA0001", "CODEMOD IN ('99213', '99214', '99215')");
    // Toolbar button 3 toggles the tagged view, pictured once filtered and once back on every
    // code.
    main->Toolbar1Buttons(3)->trigger();
    QApplication::processEvents();
    main->grab().save(out + "/toolbar_tagged.png");
    main->Toolbar1Buttons(3)->trigger();
    QApplication::processEvents();
    main->grab().save(out + "/toolbar_all.png");
}
