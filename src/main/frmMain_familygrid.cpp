#include "main/frmMain.h"

#include "db/feequery.h"
#include "platform/controls/BusyCursor.h"
#include "platform/dao/jetfunctions.h"
#include "platform/forms/controls.h"
#include "platform/seam/Seam.h"

#include <QSignalBlocker>
#include <optional>

// The events of the five family grids and the reposition handlers of their data controls: a mouse click into
// the Tag column or a double click toggles the row's tag, typed keys change no cell, a row change puts the
// row's code into the code box, and a move of the data control shows the matching physician code's details.

namespace {

enum class OnClick { Description, NotAvailable, Nothing };

// What a family grid's events do beyond the family's and its view's rows.
struct FamilyGridRow {
    const char* boxField;        // written into the code box by a row change
    QString frmMain::*gridCode;  // the row's key
    OnClick click;
    bool keysBecomeEnter;       // typed keys reach no cell
    const char* physicianCode;  // the reposition's search of Data1; nullptr: no physician lookup
    bool crosswalk;             // a row change shows the code's crosswalk button, description and notes
    bool gapCodes;              // a physician code found is named a GAP code when the detail says so
};

const db::CodeFamilyRows<FamilyGridRow> kGridRows = {{
    {"Codemod", &frmMain::strGridCodeDME, OnClick::Description, true, "CODEMOD = ?", false, true},
    {"Codemod", &frmMain::strGridCodeLab, OnClick::Description, false, "CPT = ?", false, false},
    {"Codemod", &frmMain::strGridCodeJCD, OnClick::Nothing, true, "CPT = ?", true, false},
    {"code", &frmMain::strGridCodeASC, OnClick::NotAvailable, true, "CPT = ?", false, false},
    {"DRG", &frmMain::strGridCodeDRG, OnClick::Nothing, true, nullptr, false, false},
}};

// A family grid by its number (0 DBGrid1 .. 4 DBGrid5): the family, its view and the grid's own row.
struct FamilyGrid {
    db::Family family;
    const views::ViewRow& view;
    const FamilyGridRow& row;
    int viewIndex() const { return views::viewOf(family); }
    const char* keyField() const { return db::family(family).keyColumn; }
};

std::optional<FamilyGrid> familyGrid(int family)
{
    if (family < 0 || family >= db::kCodeFamilyCount)
        return std::nullopt;
    const db::Family f = db::kCodeFamilies[std::size_t(family)];
    return FamilyGrid{f, views::row(views::viewOf(f)), kGridRows[f]};
}

QString fieldText(platform::DataControl& data, const char* field)
{
    const dao::Variant v = data.Recordset()[QString::fromLatin1(field)].Value();
    return v.isNull() ? QString() : v.toString();
}

// A row's code as the code box shows it: a DRG as its three-digit text.
QString rowCode(platform::DataControl& data, db::Family family, const char* field)
{
    if (db::family(family).numericKey)
        return jet::format(data.Recordset()[QString::fromLatin1(field)].Value(), QStringLiteral("000"));
    return fieldText(data, field);
}

}  // namespace

void frmMain::wireFamilyGrids()
{
    using namespace platform;
    for (int family = 0; family < db::kCodeFamilyCount; ++family) {
        const FamilyGrid f = *familyGrid(family);
        DBGrid* grid = this->*f.view.grid;
        // No cell editor and no row search on typed letters: the grids show their rows, the program writes them.
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->setKeyboardSearch(false);
        onMouseDown(grid, [this, family](int Button, int Shift, double X, double Y) {
            FamilyGrid_MouseDown(family, Button, Shift, X, Y);
        });
        onMouseUp(grid, [this, family](int Button, int Shift, double X, double Y) {
            FamilyGrid_MouseUp(family, Button, Shift, X, Y);
        });
        onClick(grid, [this, family] { FamilyGrid_Click(family); });
        onDblClick(grid, [this, family] { FamilyGrid_DblClick(family); });
        if (f.row.keysBecomeEnter)
            onKeyPress(grid, [this, family](int& KeyAscii) { FamilyGrid_KeyPress(family, KeyAscii); });
        onRowColChange(grid, [this, family](qint64, int) { FamilyGrid_RowColChange(family); });
    }
    onReposition(Data5, [this] { Data5_Reposition(); });
    onReposition(Data6, [this] { Data6_Reposition(); });
    onReposition(Data7, [this] { Data7_Reposition(); });
    onReposition(Data13, [this] { Data13_Reposition(); });
    onReposition(Data9, [this] { Data9_Reposition(); });
}

// ---- Mouse and keys.

void frmMain::FamilyGrid_MouseDown(int, int Button, int, double, double)
{
    if (Button == platform::vbLeftButton)
        GridClickPending = -1;
}

// A press that moved to no cell is over with its release: a later keyboard move into the Tag column flips
// nothing.
void frmMain::FamilyGrid_MouseUp(int, int, int, double, double)
{
    GridClickPending = 0;
}

void frmMain::dbg_MouseUp(int, int, double, double)
{
    GridClickPending = 0;
}

void frmMain::FamilyGrid_Click(int family)
{
    const std::optional<FamilyGrid> f = familyGrid(family);
    if (!f || f->row.click == OnClick::Nothing || !(this->*f->view.data).hasCurrentRecord())
        return;
    if (f->row.click == OnClick::NotAvailable)
        txt(0)->setText(QStringLiteral("Not Available"));
    else
        txt(0)->setText(fieldText(this->*f->view.data, "description"));
}

void frmMain::FamilyGrid_DblClick(int family)
{
    const std::optional<FamilyGrid> f = familyGrid(family);
    GridClickPending = 0;
    if (f)
        ToggleTagOf(this->*f->view.grid, this->*f->view.data, 0);
}

void frmMain::FamilyGrid_KeyPress(int, int& KeyAscii)
{
    KeyAscii = 13;
}

// ---- The current row.

void frmMain::FamilyGrid_RowColChange(int family)
{
    const std::optional<FamilyGrid> f = familyGrid(family);
    if (!f)
        return;
    // A grid moved by its data control while another view is shown leaves the code box to that view.
    if (platform::listIndex(cmboCurrentView) != f->viewIndex())
        return;
    DBGrid* grid = this->*f->view.grid;
    DataControl& data = this->*f->view.data;
    if (!data.hasCurrentRecord()) {
        GridClickPending = 0;
        return;
    }
    if (grid->Col() == 0 && GridClickPending != 0) {
        ToggleTagOf(this->*f->view.grid, this->*f->view.data, 0);
        grid->setCol(1);
    }
    platform::setText(Text1(0), rowCode(data, f->family, f->row.boxField));
    {
        // The row's own fee; the code box above has been looked up already.
        const QSignalBlocker quiet(Text1(1));
        Text1(1)->setText(FeeBoxText());
    }
    GridClickPending = 0;
    platform::SetBusyCursor(0);
    if (!data.hasCurrentRecord())
        return;  // the code box's lookup moved the list off its rows
    this->*f->row.gridCode = rowCode(data, f->family, f->keyField());
    if (!f->row.crosswalk)
        return;

    // The J code's crosswalk rows and its own description and notes.
    const QString hcpcs = fieldText(data, "HCPCS");
    bool crosswalk = false;
    platform::resumeNext([&] {
        if (!Data12.hasRecordset())
            Data12.Refresh();
        dao::Recordset& rs = Data12.Recordset();
        rs.FindFirst(QStringLiteral("[HCPCS Code] = ?"), {hcpcs});
        crosswalk = !rs.NoMatch();
    });
    seam().DoEvents();
    Command5->setEnabled(crosswalk);
    if (!data.hasCurrentRecord())
        return;
    txt(2)->setText(fieldText(data, "description"));
    txt(3)->setText(fieldText(data, "Notes"));
}

// ---- Reposition of the family data controls.

bool frmMain::MainGridOnShownCode()
{
    const int view = platform::listIndex(cmboCurrentView);
    if (view < views::Dmepos)
        return true;
    bool on = false;
    for (int family = 0; family < db::kCodeFamilyCount; ++family) {
        const FamilyGrid f = *familyGrid(family);
        if (f.viewIndex() != view || !f.row.physicianCode)
            continue;  // the DRG grid has no physician code
        platform::resumeNext([&] {
            DataControl& data = this->*f.view.data;
            if (!data.hasCurrentRecord() || !Data1.hasCurrentRecord())
                return;
            const QString cpt = Data1.Recordset().Fields(db::feecol::Cpt).Value().toString().trimmed();
            on = !cpt.isEmpty() && cpt.compare(fieldText(data, f.keyField()).trimmed(), Qt::CaseInsensitive) == 0;
        });
    }
    return on;
}

void frmMain::Data5_Reposition()
{
    FamilyData_Reposition(0);
}
void frmMain::Data6_Reposition()
{
    FamilyData_Reposition(1);
}
void frmMain::Data7_Reposition()
{
    FamilyData_Reposition(2);
}
void frmMain::Data13_Reposition()
{
    FamilyData_Reposition(3);
}

// The physician code of the family's current code: the main grid moves to it and the detail frame shows it,
// or says that there is none. Only while the family's view is shown; a failure ends it without a word.
void frmMain::FamilyData_Reposition(int family)
{
    const std::optional<FamilyGrid> f = familyGrid(family);
    if (!f || !f->row.physicianCode || platform::listIndex(cmboCurrentView) != f->viewIndex())
        return;
    DataControl& data = this->*f->view.data;
    platform::resumeNext([&] {
        if (!data.hasRecordset() || data.Recordset().RecordCount() == 0 || !data.hasCurrentRecord())
            return;
        const QString code = fieldText(data, f->keyField());
        this->*f->view.currentCode = code;
        const QString caption = QStringLiteral("Details for ") + code;
        CodeDetailFrame->setTitle(caption);
        if (!Data1.hasRecordset())
            return;
        dao::Recordset& physician = Data1.Recordset();
        physician.FindFirst(QString::fromLatin1(f->row.physicianCode), {code.trimmed()});
        if (physician.NoMatch()) {
            ShowCodeDescription();
            return;
        }
        ShowLongDescAndNotes();
        QString found = caption;
        if (f->row.gapCodes && lblData(0)->Caption().contains(QLatin1Char('g'), Qt::CaseInsensitive))
            found += QStringLiteral("- GAP Code");
        CodeDetailFrame->setTitle(found);
    });
}

// The DRG grid's move keeps the shared scroll bar in step, in every view.
void frmMain::Data9_Reposition()
{
    try {
        dao::Recordset& rs = Data9.Recordset();
        txt(0)->setText(rs[QStringLiteral("Desc")].Value().toString());
        ShowLongDescAndNotes();
        dbgscroll->setMax(int(std::max<qint64>(rs.RecordCount() - 1, 0)));
        plimscroll->setLargeChange(1);
        dbgscroll->setLargeChange(std::max(1, DBGrid5->VisibleRows()));
        dbgscroll->Refresh();
        dbgscroll->setValue(int(std::min<qint64>(rs.AbsolutePosition(), dbgscroll->Max())));
    } catch (const dao::Error&) {  // narrow: a row that cannot be read
        txt(0)->setText(QString());
    }
}
