/*
 * Builds the locality window that both twins share: a state tab and a ZIP tab, an instructions
 * frame with three help texts, a nine-column grid over Data1, description labels, and Apply and
 * Cancel buttons. The helpers fill the state list, load a record source into the grid with an
 * exact row count and a fitted county column, look up a typed ZIP code once per new code, and
 * store the current row's carrier and locality code. No control events are connected here.
 */
#include "sessions/LocalityWindow.h"

#include "app/globals.h"
#include "main/frmMain.h"
#include "platform/controls/BusyCursor.h"
#include "platform/controls/twips.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/controls.h"
#include "platform/seam/Seam.h"

#include <QScopeGuard>
#include <algorithm>

using platform::place;

namespace {

// A plain label created under parent and placed at the given design coordinates.
QLabel* label(QWidget* parent, const QString& text, int left, int top, int width, int height)
{
    auto* l = new QLabel(text, parent);
    place(l, left, top, width, height);
    return l;
}

}  // namespace

LocalityWindow::LocalityWindow()
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(platform::tw(12600), platform::tw(7740));
    platform::useDesignFont(this);

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName("SSTab1");
    place(SSTab1, 120, 120, 5400, 2100);
    auto* byState = new QWidget;
    auto* byZip = new QWidget;
    SSTab1->addTab(byState, "Select by State");
    SSTab1->addTab(byZip, "Select by Zip Code");
    lblState = label(byState, "Select State:", 240, 420, 1560, 285);
    cmb = new QComboBox(byState);
    cmb->setObjectName("cmb");
    cmb->setEditable(false);
    place(cmb, 1860, 360, 3300, 360);
    lblZip = label(byZip, "Select Zip Code:", 240, 420, 1560, 285);
    Text1 = new QLineEdit(byZip);
    Text1->setObjectName("Text1");
    Text1->setMaxLength(5);
    place(Text1, 1860, 360, 1200, 360);

    Frame1 = new QGroupBox("Instructions:", this);
    Frame1->setObjectName("Frame1");
    place(Frame1, 5640, 120, 6840, 2100);
    // The three help texts stack: the first spans 300 to 1120, the second 1140 to 1480 and the
    // third 1500 to 2000, all inside the 2100-tall frame.
    const int tops[] = {300, 1140, 1500}, heights[] = {820, 340, 500};
    for (int i = 0; i < 3; ++i) {
        QLabel* l = label(Frame1, QString(), 120, tops[i], 6600, heights[i]);
        l->setObjectName(QStringLiteral("lblHelp_%1").arg(i));
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        lblHelp.add(i, l);
    }

    // The grid is wide enough for a state's usual county lists beside every other column; a longer list
    // widens its column and the grid scrolls sideways.
    Frame2 = new QGroupBox(this);
    Frame2->setObjectName("Frame2");
    place(Frame2, 120, 2340, 12360, 3600);
    DBGrid1 = new platform::DBGrid(Frame2);
    DBGrid1->setObjectName("DBGrid1");
    place(DBGrid1, 120, 300, 12120, 3180);
    DBGrid1->setAllowUpdate(false);
    DBGrid1->setMarqueeStyle(3);
    const struct {
        const char* caption;
        const char* field;
        int width;  // every state, locality and code shows whole; the county column widens to its lists
    } columns[] = {{"STATE", "STATE", 1860},      {"ST", "ST", 420},
                   {"DESCRIPTION", "DESC", 2400}, {"COUNTY", "COUNTY", kCountyWidth},
                   {"CARRIER", "CARRIER", 900},   {"LOC CODE", "LOCCODE", 1000},
                   {"WORK", "WORK", 720},         {"PRACTICE", "PRACT", 900},
                   {"MALP", "MALP", 720}};
    // The column order must match the col constants: COUNTY at 3, CARRIER at 4, LOCCODE at 5, WORK
    // at 6, PRACT at 7 and MALP at 8.
    for (const auto& c : columns)
        DBGrid1->addColumn(c.caption, c.field).setWidth(c.width);
    DBGrid1->setDataSource(&Data1);

    lblDesc = label(this, "Locality Description:", 120, 6060, 2100, 285);
    // lst is a label, empty until a locality is chosen.
    lst = label(this, QString(), 2280, 6060, 10200, 285);
    lst->setObjectName("lst");
    Label2 = label(this, QString(), 120, 6420, 12360, 285);
    Label2->setObjectName("Label2");
    Label3 = label(this,
                   "Note: KELVA Morvex does not provide pricing for Status \"C\" codes which are priced by the local "
                   "Part B Carrier.",
                   120, 6780, 12360, 285);
    Label3->setObjectName("Label3");

    // The buttons use indices 2 and 0; there is no 1.
    btn.add(2, platform::newControl<QPushButton>(this, "btn_2", 9600, 7200, 1335, 400, "&Apply"));
    btn.add(0, platform::newControl<QPushButton>(this, "btn_0", 11100, 7200, 1335, 400, "&Cancel"));
}

void LocalityWindow::FillStateList()
{
    platform::fillList(cmb, locality::stateList(g().MainDb));
    // Filling selects nothing; the first choice is the user's.
    const QSignalBlocker block(cmb);
    // The blocker keeps the cleared selection from emitting a change the twins would take as a
    // choice.
    cmb->setCurrentIndex(-1);
}

int LocalityWindow::ShowLocalities(const locality::Source& source)
{
    {
        // The guard clears listing when the block ends, even if Refresh or a move throws, so later
        // row changes count as choices again.
        listing = true;
        const auto listed = qScopeGuard([this] { listing = false; });
        Data1.setRecordSource(source.sql, source.params);
        Data1.Refresh();
        auto& rs = Data1.Recordset();
        if (!rs.EOF()) {
            // Moving to the last row and back makes RecordCount the full count rather than the
            // rows visited so far; an empty set is not moved.
            rs.MoveLast();
            rs.MoveFirst();
        }
    }
    // The county column is fitted after the rows are loaded and listing is cleared.
    FitCountyColumn();
    Frame1->hide();
    return static_cast<int>(Data1.Recordset().RecordCount());
}

void LocalityWindow::FitCountyColumn()
{
    const QFontMetrics metrics = DBGrid1->fontMetrics();
    int widest = 0;
    const QAbstractItemModel* rows = DBGrid1->model();
    // The widest county text in pixels, over every row the grid's model holds.
    for (int r = 0; r < rows->rowCount(); ++r)
        widest = std::max(widest, metrics.horizontalAdvance(rows->index(r, colCounty).data().toString()));
    // The cell draws its text inside a few pixels at each side.
    DBGrid1->Columns(colCounty).setWidth(std::max(kCountyWidth, platform::twips(widest + 8)));
}

std::optional<locality::ZipRow> LocalityWindow::FindZipCode(const QString& zip)
{
    std::optional<locality::ZipRow> row = locality::findZip(g().MainDb, zip);
    if (!row) {
        seam().MsgBox("Zip Code entered not found", vbOKOnly);
        platform::SetFocus(Text1);
    }
    return row;
}

std::optional<locality::ZipRow> LocalityWindow::TypedZipCode()
{
    // A key that leaves the code as it was looked up (the Enter that closed the message, an arrow key) looks
    // nothing up again; a code retyped after an edit is looked up anew.
    if (Text1->text().size() != 5) {
        lookedUpZip_.clear();
        return std::nullopt;
    }
    if (Text1->text() == lookedUpZip_)
        return std::nullopt;
    // Pending events run before the text is read again for the lookup.
    seam().DoEvents();
    const QString zip = Text1->text();
    // A blank text returns without being remembered.
    if (isBlankEntry(zip))
        return std::nullopt;
    // The code is remembered before the lookup, so a code ZPLC lacks is not looked up again, and
    // its message not repeated, on the next key release.
    lookedUpZip_ = zip;
    platform::BusyCursor busy;
    return FindZipCode(zip);
}

bool LocalityWindow::isBlankEntry(const QString& text)
{
    // Only texts that sort at or before a single blank count: "" and " " do, while "  " (two
    // blanks) sorts after " " and does not.
    return QString::compare(text, QStringLiteral(" "), Qt::CaseSensitive) <= 0;
}

bool LocalityWindow::HasLocality()
{
    // False before any record source has been loaded.
    if (!Data1.hasRecordset())
        return false;
    auto& rs = Data1.Recordset();
    return !rs.EOF() && !rs.BOF();
}

QString LocalityWindow::RowLocalityText()
{
    auto& rs = Data1.Recordset();
    // The text is built from the current recordset row's STATE, ST and DESC fields.
    return locality::localityText(rs["STATE"].Value().toString(), rs["ST"].Value().toString(),
                                  rs["DESC"].Value().toString());
}

QString LocalityWindow::RowText(int col)
{
    // The column's text for the grid's current row, as displayed.
    return DBGrid1->Columns(col).Text();
}

void LocalityWindow::WriteCarrierAndLoc()
{
    // The UPDATE has no WHERE, so it sets CARRIER and Loc on every PARMS_CL row, using the values
    // as the grid shows them.
    g().MainDb.Execute("UPDATE PARMS_CL SET CARRIER = ?, Loc = ?", {RowText(colCarrier), RowText(colLocCode)});
    // The main window's Data2 is refreshed only when that window is loaded and already has a
    // recordset.
    if (frmMain* main = forms().loadedOrNull<frmMain>(); main && main->Data2.hasRecordset())
        main->Data2.Refresh();
}
