/*
 * Lays out the main fee grid `dbg`, the family grids drawn in its place, and the controls around
 * them, and sets the window's start-up display defaults. `Recolumnize` reads the session's stored
 * widths and visibility, applies the COLSTRUCT captions and alignments, then runs the geometry
 * stages in order: `PlaceWindowAndGrids` sizes the grids from the floored window size,
 * `PlaceTopPanel` sizes the top frames, and `PlaceBelowGrid` stacks the frames, note boxes and
 * scroll bar under `dbg`. The shared `LayingOutForResize` flag tells a resize pass from a full
 * layout in `Recolumnize` and `PlaceDetailBoxes`. The remaining methods fill colours, the view
 * list, the fee-kind list, the family record sources and the state lists from the parameter and
 * session rows.
 */
#include "main/frmMain.h"

#include "app/globals.h"
#include "db/feequery.h"
#include "db/jcodefees.h"
#include "db/sqltext.h"
#include "main/gridlayout.h"
#include "platform/controls/colours.h"
#include "platform/controls/twips.h"
#include "platform/dao/RecordEdit.h"
#include "platform/dao/jetfunctions.h"
#include "platform/forms/controls.h"
#include "platform/seam/Seam.h"

#include <QSignalBlocker>
#include <QVariant>

using gridlayout::Size;

namespace {

// Caption `btnMore` carries while it offers more; `PlaceDetailBoxes` lays out the note boxes only
// while the button still reads exactly this.
const QString kMore = QStringLiteral("More >>");

using platform::heightOf;
using platform::leftOf;
using platform::place;
using platform::setHeightOf;
using platform::setLeftOf;
using platform::setTopOf;
using platform::setWidthOf;
using platform::topOf;
using platform::widthOf;

// The window's size as the layout reads it: the old platform's outer size.
Size windowSize(const frmMain& f)
{
    return {f.Width(), f.Height()};
}

// The grid columns first..last that are visible, their widths summed.
double visibleWidths(platform::DBGrid* grid, int first, int last)
{
    double sum = 0;
    // The range includes `last`, hidden columns add nothing, and a range with `first` greater than
    // `last` sums to 0.
    for (int i = first; i <= last; ++i) {
        platform::DBGridColumn& c = grid->Columns(i);
        if (c.Visible())
            sum += c.Width();
    }
    return sum;
}

// Gives `grid` the main grid's left, top and width and only its own height, so each family grid
// occupies the main grid's place.
void placeOver(platform::DBGrid* grid, platform::DBGrid* main, int height)
{
    place(grid, leftOf(main), topOf(main), widthOf(main), height);
}

// An alignment code from COLSTRUCT: 0 left, 1 right, 2 centre, 3 general.
int alignmentCode(const dao::Variant& v)
{
    const qint64 a = dao::CLng(v);
    // Anything outside 0..3 raises error 380. For example, a COLAL of 4 stops
    // `applyColumnDefaults` at that row.
    if (a < 0 || a > 3)
        throw dao::Error(380, QStringLiteral("Invalid property value"));
    return static_cast<int>(a);
}

platform::DBGridColumn& gridColumn(platform::DBGrid* grid, qint64 index)
{
    // An index the grid lacks raises error 6148 rather than reaching `Columns`, so a COLSTRUCT or
    // session number beyond the grid ends the caller's loop there.
    if (index < 0 || index >= grid->ColumnCount())
        throw dao::Error(6148, QStringLiteral("Invalid column index"));
    return grid->Columns(static_cast<int>(index));
}

// Caption and alignment of every column as COLSTRUCT defines them.
void applyColumnDefaults(platform::DBGrid* grid)
{
    // Each row names its column by COLNO, not by its position in the result. A Null COLCAP keeps
    // the grid's caption, while the alignment is set on every row.
    dao::Recordset colstruct = g().MainDb.OpenRecordset(QStringLiteral("SELECT * FROM COLSTRUCT order by colno"));
    for (; !colstruct.EOF(); colstruct.MoveNext()) {
        platform::DBGridColumn& column = gridColumn(grid, dao::CLng(colstruct["COLNO"].Value()));
        const dao::Variant caption = colstruct["COLCAP"].Value();
        if (!caption.isNull())
            column.setCaption(caption.toString());
        column.setAlignment(alignmentCode(colstruct["COLAL"].Value()));
    }
}

// The session's widths and visibility (the OPPS view's own where it has one), the locked columns and the
// number formats.
void applySessionLayout(platform::DBGrid* grid, const gridlayout::WidthTable& widths,
                        const gridlayout::VisibilityTable& shown, bool opps)
{
    for (int j = 0; j < grid->ColumnCount(); ++j) {
        platform::DBGridColumn& column = grid->Columns(j);
        if (gridlayout::lockedColumn(j))
            column.setLocked(true);
        // The status column is forced visible whatever the table says. The OPPS override below
        // comes later, so in the OPPS view, where it has a value, it wins even over that.
        column.setVisible(j == gridlayout::kStatusColumn ? true : shown.visible(j));
        // Stored widths may be fractional and are rounded to the nearest whole unit, e.g. 1234.5
        // becomes 1235.
        column.setWidth(static_cast<int>(std::lround(widths.width(j))));
        if (const std::optional<bool> v = gridlayout::oppsVisibility(j); opps && v)
            column.setVisible(*v);
        column.setNumberFormat(gridlayout::numberFormat(j));
    }
}

// The two description columns share what the other visible columns leave of the grid's width.
void fitDescriptions(platform::DBGrid* grid, const gridlayout::WidthTable& widths)
{
    // The sum reads the stored width table, not the columns' current widths, over every visible
    // column but the two descriptions.
    double sum = 0;
    for (int j = 0; j < grid->ColumnCount(); ++j)
        if (j != gridlayout::kDescColumn && j != gridlayout::kLongDescColumn && grid->Columns(j).Visible())
            sum += widths.width(j);
    // `widthOf(grid)` is the width `PlaceWindowAndGrids` just gave the grid, which is why
    // `Recolumnize` runs this after that stage.
    const int gridWidth = widthOf(grid);
    for (int j : {gridlayout::kDescColumn, gridlayout::kLongDescColumn}) {
        platform::DBGridColumn& column = gridColumn(grid, j);
        column.setWidth(gridlayout::descriptionWidth(gridWidth, sum, column.Width()));
    }
}

// The session's own names of the schedule, frequency and user columns.
void showSessionCaptions(frmMain& f)
{
    const db::SessionRow session = f.CurrentSession();
    for (int j = 0; j < f.dbg->ColumnCount(); ++j) {
        const QString field = gridlayout::sessionCaptionField(j);
        // Columns with no session field keep their caption. A session field holding Null keeps it
        // too.
        if (field.isEmpty())
            continue;
        const dao::Variant name = session.value(db::SessionRow::column(field));
        if (!name.isNull())
            f.dbg->Columns(j).setCaption(name.toString());
    }
}

}  // namespace

// ---- Column layout.

void frmMain::Recolumnize()
{
    try {
        // "KELVA OPPS" shows the columns the "Default" row lists, when it has a list.
        const bool opps = showsView(views::KelvaOpps);
        // The unreadable-layout check runs only in a resize pass of a window that is not
        // minimised. A full layout parses both tables whatever the row holds.
        if (LayingOutForResize && WindowState() != vbMinimized &&
            (CurrentSession().isNull(db::SessionRow::COLWS) ||
             (!(opps && OppsColumnList) && CurrentSession().isNull(db::SessionRow::COLVS)))) {
            // A new size with a stored layout that cannot be read: the window's parts follow the size and the
            // columns stay as they are.
            PlaceWindowAndGrids();
            PlaceTopPanel();
            PlaceBelowGrid();
            return;
        }
        // Both tables are parsed before any column changes, so a parse that throws leaves the grid
        // untouched and ends in the message below.
        const gridlayout::WidthTable widths =
            gridlayout::WidthTable::parse(CurrentSession().get(db::SessionRow::COLWS));
        const gridlayout::VisibilityTable shown = gridlayout::VisibilityTable::parse(
            opps && OppsColumnList ? *OppsColumnList : CurrentSession().get(db::SessionRow::COLVS));
        applyColumnDefaults(dbg);
        // A minimised window still gets COLSTRUCT captions and alignment but no geometry, since
        // the steps below all place or size controls.
        if (WindowState() == vbMinimized)
            return;
        Data2.Refresh();
        PlaceWindowAndGrids();

        // The session row by its name, as a bound value: a name is the user's text.
        Data3.Recordset().FindFirst(QStringLiteral("Session = ?"), {Parms().value(db::ParmsRow::CURSES)});
        PlaceTopPanel();
        // The session layout comes after the grid is placed, so `fitDescriptions` divides the new
        // width. The session captions come last so their names replace COLSTRUCT's captions from
        // `applyColumnDefaults`.
        applySessionLayout(dbg, widths, shown, opps);
        fitDescriptions(dbg, widths);
        PlaceBelowGrid();
        showSessionCaptions(*this);
    } catch (...) {
        // Any exception, including errors 380 and 6148 from the column helpers, becomes a message
        // box, and the layout stops at the step that threw.
        const dao::Error e = dao::trapped();
        seam().MsgBox(e.description, vbOKOnly);
    }
}

void frmMain::ResetDefaultColumnLayout()
{
    // COLSTRUCT's rows, in colno order, give one width and one default visibility per column. Each
    // pair is joined with commas, e.g. widths 1200 and 800 become "1200,800".
    dao::Recordset colstruct = g().MainDb.OpenRecordset(QStringLiteral("SELECT * FROM COLSTRUCT order by colno"));
    QStringList widths;
    QStringList visible;
    for (; !colstruct.EOF(); colstruct.MoveNext()) {
        widths << dao::CStr(colstruct["COLWS"].Value());
        visible << dao::CStr(colstruct["COLSTADEF"].Value());
    }
    Data3.Refresh();
    auto& sessions = Data3.Recordset();
    // `MoveLast` before `MoveFirst` walks the whole recordset and then returns to its first row,
    // the one the defaults are written to.
    sessions.MoveLast();
    sessions.MoveFirst();
    db::SessionRow first(sessions);
    // The edit is opened before the two fields are assigned, and `Update` writes both at once.
    dao::RecordEdit edit(sessions);
    first.assign(db::SessionRow::COLWS, widths.join(QLatin1Char(',')));
    first.assign(db::SessionRow::COLVS, visible.join(QLatin1Char(',')));
    edit.Update();
}

// ---- The three geometry stages.

void frmMain::PlaceWindowAndGrids()
{
    Size window = windowSize(*this);
    const Size floor = gridlayout::layoutMinimum(window);
    // When the window is below the floor, only a normal window is resized. A maximised or
    // minimised window keeps its size, but the grid formulas still use the floor.
    if (floor != window) {
        if (WindowState() == vbNormal) {
            if (floor.height != window.height)
                setHeight(floor.height);
            if (floor.width != window.width)
                setWidth(floor.width);
        }
        window = floor;  // the formulas take the floor, whatever the pixels round it to
    }

    const Size grid = gridlayout::mainGridSize(window);
    // `dbg` keeps its left and top. Only its size follows the window.
    place(dbg, leftOf(dbg), topOf(dbg), grid.width, grid.height);

    placeOver(DBGrid1, dbg, grid.height);
    for (int i : {6, 7, 8})
        DBGrid1->Columns(i).setNumberFormat(QStringLiteral("###,##0.00;;"));
    // Column 9 takes what `spareColumnWidth` leaves after the visible columns 0..8, with 580
    // passed as this grid's figure.
    DBGrid1->Columns(9).setWidth(gridlayout::spareColumnWidth(grid.width, visibleWidths(DBGrid1, 0, 8), 580));

    placeOver(DBGrid2, dbg, grid.height);
    // The state's fee too: every amount of the grid shows two decimals.
    for (int i : {3, 4, 5, 6})
        DBGrid2->Columns(i).setNumberFormat(QStringLiteral("###,##0.00;;"));
    // The state column 6 is counted too, so the description leaves it its room.
    DBGrid2->Columns(7).setWidth(gridlayout::spareColumnWidth(grid.width, visibleWidths(DBGrid2, 0, 6), 530));

    placeOver(DBGrid3, dbg, grid.height);
    // The J-code grid gets its columns from its record source; until it has them this step has nothing to do.
    if (DBGrid3->ColumnCount() >= 15) {
        platform::DBGridColumn& spare = DBGrid3->Columns(13);
        // Column 13 lies inside the summed range 0..14, so its own visible width is passed as
        // well, 0 when hidden because `visibleWidths` skipped it.
        const int own = spare.Visible() ? spare.Width() : 0;
        spare.setWidth(gridlayout::spareColumnWidth(grid.width, visibleWidths(DBGrid3, 0, 14), 530, own));
    }

    // The ASC grid takes its own height from `ascGridHeight` and sits in the main grid's place.
    placeOver(DBGrid4, dbg, gridlayout::ascGridHeight(grid.height));
    DBGrid4->Columns(9).setNumberFormat(QStringLiteral("###,##0.00;;"));
    {
        platform::DBGridColumn& spacer = DBGrid4->Columns(6);
        // The spacer, column 6, is inside the summed range 0..9, and its current width is passed
        // alongside the sum.
        spacer.setWidth(gridlayout::spareColumnWidth(grid.width, visibleWidths(DBGrid4, 0, 9), 550, spacer.Width()));
    }

    // `DBGrid5` keeps its present height here. `PlaceBelowGrid` sets it afterwards from
    // `drgGridHeight`.
    place(DBGrid5, leftOf(dbg), topOf(dbg), grid.width, heightOf(DBGrid5));
    DBGrid5->Columns(9).setNumberFormat(QStringLiteral("###,##0.00;;"));
    DBGrid5->Columns(0).setLocked(true);
    {
        platform::DBGridColumn& desc = DBGrid5->Columns(5);
        desc.setWidth(gridlayout::spareColumnWidth(grid.width, visibleWidths(DBGrid5, 0, 9), 550, desc.Width()));
    }

    // The scroll bar keeps its left and width here. `PlaceBelowGrid` then aligns it with the main
    // grid's right edge.
    place(dbgscroll, leftOf(dbgscroll), topOf(dbg), widthOf(dbgscroll), grid.height);
}

void frmMain::PlaceTopPanel()
{
    // Unlike the other stages, the top panel reads the window's raw width, not the floored one.
    const gridlayout::TopPanel panel = gridlayout::topPanel(Width());
    setWidthOf(Frame1, panel.frame1Width);
    setWidthOf(Frame4, panel.frame4Width);
}

void frmMain::PlaceDetailBoxes()
{
    const Size window = gridlayout::layoutMinimum(windowSize(*this));
    const QString view = cmboCurrentView->currentText();

    // Each box sits 150 below what is above it and its caption 50 below the box's top. With `dbg`
    // at top 600 and height 5000, `txt(0)` goes to 5750 and `lbl(10)` to 5800.
    setTopOf(txt(0), topOf(dbg) + heightOf(dbg) + 150);
    setTopOf(lbl(10), topOf(txt(0)) + 50);
    setTopOf(txt(1), topOf(txt(0)) + heightOf(txt(0)) + 150);
    setTopOf(lbl(11), topOf(txt(1)) + 50);

    // Boxes appear only in the Kelva, KELVA OPPS and lab-fee views, and only while `btnMore` still
    // offers more.
    const bool boxes = (view == views::caption(views::Kelva) || view == views::caption(views::KelvaOpps) ||
                        view == views::caption(views::LabFees)) &&
                       btnMore->text() == kMore;
    if (boxes) {
        // Width and left come from the floored window width and the code frame's width. When
        // `boxes` is false, the boxes keep their last width and left.
        const gridlayout::NotesBoxes place = gridlayout::notesBoxes(window.width, widthOf(CodeDetailFrame));
        for (int i : {0, 1}) {
            setWidthOf(txt(i), place.width);
            setLeftOf(txt(i), place.left);
        }
    }
    // The captions go with their boxes; the old window's frames simply covered them. A new size only places
    // them: whether they show is the view's and the code panel's matter, not the size's.
    for (int i : {0, 1}) {
        if (!LayingOutForResize)
            txt(i)->setVisible(boxes);
        // `isVisibleTo(this)` follows the box's own setting even while the form itself is not
        // shown.
        lbl(10 + i)->setVisible(txt(i)->isVisibleTo(this));
    }
}

void frmMain::PlaceBelowGrid()
{
    const Size window = gridlayout::layoutMinimum(windowSize(*this));
    const int gridBottom = topOf(dbg) + heightOf(dbg);
    const QString view = cmboCurrentView->currentText();

    // `Frame8` overlaps the grid's bottom edge by 50.
    setTopOf(Frame8, gridBottom - 50);
    // The note boxes are placed before `Label5`, which is set 10 below `txt(1)`'s new bottom.
    PlaceDetailBoxes();

    setHeightOf(DBGrid5, gridlayout::drgGridHeight(window.height));
    setTopOf(CodeDetailFrame, gridBottom + 50);
    setTopOf(Label5, topOf(txt(1)) + heightOf(txt(1)) + 10);

    setTopOf(dbgscroll, topOf(dbg));
    setLeftOf(dbgscroll, leftOf(dbg) + widthOf(dbg) - widthOf(dbgscroll));
    // In the DRG view the scroll bar matches `DBGrid5`. Otherwise it keeps the main grid's height
    // from `PlaceWindowAndGrids`.
    if (view == views::caption(views::DrgCodes))
        setHeightOf(dbgscroll, heightOf(DBGrid5));
}

// ---- Display defaults of the start-up.

void frmMain::EnableViewsAndMenus()
{
    cmboCurrentView->setEnabled(true);
    // The view combo is unlocked for every view, but `Combo1` is disabled in KELVA OPPS.
    Combo1->setEnabled(!showsView(views::KelvaOpps));
    // Item 0 is left alone. Existing items are retitled and missing ones appended, and because `i`
    // rises with the count, each appended caption lands at index `i`.
    for (int i = 1; i < views::kViewCount; ++i) {
        const QString caption = views::caption(views::View(i));
        if (i < cmboCurrentView->count())
            cmboCurrentView->setItemText(i, caption);
        else
            platform::addItem(cmboCurrentView, caption);
    }
    for (QAction* a : {mnufile(6), mnufile(7), mnufile(8), mnuFileExport(6), mnuFileExport(7), mnu_KELVAExportUtility,
                       mnuupgrades(1), mnuupgrades(2)})
        a->setEnabled(true);
}

void frmMain::ApplyTextColours()
{
    const qint64 colour = Parms().get(db::ParmsRow::GCOLOR);
    const std::vector<QWidget*> controls = {
        Combo1,   Label4,   kelvacf,  Check1,          Text2(0), Text2(1),        Text2(2), dbg,
        DBGrid1,  DBGrid2,  DBGrid3,  DBGrid4,         DBGrid5,  ASCcmboDropDown, txt(0),   txt(1),
        Text1(0), Text1(1), plimlist, cmboCurrentView, Combo3,   cmbNewCodes};
    for (QWidget* w : controls)
        platform::setForeColor(w, colour);
    // `cmbNewCodes`, absent from `ApplyBackColours`'s list, takes its back colour here.
    platform::setBackColor(cmbNewCodes, Parms().get(db::ParmsRow::bcolor));
}

void frmMain::CopyCodeBoxFont()
{
    cmbNewCodes->setFont(Text1(0)->font());
    // The new-codes combo copies the code box's font and width so the two line up.
    setWidthOf(cmbNewCodes, widthOf(Text1(0)));
}

void frmMain::ApplyBackColours()
{
    const qint64 colour = Parms().get(db::ParmsRow::bcolor);
    const std::vector<QWidget*> controls = {
        Combo1,  Label4,  kelvacf,         Text2(0), Text2(1), Text2(2), dbg,      DBGrid1,  DBGrid2,         DBGrid3,
        DBGrid4, DBGrid5, ASCcmboDropDown, txt(0),   txt(1),   Text1(0), Text1(1), plimlist, cmboCurrentView, Combo3};
    for (QWidget* w : controls)
        platform::setBackColor(w, colour);
}

void frmMain::SetScheduleCaptions()
{
    const db::SessionRow session = CurrentSession();
    for (int i = 0; i < 5; ++i) {
        const dao::Variant name = session.value(db::SessionRow::scheduleName(i));
        // A schedule with no session name keeps its caption. The five columns run from S1 upward,
        // and a grid lacking one raises error 6148 out of this method.
        if (!name.isNull())
            gridColumn(dbg, db::feecol::S1 + i).setCaption(name.toString());
    }
}

void frmMain::FillFeeChoiceList()
{
    FillFeeKinds(plimlist);
    // The fee-kind list is filled before the fee box text is set.
    platform::setText(Text1(1), FeeBoxText());
}

int frmMain::FeeKindColumn()
{
    const dao::Variant stored = CurrentSession().value(db::SessionRow::PLIMCOL);
    // A non-numeric PLIMCOL, Null included, falls back to the NPart column. So does a number
    // `feeKindIndex` does not know.
    const int column = stored.isNumeric() ? int(dao::CLng(stored)) : db::feecol::NPart;
    return db::feeKindIndex(column) >= 0 ? column : db::feecol::NPart;
}

void frmMain::FillFeeKinds(QComboBox* list)
{
    QStringList entries;
    int chosen = 0;
    const views::ViewRow* shown = views::rowAt(platform::listIndex(cmboCurrentView));
    // Only `plimlist`, in a view whose row names a fee, shows the family amount. Any other list,
    // or a view without a row, gets the schedule choices.
    const bool familyAmount = list == plimlist && shown && shown->feeName;
    if (familyAmount) {
        // The family's amount by the heading of its grid column, with the state the grid shows.
        QString name = QString::fromLatin1(shown->feeName);
        if (const db::Field<QString>* state = db::family(shown->family).state)
            name.replace(QLatin1String("%1"), Parms().value(*state).toString());
        entries << name;
    } else {
        // An unnamed schedule keeps the grid's caption, or the query's column name before the grid has one.
        const db::SessionRow session = CurrentSession();
        QStringList scheduleNames;
        for (int i = 0; i < 5; ++i) {
            const int col = db::feecol::S1 + i;
            const dao::Variant name = session.value(db::SessionRow::scheduleName(i));
            if (!name.isNull())
                scheduleNames << name.toString();
            else if (dbg->ColumnCount() > col)
                scheduleNames << dbg->Columns(col).Caption();
            else
                scheduleNames << QString::fromLatin1(db::feeQueryColumns()[std::size_t(col)]);
        }
        // `chosen` stays 0 in the family case, where there is only one entry.
        entries = db::feeKindCaptions(scheduleNames);
        chosen = db::feeKindIndex(FeeKindColumn());
    }
    // Signals stay blocked while the list is refilled and its index set, so no change handler runs
    // for what the program writes.
    const QSignalBlocker block(list);
    platform::fillList(list, entries);
    list->setCurrentIndex(chosen);
    // A list showing the single family amount offers no choice and is disabled.
    list->setEnabled(!familyAmount);
}

void frmMain::SetFamilyRecordSources()
{
    dao::Database& db = g().MainDb;

    const QString jcd = db::checkedColumn(db, QStringLiteral("JCD"), Parms().get(db::ParmsRow::JCDSTATE));
    // `arg(jcd, ...)` puts the checked state column into `%1`, so only rows with a positive amount
    // for that state remain, and the amount columns into `%2`.
    Data7.setRecordSource(
        QStringLiteral("SELECT JCD.Tag, JCD.HCPCS, JCD.[Mod], JCD.Dosage, JCd.[MMA],  %2, JCD.Description, "
                       "JCD.Codemod,  ESRD_Limit, Vaccine_AWP_percent, VaccineLimit, Infusion_AWP_percent, "
                       "DMEInfusion_Limit, Blood_AWP_percent, BloodLimit, notes  FROM JCD WHERE %1 > 0 order by HCPCS")
            .arg(jcd, db::jcodeAmountColumns(jcd)));
    Data7.Refresh();
    // Moving to the last row follows each refresh, skipped when the list is empty.
    if (!Data7.Recordset().EOF())
        Data7.Recordset().MoveLast();

    // The wage index is a number or nothing: an empty box leaves the payment Null.
    dao::Variant windex;
    double w = 0;
    if (dao::parseNumber(ascwr->text(), &w))
        windex = dao::Variant(w);
    // The two `?` marks take `windex` in order, once as a column and once in the rate. With a
    // trans_payment of 100 and a wage index of 1.2, ASCPAYRATE is round(50*1.2+50, 2) = 110.
    Data13.setRecordSource(
        QStringLiteral("SELECT  Tag, CODE, [Desc], [mult], [comment], pay_ind, [weight], ? AS windex, "
                       "round( (((trans_payment)*0.5)*?)+ ((trans_payment)*0.5) ,2) as ASCPAYRATE, trans_payment  "
                       "FROM [ASC]"),
        {windex, windex});
    Data13.Refresh();

    const QString lab = db::checkedColumn(db, QStringLiteral("LAB"), Parms().get(db::ParmsRow::LABSTATE));
    // The state's column, checked against LAB, is shown under the fixed name STATE whatever state
    // it is.
    Data6.setRecordSource(QStringLiteral("SELECT TAG, HCPCS, [Mod], NationalLimit, [MidPoint], %1 AS STATE, "
                                         "Description, CODEMOD FROM LAB order by HCPCS")
                              .arg(lab));
    Data6.Refresh();
    // The last row is reached before returning to the first, and an empty list skips both moves.
    if (!Data6.Recordset().EOF()) {
        Data6.Recordset().MoveLast();
        Data6.Recordset().MoveFirst();
    }

    // The DRG base rate shows with two decimals, e.g. 5 becomes "5.00".
    platform::setComboText(Combo4, jet::format(Parms().value(db::ParmsRow::DRGCURBASE), QStringLiteral("#0.00")));
}

void frmMain::BuildStateLists()
{
    LabStateList =
        QStringList{"AL",  "GA", "AR", "NM",  "OK", "MO2", "LA",  "FL", "IN", "KS1", "NE",  "KY", "MO1", "MT", "NY1",
                    "NY2", "NJ", "ND", "SD",  "CO", "WY",  "IA",  "AK", "AZ", "HI",  "NV",  "OR", "WA",  "PA", "RI",
                    "SC",  "TX", "MD", "DE",  "DC", "UT",  "WI",  "IL", "MI", "PR",  "CA1", "ID", "TN",  "NC", "CT",
                    "MN",  "MS", "VA", "NY3", "OH", "WV",  "CA2", "ME", "MA", "NH",  "VT",  "KS2"};
    JcdStateList =
        QStringList{"AK", "AL", "AR", "AS", "AZ", "CA", "CO", "CMS", "CT",  "DC",  "DE",  "FL", "GA",  "GU",  "HI",
                    "IA", "ID", "IL", "IN", "KS", "KY", "LA", "MA",  "MD",  "ME",  "MI",  "MN", "MO1", "MO2", "MS",
                    "MT", "NC", "ND", "NE", "NH", "NJ", "NM", "NV",  "NY1", "NY2", "NY3", "OH", "OK",  "OR",  "PA1",
                    "PR", "RI", "SC", "SD", "TN", "TX", "UT", "VA",  "VI",  "VT",  "WA",  "WI", "WV",  "WY"};
    DmeStateList = QStringList{"AL", "AR", "AZ", "CA", "CO", "CT", "DC", "DE", "FL", "GA", "IA", "ID", "IL", "IN",
                               "KS", "KY", "LA", "MA", "MD", "ME", "MI", "MN", "MO", "MS", "MT", "NC", "ND", "NE",
                               "NH", "NJ", "NM", "NV", "NY", "OH", "OK", "OR", "PA", "RI", "SC", "SD", "TN", "TX",
                               "UT", "VA", "VT", "WA", "WI", "WV", "WY", "AK", "HI", "PR", "VI"};
}
