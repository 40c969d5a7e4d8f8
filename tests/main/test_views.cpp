/*
 * Tests the main window's view switching from a started program on its first session. A table of
 * control states, with one string per control across the seven views, is checked after
 * parameterized switches between views. Other tests check that family views land on their first
 * row when first entered, that tagged displays end, and that the main grid requeries under the
 * busy cursor. They also cover the OPPS view's column lists and locality parameters, recovery
 * after a failed query, help topics, tag toggles and locate calls. choose() switches the view and
 * seam collects message boxes and help calls, so most tests end by expecting no messages and a
 * busy count of zero.
 */
#include "support/StartedProgram.h"

#include "db/feequery.h"
#include "platform/controls/BusyCursor.h"
#include "platform/controls/twips.h"
#include "platform/forms/controls.h"

#include <QSignalBlocker>
#include <functional>

namespace {

using enum testsupport::View;

// The started program on a completed first run ("Sample", Manhattan, DATA0001).
class ViewsTest : public StartedProgram {
protected:
    // The base setup must run first. The first session's record is kept in `first` for later
    // carrier and locality checks. CURUSEADJ is then set to -1 on every session row, since the
    // update has no WHERE clause.
    void SetUp() override
    {
        StartedProgram::SetUp();
        first = withFirstSession();
        db().Execute("UPDATE SESSIONS SET CURUSEADJ = -1");
    }
    // Reads the current main-grid record's CODEMOD as text; key() does the same for any data
    // control and field name.
    QString mainCode() { return main->Data1.Recordset()["CODEMOD"].Value().toString(); }
    static QString key(platform::DataControl& data, const char* field)
    {
        return data.Recordset()[field].Value().toString();
    }
};

// ---- Control states of every view, as the table of states per view gives them.

// One control (or group) of the table: its state per view 0..6 ('1' on, '0' off, 'k' kept as the previous
// view left it, '-' not looked at: it lies in a hidden frame), how to read it and how to set it.
struct StateRow {
    // perView holds seven characters, one per view number, so perView[2] is the DMEPOS cell.
    const char* name;
    const char* perView;
    // get may add its own expectations while it reads, so a mismatch inside a group shows up as a
    // separate failure.
    std::function<bool(frmMain&)> get;
    // Only called for 'k' cells, so rows without a 'k' may leave it null.
    std::function<void(frmMain&, bool)> set;
};

// The group reports the first action's state and expects every other action to match it, so "File
// 0, 1" fails if only one item changes. items must return at least one action because front() is
// read.
StateRow enabled(const char* name, const char* perView, std::function<std::vector<QAction*>(frmMain&)> items)
{
    return {name, perView,
            [items](frmMain& f) {
                const auto a = items(f);
                const bool on = a.front()->isEnabled();
                for (QAction* x : a)
                    EXPECT_EQ(x->isEnabled(), on) << x->text().toStdString();
                return on;
            },
            [items](frmMain& f, bool on) {
                for (QAction* x : items(f))
                    x->setEnabled(on);
            }};
}

// isVisibleTo(&f) judges visibility against the form, so the state holds even while the window
// itself is not on screen.
StateRow shown(const char* name, const char* perView, std::function<QWidget*(frmMain&)> control)
{
    return {name, perView, [control](frmMain& f) { return control(f)->isVisibleTo(&f); },
            [control](frmMain& f, bool on) { control(f)->setVisible(on); }};
}

// Built fresh on each call; the test keeps one copy so its `before` vector lines up with the rows
// by index.
std::vector<StateRow> stateTable()
{
    using A = std::vector<QAction*>;
    return {
        enabled("File 0, 1", "1000000",
                [](frmMain& f) {
                    return A{f.mnufile(0), f.mnufile(1)};
                }),
        enabled("File 3, 4", "1111111",
                [](frmMain& f) {
                    return A{f.mnufile(3), f.mnufile(4)};
                }),
        enabled("File 5, 6", "1000000",
                [](frmMain& f) {
                    return A{f.mnufile(5), f.mnufile(6)};
                }),
        enabled("File 7, 8", "10kkkkk",
                [](frmMain& f) {
                    return A{f.mnufile(7), f.mnufile(8)};
                }),
        enabled("Export 0", "1000000", [](frmMain& f) { return A{f.mnuFileExport(0)}; }),
        enabled("Export 1", "0010000", [](frmMain& f) { return A{f.mnuFileExport(1)}; }),
        enabled("Export 2", "0001000", [](frmMain& f) { return A{f.mnuFileExport(2)}; }),
        enabled("Export 3", "0000100", [](frmMain& f) { return A{f.mnuFileExport(3)}; }),
        enabled("Export 4", "0000010", [](frmMain& f) { return A{f.mnuFileExport(4)}; }),
        enabled("Export 5", "0000001", [](frmMain& f) { return A{f.mnuFileExport(5)}; }),
        enabled("Export 6, 7", "1100000",
                [](frmMain& f) {
                    return A{f.mnuFileExport(6), f.mnuFileExport(7)};
                }),
        enabled("Export 8", "0100000", [](frmMain& f) { return A{f.mnuFileExport(8)}; }),
        enabled("Save/Load Tagged List", "1000000", [](frmMain& f) { return A{f.mnuSaveTagList}; }),
        enabled("Edit, Settings, Reports, Features", "1100000",
                [](frmMain& f) {
                    return A{f.mnumain(1), f.mnumain(2), f.mnumain(3), f.mnumain(4)};
                }),
        enabled("References", "1111111", [](frmMain& f) { return A{f.mnumain(5)}; }),
        enabled("Utilization/Frequency Analysis", "1000000", [](frmMain& f) { return A{f.mnuSpecial(0)}; }),
        enabled("Fee Manager", "1100000", [](frmMain& f) { return A{f.mnuSpecial(1)}; }),
        enabled("Main Grid and Screen Settings", "10kkkkk", [](frmMain& f) { return A{f.mnuSettings(0)}; }),
        // View 0 turns the analysis reports on (left open by the table).
        enabled("Utilization/Frequency Analysis Reports", "10kkkkk", [](frmMain& f) { return A{f.mnuReports(16)}; }),
        enabled("toolbar 1", "1000010", [](frmMain& f) { return A{f.Toolbar1Buttons(1)}; }),
        enabled("toolbar 2", "1100000", [](frmMain& f) { return A{f.Toolbar1Buttons(2)}; }),
        enabled("toolbar 7", "1000000", [](frmMain& f) { return A{f.Toolbar1Buttons(7)}; }),
        enabled("toolbar 8", "1111111", [](frmMain& f) { return A{f.Toolbar1Buttons(8)}; }),
        {"Combo1 enabled", "1000000", [](frmMain& f) { return f.Combo1->isEnabled(); },
         [](frmMain& f, bool on) { f.Combo1->setEnabled(on); }},
        shown("Combo1 shown", "1111111", [](frmMain& f) { return f.Combo1; }),
        shown("Frame4", "1100000", [](frmMain& f) { return f.Frame4; }),
        shown("Command2", "1100000", [](frmMain& f) { return f.Command2; }),
        shown("Frame6", "0011100", [](frmMain& f) { return f.Frame6; }),
        shown("Combo3", "--111--", [](frmMain& f) { return f.Combo3; }),
        shown("Command5", "--00100", [](frmMain& f) { return f.Command5; }),
        shown("ASCFrame", "0000010", [](frmMain& f) { return f.ASCFrame; }),
        shown("DRGFrame", "0000001", [](frmMain& f) { return f.DRGFrame; }),
        shown("CodeDetailFrame", "1111000", [](frmMain& f) { return f.CodeDetailFrame; }),
        shown("btnMore", "1101---", [](frmMain& f) { return f.btnMore; }),
        {"OPPS fee labels", "1100---",
         [](frmMain& f) {
             // Captions 20 and 21 are enabled and data labels 19 and 20 are visible together, so
             // one boolean stands for all four; with no 'k' cell the setter is null.
             const bool on = f.lbldetail(20)->isEnabled();
             EXPECT_EQ(f.lbldetail(21)->isEnabled(), on);
             EXPECT_EQ(f.lblData(19)->isVisibleTo(&f), on);
             EXPECT_EQ(f.lblData(20)->isVisibleTo(&f), on);
             return on;
         },
         nullptr},
        // In the physician views the current row's OPPS cap indicator enables it again (the row's own handling).
        {"OPPS Cap caption", "--00---", [](frmMain& f) { return f.lbldetail(17)->isEnabled(); }, nullptr},
        shown("Frame8", "0000100", [](frmMain& f) { return f.Frame8; }),
    };
}

// View numbers as used to index perView, the grid list and the caption list.
struct SwitchCase {
    int from;
    int to;
};

class ViewStatesTest : public ViewsTest, public ::testing::WithParamInterface<SwitchCase> {};

// Each case switches to `from`, flips the kept cells, switches to `to`, and then compares every
// looked-at cell.
TEST_P(ViewStatesTest, EveryControlHasTheStateOfTheView)
{
    startMain();
    const SwitchCase c = GetParam();
    choose(c.from);
    // Every "kept" cell is turned the other way first: the switch must leave it so.
    const std::vector<StateRow> table = stateTable();
    // One entry per table row: the flipped state for 'k' cells, false otherwise and never read.
    std::vector<bool> before;
    for (const StateRow& row : table) {
        bool state = false;
        // For example, "File 7, 8" is "10kkkkk", so for to = 2 its enabled state is read, inverted
        // and written back. After the switch it must still be the inverted value, which shows the
        // switch left it alone.
        if (row.perView[c.to] == 'k') {
            state = !row.get(*main);
            row.set(*main, state);
        }
        before.push_back(state);
    }

    choose(c.to);
    EXPECT_TRUE(seam.messages().isEmpty()) << seam.messages().join('|').toStdString();
    for (size_t i = 0; i < table.size(); ++i) {
        const char want = table[i].perView[c.to];
        if (want == '-')
            continue;
        // A 'k' cell expects the flipped state; otherwise '1' means on and '0' off.
        const bool expected = want == 'k' ? bool(before[i]) : want == '1';
        EXPECT_EQ(table[i].get(*main), expected) << table[i].name;
    }

    // Indexed by view, so views 0 and 1 both show dbg. The loop below lists dbg once and expects
    // exactly the target's grid to be visible.
    platform::DBGrid* grids[] = {main->dbg,     main->dbg,     main->DBGrid1, main->DBGrid2,
                                 main->DBGrid3, main->DBGrid4, main->DBGrid5};
    for (platform::DBGrid* g : {main->dbg, main->DBGrid1, main->DBGrid2, main->DBGrid3, main->DBGrid4, main->DBGrid5})
        EXPECT_EQ(g->isVisibleTo(main), g == grids[c.to]) << g->objectName().toStdString();
    // The shared scroll bar takes the height of whichever grid is shown.
    EXPECT_EQ(main->dbgscroll->height(), grids[c.to]->height());
    EXPECT_EQ(main->ViewTaggedCaption(), "View Tagged");

    // Only views 2 to 4 use Frame6, each with its own title. There the help button offset from
    // Dmepos is the only one visible, so to = 3 shows button 1.
    const char* captions[] = {
        nullptr, nullptr, "DMEPOS State Selection", "Lab Fee State Selection", "J-Code State Selection",
        nullptr, nullptr};
    if (captions[c.to]) {
        EXPECT_EQ(main->Frame6->title(), captions[c.to]);
        for (int i = 0; i <= 2; ++i)
            EXPECT_EQ(main->btnSpecialHelp(i)->isVisibleTo(main->Frame6), i == c.to - Dmepos) << i;
    }
    // Twips for views 0 to 3, compared after platform::tw conversion; the DMEPOS view widens the
    // detail frame.
    const int widths[] = {3105, 3105, 11500, 3105};
    if (c.to <= LabFees) {
        EXPECT_EQ(main->CodeDetailFrame->width(), platform::tw(widths[c.to]));
    }
    // Views 0, 1 and 3 must show the button reset to its collapsed caption.
    if (c.to <= KelvaOpps || c.to == LabFees) {
        EXPECT_EQ(main->btnMore->text(), "More >>");
    }
    // A nonzero count would mean a busy cursor taken during the switch was never released.
    EXPECT_EQ(platform::busyCount(), 0);
}

// Each of the seven targets gets two cases: one from Kelva, including Kelva to Kelva, and one from
// Dmepos. Dmepos is replaced by LabFees when the target is Dmepos itself, giving 14 cases.
std::vector<SwitchCase> switchCases()
{
    std::vector<SwitchCase> cases;
    for (int to = 0; to < 7; ++to) {
        cases.push_back({Kelva, to});
        cases.push_back({to == Dmepos ? LabFees : Dmepos, to});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Views, ViewStatesTest, ::testing::ValuesIn(switchCases()),
                         [](const ::testing::TestParamInfo<SwitchCase>& info) {
                             // Names such as "From2To5" identify the failing switch.
                             return "From" + std::to_string(info.param.from) + "To" + std::to_string(info.param.to);
                         });

// ---- The family grids on their first entry.

struct FirstEntryCase {
    int view;
    // Chooses which end of the physician list the code box holds before the switch.
    bool lastPhysicianCode;  // else the physician list's first code
};

class FirstEntryTest : public ViewsTest, public ::testing::WithParamInterface<FirstEntryCase> {};

// A family view entered for the first time stands on its first row, whatever physician code the code box held:
// one that sorts before every row of the physician list or after them, none of them a code of the family. The
// shared scroll bar shows that row.
TEST_P(FirstEntryTest, AFamilyViewEnteredFirstStandsOnItsFirstRow)
{
    // The physician code is taken from the first or last row and gone to, so the family view
    // starts from a code that is neither its own nor in its sort range at the same end.
    const FirstEntryCase c = GetParam();
    startMain();
    dao::Recordset& physician = main->Data1.Recordset();
    if (c.lastPhysicianCode)
        physician.MoveLast();
    else
        physician.MoveFirst();
    const QString code = mainCode();
    goToCode(*main, code);
    // Checked before the switch, so the later zero comes from entering the family view.
    ASSERT_EQ(main->dbgscroll->Value(), physician.AbsolutePosition());

    choose(c.view);
    const views::ViewRow& row = views::kViews[std::size_t(c.view)];
    // The view row's member pointer selects the family's data control on the main form.
    dao::Recordset& family = (main->*row.data).Recordset();
    const QString key = QString::fromLatin1(db::family(row.family).keyColumn);
    // The test's premise: the family table holds no row with the physician code. Otherwise
    // standing on row 0 would prove nothing.
    ASSERT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?")
                              .arg(QString::fromLatin1(db::family(row.family).table), key),
                          {code})
                  .toLongLong(),
              0)
        << "a code the family lacks";
    EXPECT_EQ(family.AbsolutePosition(), 0) << qPrintable(family[key].Value().toString());
    EXPECT_EQ(main->dbgscroll->Value(), 0);
    EXPECT_TRUE(seam.messages().isEmpty()) << seam.messages().join('|').toStdString();
}

std::vector<FirstEntryCase> firstEntryCases()
{
    std::vector<FirstEntryCase> cases;
    // Views Dmepos to DrgCodes, each with the first and the last physician code, give ten cases.
    for (int view = Dmepos; view <= DrgCodes; ++view)
        for (bool last : {false, true})
            cases.push_back({view, last});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Views, FirstEntryTest, ::testing::ValuesIn(firstEntryCases()),
                         [](const ::testing::TestParamInfo<FirstEntryCase>& info) {
                             return "View" + std::to_string(info.param.view) +
                                    (info.param.lastPhysicianCode ? "AfterTheLastCode" : "AfterTheFirstCode");
                         });

// ---- The frame's steps.

TEST_F(ViewsTest, FamilyViewWhileTaggedCodesAreShownRequeriesTheMainGridUnderTheBusyCursor)
{
    // One tagged code, 99213, and a tagged display showing only it (record count 1) set up the
    // state the switch must end.
    db().Execute("UPDATE DATA0001 SET TAG = '+' WHERE CODEMOD = '99213'");
    startMain();
    main->setViewTaggedCaption("View All");
    main->ViewTagRecs();
    ASSERT_EQ(main->Data1.Recordset().RecordCount(), 1);
    // Keeps the highest busy count seen at any Data1 refresh; at least 1 means the requery ran
    // while the busy cursor was up.
    int busyDuringQuery = 0;
    QObject::connect(&main->Data1, &platform::DataControl::refreshed,
                     [&] { busyDuringQuery = std::max(busyDuringQuery, platform::busyCount()); });

    choose(LabFees);
    EXPECT_TRUE(seam.messages().isEmpty()) << seam.messages().join('|').toStdString();
    EXPECT_GT(main->Data1.Recordset().RecordCount(), 1);
    EXPECT_EQ(main->ViewTaggedCaption(), "View Tagged");
    // The main grid's remembered code survives the requery back to all rows.
    EXPECT_EQ(main->strMainGridCode, "99213");
    EXPECT_GE(busyDuringQuery, 1);
    EXPECT_EQ(platform::busyCount(), 0);
    EXPECT_TRUE(main->DBGrid2->isVisibleTo(main));
}

TEST_F(ViewsTest, KelvaWhileTaggedCodesAreShownEndsTheTaggedDisplay)
{
    // The same tagged display, left for the Kelva view instead of a family view.
    db().Execute("UPDATE DATA0001 SET TAG = '+' WHERE CODEMOD = '99213'");
    startMain();
    main->setViewTaggedCaption("View All");
    main->ViewTagRecs();
    choose(Kelva);
    EXPECT_TRUE(seam.messages().isEmpty());
    EXPECT_GT(main->Data1.Recordset().RecordCount(), 1);
    EXPECT_EQ(main->ViewTaggedCaption(), "View Tagged");
    EXPECT_EQ(platform::busyCount(), 0);
}

TEST_F(ViewsTest, FamilyViewReturnsToTheCodeItShowedWhenLeft)
{
    // The lab view is left on its middle row, and the hidden lab recordset is moved to the first
    // row meanwhile. Re-entering must go back to the code shown when the view was left.
    startMain();
    choose(LabFees);
    dao::Recordset& lab = main->Data6.Recordset();
    lab.MoveFirst();
    const QString firstCode = key(main->Data6, "HCPCS");
    // For 40 lab rows this is position 20, which the next assert requires to differ from the first
    // code.
    lab.setAbsolutePosition(lab.RecordCount() / 2);
    const QString code = key(main->Data6, "HCPCS");
    ASSERT_NE(code, firstCode);

    choose(JCodes);
    lab.MoveFirst();
    choose(LabFees);
    EXPECT_EQ(key(main->Data6, "HCPCS"), code);
    EXPECT_EQ(main->strViewCodeLab, code);
    EXPECT_EQ(main->strCurCodeLab, code);
    EXPECT_TRUE(seam.messages().isEmpty());
}

// Entering a family view again re-queries the hidden main grid, which moves to other physician codes on
// the way: none of them is looked up in the family's table.
TEST_F(ViewsTest, FamilyViewsEnteredAgainShowNoMessage)
{
    // Repeated entries into family views, then a tagged display in Kelva, then ASC must raise no
    // messages. The code box must then hold the ASC view's exchanged code.
    db().Execute("UPDATE DATA0001 SET TAG = '+' WHERE CODEMOD = '99213'");
    startMain();
    for (int view : {Dmepos, AscCodes, Dmepos, LabFees, AscCodes, DrgCodes, Dmepos})
        choose(view);
    choose(Kelva);
    main->setViewTaggedCaption("View All");
    main->ViewTagRecs();
    choose(AscCodes);
    EXPECT_TRUE(seam.messages().isEmpty()) << seam.messages().join('|').toStdString();
    EXPECT_EQ(main->Text1(0)->text(), main->strExchangeCodeASC);
}

TEST_F(ViewsTest, PhysicianViewGetsBackItsCodeAfterAFamilyView)
{
    startMain();
    goToCode(*main, "99213");
    choose(Dmepos);
    // A family code typed into the shared code box while the DMEPOS view is shown.
    platform::setText(main->Text1(0), "E0100");
    {
        // The hidden main grid moves away from the code; the boxes it writes are not looked up here.
        const QSignalBlocker quietCode(main->Text1(0));
        const QSignalBlocker quietFee(main->Text1(1));
        main->Data1.Recordset().MoveFirst();
    }
    // Kelva must restore 99213 in both the code box and the main recordset's current row.
    choose(Kelva);
    EXPECT_EQ(main->Text1(0)->text().trimmed(), "99213");
    EXPECT_EQ(mainCode(), "99213");
    EXPECT_TRUE(seam.messages().isEmpty());
}

TEST_F(ViewsTest, OppsViewShowsTheDefaultRowsColumnsAndStoresNothing)
{
    // "Default" stored after the session; its list shows column 2 and hides 3, the session's the other way.
    dao::Database d = db();
    // Sixty-one "true" entries each; the default list hides column 3 and the session's list hides
    // column 2, so each visible column shows which list is in force.
    QStringList defaults(61, "true"), own(61, "true");
    defaults[3] = "false";
    own[2] = "false";
    d.Execute("UPDATE SESSIONS SET COLVS = ? WHERE Session = 'Default'", {defaults.join(',')});
    d.Execute("UPDATE SESSIONS SET COLVS = ? WHERE Session = 'Sample'", {own.join(',')});
    // The session rows are copied out and reinserted sorted on Session = 'Default', false before
    // true, so Default gets the later rowid. The assert confirms Sample comes first, so picking
    // the first row cannot pass the test.
    d.Execute("CREATE TEMP TABLE s AS SELECT * FROM SESSIONS");
    d.Execute("DELETE FROM SESSIONS");
    d.Execute("INSERT INTO SESSIONS SELECT * FROM s ORDER BY Session = 'Default'");
    ASSERT_EQ(d.scalar("SELECT Session FROM SESSIONS ORDER BY rowid").toString(), "Sample");
    startMain();
    auto visible = [&](int col) { return main->dbg->Columns(col).Visible(); };
    // Before OPPS the session's own list is in force.
    EXPECT_FALSE(visible(2));

    choose(KelvaOpps);
    EXPECT_TRUE(seam.messages().isEmpty()) << seam.messages().join('|').toStdString();
    EXPECT_TRUE(visible(2));
    EXPECT_FALSE(visible(3));
    // Laying out the grid again must keep the default list rather than reapply the session's.
    main->Recolumnize();  // as activation and resize lay it out
    EXPECT_TRUE(visible(2));
    EXPECT_FALSE(visible(3));
    // Neither stored list may change while the OPPS view shows the default one.
    EXPECT_EQ(db().scalar("SELECT COLVS FROM SESSIONS WHERE Session = 'Sample'").toString(), own.join(','));
    EXPECT_EQ(db().scalar("SELECT COLVS FROM SESSIONS WHERE Session = 'Default'").toString(), defaults.join(','));

    choose(Kelva);
    // Returning to Kelva brings back the session's own list.
    EXPECT_FALSE(visible(2));
    EXPECT_TRUE(visible(3));
}

TEST_F(ViewsTest, OppsViewWithoutADefaultListUsesTheSessionsOwn)
{
    QStringList own(61, "true");
    own[2] = "false";
    // With the default list NULL, the OPPS view keeps the session's list, so column 2 stays
    // hidden.
    db().Execute("UPDATE SESSIONS SET COLVS = NULL WHERE Session = 'Default'");
    db().Execute("UPDATE SESSIONS SET COLVS = ? WHERE Session = 'Sample'", {own.join(',')});
    startMain();
    choose(KelvaOpps);
    EXPECT_TRUE(seam.messages().isEmpty());
    EXPECT_FALSE(main->dbg->Columns(2).Visible());
}

TEST_F(ViewsTest, LocalityTextWithoutDashIsTheWholeDescription)
{
    // A locality text with no dash and emptied carrier and locality parameters. The OPPS view must
    // fill both from the first session's values and load rows.
    db().Execute("UPDATE SESSIONS SET GEOLOC = 'MANHATTAN' WHERE Session = 'Sample'");
    db().Execute("UPDATE PARMS_CL SET CARRIER = NULL, Loc = NULL");
    startMain();
    choose(KelvaOpps);
    EXPECT_EQ(parms("CARRIER").toString(), first.carrier);
    EXPECT_EQ(parms("Loc").toString(), first.loc);
    EXPECT_GT(main->Data1.Recordset().RecordCount(), 0);
}

TEST_F(ViewsTest, GpcisMatchingNoLocalityClearCarrierAndLocality)
{
    // Work GPCI set to a value no locality has: carrier and locality end NULL, the grid is empty
    // and no message is shown.
    db().Execute("UPDATE SESSIONS SET CURWORKGPCI = 9.999 WHERE Session = 'Sample'");
    startMain();
    choose(KelvaOpps);
    EXPECT_TRUE(seam.messages().isEmpty());
    EXPECT_TRUE(parms("CARRIER").isNull());
    EXPECT_TRUE(parms("Loc").isNull());
    EXPECT_EQ(main->Data1.Recordset().RecordCount(), 0);  // no other locality's capped fees
    EXPECT_EQ(platform::busyCount(), 0);
}

TEST_F(ViewsTest, SessionTableGoneShowsOneMessageAndLeavesTheWindowUsable)
{
    startMain();
    // Dropping the session table makes the Kelva requery fail. Exactly one message box with the
    // database error is expected, and a later LabFees switch must still show its grid and frame
    // without another message.
    main->Data1.Database().Execute("DROP TABLE DATA0001");
    seam.expectMsgBox("no such table: DATA0001", vbOKOnly);
    choose(Kelva);
    EXPECT_EQ(seam.messages().size(), 1);
    EXPECT_EQ(platform::busyCount(), 0);

    choose(LabFees);
    EXPECT_EQ(seam.messages().size(), 1);
    EXPECT_TRUE(main->DBGrid2->isVisibleTo(main));
    EXPECT_TRUE(main->Frame6->isVisibleTo(main));
    EXPECT_EQ(platform::busyCount(), 0);
}

TEST_F(ViewsTest, EnteringKelvaRunsTheSessionQueryThreeTimes)
{
    startMain();
    // From each starting view, entering Kelva refreshes Data1 exactly three times. The counter
    // connection is made per pass and dropped afterwards, so passes don't add up.
    for (int from : {Kelva, KelvaOpps, Dmepos}) {
        choose(from);
        int runs = 0;
        auto c = QObject::connect(&main->Data1, &platform::DataControl::refreshed, [&] { ++runs; });
        choose(Kelva);
        QObject::disconnect(c);
        EXPECT_EQ(runs, 3) << from;
    }
}

TEST_F(ViewsTest, HelpButtonsOpenTheirTopics)
{
    startMain();
    // Five buttons clicked in order must give five Help calls whose flags match the list in the
    // same order and whose file ends in morvex.chm.
    for (int i = 0; i <= 4; ++i)
        main->btnSpecialHelp(i)->click();
    const auto calls = seam.calls("Help");
    ASSERT_EQ(calls.size(), 5u);
    const int contexts[] = {990, 1000, 1010, 1030, 1020};
    for (int i = 0; i <= 4; ++i) {
        EXPECT_EQ(calls[size_t(i)].flags, contexts[i]);
        EXPECT_TRUE(calls[size_t(i)].text.endsWith("morvex.chm"));
    }
}

// ---- Tag toggles and locates.

struct ToggleFamily {
    const char* name;
    // Member pointer to the family's data control on the main form.
    platform::DataControl frmMain::*data;
    void (*toggle)(frmMain&);  // a plain function: calls through member pointers trip the sanitizer build
    // table and key are used for direct SQL updates and FindFirst lookups of the test row.
    const char* table;
    const char* key;
    const char* source;  // nullptr: the start-up's
};

// Six families, the last being the main grid itself. tagNow reads field 0 as the tag, so the two
// explicit record sources put TAG first.
const ToggleFamily kToggleFamilies[] = {
    {"DMEPOS", &frmMain::Data5, [](frmMain& m) { m.ToggleTagDME(); }, "DME", "HCPCS",
     "SELECT TAG, HCPCS, [Mod] FROM DME ORDER BY HCPCS"},
    {"Lab", &frmMain::Data6, [](frmMain& m) { m.ToggleTagLab(); }, "LAB", "HCPCS", nullptr},
    {"J codes", &frmMain::Data7, [](frmMain& m) { m.ToggleTagJCodes(); }, "JCD", "HCPCS", nullptr},
    {"ASC", &frmMain::Data13, [](frmMain& m) { m.ToggleTagASC(); }, "ASC", "CODE", nullptr},
    {"DRG", &frmMain::Data9, [](frmMain& m) { m.ToggleTagDRG(); }, "DRG", "DRG",
     "SELECT TAG, DRG, [DESC] FROM DRG ORDER BY DRG"},
    {"main grid", &frmMain::Data1, [](frmMain& m) { m.ToggleTagKelva(); }, "DATA0001", "CODEMOD", nullptr},
};

TEST_F(ViewsTest, TogglesStorePlusOrNullAndTwoTogglesGiveBackTheState)
{
    startMain();
    struct Case {
        std::optional<QString> stored;
        std::optional<QString> after;
    };
    // Null, empty and blank tags become "+"; "+" and any other text become Null.
    const Case cases[] = {{std::nullopt, "+"}, {"", "+"}, {" ", "+"}, {"+", std::nullopt}, {"x", std::nullopt}};
    for (const ToggleFamily& fam : kToggleFamilies) {
        SCOPED_TRACE(fam.name);
        platform::DataControl& data = main->*fam.data;
        if (fam.source)
            data.setRecordSource(fam.source);
        data.Refresh();
        ASSERT_TRUE(data.hasCurrentRecord());
        // The second row is used, and its key identifies it again after each refresh.
        data.Recordset().setAbsolutePosition(1);
        const dao::Variant k = data.Recordset()[fam.key].Value();
        // Refreshes, finds the row by key and returns its tag, with Null as nullopt.
        auto tagNow = [&] {
            data.Refresh();
            data.Recordset().FindFirst(QStringLiteral("%1 = ?").arg(fam.key), {k});
            const dao::Variant v = data.Recordset().Fields(0).Value();
            return v.isNull() ? std::optional<QString>() : std::optional<QString>(v.toString());
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.stored.value_or("<null>").toStdString());
            main->Data1.Database().Execute(QStringLiteral("UPDATE %1 SET TAG = ? WHERE %2 = ?").arg(fam.table, fam.key),
                                           {c.stored ? dao::Variant(*c.stored) : dao::Variant(), k});
            // Refreshes before the toggle so it works on the value just written, not on stale
            // data.
            tagNow();
            fam.toggle(*main);
            EXPECT_EQ(tagNow(), c.after);
            // Covers Null, "" and "+". For example, Null becomes "+", then Null, then "+", so two
            // more toggles end where one did; " " and "x" are skipped.
            if (c.stored.value_or("") == "" || c.stored == "+") {
                fam.toggle(*main);
                fam.toggle(*main);
                EXPECT_EQ(tagNow(), c.after);
            }
        }
        // Two toggles give back the stored state: Null stays Null (no blank), "+" stays "+".
        for (const std::optional<QString>& stored : {std::optional<QString>(), std::optional<QString>("+")}) {
            main->Data1.Database().Execute(QStringLiteral("UPDATE %1 SET TAG = ? WHERE %2 = ?").arg(fam.table, fam.key),
                                           {stored ? dao::Variant(*stored) : dao::Variant(), k});
            tagNow();
            fam.toggle(*main);
            fam.toggle(*main);
            EXPECT_EQ(tagNow(), stored);
        }
    }
    EXPECT_TRUE(seam.messages().isEmpty());
}

TEST_F(ViewsTest, LocatesFindBoundCodesAndAMissChangesNothing)
{
    // A code from the middle of the lab list is located from the first row, and both the position
    // and strCurCodeLab must follow.
    startMain();
    dao::Recordset& lab = main->Data6.Recordset();
    lab.setAbsolutePosition(lab.RecordCount() / 2);
    const QString code = key(main->Data6, "HCPCS");
    lab.MoveFirst();
    main->LocateLab(code);
    EXPECT_EQ(key(main->Data6, "HCPCS"), code);
    EXPECT_EQ(main->strCurCodeLab, code);

    lab.MoveFirst();
    const QString firstCode = key(main->Data6, "HCPCS");
    main->strCurCodeLab = firstCode;
    // Unknown codes, including ones with quotes and SQL text, must leave both the lab position and
    // strCurCodeLab on the first code.
    for (const QString& missing : {QStringLiteral("ZZZZZ"), QStringLiteral("A'B"), QStringLiteral("' OR 1=1 --")}) {
        main->LocateLab(missing);
        EXPECT_EQ(key(main->Data6, "HCPCS"), firstCode);
        EXPECT_EQ(main->strCurCodeLab, firstCode);
    }

    // DRG is reloaded with a known source so row 3 and its number can be read back.
    main->Data9.setRecordSource("SELECT TAG, DRG, [DESC] FROM DRG ORDER BY DRG");
    main->Data9.Refresh();
    dao::Recordset& drg = main->Data9.Recordset();
    drg.setAbsolutePosition(3);
    const qint64 number = drg["DRG"].Value().toLongLong();
    drg.MoveFirst();
    // DRG 0 matches no row, so the position must stay at 0.
    main->LocateDRG(0);
    EXPECT_EQ(drg.AbsolutePosition(), 0);
    main->LocateDRG(int(number));
    EXPECT_EQ(drg["DRG"].Value().toLongLong(), number);
    EXPECT_TRUE(seam.messages().isEmpty());
}

}  // namespace
