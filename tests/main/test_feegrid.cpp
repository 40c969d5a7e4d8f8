/*
 * Tests the main window's fee grid against a small fixture database: loading a session into the
 * globals and panel, picking the fee kind, the adjuster switch, the all-codes and tagged lists,
 * and the quick view that follows them. Most tests call LoadSessionSettings before ViewAllRecs or
 * ViewTagRecs, because the lists take the session table and factors from g(). prepare seeds the
 * sessions and codes, onSession makes a session current the way start-up does, and codes() and
 * tag() read the grid's codes and set tags. A second fixture starts the whole program on the full
 * sample data and checks sampled rows against feeAmounts.
 */
#include "GridFixture.h"

#include "main/frmPlimView.h"
#include "platform/controls/BusyCursor.h"
#include "platform/forms/FormRegistry.h"

namespace {

// The started grid fixture with four codes of their own RVUs, session "Sample" naming its first schedule
// "Medicaid" and showing it as the fee kind, and a second session "Other" owning DATA0002.
class FeeGridTest : public GridFixture {
protected:
    void prepare(dao::Database& d) override
    {
        // Sample's PLIMCOL of 44 selects list index 6, the first schedule entry after the six
        // Medicare amounts, as the position cases below show.
        d.Execute("UPDATE SESSIONS SET S1NAME = 'Medicaid', PLIMCOL = 44 WHERE Session = 'Sample'");
        // Other differs from Sample in every value the load test checks: factor 36 with adjustment
        // 0.05, switch off (0), schedule names A to E, and PLIMCOL 19, which selects index 0.
        d.Execute(
            "INSERT INTO SESSIONS (Session, SESTAB, CURCONVF, CURCONVA, CURUSEADJ, CURWORKGPCI, CURPRACGPCI, "
            "CURMALPGPCI, S1NAME, S2NAME, S3NAME, S4NAME, S5NAME, GEOLOC, PLIMCOL) VALUES ('Other', "
            "'DATA0002', 36, 0.05, 0, 1, 0.967, 1.2, 'A', 'B', 'C', 'D', 'E', 'CALIFORNIA - LOS ANGELES', 19)");
        // Creates the table that Other's SESTAB names.
        db::createSessionCodeTable(d, "DATA0002", "DATA0000");
        // 10000 is the code whose computed amounts the tests check; the four codes sort as text,
        // so 0999926 comes first and 9921326 last.
        addCode("10000", 1.5, 1.2, 0.8, 0.1);
        addCode("10003", 0, 0.125, 0.625, 0);
        addCode("0999926", 2, 1, 1, 0);
        addCode("9921326", 1, 1, 1, 0.1);
    }

    // Makes a session current in the parameter row and puts Data3 on its row, as the start-up and the
    // session switch do.
    void onSession(const QString& name)
    {
        // The first row of Data2 holds CURSES; Edit and Update write it the way the program's own
        // session switch does.
        auto& parms = main->Data2.Recordset();
        parms.MoveFirst();
        parms.Edit();
        parms["CURSES"] = dao::Variant(name);
        parms.Update();
        // A failing ASSERT here ends only this helper, not the calling test.
        main->Data3.Recordset().FindFirst("Session = ?", {name});
        ASSERT_FALSE(main->Data3.Recordset().NoMatch());
    }
    QStringList codes()
    {
        QStringList out;
        // Reads the CodeMod cell of each grid row in display order, so comparisons also check the
        // sort order.
        for (int r = 0; r < rows().rowCount(); ++r)
            out << rows().cell(r, db::feecol::CodeMod).toString();
        return out;
    }
    void tag(const QStringList& codes)
    {
        // Clears every tag first, so an empty list leaves no code tagged and the tagged list
        // empty.
        db().Execute("UPDATE DATA0001 SET Tag = NULL");
        for (const QString& c : codes)
            db().Execute("UPDATE DATA0001 SET Tag = '+' WHERE CODEMOD = ?", {c});
    }
};

// ---- Session values.

TEST_F(FeeGridTest, LoadFillsTheValuesThePanelAndTheFeeList)
{
    onSession("Other");
    main->LoadSessionSettings();
    EXPECT_EQ(g().CurSesName, "Other");
    EXPECT_EQ(g().CurSesTab, "DATA0002");
    EXPECT_EQ(g().BaseConvFactor, 36);
    EXPECT_EQ(g().ConvFactorAdj, 0.05);
    // The factor is base times one plus the adjustment: 36 × 1.05 = 37.8.
    EXPECT_EQ(g().ConvFactor, (0.05 + 1) * 36);
    EXPECT_EQ(g().UseWorkAdj, 0);
    EXPECT_EQ(g().PracGpci, 0.967);
    EXPECT_EQ(g().WorkAdjuster, 1.0);
    EXPECT_EQ(main->Combo1->currentText(), "Other");
    EXPECT_EQ(main->kelvacf->text(), "36");
    // GPCIs are shown to three decimals, so 1 appears as "1.000".
    EXPECT_EQ(main->Text2(0)->text(), "1.000");
    EXPECT_EQ(main->Text2(1)->text(), "0.967");
    EXPECT_EQ(main->Text2(2)->text(), "1.200");
    EXPECT_EQ(main->Label4->text(), "CALIFORNIA - LOS ANGELES");
    EXPECT_EQ(platform::checkValue(main->Check1), 0);
    // Eleven entries: six fixed Medicare amounts (0–5), then the session's five schedule names
    // (6–10).
    ASSERT_EQ(main->plimlist->count(), 11);
    EXPECT_EQ(main->plimlist->itemText(0), "Non Facility Participating Fee");
    EXPECT_EQ(main->plimlist->itemText(5), "Facility Limiting Fee");
    EXPECT_EQ(main->plimlist->itemText(6), "A");
    EXPECT_EQ(main->plimlist->itemText(10), "E");
    EXPECT_EQ(main->plimlist->currentIndex(), 0);

    // Back on Sample, the switch is on: the stored value -1 ticks Check1 (value 1), and PLIMCOL 44
    // selects Medicaid.
    onSession("Sample");
    main->LoadSessionSettings();
    EXPECT_EQ(g().ConvFactor, 37.3374);
    EXPECT_EQ(main->kelvacf->text(), "37.3374");
    EXPECT_EQ(main->Label4->text(), first.geoloc);
    EXPECT_EQ(platform::checkValue(main->Check1), 1);
    EXPECT_EQ(g().UseWorkAdj, -1);
    EXPECT_EQ(main->plimlist->currentText(), "Medicaid");
}

// A PLIMCOL to store (Null allowed), the S1NAME to store with it, and the list index expected
// after loading.
struct PlimcolCase {
    dao::Variant plimcol;
    const char* s1name;
    int index;
};

TEST_F(FeeGridTest, FeeKindIsSelectedByPositionWithoutWritingBack)
{
    // 19–24 map to the Medicare entries 0–5 and 44–48 to the schedules 6–10; 25 and Null fall back
    // to 0.
    const PlimcolCase cases[] = {
        {19, "Medicaid", 0},
        {24, "Medicaid", 5},
        {44, "Medicaid", 6},
        {48, "Medicaid", 10},
        // A column that names no fee kind is shown as the participating fee, as the fee box shows it.
        {25, "Medicaid", 0},
        {dao::Variant(), "Medicaid", 0},
        // A schedule named like a Medicare amount is still the schedule's entry.
        {44, "Facility Limiting Fee", 6},  // S1NAME holds 25 characters
    };
    for (const PlimcolCase& c : cases) {
        SCOPED_TRACE(qPrintable(c.plimcol.toString() + " " + c.s1name));
        // Data3 must be refreshed after writing through db(), or onSession would find the old row.
        db().Execute("UPDATE SESSIONS SET PLIMCOL = ?, S1NAME = ? WHERE Session = 'Sample'", {c.plimcol, c.s1name});
        main->Data3.Refresh();
        onSession("Sample");
        main->LoadSessionSettings();
        EXPECT_EQ(main->plimlist->currentIndex(), c.index);
        // The stored PLIMCOL, Null included, is unchanged: selecting the entry never writes it
        // back.
        EXPECT_EQ(db().scalar("SELECT PLIMCOL FROM SESSIONS WHERE Session = 'Sample'"), c.plimcol);
    }
}

// Each numeric column of Other is nulled in turn; loading Other must raise error 94 and leave
// every global and panel value from Sample in place.
TEST_F(FeeGridTest, RowThatCannotBeReadWholeLeavesThePreviousSession)
{
    main->LoadSessionSettings();
    // A copy of the globals taken after Sample's load, for comparison after each failed load.
    const Globals before = g();
    for (const char* column : {"CURCONVF", "CURUSEADJ", "CURWORKGPCI", "CURPRACGPCI", "CURMALPGPCI"}) {
        SCOPED_TRACE(column);
        db().Execute(QString("UPDATE SESSIONS SET %1 = NULL WHERE Session = 'Other'").arg(column));
        main->Data3.Refresh();
        onSession("Other");
        try {
            main->LoadSessionSettings();
            // Reached only when the load did not throw.
            ADD_FAILURE() << "no error";
        } catch (const dao::Error& e) {
            EXPECT_EQ(e.number, 94);
            EXPECT_EQ(e.description, "Invalid use of Null");
        }
        EXPECT_EQ(g().CurSesName, before.CurSesName);
        EXPECT_EQ(g().CurSesTab, before.CurSesTab);
        EXPECT_EQ(g().ConvFactor, before.ConvFactor);
        EXPECT_EQ(g().WorkGpci, before.WorkGpci);
        EXPECT_EQ(g().MalpGpci, before.MalpGpci);
        EXPECT_EQ(g().UseWorkAdj, before.UseWorkAdj);
        EXPECT_EQ(main->Combo1->currentText(), "Sample");
        EXPECT_EQ(main->kelvacf->text(), "37.3374");
        EXPECT_EQ(main->Label4->text(), first.geoloc);
        EXPECT_EQ(main->plimlist->itemText(6), "Medicaid");
        // Restores the column from the Default row, so each pass tests exactly one Null column.
        db().Execute(QString("UPDATE SESSIONS SET %1 = (SELECT %1 FROM SESSIONS WHERE Session = 'Default') "
                             "WHERE Session = 'Other'")
                         .arg(column));
    }
    // The error reaches the caller and is never shown as a message.
    EXPECT_TRUE(seam.messages().isEmpty());
}

TEST_F(FeeGridTest, UnnamedScheduleKeepsItsColumnCaption)
{
    main->LoadSessionSettings();
    main->ViewAllRecs();
    // S1 + 2 is the third schedule's column, shown at list index 8.
    main->dbg->Columns(db::feecol::S1 + 2).setCaption("Cash");
    db().Execute("UPDATE SESSIONS SET S3NAME = NULL, GEOLOC = NULL WHERE Session = 'Sample'");
    main->Data3.Refresh();
    onSession("Sample");
    main->LoadSessionSettings();
    EXPECT_EQ(main->plimlist->itemText(8), "Cash");
    EXPECT_EQ(main->plimlist->itemText(9), "S4");
    EXPECT_EQ(main->Label4->text(), first.geoloc);  // a Null locality keeps the caption
}

TEST_F(FeeGridTest, MirroringTheSwitchWhileLoadingStoresAndQueriesNothing)
{
    // As before the first load: the box clear, no list queried.
    {
        // The blocker keeps this reset from running the click handler, which would store the value
        // and query the list.
        const QSignalBlocker quiet(main->Check1);
        platform::setCheckValue(main->Check1, 0);
    }
    // With Data1 emptied, any query during loading would leave a recordset behind, so hasRecordset
    // reveals one.
    main->Data1.setConnect(QString());
    main->Data1.setDatabaseName(QString());
    main->Data1.setRecordSource(QString());
    main->Data1.Refresh();
    // Sample's switch is on, the box is clear: loading ticks it without a click.
    ASSERT_EQ(platform::checkValue(main->Check1), 0);
    main->LoadSessionSettings();
    EXPECT_EQ(platform::checkValue(main->Check1), 1);
    EXPECT_FALSE(main->Data1.hasRecordset());
    // A busy count of zero means every busy cursor set during the load was released.
    EXPECT_EQ(platform::busyCount(), 0);
}

TEST_F(FeeGridTest, ClickingTheSwitchStoresItAndQueriesTheListShown)
{
    main->LoadSessionSettings();
    main->ViewAllRecs();
    // Without a blocker this runs the click handler, which stores 0 in Sample's CURUSEADJ and
    // requeries.
    platform::setCheckValue(main->Check1, 0);  // as the settings window copies its box
    EXPECT_EQ(db().scalar("SELECT CURUSEADJ FROM SESSIONS WHERE Session = 'Sample'").toLongLong(), 0);
    EXPECT_FALSE(main->Data1.RecordSource().contains("TAG ='+'"));
    EXPECT_EQ(rows().RecordCount(), 4);
    EXPECT_EQ(platform::busyCount(), 0);
    // The switch changes no amount.
    rows().FindFirst("CODEMOD = ?", {QString("10000")});
    // 104.54 is also the amount with the switch on, so the switch changes no amount.
    EXPECT_NEAR(rows().Fields(db::feecol::NPart).Value().toDouble(), 104.54, 1e-9);

    tag({"10000", "10003"});
    // While the caption reads "View All", the tagged list is the one shown, so the requery after
    // the click keeps the tag filter.
    main->setViewTaggedCaption("View All");
    platform::setCheckValue(main->Check1, 1);
    // A ticked box is stored as -1.
    EXPECT_EQ(db().scalar("SELECT CURUSEADJ FROM SESSIONS WHERE Session = 'Sample'").toLongLong(), -1);
    EXPECT_TRUE(main->Data1.RecordSource().contains("TAG ='+'"));
    EXPECT_EQ(codes(), QStringList({"10000", "10003"}));
    EXPECT_EQ(platform::busyCount(), 0);
}

// ---- The all-codes list.

TEST_F(FeeGridTest, AllCodesWithTheirAmountsInCodeOrder)
{
    main->LoadSessionSettings();
    main->ViewAllRecs();
    EXPECT_EQ(main->dbg->ColumnCount(), db::feecol::Count);
    // Text order, not numeric: "0999926" < "10000" < "10003" < "9921326".
    EXPECT_EQ(codes(), QStringList({"0999926", "10000", "10003", "9921326"}));
    rows().FindFirst("CODEMOD = ?", {QString("10000")});
    // Six consecutive amount columns from NPart for code 10000.
    const double expected[6] = {104.54, 99.31, 114.21, 89.61, 85.13, 97.90};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(rows().Fields(db::feecol::NPart + i).Value().toDouble(), expected[i], 1e-9) << i;
    // Each scroll bar's maximum is the row count minus one: 4 rows give 3.
    EXPECT_EQ(main->plimscroll->Max(), 3);
    EXPECT_EQ(main->dbgscroll->Max(), 3);
    EXPECT_EQ(main->plimscroll->LargeChange(), 1);
    EXPECT_EQ(main->dbg->MarqueeStyle(), 3);
    EXPECT_TRUE(seam.messages().isEmpty());
}

TEST_F(FeeGridTest, FamilyViewsAndPaddedTableNamesQueryTheSessionTable)
{
    main->LoadSessionSettings();
    showView("DMEPOS");
    // The table name is trimmed before use: the record source names "DATA0001" without the
    // padding.
    g().CurSesTab = "  DATA0001  ";
    main->ViewAllRecs();
    EXPECT_EQ(rows().RecordCount(), 4);
    EXPECT_TRUE(main->Data1.RecordSource().contains("FROM \"DATA0001\""));
}

TEST_F(FeeGridTest, OppsViewShowsTheCarrierAndLocalityOfTheParameterRow)
{
    main->LoadSessionSettings();
    // Each OPPS row stores FTTOTAL as NFTTOTAL minus 10, so 90 gives an FPart of 80.
    auto opps = [&](const QString& codemod, const QString& carrier, const QString& loc, double nft) {
        db::insertRow(db(), "DATAOPPSVIEW",
                      {{"CODEMOD", codemod},
                       {"CPT", codemod.left(5)},
                       {"WORKZ", 1.5},
                       {"NF98WORK", 1.2},
                       {"F98WORK", 0.8},
                       {"MRVU", 0.1},
                       {"calcflag", 1},
                       {"NFTTOTAL", nft},
                       {"FTTOTAL", nft - 10},
                       {"carrier", carrier},
                       {"locality", loc}});
    };
    opps("10000", first.carrier, first.loc, 90);
    opps("20000", first.carrier, first.loc, 50);
    // This row's locality differs from the parameter row's, so it is left out and only two codes
    // remain.
    opps("10000", first.carrier, "99", 70);
    showView("KELVA OPPS");
    main->ViewAllRecs();
    EXPECT_EQ(codes(), QStringList({"10000", "20000"}));
    rows().MoveFirst();
    EXPECT_EQ(rows().Fields(db::feecol::NPart).Value().toDouble(), 90);
    EXPECT_EQ(rows().Fields(db::feecol::FPart).Value().toDouble(), 80);
    // The non-participating and limiting amounts equal those of the all-codes list for 10000.
    EXPECT_NEAR(rows().Fields(db::feecol::NNPart).Value().toDouble(), 99.31, 1e-9);
    EXPECT_NEAR(rows().Fields(db::feecol::NLC).Value().toDouble(), 114.21, 1e-9);
    // Two rows give a maximum of 1.
    EXPECT_EQ(main->dbgscroll->Max(), 1);
}

// Spaces around the code are trimmed and an inner "-" or space is dropped; text naming no code, or
// no text, puts the grid on its first row with no message.
TEST_F(FeeGridTest, GridReturnsToTheCodeInTheCodeBox)
{
    main->LoadSessionSettings();
    const struct {
        const char* box;
        const char* row;
    } cases[] = {
        {"10003", "10003"},      {"  9921326 ", "9921326"}, {"99213-26", "9921326"},
        {"99213 26", "9921326"}, {"O'Neil", "0999926"},  // not a code: the first row, no message
        {"", "0999926"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        {
            // The box as a program step left it, without its own lookup.
            const QSignalBlocker quiet(main->Text1(0));
            // Blocked so the box runs no lookup of its own; only ViewAllRecs positions the grid.
            main->Text1(0)->setText(c.box);
        }
        main->ViewAllRecs();
        EXPECT_EQ(currentCode(), c.row);
    }
    EXPECT_TRUE(seam.messages().isEmpty());
}

TEST_F(FeeGridTest, EmptyListIsAnEmptyGridWithoutError)
{
    main->LoadSessionSettings();
    platform::setText(main->Text1(0), "10000");
    main->ViewAllRecs();
    ASSERT_EQ(main->dbgscroll->Max(), 3);
    // Given a value so the test can see that the empty list clears this box too.
    platform::setText(main->Text1(1), "$104.54");
    db().Execute("DELETE FROM DATA0001");
    main->ViewAllRecs();
    EXPECT_EQ(rows().RecordCount(), 0);
    // On an empty list the maximums are 0, not -1.
    EXPECT_EQ(main->dbgscroll->Max(), 0);
    EXPECT_EQ(main->plimscroll->Max(), 0);
    EXPECT_EQ(main->Text1(0)->text(), "");
    EXPECT_EQ(main->Text1(1)->text(), "");
    EXPECT_TRUE(seam.messages().isEmpty());
}

TEST_F(FeeGridTest, FailingAllCodesQueryReachesTheCaller)
{
    main->LoadSessionSettings();
    // The fixture creates no table by this name, so the query fails, and ViewAllRecs passes the
    // error on.
    g().CurSesTab = "DATA0099";
    EXPECT_THROW(main->ViewAllRecs(), dao::Error);
}

// ---- The tagged list.

TEST_F(FeeGridTest, TaggedListSetsTheBarsOrSaysThereIsNone)
{
    for (int i = 0; i < 10; ++i)
        addCode(QString("3%1").arg(i, 4, 10, QChar('0')), 1, 1, 1, 0);
    main->LoadSessionSettings();
    const struct {
        QStringList tagged;
        bool message;
        int max, plimLarge;
    } cases[] = {
        {{}, true, 13, 1},  // the bars keep the all-codes ranges
        {{"10003"}, false, 0, 1},
        {{"10000", "10003", "0999926", "9921326", "30000", "30001", "30002", "30003", "30004", "30005", "30006",
          "30007"},
         false,
         11,
         11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.tagged.join(",")));
        // Reloads the all-codes list on each pass, so the case with no tags starts from its
        // ranges.
        main->ViewAllRecs();
        // Reset so each case shows whether ViewTagRecs set the flag.
        g().NoTaggedCodes = 0;
        tag(c.tagged);
        if (c.message)
            seam.expectMsgBox("There are no tagged codes.", vbOKOnly);
        main->ViewTagRecs();
        seam.verifyNothingLeft();
        EXPECT_EQ(g().NoTaggedCodes, c.message ? -1 : 0);
        // With no tagged code the grid holds no rows, while the bars keep 13.
        EXPECT_EQ(rows().RecordCount(), c.tagged.size());
        EXPECT_EQ(main->plimscroll->Max(), c.max);
        EXPECT_EQ(main->dbgscroll->Max(), c.max);
        EXPECT_EQ(main->plimscroll->LargeChange(), c.plimLarge);
    }
    // Only the case with no tags shows a message.
    EXPECT_EQ(seam.messages().size(), 1);
}

TEST_F(FeeGridTest, TaggedListReturnsToTheCodeWhenItIsTagged)
{
    main->LoadSessionSettings();
    tag({"10000", "10003", "9921326"});
    platform::setText(main->Text1(0), "10003");
    main->ViewTagRecs();
    EXPECT_EQ(currentCode(), "10003");
    {
        // The box names an untagged code (typed, it would be answered as not found among the tagged ones).
        const QSignalBlocker quiet(main->Text1(0));
        // An untagged code puts the grid on the first tagged row, 10000, in text order.
        main->Text1(0)->setText("0999926");
    }
    main->ViewTagRecs();
    EXPECT_EQ(currentCode(), "10000");
}

TEST_F(FeeGridTest, TaggedListShowsARealErrorAsItself)
{
    main->LoadSessionSettings();
    g().CurSesTab = "DATA0099";
    // Queues the reply to the one box that the failing query shows.
    seam.answerMsgBox(vbOK);
    main->ViewTagRecs();
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_NE(seam.messages()[0], "There are no tagged codes.");
    EXPECT_TRUE(seam.messages()[0].contains("DATA0099")) << qPrintable(seam.messages()[0]);
    // A query error is not read as "no tagged codes": the flag stays 0.
    EXPECT_EQ(g().NoTaggedCodes, 0);
}

// ---- The quick view follows the lists.

TEST_F(FeeGridTest, OpenQuickViewGetsTheSameFeeKindsAndRange)
{
    frmPlimView& view = load<frmPlimView>();
    // While PlimViewActive is -1, loading copies the fee list and its current index into the open
    // quick view, and ViewAllRecs sets its scroll range.
    g().PlimViewActive = -1;
    main->LoadSessionSettings();
    ASSERT_EQ(view.plimlist->count(), 11);
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(view.plimlist->itemText(i), main->plimlist->itemText(i));
    EXPECT_EQ(view.plimlist->currentIndex(), 6);
    main->ViewAllRecs();
    EXPECT_EQ(view.plimscroll->Max(), 3);

    // With the flag at 0 the view is left alone and keeps the old name.
    g().PlimViewActive = 0;
    db().Execute("UPDATE SESSIONS SET S1NAME = 'Changed' WHERE Session = 'Sample'");
    main->Data3.Refresh();
    onSession("Sample");
    main->LoadSessionSettings();
    EXPECT_EQ(main->plimlist->itemText(6), "Changed");
    EXPECT_EQ(view.plimlist->itemText(6), "Medicaid");
}

// ---- The started program on the sample data.

class FeeGridStartupTest : public StartedProgram {
protected:
    // Uses the full sample data rather than the small fixture.
    FeeGridStartupTest() : StartedProgram(testsupport::SampleSize::Full) {}
};

TEST_F(FeeGridStartupTest, StartedWindowShowsEverySampleCodeWithItsAmounts)
{
    withFirstSession();
    dao::Database d = db();
    // Every session's switch is turned on before start-up, so the start-up load uses the adjuster.
    d.Execute("UPDATE SESSIONS SET CURUSEADJ = -1");
    // Counted before start to compare with the grid's rows.
    const qint64 count = d.scalar("SELECT COUNT(*) FROM DATA0001").toLongLong();
    frmMain& main = start();
    ASSERT_FALSE(programEnded());
    auto& rs = main.Data1.Recordset();
    EXPECT_EQ(rs.RecordCount(), count);
    EXPECT_EQ(main.dbgscroll->Max(), count - 1);
    // The factors come from the globals start-up loaded, so each expected amount is computed from
    // the same inputs.
    db::FeeFactors f;
    f.workGpci = g().WorkGpci;
    f.pracGpci = g().PracGpci;
    f.malpGpci = g().MalpGpci;
    f.convFactor = g().ConvFactor;
    int checked = 0;
    // Checks every 997th row; more than 10 checks needs more than 9970 rows.
    for (int r = 0; r < rs.rowCount(); r += 997) {
        const QString codemod = rs.cell(r, db::feecol::CodeMod).toString();
        dao::Recordset src = d.OpenRecordset(
            "SELECT WORKZ, NF98WORK, F98WORK, MRVU, calcflag FROM DATA0001 "
            "WHERE CODEMOD = ?",
            {codemod});
        const db::FeeAmounts a = db::feeAmounts(f, src["WORKZ"].Value().toDouble(), src["NF98WORK"].Value().toDouble(),
                                                src["MRVU"].Value().toDouble(), src["calcflag"].Value().toDouble());
        EXPECT_NEAR(rs.cell(r, db::feecol::NPart).toDouble(), a.participating, 1e-9) << qPrintable(codemod);
        EXPECT_NEAR(rs.cell(r, db::feecol::NNPart).toDouble(), a.nonParticipating, 1e-9) << qPrintable(codemod);
        EXPECT_NEAR(rs.cell(r, db::feecol::NLC).toDouble(), a.limiting, 1e-9) << qPrintable(codemod);
        ++checked;
    }
    EXPECT_GT(checked, 10);
    EXPECT_EQ(main.plimlist->count(), 11);
}

}  // namespace
