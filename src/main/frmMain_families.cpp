/*
 * Drives the fee views whose amounts depend on a chosen state. The state box Combo3 lists a
 * family's states, and the choice is stored in the parameters row. Each record source then takes
 * that stored column, after it has been checked against the table's columns and quoted.
 * ShowStateFamilyView and ShowJCodeView fill the box and bind the first list. Combo3_Click stores
 * a new choice and rebinds through the all-codes or tagged-codes path: the StateFamily templates
 * for DMEPOS and Lab, jcodeSource for J codes. Tagged lists go through BindTaggedCodes, and
 * viewTagged falls back to all codes when it finds none.
 */
#include "main/frmMain.h"
#include "main/familycolumns.h"

#include "app/globals.h"
#include "db/jcodefees.h"
#include "db/sqltext.h"
#include "platform/controls/twips.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/controls.h"
#include "platform/forms/guarded.h"
#include "platform/seam/Seam.h"

#include <QScopeGuard>
#include <QSignalBlocker>

// The DMEPOS, Lab and J-code views: their state box, record sources, grid columns and arms.

using enum views::View;

namespace {

// While the tagged button reads this caption, the all-codes list is showing, so Combo3_Click
// rebinds all codes; any other caption means the tagged list is showing.
const QString kViewTagged = QStringLiteral("View Tagged");
const QString kViewAll = QStringLiteral("View All");
const QString kNoTaggedCodes = QStringLiteral("There are no tagged codes.");
const QString kAmount = QStringLiteral("###,##0.00;;");

// A family whose fee column the state box chooses. Record sources take the checked, quoted state column
// for %1.
struct StateFamily {
    // Selects the view row whose data control, grid and family the helpers below reach through
    // member pointers.
    views::View view;
    QStringList frmMain::*states;
    int stateColumn;     // grid column captioned "State - " + the state
    const char* entry;   // entering the view
    const char* all;     // ViewAll*
    const char* tagged;  // ViewTag*
    const char* probe;   // the tagged procedure's test for a tagged row
};

// The state column is grid column 8 because the DMEPOS column table in makeFamilyGrids puts STATE
// ninth; moving a column there means changing this number. The entry source has no ORDER BY,
// unlike the all and tagged sources.
const StateFamily kDme = {
    Dmepos,
    &frmMain::DmeStateList,
    8,
    "SELECT [TAG], [HCPCS], [Mod], [Mod2], [JURIS], [CATG], [Ceiling], [Floor], %1 AS [STATE], [Description], "
    "[CODEMOD] FROM DME",
    "SELECT TAG, HCPCS, [Mod], Mod2, JURIS, CATG, Ceiling, Floor, %1 AS STATE, Description, CODEMOD FROM DME "
    "order by HCPCS, [Mod], Mod2",
    "SELECT TAG, HCPCS, [Mod], Mod2, JURIS, CATG, Ceiling, Floor, %1 AS STATE, Description, CODEMOD FROM DME "
    "Where TAG = '+' order by HCPCS, [Mod], Mod2",
    "SELECT TAG FROM DME Where TAG = '+' LIMIT 1"};

// Column 6 matches the seventh entry, STATE, of the Lab column table in makeFamilyGrids.
const StateFamily kLab = {
    LabFees,
    &frmMain::LabStateList,
    6,
    "SELECT TAG, HCPCS, [Mod], NationalLimit, [MidPoint], LabFloor, %1 AS STATE, Description, CODEMOD FROM LAB "
    "order by HCPCS",
    "SELECT TAG, HCPCS, [Mod], NationalLimit, [MidPoint], labFloor, %1 AS STATE, Description, CODEMOD FROM LAB "
    "order by HCPCS",
    "SELECT TAG, HCPCS, [Mod], NationalLimit, [MidPoint], labfloor, %1 AS STATE, Description, CODEMOD FROM LAB "
    "Where TAG = '+' order by HCPCS",
    "SELECT TAG FROM LAB Where TAG = '+' LIMIT 1"};

const views::ViewRow& viewRow(const StateFamily& fam)
{
    return views::row(fam.view);
}

// The PARMS_CL column that names a family's state.
const db::Field<QString>& stateField(db::Family family)
{
    // Dereferences the family descriptor's state pointer, so it may only be called for a family
    // that has one.
    return *db::family(family).state;
}

// The stored state column of a family, checked against the table's real columns and quoted.
QString storedColumn(frmMain& f, db::Family family)
{
    // Reads the state name stored in the parameters row, not the box's text, so callers must store
    // a new choice before building a source from it.
    return db::checkedColumn(g().MainDb, QString::fromLatin1(db::family(family).table),
                             f.Parms().value(stateField(family)).toString());
}

// %1 is the amount column list made from the state column, %2 keeps rows with a positive amount in
// that state, and %3 adds the tag filter only when tagged is true; otherwise the WHERE ends in ">
// 0" right before ORDER BY.
QString jcodeSource(frmMain& f, bool tagged)
{
    const QString st = storedColumn(f, db::Jcd);
    return QStringLiteral(
               "SELECT JCD.Tag, JCD.HCPCS, JCD.[Mod], JCD.Dosage, MMA, %1, JCD.Description, JCD.Codemod, "
               "ESRD_Limit, Vaccine_AWP_percent, VaccineLimit, Infusion_AWP_percent, DMEInfusion_Limit, "
               "Blood_AWP_percent, BloodLimit, notes FROM JCD WHERE %2 > 0%3 order by HCPCS")
        .arg(db::jcodeAmountColumns(st), st, tagged ? QStringLiteral(" and (TAG = '+')") : QString());
}

void completeCount(platform::DataControl& data)
{
    dao::Recordset& rs = data.Recordset();
    // Moving to the last row and back makes RecordCount cover every row and leaves the cursor on
    // the first; an empty set is skipped because it has no last row.
    if (rs.RecordCount() > 0) {
        rs.MoveLast();
        rs.MoveFirst();
    }
}

// Fills the state box with a family's list, without running its click. A stored state that is Null, empty
// or blank is replaced by the list's first entry, which is stored.
void fillStateBox(frmMain& f, const QStringList& list, const db::Field<QString>& field, bool withoutCms)
{
    QStringList offered = list;
    // Only the J-code view passes true and drops CMS from what it offers.
    if (withoutCms)
        offered.removeAll(QStringLiteral("CMS"));
    // The blocker lives until the function returns, so neither the fill nor the index change below
    // runs Combo3_Click.
    const QSignalBlocker block(f.Combo3);
    platform::fillList(f.Combo3, offered);
    db::ParmsRow parms = f.Parms();
    const dao::Variant stored = parms.value(field);
    if (!stored.isNull() && stored.toString() > QLatin1String(" ")) {
        // A stored state missing from the offered list gives findText -1, which leaves the box
        // with no current item and stores nothing.
        f.Combo3->setCurrentIndex(f.Combo3->findText(stored.toString(), Qt::MatchExactly | Qt::MatchCaseSensitive));
    } else {
        f.Combo3->setCurrentIndex(0);
        // With an empty list, value(0) is an empty string, and that is what gets stored.
        parms.store(field, offered.value(0));
    }
}

QString currentHcpcs(platform::DataControl& data)
{
    // An empty result makes Combo3_Click skip relocating a DMEPOS or Lab code after rebinding.
    if (!data.hasCurrentRecord())
        return QString();
    return data.Recordset()["HCPCS"].Value().toString();
}

}  // namespace

void setFamilyColumns(platform::DBGrid* grid, std::span<const FamilyColumn> columns)
{
    // Columns are rebuilt in array order, so a column's index is its position in the table; the
    // stateColumn numbers rely on this.
    grid->clearColumns();
    for (const FamilyColumn& column : columns) {
        platform::DBGridColumn& c =
            grid->addColumn(QString::fromLatin1(column.caption), QString::fromLatin1(column.field));
        c.setWidth(column.width);
        if (column.amount)
            c.setNumberFormat(kAmount);
    }
    grid->setAllowAddNew(false);
    grid->setAllowDelete(false);
}

// ---- Grid columns and panels.

void frmMain::makeFamilyGrids()
{
    const FamilyColumn dme[] = {{"Tag", "TAG", 420, false},
                                {"HCPCS", "HCPCS", 735, false},
                                {"Mod", "Mod", 510, false},
                                {"Mod2", "Mod2", 585, false},
                                {"Jurisdiction", "JURIS", 1125, false},
                                {"Category", "CATG", 945, false},
                                {"Ceiling", "Ceiling", 1005, true},
                                {"Floor", "Floor", 1050, true},
                                {"State", "STATE", 1050, true},
                                {"Description", "Description", 4710, false}};
    const FamilyColumn lab[] = {{"TAG", "TAG", 435, false},           {"HCPCS", "HCPCS", 735, false},
                                {"Mod", "Mod", 585, false},           {"NationalLimit", "NationalLimit", 1335, true},
                                {"MidPoint", "MidPoint", 1335, true}, {"LabFloor", "LabFloor", 1335, true},
                                {"STATE", "STATE", 960, false},       {"Description", "Description", 7005, false},
                                {"CODEMOD", "CODEMOD", 1860, false}};
    setFamilyColumns(DBGrid1, dme);
    setFamilyColumns(DBGrid2, lab);
    // Only the Lab grid is made read-only here; the others keep their update setting.
    DBGrid2->setAllowUpdate(false);
    // The current row shows whole, as in the main grid.
    for (platform::DBGrid* grid : {DBGrid1, DBGrid2, DBGrid3, DBGrid4, DBGrid5})
        grid->setMarqueeStyle(3);
    // The J-code captions take two lines; a one-line caption wider than its column wraps to a third.
    DBGrid3->setHeadLines(3);
    makeAscDrgGrids();

    // The J-code view's description and notes, in Frame8.
    const std::pair<int, const char*> boxes[] = {{2, "Short Desc:"}, {3, "Notes:"}};
    // Each label and box pair sits 650 twips below the last: boxes at 150 and 800, their labels 50
    // lower at 200 and 850.
    int top = 150;
    for (auto [index, caption] : boxes) {
        auto* l = new QLabel(QString::fromLatin1(caption), Frame8);
        l->setObjectName(QStringLiteral("lbl8_%1").arg(index));
        platform::place(l, 120, top + 50, 1000, 255);
        auto* t = new BoundMemoBox(Frame8);
        t->setObjectName(QStringLiteral("txt_%1").arg(index));
        platform::place(t, 1200, top, 8600, 550);
        t->setReadOnly(true);
        // Registered as txt(2) and txt(3), which ShowJCodeView and the J-code row change write
        // into.
        txt.add(index, t);
        top += 650;
    }

    // A state is picked from the list, never typed (the program still writes the box's text).
    if (QLineEdit* edit = Combo3->lineEdit())
        edit->setReadOnly(true);
    platform::onClick(Combo3, [this] { Combo3_Click(); });
    platform::onClick(Command5, [this] { Command5_Click(); });
}

// ---- The state box.

void frmMain::Combo3_Click()
{
    // The list beside the fee box names the state's amount, once a state of a view that has one was chosen.
    bool relabel = false;
    // The guard runs on every exit, including the early returns and the catch. It relabels only
    // once relabel has been set, which happens after the view check, so other views never call
    // ShowFeeOfView.
    const auto relabelling = qScopeGuard([&] {
        if (relabel)
            platform::cleanUp([this] { ShowFeeOfView(); });
    });
    try {
        const int view = platform::listIndex(cmboCurrentView);
        if (view != Dmepos && view != LabFees && view != JCodes)
            return;
        const QString chosen = Combo3->currentText();
        relabel = true;
        if (view == JCodes) {
            const QString code = currentHcpcs(Data7);
            const QString column = db::checkedColumn(g().MainDb, QStringLiteral("JCD"), chosen);
            // Data10 only tests whether the chosen column has any positive amount; Data7 is
            // rebound afterwards through the all or tagged path.
            Data10.setRecordSource(QStringLiteral("SELECT * FROM JCD WHERE %1 > 0").arg(column));
            Data10.Refresh();
            // Nothing has been stored on this path yet, so the parameters row still names the
            // previous state, and the box is set back to it with its click blocked.
            if (Data10.Recordset().EOF()) {
                seam().MsgBox(QStringLiteral("The state you have choosen has no information in the tables."), vbOKOnly);
                // The box names the state the grid shows and the fee managers price.
                const QSignalBlocker block(Combo3);
                Combo3->setCurrentIndex(Combo3->findText(Parms().get(stateField(db::Jcd))));
                return;
            }
            // Stored before rebinding because jcodeSource takes the column from the parameters
            // row.
            Parms().store(stateField(db::Jcd), chosen);
            if (ViewTaggedCaption() == kViewTagged)
                ViewAllJCodes();
            else
                ViewTagJCodes();
            // Relocates to the code read before the rebinding moved Data7 to its first row; that
            // code may be empty.
            LocateJCodes(code);
            return;
        }
        const StateFamily& fam = view == Dmepos ? kDme : kLab;
        const views::ViewRow& row = viewRow(fam);
        // Read before the rebinding below, which moves the data control back to its first row.
        const QString code = currentHcpcs(this->*row.data);
        Parms().store(stateField(row.family), chosen);
        if (ViewTaggedCaption() == kViewTagged)
            row.allCodes(*this);
        else
            row.taggedCodes(*this);
        (this->*row.grid)->Columns(fam.stateColumn).setCaption(QStringLiteral("State - ") + chosen);
        if (!code.isEmpty())
            LocateFamilyCode(row.family, code);
    } catch (...) {
        const dao::Error e = dao::trapped();
        seam().MsgBox(e.description, vbOKOnly);
    }
}

// ---- Tagged codes of any family.

bool frmMain::BindTaggedCodes(DataControl& data, const std::function<TaggedTexts()>& texts)
{
    bool any = false;
    try {
        const TaggedTexts t = texts();
        // The probe runs with the same parameters as the tagged source; only when it finds a row
        // is the data control rebound, so a view with no tagged rows keeps its previous record
        // source.
        dao::Recordset test = g().MainDb.OpenRecordset(t.probe, t.params);
        any = !test.EOF();
        test.Close();
        if (any) {
            data.setRecordSource(t.tagged, t.params);
            data.Refresh();
            // A second check on the rebound set itself, since the probe and the tagged source are
            // separate queries.
            any = data.Recordset().RecordCount() > 0;
            if (any)
                completeCount(data);
        }
    } catch (...) {
        const dao::Error e = dao::trapped();
        // A failure is no empty list: it is said as it is, then all codes are shown as for none.
        seam().MsgBox(e.description, vbOKOnly);
        setViewTaggedCaption(kViewTagged);
        return false;
    }
    // The empty path and the failure path both set the caption back, so the button offers tagging
    // again while the caller shows all codes.
    if (!any) {
        seam().MsgBox(kNoTaggedCodes, vbOKOnly);
        setViewTaggedCaption(kViewTagged);
    }
    return any;
}

void frmMain::viewTagged(const views::ViewRow& view)
{
    // On false the all-codes path rebinds the list; on true the grid is refreshed and the row's
    // formatGrid, if it has one, reapplies its layout before the grid is shown.
    if (!BindTaggedCodes(this->*view.data, [this, &view] { return view.taggedTexts(*this); })) {
        view.allCodes(*this);
        return;
    }
    (this->*view.grid)->Refresh();
    if (view.formatGrid)
        view.formatGrid(*this);
    ShowViewGrid();
}

// ---- DMEPOS and Lab.

namespace {

void viewAll(frmMain& f, const StateFamily& fam)
{
    const views::ViewRow& row = viewRow(fam);
    platform::DataControl& data = f.*row.data;
    // No empty-set check here: completeCount does nothing on zero rows, and the grid is shown
    // empty.
    data.setRecordSource(QString::fromLatin1(fam.all).arg(storedColumn(f, row.family)));
    data.Refresh();
    completeCount(data);
    (f.*row.grid)->Refresh();
    f.ShowViewGrid();
}

views::TaggedTexts stateFamilyTagged(frmMain& f, const StateFamily& fam)
{
    // The probe has no state column and finds tagged rows in any state; the parameter list is
    // empty because these sources have no placeholders.
    return {
        QString::fromLatin1(fam.probe), QString::fromLatin1(fam.tagged).arg(storedColumn(f, viewRow(fam).family)), {}};
}

}  // namespace

views::TaggedTexts views::dmeTagged(frmMain& f)
{
    return stateFamilyTagged(f, kDme);
}

views::TaggedTexts views::labTagged(frmMain& f)
{
    return stateFamilyTagged(f, kLab);
}

void frmMain::ViewAllDME()
{
    viewAll(*this, kDme);
}

void frmMain::ViewAllLab()
{
    viewAll(*this, kLab);
}

void frmMain::ViewTagDME()
{
    viewTagged(views::row(Dmepos));
}

void frmMain::ViewTagLab()
{
    viewTagged(views::row(LabFees));
}

// The arm of "DMEPOS" and "Lab Fees": the physician grid back to all codes, the state box filled, the family
// grid on the stored state's fees.
void frmMain::ShowStateFamilyView(int view)
{
    // Any view other than Dmepos is treated as Lab.
    const StateFamily& fam = view == Dmepos ? kDme : kLab;
    const views::ViewRow& row = viewRow(fam);
    // The physician grid goes back to all codes when it can; its failure does not keep this view shut.
    platform::resumeNext([this] { ViewAllRecs(); });
    // The box is filled first because fillStateBox may store the list's first state, which the
    // caption and record source below then use.
    fillStateBox(*this, this->*fam.states, stateField(row.family), false);
    dbg->hide();
    DBGrid* grid = this->*row.grid;
    grid->Columns(fam.stateColumn).setCaption(QStringLiteral("State - ") + Combo3->currentText());
    DataControl& data = this->*row.data;
    data.setRecordSource(QString::fromLatin1(fam.entry).arg(storedColumn(*this, row.family)));
    data.Refresh();
    completeCount(data);
    grid->Refresh();
    grid->show();
    // Only the Lab view writes its first row's description into txt(0).
    if (view == LabFees && data.hasCurrentRecord())
        txt(0)->setText(data.Recordset()["Description"].Value().toString());
    // The shared scroll bar takes the height of the grid now shown.
    platform::setHeightOf(dbgscroll, platform::heightOf(grid));
}

// ---- J codes.

void frmMain::ViewAllJCodes()
{
    Data7.setRecordSource(jcodeSource(*this, false));
    Data7.Refresh();
    // On an empty set the grid is only refreshed: it is neither formatted nor shown through
    // ShowViewGrid.
    if (Data7.Recordset().EOF()) {
        DBGrid3->Refresh();
        return;
    }
    completeCount(Data7);
    FormatJCodeGrid();
    ShowViewGrid();
}

views::TaggedTexts views::jcodeTagged(frmMain& f)
{
    const QString st = storedColumn(f, db::Jcd);
    // The probe carries the state filter too, so a tagged J code with no amount in the chosen
    // state counts as no tagged code.
    return {
        QStringLiteral("SELECT Tag FROM JCD WHERE %1 > 0 and (TAG = '+') LIMIT 1").arg(st), jcodeSource(f, true), {}};
}

void frmMain::ViewTagJCodes()
{
    viewTagged(views::row(JCodes));
}

void frmMain::FormatJCodeGrid()
{
    struct Column {
        const char* caption;  // %1: the state box's text
        double width;
        bool visible;
        int alignment;  // -1 not set, 0 left, 1 right
        const char* format;
    };
    const char* amount = "###,##0.00;;\\-\\-\\-\\ \\ ";
    const char* percent = "##%;";
    // Entry i lays out grid column i in the order of the J-code source's select list; entries
    // marked not visible only hide their column.
    const Column columns[] = {
        {"\r\nTag", 434.8347, true, -1, nullptr},
        {"\r\nHCPCS", 734.7402, true, -1, nullptr},
        {nullptr, 0, false, -1, nullptr},
        {"\r\nDosage", 2200.0709, true, 0, "##;;\\-\\-\\-\\ \\ "},
        {"\r\nASP Fee", 1000.118, true, -1, amount},
        {"%1 Participating", 1200, true, 1, amount},
        {"%1 Non Participating", 1200, true, 1, amount},
        {"\r\n%1 Limiting", 1000.118, true, 1, amount},
        {nullptr, 0, false, -1, nullptr},
        {nullptr, 0, false, -1, nullptr},
        {"\r\nESRD Limit", 1000.118, true, 1, amount},
        {"Vaccine AWP % ", 1000.118, true, 1, percent},
        {"Vaccine Limit", 1000.118, true, 1, amount},
        {"Infusion AWP % ", 1000.118, true, 1, percent},
        {"DME Infusion Lmt", 1000.118, true, 1, amount},
        {"Blood \r\nAWP % ", 1000.118, true, 1, percent},
        {"\r\nBlood Limit", 1000.118, true, 1, amount},
    };
    const QString state = Combo3->currentText();
    // The layout stops at the first column the grid does not have.
    for (int i = 0; i < int(std::size(columns)); ++i) {
        if (i >= DBGrid3->ColumnCount())
            return;
        const Column& c = columns[i];
        platform::DBGridColumn& column = DBGrid3->Columns(i);
        if (!c.visible) {
            column.setVisible(false);
            continue;
        }
        // Widths are rounded to whole twips, so 434.8347 becomes 435 and 1000.118 becomes 1000.
        column.setWidth(int(std::lround(c.width)));
        // replace rather than arg, so captions without %1 stay unchanged and a state X gives "X
        // Participating".
        column.setCaption(QString::fromLatin1(c.caption).replace(QLatin1String("%1"), state));
        column.setVisible(true);
        if (c.alignment >= 0)
            column.setAlignment(c.alignment);
        // A null format gives an empty QString, which clears that column's number format.
        column.setNumberFormat(QString::fromLatin1(c.format));
    }
    DBGrid3->Refresh();
}

void frmMain::ShowJCodeView()
{
    // Passing true drops CMS from the J-code state list.
    fillStateBox(*this, JcdStateList, stateField(db::Jcd), true);
    dbg->hide();
    // ViewAllJCodes binds and formats the grid; Data7 is then refreshed, and its first row's
    // description and notes are written only when not empty, so an empty value leaves the box's
    // earlier text.
    ViewAllJCodes();
    Data7.Refresh();
    if (Data7.Recordset().RecordCount() > 0) {
        completeCount(Data7);
        dao::Recordset& rs = Data7.Recordset();
        const QString description = rs["Description"].Value().toString();
        if (!description.isEmpty())
            txt(2)->setText(description);
        const QString notes = rs["notes"].Value().toString();
        if (!notes.isEmpty())
            txt(3)->setText(notes);
    }
    FormatJCodeGrid();
    DBGrid3->show();
    platform::setHeightOf(dbgscroll, platform::heightOf(DBGrid3));
}

void frmMain::Command5_Click()
{
    // Nothing is shown when no form is registered under that name.
    if (platform::Form* crosswalk = platform::forms().getByName(QStringLiteral("frmMedCrossCode")))
        crosswalk->Show(vbModal);
}
