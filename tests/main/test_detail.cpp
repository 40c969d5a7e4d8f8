/*
 * Tests the main window's code detail panel: the More button's widths and captions, the boxes in
 * the OPPS view, the help buttons, the values hidden for a code without a physician row, the OPPS
 * items' enabling, and the bound long description and notes boxes. The first fixture works on a
 * grid already filled by its base. The second starts the program shown on its first session with
 * every note cleared. Its helpers take a code's physician rows out, click grid rows at a shown
 * cell and read stored values straight from the table. Its tests click through every family view
 * before typing notes, and check that the detail boxes take several lines.
 */
#include "GridFixture.h"

#include "platform/controls/twips.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>

namespace {

namespace col = db::feecol;

class DetailTest : public GridFixture {
protected:
    // Right edge in the parent's coordinates, to compare against the frame's inner width.
    int rightEdge(const QWidget* w) { return w->x() + w->width(); }
};

TEST_F(DetailTest, MoreAndLessSetWidthCaptionAndButtonPlaces)
{
    // Each click toggles: the first widens the frame to 11500 twips and shows "<< Less", the
    // second narrows it back to 3105 twips with "More >>".
    main->Recolumnize();
    const struct {
        int width;
        const char* caption;
    } clicks[] = {{11500, "<< Less"}, {3105, "More >>"}};
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.caption);
        main->btnMore_Click();
        EXPECT_EQ(main->CodeDetailFrame->width(), platform::tw(c.width));
        EXPECT_EQ(main->btnMore->text(), c.caption);
        // Both end just inside the frame's border.
        const int inside = main->CodeDetailFrame->width() - platform::tw(frmMain::kPanelButtonInset);
        EXPECT_EQ(rightEdge(main->btnMore), inside);
        EXPECT_EQ(rightEdge(main->btnHelp), inside);
    }
}

TEST_F(DetailTest, InTheOppsViewBothBoxesShowBesideThePanelEitherWay)
{
    showView("KELVA OPPS");
    // Two clicks cover both the widened and the narrowed panel. In each, both boxes stay shown at
    // 4000 twips across and 7720 twips wide.
    for (int click = 0; click < 2; ++click) {
        main->btnMore_Click();
        for (int i : {0, 1}) {
            EXPECT_FALSE(main->txt(i)->isHidden());
            EXPECT_EQ(main->txt(i)->x(), platform::tw(4000));
            EXPECT_EQ(main->txt(i)->width(), platform::tw(7720));
        }
    }
}

TEST_F(DetailTest, HelpButtonsOpenTheirTopics)
{
    // The help file path is built from this folder, so it reads "/opt/kelva/morvex.chm".
    g().ProgramFolder = "/opt/kelva";
    main->btnHelp_Click();
    main->Command66_Click();
    // The seam records each help call; each button passes its own number as the flags.
    const auto calls = seam.calls("Help");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].text, "/opt/kelva/morvex.chm");
    EXPECT_EQ(calls[0].flags, 970);
    EXPECT_EQ(calls[1].text, "/opt/kelva/morvex.chm");
    EXPECT_EQ(calls[1].flags, 1140);
}

TEST_F(DetailTest, CodeWithoutPhysicianRowHidesTheValuesUntilOneWithARow)
{
    // The stored note is what the box shows again once ShowLongDescAndNotes rebinds it.
    db().Execute("UPDATE DATA0001 SET NOTES = 'first note', STATUS = 'A' WHERE CODEMOD = '10000'");
    main->ViewAllRecs();
    rows().setAbsolutePosition(rowOf("10000"));
    // As the program clears the panel: in a family view, for a family code the physician table lacks.
    showView("DMEPOS");
    main->ShowCodeDescription();
    EXPECT_EQ(main->txt(0)->text(), "Not Available");
    EXPECT_EQ(main->txt(1)->text(), "");
    // A null data source means the notes box is unbound; labels 0 to 14 hide, while c(1) and
    // labels 15 and 16 stay shown.
    EXPECT_EQ(main->txt(1)->DataSource(), nullptr);
    for (int i = 0; i <= 14; ++i)
        EXPECT_TRUE(main->lblData(i)->isHidden()) << i;
    EXPECT_FALSE(main->c(1)->isHidden());
    EXPECT_FALSE(main->lblData(15)->isHidden());
    EXPECT_FALSE(main->lblData(16)->isHidden());
    // Moving the bound record no longer writes the notes box.
    rows().setAbsolutePosition(rowOf("10003"));
    rows().setAbsolutePosition(rowOf("10000"));

    // Rebinds the notes box to Data1 and shows the stored note and every value label again.
    main->ShowLongDescAndNotes();
    EXPECT_EQ(main->txt(1)->DataSource(), &main->Data1);
    EXPECT_EQ(main->txt(1)->text(), "first note");
    for (int i = 0; i <= 14; ++i)
        EXPECT_FALSE(main->lblData(i)->isHidden()) << i;
}

TEST_F(DetailTest, OppsItemsAreEnabledUnlessTheIndicatorIsADash)
{
    // Row 10000's "-" disables the OPPS label and button; row 10003's "YC" enables them. The row
    // change alone switches them.
    db().Execute("UPDATE DATA0001 SET Opps_Cap_Ind = '-' WHERE CODEMOD = '10000'");
    db().Execute("UPDATE DATA0001 SET Opps_Cap_Ind = 'YC' WHERE CODEMOD = '10003'");
    main->ViewAllRecs();
    rows().setAbsolutePosition(rowOf("10000"));
    EXPECT_FALSE(main->lbldetail(17)->isEnabled());
    EXPECT_FALSE(main->Command66->isEnabled());
    rows().setAbsolutePosition(rowOf("10003"));
    EXPECT_TRUE(main->lbldetail(17)->isEnabled());
    EXPECT_TRUE(main->Command66->isEnabled());
}

TEST_F(DetailTest, StoredTextsSnapBackAndNotesOfARowWithoutThemAreTyped)
{
    db().Execute("UPDATE DATA0001 SET LDESC = 'Stored long', NOTES = 'Stored note' WHERE CODEMOD = '10000'");
    db().Execute("UPDATE DATA0001 SET LDESC = NULL, NOTES = NULL WHERE CODEMOD = '10003'");
    main->ViewAllRecs();
    // Shown so the typed keys reach the boxes; it is hidden again at the end.
    main->show();
    rows().setAbsolutePosition(rowOf("10000"));
    // Typing into a row that has stored texts changes nothing: each box snaps back to the stored
    // text.
    QTest::keyClicks(main->txt(0), "x");
    EXPECT_EQ(main->txt(0)->text(), "Stored long");
    QTest::keyClicks(main->txt(1), "y");
    EXPECT_EQ(main->txt(1)->text(), "Stored note");

    rows().setAbsolutePosition(rowOf("10003"));
    // With a null LDESC the long description shows "Not Available", and with null notes the notes
    // box accepts typing.
    EXPECT_EQ(main->txt(0)->text(), "Not Available");
    main->txt(1)->setFocus();
    QTest::keyClicks(main->txt(1), "typed");
    EXPECT_EQ(main->txt(1)->text(), "typed");
    // The bound box writes it into the row when the record moves.
    rows().setAbsolutePosition(rowOf("10000"));
    EXPECT_EQ(stored("NOTES", "10003").toString(), "typed");
    main->hide();
}

}  // namespace

namespace {

// The started program on the small sample with its family tables, shown, the grid past its first focus.
class DetailAfterViewsTest : public StartedProgram {
protected:
    // The notes are cleared before the window starts, so every row begins without notes. The two
    // grid state fields are reset only after it is shown.
    void SetUp() override
    {
        StartedProgram::SetUp();
        withFirstSession();
        db().Execute(QString("UPDATE \"%1\" SET NOTES = NULL").arg(first.table));
        startShown();
        g().GridHadFocus = -1;
        main->FirstGridRowChange = 0;
    }
    // The key of a row of the view's grid, and no physician row for it: its physician rows are taken out.
    QString withoutPhysicianRow(const views::ViewRow& view, int row)
    {
        // view.data points to one of the main window's data controls, so the recordset is that
        // view's own.
        dao::Recordset& rs = (main->*view.data).Recordset();
        // Case-insensitive linear search for the family's key column. If none matches, key ends at
        // FieldCount.
        int key = 0;
        while (key < rs.FieldCount() &&
               rs.Fields(key).Name().compare(db::family(view.family).keyColumn, Qt::CaseInsensitive) != 0)
            ++key;
        // Trimmed because the key cell may carry padding that the CPT and CODEMOD columns lack.
        const QString code = rs.cell(row, key).toString().trimmed();
        g().MainDb.Execute(QString("DELETE FROM \"%1\" WHERE CPT = ? OR CODEMOD = ?").arg(first.table), {code, code});
        // Data1 rereads the table, so the main grid no longer holds the deleted rows.
        main->Data1.Refresh();
        return code;
    }
    void clickRow(platform::DBGrid* grid, int row)
    {
        // Hidden columns have a zero-width rectangle. The search moves right until it finds a
        // shown cell to click.
        int col = 1;  // a shown column past the tag column
        while (col < grid->model()->columnCount() && grid->visualRect(grid->model()->index(row, col)).width() <= 0)
            ++col;
        const QPoint at = grid->visualRect(grid->model()->index(row, col)).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        // The click's row change and bindings finish before the caller checks anything.
        settle();
    }
    void clickRow(int row)
    {
        // The main grid is always clicked in column 4.
        const QPoint at = main->dbg->visualRect(main->dbg->model()->index(row, 4)).center();
        QTest::mouseClick(main->dbg->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        settle();
    }
    QString codeOfRow(int row) { return main->Data1.Recordset().cell(row, db::feecol::CodeMod).toString(); }
    dao::Variant stored(const QString& column, const QString& codemod)
    {
        // Read straight from the table, so the value is what actually reached the row, not what a
        // box shows.
        return db().scalar(QString("SELECT %1 FROM \"%2\" WHERE CODEMOD = ?").arg(column, first.table), {codemod});
    }
};

// A note typed on a row of the main grid reaches the row, whatever family view was shown before and whatever
// code it showed; the long description box shows the row's stored text.
TEST_F(DetailAfterViewsTest, NotesTypedAfterEveryFamilyViewAreStored)
{
    // n is both the count of views checked and the main-grid row used after each one, so each view
    // writes a different row.
    int n = 0;
    for (const views::ViewRow& view : views::kViews) {
        if (view.family == db::Kelva)
            continue;
        // The view's index is its offset in kViews, as choose expects.
        const int index = int(&view - views::kViews.data());
        SCOPED_TRACE(view.caption);
        choose(index);
        platform::DBGrid* grid = main->*view.grid;
        const QString code = withoutPhysicianRow(view, 1);
        // Clicking row 0 and then row 1 makes a real row change onto the code whose physician rows
        // were removed.
        clickRow(grid, 0);
        clickRow(grid, 1);
        const dao::Variant shown = (main->*view.data).Recordset()[db::family(view.family).keyColumn].Value();
        EXPECT_EQ(shown.toString().trimmed(), code);

        choose(views::Kelva);
        settle();
        clickRow(n);
        const QString row = codeOfRow(n);
        ASSERT_EQ(main->Data1.Recordset().Fields(db::feecol::CodeMod).Value().toString(), row);
        const dao::Variant ldesc = stored("LDESC", row);
        // A null LDESC shows as "Not Available".
        EXPECT_EQ(main->txt(0)->text(), ldesc.isNull() ? QString("Not Available") : ldesc.toString());
        QTest::mouseClick(main->txt(1), Qt::LeftButton);
        const QString note = QString("note after %1").arg(view.caption);
        QTest::keyClicks(main->txt(1), note);
        // Moving to the next row makes the bound notes box write the typed note.
        clickRow(n + 1);
        EXPECT_EQ(stored("NOTES", row).toString(), note);
        // No message may have been shown on the way.
        EXPECT_TRUE(seam.messages().isEmpty()) << seam.messages().join('|').toStdString();
        ++n;
    }
    // Every view whose family is Kelva is skipped above; the count expects two of them.
    EXPECT_EQ(n, views::kViewCount - 2);
}

}  // namespace

namespace {

// Both detail boxes take and show several lines: Return starts a line of the notes, a stored text keeps its
// line breaks, Tab and Shift+Tab leave either box.
TEST_F(DetailAfterViewsTest, DetailBoxesAreMultiLineAndTabLeavesThem)
{
    // Row 1 gets a CRLF-separated long description and note. The Refresh makes Data1 reread them.
    const QString withLdesc = codeOfRow(1);
    db().Execute(QString("UPDATE \"%1\" SET LDESC = ?, NOTES = ? WHERE CODEMOD = ?").arg(first.table),
                 {QString("Long first line\r\nlong second line"), QString("stored one\r\nstored two"), withLdesc});
    main->Data1.Refresh();
    settle();
    for (int i : {0, 1}) {
        EXPECT_EQ(main->txt(i)->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn) << i;
        EXPECT_TRUE(main->txt(i)->verticalScrollBar()->isVisible()) << i;
    }

    clickRow(1);
    ASSERT_EQ(codeOfRow(1), withLdesc);
    EXPECT_EQ(main->txt(0)->text(), "Long first line\r\nlong second line");
    // A block count of 2 means the CRLF was shown as a line break, not as literal characters.
    EXPECT_EQ(main->txt(0)->document()->blockCount(), 2);
    EXPECT_EQ(main->txt(1)->text(), "stored one\r\nstored two");
    EXPECT_EQ(main->txt(1)->document()->blockCount(), 2);

    // Two lines typed into the notes of a row without notes reach the row with their break.
    clickRow(0);
    const QString row = codeOfRow(0);
    // Clicking the viewport focuses the notes box, as the clerk's click would.
    QTest::mouseClick(main->txt(1)->viewport(), Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), main->txt(1));
    QTest::keyClicks(main->txt(1), "first");
    QTest::keyClick(main->txt(1), Qt::Key_Return);
    QTest::keyClicks(main->txt(1), "second");
    EXPECT_EQ(main->txt(1)->document()->blockCount(), 2);
    // Tab leaves the box and adds no tab character to the text.
    QTest::keyClick(main->txt(1), Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), main->txt(1));
    EXPECT_FALSE(main->txt(1)->toPlainText().contains('\t'));
    clickRow(2);
    // The Return typed between the lines is stored as CRLF.
    EXPECT_EQ(stored("NOTES", row).toString(), "first\r\nsecond");

    // Shift+Tab leaves either box too.
    for (int i : {0, 1}) {
        QTest::mouseClick(main->txt(i)->viewport(), Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), main->txt(i)) << i;
        // Shift+Tab is delivered as Key_Backtab with the Shift modifier.
        QTest::keyClick(main->txt(i), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_NE(QApplication::focusWidget(), main->txt(i)) << i;
    }
    EXPECT_TRUE(seam.messages().isEmpty()) << seam.messages().join('|').toStdString();
}

}  // namespace
