/*
 * Builds and runs the program's main window. The constructor lays out the menus, toolbar, top
 * panel, grids and detail panel, and then wire() connects each control's events to its handler
 * method. Form_Initialize claims the program folder. Form_Load then runs the start-up in a fixed
 * order: run values, the main database, the agreement and first run, views and menus, notices, the
 * session list, the current session, colours, the main grid and the family views. A failure before
 * the session's values are read propagates; after that, StartupFailed reports it and the window
 * stays open. Unloading closes every other loaded form and ends the program, and Form_Resize
 * enforces a minimum size and lays the grid out again.
 */
#include "main/frmMain.h"

#include "app/buildinfo.h"
#include "app/endprogram.h"
#include "app/frmExpireMsg.h"
#include "app/frmSplash.h"
#include "app/globals.h"
#include "app/modules.h"
#include "app/singleinstance.h"
#include "main/frmPlimView.h"
#include "main/menudata.h"
#include "platform/controls/BusyCursor.h"
#include "platform/controls/WheelFilter.h"
#include "platform/controls/colours.h"
#include "platform/controls/numberfit.h"
#include "platform/controls/twips.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/InputBlock.h"
#include "platform/forms/controls.h"
#include "platform/forms/guarded.h"
#include "platform/dao/PrivateFolder.h"
#include "platform/seam/Seam.h"

#include "app/FirstTime.h"
#include "db/feequery.h"
#include "db/parmsrow.h"
#include "db/rowswritten.h"
#include "db/sessions.h"

#include <QDate>
#include <QFileInfo>
#include <QPointer>
#include <QScopedValueRollback>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QVBoxLayout>
#include <set>

using platform::place;
using platform::SetBusyCursor;

namespace {

// First entry of the session list, placed ahead of the stored session names by FillSessionList; it
// is a command entry, not a session name.
constexpr const char* kNewSession = "< - Make New Session - >";

// Creates a label as a child of parent and places it; positions and sizes throughout this file are
// in twips, as widestFeeKind's result shows.
QLabel* caption(QWidget* parent, const QString& text, int left, int top, int width, int height)
{
    auto* l = new QLabel(text, parent);
    place(l, left, top, width, height);
    return l;
}

// The Latin-1 name becomes the control's object name.
QLineEdit* textBox(QWidget* parent, const char* name, int left, int top, int width, int height)
{
    return platform::newControl<QLineEdit>(parent, QString::fromLatin1(name), left, top, width, height);
}

// Every list made here is 315 twips high, the height of the one-line boxes; only editable lists
// are turned into drop-downs by makeDropDown.
QComboBox* comboBox(QWidget* parent, const char* name, int left, int top, int width, bool editable)
{
    auto* cb = platform::newControl<QComboBox>(parent, QString::fromLatin1(name), left, top, width, 315);
    if (editable)
        platform::makeDropDown(cb);
    return cb;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text, int left, int top, int width, int height)
{
    return platform::newControl<QPushButton>(parent, QString::fromLatin1(name), left, top, width, height, text);
}

// The width in twips of a closed list in `parent` that shows each fixed fee kind whole in its field beside the
// arrow, the field's margins included.
int widestFeeKind(QWidget* parent)
{
    // A throwaway list used only to measure the style's margins; it gets a fixed pixel size so
    // that the edit-field rectangle is computed against a known width.
    QComboBox probe(parent);
    probe.resize(200, 21);
    QStyleOptionComboBox opt;
    opt.initFrom(&probe);
    // The probe's width minus the field's width is what the frame, arrow and margins take. For
    // example, a 170-pixel field in the 200-pixel probe leaves 30 pixels, and a 180-pixel caption
    // gives 180 + 8 + 30 = 218 pixels before conversion.
    const QRect field = probe.style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, &probe);
    int text = 0;
    // Fee kinds without a caption are skipped; with none at all, text stays 0 and the width covers
    // only the margins and the 8 pixels of slack.
    for (const db::FeeKind& kind : db::kFeeKinds)
        if (kind.caption)
            text = std::max(text, probe.fontMetrics().horizontalAdvance(QString::fromLatin1(kind.caption)));
    return platform::twips(text + 8 + probe.width() - field.width());
}

}  // namespace

// The menu bar is made first because the layout takes it as its menu bar, then the toolbar, then
// the client area that holds every other control.
frmMain::frmMain()
{
    setObjectName(QStringLiteral("frmMain"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    makeMenus();
    layout->setMenuBar(menuBar);
    makeToolbar();
    layout->addWidget(Toolbar1);
    client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    platform::useDesignFont(client);
    layout->addWidget(client, 1);

    // These data controls all name the same database file; Data4 gets the connect string but no
    // database name here.
    for (DataControl* d : {&Data1, &Data2, &Data3, &Data5, &Data6, &Data7, &Data8, &Data9, &Data10, &Data11, &Data12,
                           &Data13, &Default1}) {
        d->setConnect(QStringLiteral("Access 2000;"));
        d->setDatabaseName(QStringLiteral("kelva.mdb"));
    }
    Data4.setConnect(QStringLiteral("Access 2000;"));
    // Fixed record sources for the parameter, session, crosswalk and ASC controls; Data1 gets none
    // here.
    Data2.setRecordSource(QStringLiteral("PARMS_CL"));
    Data3.setRecordSource(QStringLiteral("SESSIONS"));
    Data12.setRecordSource(QStringLiteral("crosswalk"));
    Data13.setRecordSource(QStringLiteral("ASC"));

    makeTopPanel();

    // The main grid is bound to Data1 and can be edited in place, but rows cannot be added or
    // deleted from it.
    dbg = new DBGrid(client);
    dbg->setObjectName(QStringLiteral("dbg"));
    place(dbg, 120, 1800, 11400, 4100);
    dbg->setDataSource(&Data1);
    dbg->setAllowUpdate(true);
    dbg->setAllowAddNew(false);
    dbg->setAllowDelete(false);
    dbg->setHeadLines(2);  // the fee captions ("Fac Non Par Fee") take two heading lines
    // The five family grids are created over the main grid's rectangle and start hidden.
    const std::pair<DBGrid**, const char*> family[] = {{&DBGrid1, "DBGrid1"},
                                                       {&DBGrid2, "DBGrid2"},
                                                       {&DBGrid3, "DBGrid3"},
                                                       {&DBGrid4, "DBGrid4"},
                                                       {&DBGrid5, "DBGrid5"}};
    for (auto [grid, name] : family) {
        *grid = new DBGrid(client);
        (*grid)->setObjectName(QString::fromLatin1(name));
        place(*grid, 120, 1800, 11400, 4100);
        (*grid)->hide();
    }
    DBGrid1->setDataSource(&Data5);
    DBGrid2->setDataSource(&Data6);
    DBGrid3->setDataSource(&Data7);
    DBGrid4->setDataSource(&Data13);
    DBGrid5->setDataSource(&Data9);
    // Each field name serves as both column caption and field; DBGrid3 gets no columns here.
    const QStringList dmeColumns = {"TAG",  "HCPCS",   "Mod",   "Mod2",  "JURIS",
                                    "CATG", "Ceiling", "Floor", "STATE", "Description"};
    const QStringList labColumns = {"TAG",      "HCPCS", "Mod",         "NationalLimit", "MidPoint",
                                    "labfloor", "STATE", "Description", "CODEMOD"};
    const QStringList ascColumns = {"tag",     "code",  "desc",   "mult",       "comment",
                                    "pay_ind", "skip1", "weight", "ASCPAYRATE", "trans_payment"};
    const QStringList drgColumns = {"TAG", "DRG", "MDC", "DRGTYPE", "IND", "DESC", "GMLOS", "AMLOS", "ARW", "DRG Rate"};
    for (const QString& f : dmeColumns)
        DBGrid1->addColumn(f, f);
    for (const QString& f : labColumns)
        DBGrid2->addColumn(f, f);
    for (const QString& f : ascColumns)
        DBGrid4->addColumn(f, f);
    for (const QString& f : drgColumns)
        DBGrid5->addColumn(f, f);

    // The range stays 0..0 until something sets its maximum, so the bar cannot move before rows
    // are known.
    dbgscroll = new ScrollBar(Qt::Vertical, client);
    dbgscroll->setObjectName(QStringLiteral("dbgscroll"));
    place(dbgscroll, 11280, 1800, 255, 4100);
    dbgscroll->setMin(0);
    dbgscroll->setMax(0);
    dbgscroll->setSmallChange(1);

    makeDetailPanel();
    makeFamilyPanels();

    setCaption(QStringLiteral("KELVA Morvex"));
    // The frame sizes are subtracted so that the whole window, frame included, is 12000 by 9000
    // twips.
    resize(platform::tw(12000 - kFrameWidthTwips), platform::tw(9000 - kFrameHeightTwips));
    // Wiring comes last because it connects events of every control created above.
    wire();
}

// Passing empty functions clears the rows-written callback that wire() installed and the
// program-end callback, so neither can call into a destroyed window.
frmMain::~frmMain()
{
    platform::cleanUp([] {
        db::onSessionRowsWritten({});
        setAtProgramEnd({});
    });
}

// addTop registers each top menu in mnumainMenu and its action in mnumain under the same index,
// which wire() passes to mnumain_Click.
void frmMain::makeMenus()
{
    menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("mnumain"));
    menuBar->setNativeMenuBar(false);
    auto addTop = [this](int index, const QString& text) {
        QMenu* m = menuBar->addMenu(text);
        mnumainMenu.add(index, m);
        mnumain.add(index, m->menuAction());
        return m;
    };
    // A "-" item becomes a separator but still takes an index, so every index equals the item's
    // position plus first.
    auto addItems = [](QMenu* menu, ControlArray<QAction>& array, const QStringList& items, int first = 0) {
        for (int i = 0; i < items.size(); ++i) {
            QAction* a = items[i] == QLatin1String("-") ? menu->addSeparator() : menu->addAction(items[i]);
            array.add(first + i, a);
        }
    };

    QMenu* file = addTop(0, QStringLiteral("&File"));
    addItems(file, mnufile,
             {"Import User Defined Fees (S1-S5)", "Import User Defined Frequencies (Freq1 - Freq5)",
              "Update S1-S5 and Freq1-Freq5 from a Prior Year's version of KELVA Morvex", "-"});
    // The export submenu takes index 4 of mnufile, after the three import items and the separator
    // at 0 to 3.
    mnuFileExportMenu = file->addMenu(QStringLiteral("Export"));
    mnufile.add(4, mnuFileExportMenu->menuAction());
    addItems(mnuFileExportMenu, mnuFileExport,
             {"Export Session", "DMEPOS Codes", "Lab Fees", "J-Codes", "ASC Codes", "DRG Codes", "Localities",
              "Zip Codes", "OPPS Export"});
    mnufile.add(5, file->addAction(QStringLiteral("Delete / Rename Session")));
    mnuFileWizardMenu = file->addMenu(QStringLiteral("National Access Table Export Wizard"));
    mnufile.add(6, mnuFileWizardMenu->menuAction());
    mnu_WizExport = mnuFileWizardMenu->addAction(QStringLiteral("Table Export Wizard"));
    mnuExportWizBeta = mnuFileWizardMenu->addAction(QStringLiteral("Table Export Wizard (Beta)"));
    mnu_KELVAExportUtility = mnuFileWizardMenu->addAction(QStringLiteral("KELVA Lookup Utility"));
    // Numbering resumes at 7, after Delete / Rename at 5 and the wizard submenu at 6, so these
    // items take indices 7 to 12.
    addItems(file, mnufile, {"WLT Export Wizard", "Zuzizavoz Export Wizard", "-", "Backup/Restore", "-", "Exit"}, 7);

    QMenu* edit = addTop(1, QStringLiteral("&Edit"));
    addItems(edit, mnuEdit, {"&Find (key word or code)", "-", "Toggle View Tagged Only"});

    QMenu* settings = addTop(2, QStringLiteral("&Settings"));
    addItems(settings, mnuSettings,
             {"Main Grid and Screen Settings", "KELVA Settings", "-", "Code Tagging", "Clear All Tagged Items"});
    mnuSaveTagList = settings->addAction(QStringLiteral("Save/Load Tagged List"));

    QMenu* reports = addTop(3, QStringLiteral("&Reports"));
    // The preselected report captions come first, and the two fixed report entries follow them
    // with their separators, all numbered by position.
    QStringList reportItems = menudata::preselectedReportCaptions();
    reportItems << "-"
                << "Custom Fee Reports"
                << "-"
                << "Utilization/Frequency Analysis Reports";
    addItems(reports, mnuReports, reportItems);

    QMenu* special = addTop(4, QStringLiteral("F&eatures"));
    addItems(special, mnuSpecial, {"Utilization/Frequency Analysis", "Fee Manager"});

    QMenu* references = addTop(5, QStringLiteral("Re&ferences"));
    addItems(references, mnuReferences,
             {"Medicare Carriers", "State Insurance Commisioners", "State License Departments",
              "State Workers Compensation"});

    // Index 6 is a plain action on the bar rather than a menu, so wire() hooks its click instead
    // of its opening; index 7 is left unused and Help takes 8.
    QAction* fedreg = menuBar->addAction(QStringLiteral("&Federal Register"));
    mnumain.add(6, fedreg);

    QMenu* help = addTop(8, QStringLiteral("&Help"));
    addItems(help, mnuhelp, {"Help Topics", "Help Index", "Ordering Updates", "Disclaimer"});
    mnuUpgradesMenu = help->addMenu(QStringLiteral("&Upgrades"));
    mnuhelp.add(4, mnuUpgradesMenu->menuAction());
    mnuupgrades.add(1, mnuUpgradesMenu->addAction(QStringLiteral("Data Upgrade")));
    mnuupgrades.add(2, mnuUpgradesMenu->addAction(QStringLiteral("Gap Code Update")));
    mnuhelp.add(5, help->addAction(QStringLiteral("About")));
    // Index 1, "Help Index", exists but is hidden.
    mnuhelp(1)->setVisible(false);

    // Enabled by the start-up once the views are filled in.
    for (QAction* a : {mnufile(6), mnufile(7), mnufile(8), mnuFileExport(6), mnuFileExport(7), mnu_KELVAExportUtility,
                       mnuupgrades(1), mnuupgrades(2)})
        a->setEnabled(false);
}

// The buttons are numbered from 1, so button 3 is "View Tagged", the one whose text
// ViewTaggedCaption reads and setViewTaggedCaption writes.
void frmMain::makeToolbar()
{
    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    Toolbar1->setMovable(false);
    const QStringList captions = {"Display",     "KELVA",       "View Tagged", "Tag/Filter",
                                  "Find/Search", "Fee Manager", "Utilization", "Reports"};
    for (int i = 0; i < captions.size(); ++i)
        Toolbar1Buttons.add(i + 1, Toolbar1->addAction(captions[i]));
}

QString frmMain::ViewTaggedCaption() const
{
    return Toolbar1Buttons(3)->text();
}

void frmMain::setViewTaggedCaption(const QString& caption)
{
    Toolbar1Buttons(3)->setText(caption);
}

// A view counts as shown only when the view list's current text equals that view's caption
// exactly.
bool frmMain::showsView(views::View v) const
{
    return cmboCurrentView->currentText() == QLatin1String(views::row(v).caption);
}

void frmMain::makeTopPanel()
{
    Frame1 = new QGroupBox(client);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    place(Frame1, 120, 0, 9300, 1700);

    // The view list starts with the single KELVA view caption.
    cmboCurrentView = comboBox(Frame1, "cmboCurrentView", 120, 180, 2400, false);
    platform::addItem(cmboCurrentView, views::caption(views::Kelva));
    // The column right of the code box is as wide as the closed fee-kind list needs to show the longest fee kind
    // ("Non Facility Non Participating Fee") whole; the fee-scale frame stands right of it.
    const int column = std::max(2640, widestFeeKind(Frame1));
    // The column starts at 2640 twips, so the session list's width of 2520 + column makes it end
    // where the column ends; with column = 2640 it spans 120 to 5280.
    Command2 = button(Frame1, "Command2", QStringLiteral("KELVA Floating Window"), 2640, 180, column, 315);
    Combo1 = comboBox(Frame1, "Combo1", 120, 560, 2520 + column, false);
    // Text1(0) is the code box; Text1(1) sits under the fee list and is read-only.
    Text1.add(0, textBox(Frame1, "Text1_0", 120, 940, 1200, 315));
    Command3 = button(Frame1, "Command3", QStringLiteral("Locate Code"), 1380, 940, 1140, 315);
    plimlist = comboBox(Frame1, "plimlist", 2640, 940, column, false);
    // Like the grid's scroll bar, it starts with an empty range.
    plimscroll = platform::newControl<ScrollBar>(Frame1, "plimscroll", 120, 1320, 2400, 255, Qt::Horizontal);
    plimscroll->setMin(0);
    plimscroll->setMax(0);
    plimscroll->setSmallChange(1);
    plimscroll->setLargeChange(1);
    Text1.add(1, textBox(Frame1, "Text1_1", 2640, 1300, column, 315));
    Text1(1)->setReadOnly(true);
    // Both code boxes take a bold copy of the code box's font.
    QFont codeFont = Text1(0)->font();
    codeFont.setBold(true);
    Text1(0)->setFont(codeFont);
    Text1(1)->setFont(codeFont);
    // The recent-codes list lies over the code box, hidden until the code box opens it.
    cmbNewCodes = comboBox(Frame1, "cmbNewCodes", 120, 940, 1200, true);
    cmbNewCodes->hide();

    // The family views' controls share the places of the session list and the code panel.
    Combo3 = comboBox(Frame1, "Combo3", 120, 560, 1200, true);
    Combo3->hide();
    Combo4 = comboBox(Frame1, "Combo4", 120, 560, 1500, true);
    Combo4->hide();
    // The ASC list and the two ASC boxes take the session list's row, right of which the family
    // caption sits higher up.
    ASCcmboDropDown = comboBox(Frame1, "ASCcmboDropDown", 120, 560, 3000, false);
    ASCcmboDropDown->hide();
    ascwr = textBox(Frame1, "ascwr", 3240, 560, 900, 315);
    ascwr->hide();
    ASCtxtuserdefined = textBox(Frame1, "ASCtxtuserdefined", 4200, 560, 840, 315);
    ASCtxtuserdefined->hide();
    ASClblUserdefined = caption(Frame1, QStringLiteral("User defined:"), 3240, 200, 1500, 255);
    ASClblUserdefined->hide();
    Command4 = button(Frame1, "Command4", QStringLiteral("Find"), 1380, 940, 1140, 315);
    Command4->hide();
    Command5 = button(Frame1, "Command5", QStringLiteral("NDC Cross Walk"), 2640, 560, 1800, 315);
    Command5->hide();

    Frame4 = new QGroupBox(QStringLiteral("KELVA Settings"), Frame1);
    Frame4->setObjectName(QStringLiteral("Frame4"));
    // The settings frame stands 120 twips right of the column's right edge, for example at 5400
    // when the column is 2640.
    place(Frame4, 2640 + column + 120, 60, 5745, 1580);
    caption(Frame4, QStringLiteral("CF:"), 120, 320, 400, 255);
    kelvacf = textBox(Frame4, "kelvacf", 540, 280, 1000, 315);
    cfadjust = textBox(Frame4, "cfadjust", 1620, 280, 900, 315);
    cfadjust->hide();
    // Each value box starts right where its caption's width ends; the boxes are created unnamed
    // and then named Text2_0 to Text2_2.
    const struct {
        const char* caption;
        int left, captionWidth;
    } gpcis[] = {{"Work:", 120, 600}, {"Practice:", 1500, 780}, {"Malpractice:", 3060, 1020}};
    for (int i = 0; i < 3; ++i) {
        caption(Frame4, QString::fromLatin1(gpcis[i].caption), gpcis[i].left, 720, gpcis[i].captionWidth, 255);
        Text2.add(i, textBox(Frame4, "", gpcis[i].left + gpcis[i].captionWidth, 680, 660, 315));
        Text2(i)->setObjectName(QStringLiteral("Text2_%1").arg(i));
    }
    for (QLineEdit* t : {kelvacf, Text2(0), Text2(1), Text2(2)})
        t->setReadOnly(true);
    Label4 = caption(Frame4, QStringLiteral("Geographic Location"), 120, 1120, 5500, 315);
    Label4->setObjectName(QStringLiteral("Label4"));

    // These three controls are never shown; setchk holds the text "0" that OpenMainDatabase puts
    // there.
    Check1 = new QCheckBox(client);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check1->hide();
    setchk = textBox(client, "setchk", 0, 0, 300, 300);
    setchk->hide();
    work = textBox(client, "work", 0, 0, 300, 300);
    work->hide();
}

void frmMain::makeDetailPanel()
{
    CodeDetailFrame = new QGroupBox(QStringLiteral("Code Detail"), client);
    CodeDetailFrame->setObjectName(QStringLiteral("CodeDetailFrame"));
    place(CodeDetailFrame, 120, 5950, 3105, 1550);

    // Each detail caption is 210 twips high, registered in lbldetail under its index and named
    // lbldetail_<index>.
    auto detailCaption = [this](int index, const QString& text, int left, int top, int width = 1600) {
        QLabel* l = caption(CodeDetailFrame, text, left, top, width, 210);
        l->setObjectName(QStringLiteral("lbldetail_%1").arg(index));
        lbldetail.add(index, l);
        return l;
    };
    // Value labels take the palette's highlight colour as their text colour and are bound to a
    // Data1 field only when one is given; with nullptr they stay unbound.
    auto valueLabel = [this](ControlArray<BoundLabel>& array, const char* prefix, int index, const char* field,
                             int left, int top, QWidget* parent) {
        auto* l = new BoundLabel(parent);
        l->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(prefix)).arg(index));
        place(l, left, top, 570, 210);
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, p.color(QPalette::Highlight));
        l->setPalette(p);
        if (field)
            l->setBinding(&Data1, QString::fromLatin1(field));
        platform::showNumberWholeOrMarks(l);
        array.add(index, l);
        return l;
    };

    QLabel* oppsCap = detailCaption(17, QStringLiteral("OPPS Cap :"), 360, 275);
    oppsCap->setEnabled(false);
    valueLabel(lblData, "lblData", 1, "Opps_Cap_Ind", 1680, 275, CodeDetailFrame);
    // The two fees stand on their captions' lines, clear of the longer caption and of the Help button above.
    detailCaption(20, QStringLiteral("NF Participating Fee:"), 345, 495);
    valueLabel(lblData, "lblData", 19, nullptr, 1980, 495, CodeDetailFrame);
    detailCaption(21, QStringLiteral("Fac Participating Fee:"), 345, 720);
    valueLabel(lblData, "lblData", 20, nullptr, 1980, 720, CodeDetailFrame);
    // The OPPS cap value and the two fee values get a dark red text colour, the OPPS caption the
    // same red, and the two fee captions grey.
    for (int i : {1, 19, 20})
        platform::setForeColor(lblData(i), platform::RGB(192, 0, 0));
    for (int i : {17, 20, 21})
        platform::setForeColor(lbldetail(i), i == 17 ? platform::RGB(192, 0, 0) : platform::RGB(128, 128, 128));

    Command66 = button(CodeDetailFrame, "Command66", QStringLiteral("Details on OPPS"), 340, 1000, 1455, 275);
    Command66->setEnabled(false);
    btnHelp = button(CodeDetailFrame, "btnHelp", QStringLiteral("Help"), 2340, 210, 645, 315);
    btnMore = button(CodeDetailFrame, "btnMore", QStringLiteral("More >>"), 2205, 1200, 795, 315);

    // Each caption's width stops 15 twips short of its value; for example, Status Code gets 4725 −
    // 3120 − 15 = 1590.
    struct Indicator {
        const char* caption;
        int index;
        const char* field;
        int captionLeft, captionTop, valueLeft, valueTop;
    };
    const Indicator indicators[] = {
        {"Status Code:", 0, "STATUS", 3120, 285, 4725, 285},
        {"NF NA Indicator:", 2, "NAIND", 3135, 720, 4725, 720},
        {"Multiple Procedure:", 7, "MULTPROC", 3135, 930, 4725, 930},
        {"Bilateral Surgery:", 6, "BILATSURG", 3135, 1140, 4725, 1140},
        {"Assistant At Surgery:", 5, "ASSTSURG", 5790, 285, 7755, 285},
        {"Co-surgeons:", 14, "COSURG", 5790, 495, 7755, 495},
        {"Pre-operative %:", 4, "PREOP", 5775, 720, 7755, 720},
        {"Interoperative %:", 9, "INTRAOP", 5775, 930, 7755, 930},
        {"Postoperative %:", 8, "POSTOP", 5775, 1140, 7755, 1140},
        {"Team Surgery:", 13, "TEAMSURG", 8520, 285, 10395, 285},
        {"Physician Supervision:", 12, "PHYSSUPV", 8520, 495, 10395, 495},
        {"Endoscopic Base:", 16, "ENDOBASE", 8520, 720, 10395, 705},
        {"F NA Indicator:", 15, "NAFIND", 8520, 930, 10395, 930},
        {"PC/TC:", 3, "PCTCIND", 8520, 1140, 10395, 1140},
    };
    for (const Indicator& ind : indicators) {
        detailCaption(ind.index, QString::fromLatin1(ind.caption), ind.captionLeft, ind.captionTop,
                      ind.valueLeft - ind.captionLeft - 15);
        valueLabel(lblData, "lblData", ind.index, ind.field, ind.valueLeft, ind.valueTop, CodeDetailFrame);
    }
    // This caption goes into lbldetail under index 1, but its value label is stored in c rather
    // than lblData.
    detailCaption(1, QStringLiteral("Not Used:"), 3135, 495);
    valueLabel(c, "c", 1, "NOTUSEDIND", 4725, 495, CodeDetailFrame);

    // The billable frame starts hidden at the client's top left and holds lblData 10 and 11.
    FrameBillable = new QGroupBox(client);
    FrameBillable->setObjectName(QStringLiteral("FrameBillable"));
    place(FrameBillable, 0, 0, 3000, 700);
    FrameBillable->hide();
    lbldetail.add(10, caption(FrameBillable, QStringLiteral("Billable Medical Code:"), 120, 200, 1800, 210));
    valueLabel(lblData, "lblData", 10, "BMCODE", 2000, 200, FrameBillable);
    lbldetail.add(11, caption(FrameBillable, QStringLiteral("Billable Medical Supplies:"), 120, 420, 1800, 210));
    valueLabel(lblData, "lblData", 11, "BMIND", 2000, 420, FrameBillable);

    // The ASC detail frame occupies the same rectangle as CodeDetailFrame and starts hidden; its
    // values are unbound.
    AscCodeDetail = new QGroupBox(QStringLiteral("Code Detail"), client);
    AscCodeDetail->setObjectName(QStringLiteral("AscCodeDetail"));
    place(AscCodeDetail, 120, 5950, 3105, 1550);
    AscCodeDetail->hide();
    caption(AscCodeDetail, QStringLiteral("Status:"), 120, 285, 1500, 210);
    valueLabel(lblData, "lblData", 18, nullptr, 1700, 285, AscCodeDetail);
    caption(AscCodeDetail, QStringLiteral("Subject to DRA CAP:"), 120, 495, 1500, 210);
    valueLabel(lblData, "lblData", 17, nullptr, 1700, 495, AscCodeDetail);
    valueLabel(c, "c", 0, nullptr, 1700, 705, AscCodeDetail)->hide();

    // Captions lbl 10 and 11 pair with memo boxes txt 0 and 1; only txt(1) is bound, to NOTES.
    lbl.add(10, caption(client, QStringLiteral("Long Desc:"), 3270, 6150, 840, 255));
    lbl.add(11, caption(client, QStringLiteral("Notes:"), 3270, 6850, 840, 255));
    for (int i : {10, 11}) {
        lbl(i)->setObjectName(QStringLiteral("lbl_%1").arg(i));
        auto* t = new BoundMemoBox(client);
        t->setObjectName(QStringLiteral("txt_%1").arg(i - 10));
        place(t, 4105, i == 10 ? 6100 : 6800, 7500, 550);
        txt.add(i - 10, t);
    }
    txt(1)->setBinding(&Data1, QStringLiteral("NOTES"));
    Label5 = caption(client, QString(), 4105, 7360, 7500, 255);
    Label5->setObjectName(QStringLiteral("Label5"));

    // Frame8 starts hidden, over the detail panel's area.
    Frame8 = new QGroupBox(client);
    Frame8->setObjectName(QStringLiteral("Frame8"));
    place(Frame8, 120, 5850, 10000, 1500);
    Frame8->hide();
}

void frmMain::wire()
{
    using namespace platform;
    // Menus: one procedure per array, given the item's index; opening a menu of the bar is its click.
    for (auto [i, m] : mnumainMenu)
        onOpen(m, [this, i = i] { mnumain_Click(i); });
    // This bar entry is an action, not a menu, so it has no opening to hook and is wired by its
    // click instead.
    onClick(mnumain(6), [this] { mnumain_Click(6); });
    // Opening a submenu is the click of its own item.
    onOpen(mnuFileExportMenu, [this] { mnufile_Click(4); });
    onOpen(mnuFileWizardMenu, [this] { mnufile_Click(6); });
    onOpen(mnuUpgradesMenu, [this] { mnuhelp_Click(4); });
    onClick(mnufile, [this](int Index) { mnufile_Click(Index); });
    onClick(mnuFileExport, [this](int Index) { mnuFileExport_Click(Index); });
    onClick(mnuEdit, [this](int Index) { mnuEdit_Click(Index); });
    onClick(mnuSettings, [this](int Index) { mnuSettings_Click(Index); });
    onClick(mnuReports, [this](int Index) { mnuReports_Click(Index); });
    onClick(mnuSpecial, [this](int Index) { mnuSpecial_Click(Index); });
    onClick(mnuReferences, [this](int Index) { mnuReferences_Click(Index); });
    onClick(mnuhelp, [this](int Index) { mnuhelp_Click(Index); });
    onClick(mnuupgrades, [this](int Index) { mnuupgrades_Click(Index); });
    onClick(mnu_WizExport, [this] { mnu_WizExport_Click(); });
    onClick(mnuExportWizBeta, [this] { mnuExportWizBeta_Click(); });
    onClick(mnu_KELVAExportUtility, [this] { mnu_KELVAExportUtility_Click(); });
    onClick(mnuSaveTagList, [this] { mnuSaveTagList_Click(); });
    // The toolbar handler receives the clicked action itself rather than an index.
    for (auto [i, button] : Toolbar1Buttons)
        onClick(button, [this, button = button] { Toolbar1_ButtonClick(button); });

    // Session panel and views.
    onClick(Combo1, [this] { Combo1_Click(); });
    onClick(cmboCurrentView, [this] { cmboCurrentView_Click(); });
    onClick(Check1, [this] { Check1_Click(); });

    // Code panel.
    onClick(plimlist, [this] { plimlist_Click(); });
    onChange(plimscroll, [this](bool byUser) { plimscroll_Change(byUser); });
    // Every code box's handlers receive its index, so the single set of Text1 handlers serves both
    // boxes.
    for (auto [i, t] : Text1) {
        onChange(t, [this, i = i] { Text1_Change(i); });
        onKeyDown(t, [this, i = i](int& KeyCode, int Shift) { Text1_KeyDown(i, KeyCode, Shift); });
        onLostFocus(t, [this, i = i] { Text1_LostFocus(i); });
        onDblClick(t, [this, i = i] { Text1_DblClick(i); });
    }
    onClick(Command2, [this] { Command2_Click(); });
    onClick(Command3, [this] { Command3_Click(); });

    // Main grid and its scroll bar.
    onRowColChange(dbg, [this](qint64 LastRow, int LastCol) { dbg_RowColChange(LastRow, LastCol); });
    onDblClick(dbg, [this] { dbg_DblClick(); });
    onMouseDown(dbg, [this](int Button, int Shift, double X, double Y) { dbg_MouseDown(Button, Shift, X, Y); });
    onMouseUp(dbg, [this](int Button, int Shift, double X, double Y) { dbg_MouseUp(Button, Shift, X, Y); });
    onKeyDown(dbg, [this](int& KeyCode, int Shift) { dbg_KeyDown(KeyCode, Shift); });
    onKeyPress(dbg, [this](int& KeyAscii) { dbg_KeyPress(KeyAscii); });
    onChange(dbg, [this] { dbg_Change(); });
    onAfterColUpdate(dbg, [this](int ColIndex) { dbg_AfterColUpdate(ColIndex); });
    onHeadClick(dbg, [this](int ColIndex) { dbg_HeadClick(ColIndex); });
    onError(dbg, [this](int DataError, int& Response) { dbg_Error(DataError, Response); });
    onGotFocus(dbg, [this] { dbg_GotFocus(); });
    onReposition(Data1, [this] { Data1_Reposition(); });
    // The session tables report their written rows through this callback; the destructor clears
    // it.
    db::onSessionRowsWritten([this](const QString& table) { ShowStoredRows(table); });
    // Every list a view shows is read again by its data control's Refresh: a session, view or tagged/all switch
    // leaves the fee box on the fee of the row now current, or empty without one.
    std::set<DataControl*> lists;
    // The set holds each data control once even when several views share one, so no list gets two
    // refresh handlers.
    for (const views::ViewRow& view : views::kViews)
        lists.insert(&(this->*view.data));
    for (DataControl* list : lists)
        connect(list, &DataControl::refreshed, this,
                [this] { platform::fromToolkit([&] { platform::resumeNext([this] { ShowFeeBox(); }); }); });
    onChange(dbgscroll, [this](bool byUser) { dbgscroll_Change(byUser); });

    // Family grids and their data controls.
    wireFamilyGrids();

    // Code detail panel.
    onClick(btnMore, [this] { btnMore_Click(); });
    onClick(btnHelp, [this] { btnHelp_Click(); });
    onClick(Command66, [this] { Command66_Click(); });
    for (auto [i, t] : txt)
        t->onChange([this, i = i] { txt_Change(i); });
    for (auto [i, l] : lblData)
        onChange(l, [this, i = i] { lblData_Change(i); });

    // The code box's own wiring comes last, after every other control's.
    wireCodeBox();
}

// ---- Start-up and shut-down.

void frmMain::Form_Initialize()
{
    // The claim on the program folder is held in instance_ for the window's lifetime.
    instance_ = claimProgramFolder(g().ProgramFolder);
    // What a killed process of the program left in the temporary folder (the clerk's fee rows, a file's
    // changes) goes now.
    if (!programEnded())
        dao::removeLeftoverPrivateFolders();
}

void frmMain::Form_Load()
{
    // When the program has already ended, for instance when the folder claim ended it, the
    // start-up does not run.
    if (programEnded())
        return;
    // The window shows before the start-up ends, and the start lets the event loop run: keys typed into it by
    // then act once the start is over and the window active, not in the middle of the start.
    const platform::TypeAhead typeAhead(*this);

    // Up to the session's values a failure is the platform's to report, and the program ends: the trap passes it
    // on. From there a failure is shown and ends the start-up; the window stays open with what was done, so that
    // the user can switch or repair the session or end the program.
    bool valuesRead = false;
    try {
        PrepareRunValues();
        OpenMainDatabase();
        // A false result means the program ended during the agreement or the first run, so nothing
        // more is done.
        if (!AgreementAndFirstRun())
            return;
        EnableViewsAndMenus();
        ShowDatedNotices();
        if (programEnded())
            return;
        // Combo3 starts on the state stored in the parameters row.
        platform::setComboText(Combo3, Parms().get(db::ParmsRow::DMESTATE));
        FillSessionList();
        SettleOnCurrentSession();
        // SettleOnCurrentSession has left Data3 on the current session's row, which is the row
        // CurrentSession reads here.
        g().CurSesTab = CurrentSession().get(db::SessionRow::SESTAB);
        ApplyTextColours();
        // resumeNext reports failure by returning false and does not rethrow, so a failing font
        // copy is skipped and the start-up goes on.
        platform::resumeNext([this] { CopyCodeBoxFont(); });
        ApplyBackColours();
        // From here on, a failure no longer ends the program but goes to StartupFailed.
        valuesRead = true;

        FillMainGrid();
        // The grid starts on its first row. The view's selection below lets the message loop run, with the
        // window already shown: a code typed then is the user's, and nothing after it moves the grid.
        platform::resumeNext([this] { Data1.Recordset().MoveFirst(); });
        PrepareFamilyViews();
    } catch (...) {
        // Failures before this point are rethrown for the platform to report.
        if (!valuesRead)
            throw;
        StartupFailed(dao::trapped().description);
        return;
    }

    // The last touches: a failing one is skipped.
    Label5->setText(QStringLiteral("Medicare fees of the session's locality, data year 20") + g().YearSuffix +
                    QStringLiteral("."));
    WorkAdjusterWarning();
}

// Parms wraps whatever row Data2 stands on; CurrentSession likewise wraps Data3's current row, so
// both follow every move of their recordsets.
db::ParmsRow frmMain::Parms()
{
    return db::ParmsRow(Data2.Recordset());
}

db::SessionRow frmMain::CurrentSession()
{
    return db::SessionRow(Data3.Recordset());
}

// Resets per-run globals; the grid's wheel hook is installed only while OldGridProc is unset, so a
// second call does not hook it twice.
void frmMain::PrepareRunValues()
{
    g().GridHadFocus = 0;
    g().SkipOtherTables = 0;
    // The screen font comes with the program when its folder holds one.
    const QString font = programPath(QStringLiteral("SSERIFE.FON"));
    if (QFileInfo::exists(font))
        InstallFont(font);
    if (!OldGridProc)
        OldGridProc = InstallGridWheel(*dbg);
    FirstGridRowChange = 1;
    g().YearSuffix = QStringLiteral("14");
    // The connect suffix carries the database password, used when the main database is opened.
    g().DbConnect = QStringLiteral(";PWD=") + databasePassword();
    g().WorkAdjuster = 1.0;
}

void frmMain::OpenMainDatabase()
{
    g().MainDb = dao::OpenDatabase(programPath(QStringLiteral("kelva.mdb")), false, false, g().DbConnect);
    // The data controls name the file without its password; they share the open main database.
    for (DataControl* d : {&Data1, &Data2, &Data3, &Data5, &Data6, &Data7, &Data8, &Data9, &Data10, &Data11, &Data12,
                           &Data13, &Default1})
        d->setDatabase(g().MainDb);
    platform::setText(setchk, QStringLiteral("0"));
    // Walking to the last row and back makes the recordset read fully and leaves it on its first
    // row, the row Parms() then reads.
    Data2.Refresh();
    Data2.Recordset().MoveLast();
    Data2.Recordset().MoveFirst();
    // Reports get a connect string naming the file and password explicitly, besides the plain file
    // path.
    g().ReportDbConnect = QStringLiteral(";DATABASE=") + programPath(QStringLiteral("kelva.mdb")) +
                          QStringLiteral(";PWD=") + databasePassword() + QStringLiteral(";");
    g().ReportDbName = programPath(QStringLiteral("kelva.mdb"));
}

// The splash shows only while SHOW_DISC is set; programEnded is checked after loading and after
// the modal show, because the user can end the program from it.
bool frmMain::AgreementAndFirstRun()
{
    if (Parms().get(db::ParmsRow::SHOW_DISC)) {
        frmSplash& splash = forms().get<frmSplash>();
        if (programEnded())
            return false;
        splash.Show(vbModal);
        if (programEnded())
            return false;
    }
    // A first run is recognised by CreateTables being 0: the default column layout is reset,
    // FirstTime runs modally and is then unloaded.
    const bool firstRun = Parms().get(db::ParmsRow::CreateTables) == 0;
    if (firstRun)
        ResetDefaultColumnLayout();
    g().AppTitle = QStringLiteral("KELVA Morvex\u00AE 2014 ");
    setCaption(g().AppTitle);
    if (firstRun) {
        forms().get<FirstTime>().Show(vbModal);
        if (programEnded())
            return false;
        forms().unloadIfLoaded<FirstTime>();
        SetBusyCursor(11);
    }
    PlaceAsLeft();
    return true;
}

// Within a fixed calendar window the update notice is shown, filled with the support phone number;
// after the window ends, the expiry form shows when EXPMSG is a number below 2.
void frmMain::ShowDatedNotices()
{
    const QDate today = seam().Now().date();
    if (today >= QDate(2014, 11, 1) && today <= QDate(2015, 1, 1)) {
        frmExpireMsg& notice = forms().get<frmExpireMsg>();
        notice.Label2->setText(
            QStringLiteral("KELVA Morvex Update Notification - Medicare KELVA Fee Information contained in this "
                           "software is typically updated in November for the proceeding fiscal year.  Call KELVA "
                           "Morvex at ") +
            supportPhone() + QStringLiteral(" for upgrade information."));
        notice.Show(vbModal);
        if (programEnded())
            return;
    }
    // A null or non-numeric EXPMSG never shows the expiry form.
    const dao::Variant expmsg = Parms().value(db::ParmsRow::EXPMSG);
    if (!expmsg.isNull() && expmsg.isNumeric() && expmsg.toDouble() < 2 && today > QDate(2015, 1, 1))
        forms().get<frmExpireMsg>().Show(vbModal);
}

// For example, sessions Default, A and B give the list "< - Make New Session - >", A, B; the
// default session never appears.
void frmMain::FillSessionList()
{
    Data3.Refresh();
    auto& sessions = Data3.Recordset();
    sessions.MoveLast();
    sessions.MoveFirst();
    QStringList names{QString::fromLatin1(kNewSession)};
    // The loop leaves Data3 past its last row; SettleOnCurrentSession moves back to the first row
    // before searching.
    for (; !sessions.EOF(); sessions.MoveNext()) {
        const QString name = CurrentSession().get(db::SessionRow::Session);
        if (name != db::kDefaultSession)
            names << name;
    }
    platform::fillList(Combo1, names);
}

// Returns with Data3 on the row whose Session equals CURSES; with a null CURSES no row matches,
// and the fallback applies.
void frmMain::SettleOnCurrentSession()
{
    auto& sessions = Data3.Recordset();
    db::ParmsRow parms = Parms();
    const dao::Variant curses = parms.value(db::ParmsRow::CURSES);
    sessions.MoveFirst();
    while (!sessions.EOF()) {
        if (!curses.isNull() && CurrentSession().get(db::SessionRow::Session) == curses.toString())
            return;
        sessions.MoveNext();
    }
    // CURSES names no session: the first one other than "Default" becomes current, and is stored at once.
    sessions.MoveFirst();
    if (CurrentSession().get(db::SessionRow::Session) == db::kDefaultSession)
        sessions.MoveNext();
    parms.store(db::ParmsRow::CURSES, CurrentSession().value(db::SessionRow::Session));
}

// The window is first shown from here, once the grid has its rows and columns; ShowMainWindow also
// unloads the splash.
void frmMain::FillMainGrid()
{
    SetBusyCursor(11);
    LoadSessionSettings();
    ViewAllRecs();
    Recolumnize();
    SetBusyCursor(11);
    dbg->Refresh();
    if (!isVisible()) {
        SetBusyCursor(11);
        ShowMainWindow();
        dbg->Refresh();
    }
    SetScheduleCaptions();
    FillFeeChoiceList();
    SetBusyCursor(0);
    // The grid has its columns once the fee query has run.
    if (dbg->ColumnCount() > 1 && dbg->currentRow() >= 0)
        strCurrentCpt = dbg->Columns(1).Text();
}

void frmMain::PrepareFamilyViews()
{
    platform::setListIndex(cmboCurrentView, 0);
    SetFamilyRecordSources();
    BuildStateLists();
}

void frmMain::ShowMainWindow()
{
    forms().unloadIfLoaded<frmSplash>();
    Show();
}

// Each SetBusyCursor(0) lowers the busy count, so the loop clears whatever busy cursors the
// interrupted start-up left standing.
void frmMain::StartupFailed(const QString& description)
{
    seam().MsgBox(description, vbOKOnly, g().AppTitle);
    // The start-up's busy work is over: the window is the user's to switch or repair the session, or to end
    // the program.
    while (platform::busyCount() > 0)
        SetBusyCursor(0);
    if (!isVisible())
        ShowMainWindow();
}

// Only an explicit false in CURUSEADJ asks the question; a read failure, a null value or true does
// nothing.
void frmMain::WorkAdjusterWarning()
{
    dao::Variant useAdj;
    if (!platform::resumeNext([&] { useAdj = CurrentSession().value(db::SessionRow::CURUSEADJ); }))
        return;
    if (useAdj.isNull() || useAdj.toBool())
        return;
    const int answer = seam().MsgBox(
        QStringLiteral("Note: The required .8806 work adjuster setting was left unchecked from the last session of "
                       "KELVA Morvex.  For accurate Medicare fee schedules,") +
            QStringLiteral(" this setting must be enabled. Select YES to reset this default on. Select NO to "
                           "continue this KELVA Morvex session without the work adjuster.") +
            QStringLiteral(" If you are uncertain on how to answer this question, we recommend selecting YES."),
        vbYesNo, QStringLiteral("Work Adjuster Setting Warning"));
    if (answer != vbYes)
        return;
    // On YES the setting is stored and the fee view and columns are rebuilt, each step in its own
    // resumeNext so one failure skips only that step.
    platform::resumeNext([this] { CurrentSession().store(db::SessionRow::CURUSEADJ, true); });
    platform::resumeNext([this] { ViewAllRecs(); });
    platform::resumeNext([this] { Recolumnize(); });
}

// frmSchedules is unloaded by name first, the quick view only while PlimViewActive is −1, and then
// every other loaded form.
void frmMain::Form_QueryUnload(int&, int)
{
    // Closing the main window closes every window; it is never cancelled.
    auto unloadByName = [](const QString& name) {
        for (platform::Form* f : forms().loaded())
            if (f->objectName() == name)
                forms().Unload(*f);
    };
    unloadByName(QStringLiteral("frmSchedules"));
    if (g().PlimViewActive == -1)
        forms().unloadIfLoaded<frmPlimView>();
    for (platform::Form* f : forms().loaded()) {
        // The QPointer turns null when unloading an earlier form has destroyed this one, and the
        // form is then skipped; forms already unloading are left alone too.
        QPointer<platform::Form> form = f;
        if (form && form != this && form->isLoaded() && !form->isUnloading())
            forms().Unload(*form);
    }
}

// The same sweep runs again for any form still loaded, and then the program ends with code 0.
void frmMain::Form_Unload(int&)
{
    for (platform::Form* f : forms().loaded()) {
        QPointer<platform::Form> form = f;
        if (form && form != this && form->isLoaded() && !form->isUnloading())
            forms().Unload(*form);
    }
    EndProgram(0);
}

void frmMain::Form_Resize()
{
    // Before the window is first shown (the first run maximises it early) the start-up lays it out itself. While
    // the quick view's minimise is on its way the window still counts as minimised.
    if (WindowState() == vbMinimized || !isVisible() || (MinimisePending && g().PlimViewActive == -1))
        return;
    if (g().PlimViewActive == -1) {
        forms().unloadIfLoaded<frmPlimView>();
        g().PlimViewActive = 0;
    }
    // The minimum size of 9600 by 5800 is enforced only in the normal window state, not when
    // maximised.
    if (WindowState() == vbNormal) {
        if (Width() <= 9600)
            setWidth(9600);
        if (Height() <= 5800)
            setHeight(5800);
    }
    // The layout is skipped once after the quick view only when the window comes back at the size it was
    // laid out for; a window restored at another size is laid out for it.
    if (g().SkipRecolumnize != 0 && size() == SizeBeforeQuickView) {
        g().SkipRecolumnize = 0;
    } else {
        g().SkipRecolumnize = 0;
        {
            // LayingOutForResize is true only while this Recolumnize runs, and the rollback
            // restores it even when Recolumnize throws.
            const QScopedValueRollback forResize(LayingOutForResize, true);
            Recolumnize();
        }
        FormatJCodeGrid();
    }
    update();
}

KELVA_FORM_NAME(frmMain)
