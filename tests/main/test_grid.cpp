/*
 * Tests the main window's fee grid: finding a code, refreshing, the two scroll bars, the code
 * panel that follows the current row, tagging, and editing cells. GridTest adds two helpers to the
 * fixture, editor() and type(). type() opens a cell the way a user does, and editor() reaches the
 * line edit that opens. Each test drives the window's own handlers, such as LocateCode,
 * RefreshGrid, dbg_DblClick, dbg_MouseDown and dbg_GotFocus. It then checks the grid position, the
 * panel texts, the values stored through db(), and the message boxes recorded by seam. Edits are
 * committed through queued events, so a key that ends an edit is followed by
 * QApplication::processEvents() before the stored value is read.
 */
#include "GridFixture.h"

#include "platform/controls/BusyCursor.h"
#include "platform/controls/colours.h"

#include "support/MemoryLimit.h"
#include "support/OtherUser.h"

#include <QApplication>
#include <QMap>
#include <QLineEdit>
#include <QTest>

namespace {

namespace col = db::feecol;

class GridTest : public GridFixture {
protected:
    // Returns the QLineEdit the grid placed on its current index. qobject_cast yields null when no
    // editor is open.
    QLineEdit* editor() { return qobject_cast<QLineEdit*>(main->dbg->indexWidget(main->dbg->currentIndex())); }
    // Types into a cell as the user does: the first key opens the editor.
    void type(const QString& codemod, int column, const QString& text)
    {
        // Moving first makes F2 open the editor on the intended cell. The ASSERT returns only from
        // this helper, so callers go on with a null editor() if editing did not start.
        goTo(codemod, column);
        QTest::keyClick(main->dbg, Qt::Key_F2);
        ASSERT_TRUE(main->dbg->isEditing());
        // Select-all plus Backspace clears the old value, so an empty text leaves the cell empty
        // rather than unchanged.
        editor()->selectAll();
        QTest::keyClick(editor(), Qt::Key_Backspace);
        if (!text.isEmpty())
            QTest::keyClicks(editor(), text);
    }
};

// ---- Locate.

TEST_F(GridTest, LocateFindsTheCodeInTheCodeBoxAsABoundValue)
{
    // Each case pairs the raw text put into the code box with the code the grid must stand on
    // afterwards.
    const struct {
        const char* box;
        const char* row;  // where the grid stands afterwards
    } cases[] = {
        {"99213", "99213"},         // without modifier: not 99213 with one
        {" 9921326  ", "9921326"},  // trimmed
        {"99213-26", "9921326"},    // code, any separator, modifier
        {"99213 26", "9921326"},
        {"77777", "10003"},   // missing: no message, the grid keeps its row
        {"O'Neil", "10003"},  // an apostrophe is a character like any other
        {"", "10003"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        // Every case starts from 10003, so a failed lookup shows up as the grid still on 10003.
        rows().setAbsolutePosition(rowOf("10003"));
        {
            // The box as a program step left it, without its own lookup.
            const QSignalBlocker quiet(main->Text1(0));
            main->Text1(0)->setText(c.box);
        }
        main->LocateCode();
        EXPECT_EQ(currentCode(), c.row);
        // The marquee style is checked after found and missing codes alike.
        EXPECT_EQ(main->dbg->MarqueeStyle(), 3);
    }
    // Checked once after all seven cases, including the missing code and the apostrophe.
    EXPECT_TRUE(seam.messages().isEmpty());
}

// The search for a code of up to 7 characters passes over every failure of its own, a memory shortage among
// them: at any room the locate returns, and the grid stands on the code or where it stood.
TEST_F(GridTest, LocateWithTooLittleMemoryForTheSearchReturnsAndTheGridStaysWhereItCan)
{
    SKIP_WHERE_NO_ADDRESS_SPACE_LIMIT_HOLDS();
    rows().setAbsolutePosition(rowOf("10003"));
    {
        const QSignalBlocker quiet(main->Text1(0));
        main->Text1(0)->setText(QStringLiteral("99213"));
    }
    // Maps each distinct outcome string to the block counts that produced it, for the failure
    // message.
    QMap<QString, QStringList> outcomes;
    bool found = false;
    // Room grows by 2 blocks up to 400 and stops at the first success. For example, if counts 0 to
    // 6 leave the grid on 10003 and 8 finds the code, the map holds "returned on 10003" with
    // 0,2,4,6 and "returned on 99213" with 8.
    for (int blocks = 0; blocks <= 400 && !found; blocks += 2) {
        const QString outcome = inChild([&] {
            {
                // The limit is scoped so it is lifted before currentCode() builds the outcome
                // text.
                const NoMemoryLeft left(blocks);
                main->LocateCode();
            }
            return QStringLiteral("returned on ") + currentCode();
        });
        found = outcome == QLatin1String("returned on 99213");
        outcomes[outcome] << QString::number(blocks);
    }
    EXPECT_TRUE(found);
    // Any outcome other than the two positions fails, and its block counts are printed.
    for (auto it = outcomes.cbegin(); it != outcomes.cend(); ++it)
        EXPECT_TRUE(it.key() == QLatin1String("returned on 99213") || it.key() == QLatin1String("returned on 10003"))
            << it.key().toStdString() << " with " << it.value().join(QLatin1Char(',')).toStdString() << " blocks";
}

TEST_F(GridTest, OnlyTheUsersOwnColumnsCanBeTypedInto)
{
    for (int j = 0; j < main->dbg->ColumnCount(); ++j) {
        // The editable columns are the range S1 to Freq5, plus Notes and Usrdf. Every other column
        // must be locked.
        const bool own = (j >= col::S1 && j <= col::Freq5) || j == col::Notes || j == col::Usrdf;
        EXPECT_EQ(main->dbg->Columns(j).Locked(), !own) << "column " << j;
    }
}

// ---- Refresh.

TEST_F(GridTest, RefreshGridEndsOnTheFirstRowColumnOneAndEmptyListsFollowTheToolbar)
{
    // Starting on row 3 shows that the refresh moves back to row 0.
    rows().setAbsolutePosition(3);
    // Changed behind the grid's back, so only a requery can show 7 in the S2 column (S1 + 1).
    db().Execute("UPDATE DATA0001 SET S2 = 7 WHERE CODEMOD = '10000'");
    main->RefreshGrid();
    EXPECT_EQ(rows().AbsolutePosition(), 0);
    EXPECT_EQ(main->dbg->Col(), 1);
    EXPECT_EQ(main->dbg->cellValue(rowOf("10000"), col::S1 + 1).toDouble(), 7);

    // The tagged list stays empty ...
    main->setViewTaggedCaption("View All");
    // Queues the OK answer for the message ViewTagRecs raises when nothing is tagged.
    seam.answerMsgBox(vbOK);  // "There are no tagged codes."
    main->ViewTagRecs();
    EXPECT_EQ(rows().RecordCount(), 0);
    main->RefreshGrid();
    EXPECT_EQ(rows().RecordCount(), 0);
    // ... the all-codes list is queried again.
    main->setViewTaggedCaption("View Tagged");
    main->RefreshGrid();
    // The sample holds six codes. The bar's maximum is the last row index: 6 rows give 5.
    EXPECT_EQ(rows().RecordCount(), 6);
    EXPECT_EQ(main->dbgscroll->Max(), 5);
}

// ---- Scroll bars.

TEST_F(GridTest, BarsFollowTheRowAndOnlyTheUsersMoveOfABarMovesIt)
{
    rows().setAbsolutePosition(2);
    EXPECT_EQ(main->dbgscroll->Value(), 2);
    EXPECT_EQ(main->plimscroll->Value(), 2);

    // A value the program sets moves no row, and the bars keep following afterwards.
    main->dbgscroll->setValue(5);
    main->plimscroll->setValue(4);
    EXPECT_EQ(rows().AbsolutePosition(), 2);
    for (int r : {3, 1, 4}) {
        rows().setAbsolutePosition(r);
        EXPECT_EQ(main->dbgscroll->Value(), r);
        EXPECT_EQ(main->plimscroll->Value(), r);
    }

    // The user's moves: a step of either bar, a page of the grid's bar.
    main->dbgscroll->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(rows().AbsolutePosition(), 5);
    EXPECT_EQ(main->dbg->currentRow(), 5);
    EXPECT_EQ(main->plimscroll->Value(), 5);
    main->plimscroll->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(rows().AbsolutePosition(), 0);
    EXPECT_EQ(main->dbgscroll->Value(), 0);

    // In "KELVA OPPS" the grid's bar follows Data1 too; in a family view it is that grid's bar.
    showView("KELVA OPPS");
    rows().setAbsolutePosition(3);
    EXPECT_EQ(main->dbgscroll->Value(), 3);
    showView("DMEPOS");
    // In DMEPOS, dbgscroll keeps the 3 it had while Data1 moves to 1, and plimscroll still follows
    // Data1.
    rows().setAbsolutePosition(1);
    EXPECT_EQ(main->dbgscroll->Value(), 3);
    EXPECT_EQ(main->plimscroll->Value(), 1);
}

TEST_F(GridTest, RowMovesOutsideTheOppsCapRunNoStatement)
{
    // Twenty codes added to the six in the sample. None of them is opps capped.
    for (int i = 0; i < 20; ++i)
        addCode(QString::number(20000 + i));
    main->ViewAllRecs();
    rows().MoveFirst();
    // Counts statements from here on: twenty MoveNext calls must run none.
    const qint64 before = dao::statementCount();
    for (int i = 0; i < 20; ++i)
        rows().MoveNext();
    EXPECT_EQ(dao::statementCount() - before, 0);
    // The added codes have no modifier, so the box shows the five-character code and a blank, e.g.
    // "20019 ".
    EXPECT_EQ(main->Text1(0)->text(), currentCode().left(5) + " ");
}

// ---- Current row.

TEST_F(GridTest, CurrentRowFillsCodePanelCaptionDescriptionAndNotes)
{
    db().Execute(
        "UPDATE DATA0001 SET STATUS = 'g', LDESC = 'Long text', NOTES = 'Note', S2 = 4.5 "
        "WHERE CODEMOD = '12345'");
    // Gives one row a null fee, description and note, to check the empty forms of the panel.
    db().Execute("UPDATE DATA0001 SET S2 = NULL, LDESC = NULL, NOTES = NULL WHERE CODEMOD = '9921326'");
    main->ViewAllRecs();
    // The count is read before SetBusyCursor(11); after the row move it must equal that earlier
    // value.
    const int busy = platform::busyCount();
    platform::SetBusyCursor(11);
    rows().setAbsolutePosition(rowOf("12345"));
    EXPECT_EQ(platform::busyCount(), busy);
    EXPECT_EQ(main->Text1(0)->text(), "12345 ");
    // S2 = 4.5 is formatted as "$4.50". A null S2 shows only "$" (see below).
    EXPECT_EQ(main->Text1(1)->text(), "$4.50");
    // Status 'g' adds " - GAP Code". The empty modifier leaves the box text "12345 ", which,
    // joined with " Detail", gives the two blanks.
    EXPECT_EQ(main->CodeDetailFrame->title(), "Code 12345  Detail - GAP Code");
    EXPECT_EQ(main->txt(0)->text(), "Long text");
    EXPECT_EQ(main->txt(1)->text(), "Note");
    EXPECT_EQ(main->strCurrentCpt, "12345");
    EXPECT_TRUE(main->Combo1->isEnabled());

    rows().setAbsolutePosition(rowOf("9921326"));
    EXPECT_EQ(main->Text1(0)->text(), "99213 26");
    EXPECT_EQ(main->Text1(1)->text(), "$");
    EXPECT_EQ(main->CodeDetailFrame->title(), "Code 99213 26 Detail");
    // A null description reads "Not Available", while a null note shows empty.
    EXPECT_EQ(main->txt(0)->text(), "Not Available");
    EXPECT_EQ(main->txt(1)->text(), "");

    showView("KELVA OPPS");
    rows().setAbsolutePosition(0);
    EXPECT_FALSE(main->Combo1->isEnabled());
}

TEST_F(GridTest, OppsCappedRowsShowTheOppsAmountsOfTheLocality)
{
    // Splits the codemod into CPT (first five characters) and MOD (the rest). FTTOTAL is NFTTOTAL
    // less 10, so 25 gives 15 and 60 gives 50.
    auto opps = [&](const QString& codemod, const QString& loc, double nft) {
        db::insertRow(db(), "DATAOPPSVIEW",
                      {{"CODEMOD", codemod},
                       {"CPT", codemod.left(5)},
                       {"MOD", codemod.mid(5)},
                       {"NFTTOTAL", nft},
                       {"FTTOTAL", nft - 10},
                       {"carrier", first.carrier},
                       {"locality", loc}});
    };
    opps("99213", first.loc, 60);
    opps("9921326", first.loc, 25);
    // Same code under locality "99": it must not be picked for the first session's locality.
    opps("9921326", "99", 99);
    opps("10000", "99", 80);  // another locality only
    db().Execute("UPDATE DATA0001 SET Opps_Cap_Ind = 'YC' WHERE CODEMOD IN ('99213', '9921326', '10000')");
    // '-' counts as not capped, like a blank indicator.
    db().Execute("UPDATE DATA0001 SET Opps_Cap_Ind = '-' WHERE CODEMOD = '10003'");
    main->ViewAllRecs();
    const qint64 red = platform::RGB(192, 0, 0), grey = platform::RGB(128, 128, 128);
    const struct {
        const char* code;
        const char* nf;
        const char* fac;
        qint64 colour;
    } cases[] = {
        {"9921326", "25", "15", red},  // with its modifier
        {"10003", "", "", grey},       // not capped
        {"99213", "60", "50", red},    // without modifier: the code alone
        {"10000", "", "", grey},       // capped, but nothing for this locality
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        rows().setAbsolutePosition(rowOf(c.code));
        // Labels 19 and 20 take the NFT and FT amounts. Detail labels 20 and 21 turn red only
        // where amounts were found.
        EXPECT_EQ(main->lblData(19)->Caption(), c.nf);
        EXPECT_EQ(main->lblData(20)->Caption(), c.fac);
        EXPECT_EQ(platform::foreColor(main->lbldetail(20)), c.colour);
        EXPECT_EQ(platform::foreColor(main->lbldetail(21)), c.colour);
    }
}

// ---- Tags.

TEST_F(GridTest, TagToggleWritesPlusOrNull)
{
    // Null, empty and a blank become "+". Any non-empty mark, "+" or "x", becomes null.
    const struct {
        dao::Variant before;
        dao::Variant after;
    } cases[] = {
        {dao::Variant(), dao::Variant("+")},    {dao::Variant(""), dao::Variant("+")},
        {dao::Variant(" "), dao::Variant("+")}, {dao::Variant("+"), dao::Variant()},
        {dao::Variant("x"), dao::Variant()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before.isNull() ? QString("Null").toStdString()
                                       : ("'" + c.before.toString() + "'").toStdString());
        // Bound as a parameter so a null Variant is stored as SQL NULL.
        db().Execute("UPDATE DATA0001 SET Tag = ? WHERE CODEMOD = '10003'", {c.before});
        main->ViewAllRecs();
        goTo("10003", 5);
        // Set to -1 first, so the check below proves the double-click resets it.
        main->GridClickPending = -1;
        main->dbg_DblClick();
        EXPECT_EQ(main->GridClickPending, 0);
        const dao::Variant now = stored("Tag", "10003");
        // Compares null-ness first, then the text only when a value is expected.
        EXPECT_EQ(now.isNull(), c.after.isNull());
        if (!c.after.isNull()) {
            EXPECT_EQ(now.toString(), c.after.toString());
        }
        EXPECT_EQ(main->dbg->cellValue(rowOf("10003"), col::Tag).toString(), c.after.toString());
    }
}

TEST_F(GridTest, ClickIntoTheTagColumnTogglesAndAKeyboardMoveDoesNot)
{
    main->dbg->resize(1200, 400);
    goTo("10000", 2);
    // The left button goes down before the current cell moves.
    main->dbg_MouseDown(platform::vbLeftButton, 0, 0, 0);
    goTo("12345", col::Tag);
    EXPECT_EQ(stored("Tag", "12345").toString(), "+");
    EXPECT_EQ(main->dbg->Col(), 1);
    EXPECT_EQ(main->GridClickPending, 0);

    // Without a press, entering the column leaves the tag as it was.
    goTo("12345", col::Tag);  // a keyboard move
    EXPECT_EQ(stored("Tag", "12345").toString(), "+");
    main->dbg_MouseDown(2, 0, 0, 0);  // the right button
    goTo("12345", 1);
    goTo("12345", col::Tag);
    EXPECT_EQ(stored("Tag", "12345").toString(), "+");

    // This press is used up by the move to column 1, so the later entry into Tag toggles nothing.
    main->dbg_MouseDown(platform::vbLeftButton, 0, 0, 0);
    goTo("12345", 1);
    goTo("12345", col::Tag);  // the press led elsewhere first: nothing
    EXPECT_EQ(stored("Tag", "12345").toString(), "+");
}

// ---- Editing.

TEST_F(GridTest, EditOfAScheduleReachesTheTableAndTheFeeBox)
{
    // S3 is S1 + 2. Return ends the edit, and processEvents lets the queued commit reach the
    // table.
    type("10003", col::S1 + 2, "42.5");
    QTest::keyClick(editor(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(stored("S3", "10003").toDouble(), 42.5);
    main->ViewAllRecs();
    EXPECT_EQ(main->dbg->cellValue(rowOf("10003"), col::S1 + 2).toDouble(), 42.5);

    // The schedule the code panel shows (PLIMCOL 45) follows the typing.
    type("10003", col::S1 + 1, "12.5");
    // The fee box follows S2 while typing, before any commit. Escape then drops the edit.
    EXPECT_EQ(main->Text1(1)->text(), "$12.50");
    QTest::keyClick(editor(), Qt::Key_Escape);
    goTo("10003", col::S1);
    const QString shown = main->Text1(1)->text();
    // Typing in S1 leaves the fee box as it was, since the box shows S2 only.
    type("10003", col::S1, "3");
    EXPECT_EQ(main->Text1(1)->text(), shown);
    QTest::keyClick(editor(), Qt::Key_Escape);
}

TEST_F(GridTest, EmptiedScheduleIsNullHoweverTheCellIsLeft)
{
    const struct {
        const char* how;
        Qt::Key key;
    } cases[] = {{"Down", Qt::Key_Down}, {"Up", Qt::Key_Up}, {"Tab", Qt::Key_Tab}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // Restored each round, because the previous key nulled both values.
        db().Execute("UPDATE DATA0001 SET S2 = 8, Freq2 = 3 WHERE CODEMOD = '10003'");
        main->ViewAllRecs();
        type("10003", col::S1 + 1, "");
        QTest::keyClick(editor(), c.key);
        QApplication::processEvents();
        EXPECT_TRUE(stored("S2", "10003").isNull());
        type("10003", col::Freq1 + 1, "");
        QTest::keyClick(editor(), c.key);
        QApplication::processEvents();
        EXPECT_TRUE(stored("Freq2", "10003").isNull());
    }
    EXPECT_TRUE(seam.messages().isEmpty());
}

TEST_F(GridTest, DeletePutsZeroIntoSchedulesAndFrequenciesOnly)
{
    db().Execute("UPDATE DATA0001 SET NOTES = 'keep', Freq3 = 9 WHERE CODEMOD = '10000'");
    main->ViewAllRecs();
    // Delete on S1 and on Freq3 (Freq1 + 2) stores 0, not null.
    for (int column : {col::S1, col::Freq1 + 2}) {
        goTo("10000", column);
        QTest::keyClick(main->dbg, Qt::Key_Delete);
    }
    EXPECT_EQ(stored("S1", "10000").toDouble(), 0);
    EXPECT_FALSE(stored("S1", "10000").isNull());
    EXPECT_EQ(stored("Freq3", "10000").toDouble(), 0);
    // Delete on the notes, code and tag columns changes nothing stored.
    for (int column : {col::Notes, col::Cpt, col::Tag}) {
        goTo("10000", column);
        QTest::keyClick(main->dbg, Qt::Key_Delete);
    }
    EXPECT_EQ(stored("NOTES", "10000").toString(), "keep");
    EXPECT_EQ(stored("CPT", "10000").toString(), "10000");
}

TEST_F(GridTest, TextInAScheduleIsReportedWhenLeftAndTheCellGoesBackIntoEdit)
{
    rows().setAbsolutePosition(rowOf("10003"));
    // Kept to show the row change stopped before refilling the code box.
    const QString box = main->Text1(0)->text();
    // Declares the one message expected; verifyNothingLeft later checks it was shown.
    seam.expectMsgBox("That isn't a number!", vbOKOnly);
    type("10003", col::S1 + 1, "abc");
    QTest::keyClick(editor(), Qt::Key_Down);
    EXPECT_EQ(main->Text1(0)->text(), box);  // the rest of the row change did not run
    QApplication::processEvents();
    // After the events, the same cell is back in edit with the rejected text, and nothing was
    // stored.
    EXPECT_EQ(main->dbg->currentRow(), rowOf("10003"));
    EXPECT_EQ(main->dbg->Col(), col::S1 + 1);
    EXPECT_TRUE(main->dbg->isEditing());
    EXPECT_EQ(main->dbg->Text(), "abc");
    EXPECT_TRUE(stored("S2", "10003").isNull());
    seam.verifyNothingLeft();

    // Correcting it writes the number.
    editor()->selectAll();
    QTest::keyClicks(editor(), "12.50");
    QTest::keyClick(editor(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(stored("S2", "10003").toDouble(), 12.5);
    // The corrected value raises no further message.
    EXPECT_TRUE(seam.messages().size() == 1);
}

TEST_F(GridTest, RefusedFrequencyIsReportedWithTheDataLayersDescription)
{
    seam.expectMsgBox("Data type conversion error.", vbOKOnly);
    type("10003", col::Freq1, "x1");
    QTest::keyClick(editor(), Qt::Key_Return);
    QApplication::processEvents();  // the edit is taken in
    QApplication::processEvents();  // the cell goes back into edit
    seam.verifyNothingLeft();
    ASSERT_TRUE(main->dbg->isEditing());
    EXPECT_EQ(main->dbg->Text(), "x1");
    EXPECT_TRUE(stored("Freq1", "10003").isNull());
    QTest::keyClick(editor(), Qt::Key_Escape);
}

TEST_F(GridTest, FirstFocusGoesToTheFirstRowAndEmptiesTheRecentCodes)
{
    g().GridHadFocus = 0;  // the set-up's view switch gave the grid its first focus: this one stands for it
    // A recent code listed and shown, and the view box disabled, so the first focus has something
    // to undo.
    platform::addItem(main->cmbNewCodes, "10003");
    main->cmbNewCodes->show();
    main->cmboCurrentView->setEnabled(false);
    rows().setAbsolutePosition(3);
    // The first focus moves to row 0 (code 0999926), empties and hides the recent codes, and
    // enables the view box.
    main->dbg_GotFocus();
    EXPECT_EQ(rows().AbsolutePosition(), 0);
    EXPECT_EQ(main->strCurrentCpt, "0999926");
    EXPECT_EQ(main->cmbNewCodes->count(), 0);
    EXPECT_FALSE(main->cmbNewCodes->isVisibleTo(main));
    EXPECT_TRUE(main->cmboCurrentView->isEnabled());
    rows().setAbsolutePosition(3);
    // A second focus, after the first has been handled, keeps row 3.
    main->dbg_GotFocus();
    EXPECT_EQ(rows().AbsolutePosition(), 3);
}

}  // namespace

namespace {

TEST_F(GridTest, InTheOppsViewTagsAndEditsGoToTheOppsTable)
{
    db::insertRow(db(), "DATAOPPSVIEW",
                  {{"CODEMOD", "10000"},
                   {"CPT", "10000"},
                   {"WORKZ", 1.0},
                   {"NF98WORK", 1.0},
                   {"F98WORK", 1.0},
                   {"MRVU", 0.1},
                   {"calcflag", 1},
                   {"NFTTOTAL", 50.0},
                   {"FTTOTAL", 40.0},
                   {"carrier", first.carrier},
                   {"locality", first.loc}});
    showView("KELVA OPPS");
    main->ViewAllRecs();
    // The opps view lists only the one DATAOPPSVIEW row.
    ASSERT_EQ(rows().RecordCount(), 1);
    main->dbg_DblClick();
    // The tag lands in DATAOPPSVIEW, and the fee table's row keeps a null tag.
    EXPECT_EQ(stored("Tag", "10000", "DATAOPPSVIEW").toString(), "+");
    EXPECT_TRUE(stored("Tag", "10000").isNull());
    main->dbg->setCurrentIndex(main->dbg->model()->index(0, db::feecol::Freq1));
    // setText on Freq1 writes to the opps table only.
    main->dbg->setText("4");
    EXPECT_EQ(stored("Freq1", "10000", "DATAOPPSVIEW").toDouble(), 4);
    EXPECT_TRUE(stored("Freq1", "10000").isNull());
}

}  // namespace

namespace {

TEST_F(GridTest, TheBarMovesTheDataControlOfTheViewShown)
{
    for (int drg : {1, 2, 3, 4})
        db::insertRow(db(), "DRG", {{"DRG", drg}, {"DESC", QString("Group %1").arg(drg)}, {"ARW", 1.0}});
    // Data9 is bound to the four DRG rows ordered by number.
    main->Data9.setDatabase(db());
    main->Data9.setRecordSource("SELECT * FROM DRG ORDER BY DRG");
    main->Data9.Refresh();
    // Data1 is put on row 1 to show later that the bar leaves it there.
    rows().setAbsolutePosition(1);
    showView("DRG Codes");
    // Max 3 covers positions 0 to 3. The jump to the maximum lands on the fourth row, DRG 4, and
    // one step back gives DRG 3.
    main->dbgscroll->setMax(3);
    main->dbgscroll->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(main->Data9.Recordset()["DRG"].Value().toLongLong(), 4);
    EXPECT_EQ(rows().AbsolutePosition(), 1);
    main->dbgscroll->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(main->Data9.Recordset()["DRG"].Value().toLongLong(), 3);
}

TEST_F(GridTest, EscapeInTheCodeBoxPutsTheCurrentCodeBack)
{
    rows().setAbsolutePosition(rowOf("12345"));
    // A partial code typed into the box, which Escape must replace.
    platform::setText(main->Text1(0), "9999");
    QTest::keyClick(main->Text1(0), Qt::Key_Escape);
    // Looked up again, the code reads as its row gives it.
    EXPECT_EQ(main->Text1(0)->text(), "12345 ");
}

}  // namespace
