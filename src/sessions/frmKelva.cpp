/*
 * Settings window for the current session's fee scale: locality, GPCIs, ZIP code with its HPSA
 * indicator, conversion factor, adjustment and work-adjuster flag. The constructor lays out the
 * panels in twips and wire binds the buttons; Form_Load and Session_Change fill the boxes through
 * ShowSession, which also sets sesTab_, zip_ and ruralInd_. TakeLocality, called from the locality
 * window, replaces the locality boxes and the ZIP state without storing them. Check2_Click stores
 * the flag at once, while Apply checks every box, writes them all through writeSession in one
 * transaction, has the main window reload and then unloads this window. RestoreDefaults only
 * refills the boxes from the "Default" session.
 */
#include "sessions/frmKelva.h"

#include "app/globals.h"
#include "db/sessions.h"
#include "db/sqltext.h"
#include "main/frmMain.h"
#include "main/frmPlimView.h"
#include "platform/controls/BusyCursor.h"
#include "platform/controls/twips.h"
#include "platform/dao/Error.h"
#include "platform/dao/RecordEdit.h"
#include "platform/dao/Recordset.h"
#include "platform/dao/Transaction.h"
#include "platform/dao/jetfunctions.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/controls.h"
#include "platform/seam/Seam.h"
#include "sessions/frmLocation.h"
#include "sessions/locality.h"

#include <QSignalBlocker>

using platform::checkValue;
using platform::place;
using platform::setCheckValue;
using Row = db::SessionRow;

namespace {

// Shown by Apply when the factor, a non-empty adjustment or any of the three GPCI boxes does not
// parse; nothing is written then.
const QString kNotANumber = QStringLiteral("All boxes must have a number");
const QString kHint = QStringLiteral(
    "HPSA (Health Professional Shortage Areas) can be found by zip code.  Use the Change Locality button above "
    "to select zip code.");
// Shown by Check2_Click only after it has stored the flag as off.
const QString kUncheckedWarning =
    QStringLiteral(
        "You have unchecked the work adjuster.  By doing so, KELVA Morvex will not calculate accurate "
        "Medicare fee schedules.") +
    QStringLiteral(
        " We allow users to remove the work adjuster for calculating private pay fee schedules that "
        "specifically exclude this factor.");
// Shown by RestoreDefaults once the boxes hold the defaults; apart from the work-adjuster flag,
// nothing is stored until Apply.
const QString kRestoredMessage = QStringLiteral(
    "This screen has been updated to show your initial default settings.  Click 'OK' to close this message then "
    "'Apply' to make these changes to the main screen or 'Cancel' to return with no update.");
// Help topic numbers handed to HtmlHelp by the two "Help" buttons.
constexpr int kHpsaHelp = 1070;
constexpr int kFactorsHelp = 1140;

// All positions and sizes are in twips; a label is one line high (285) unless a height is given.
QLabel* label(QWidget* parent, const QString& text, int left, int top, int width, int height = 285)
{
    return platform::newLabel(parent, text, left, top, width, height);
}

// Every box is one line high (315 twips); read-only boxes change only through the locality window
// or by loading.
QLineEdit* box(QWidget* parent, const QString& name, int left, int top, int width, bool readOnly)
{
    auto* b = platform::newControl<QLineEdit>(parent, name, left, top, width, 315);
    b->setReadOnly(readOnly);
    return b;
}

// A number as the boxes show it: plain decimal, no trailing zeros (an adjustment of 0.05 shows 5).
QString numberText(const dao::Variant& v)
{
    // A Null field shows an empty box, and a non-numeric value shows as its text.
    if (v.isNull())
        return QString();
    return v.isNumeric() ? db::sqlNumber(dao::CDbl(v)) : v.toString();
}

// Null reads as empty, so a missing ZIP or indicator compares as empty in ShowSession and
// RestoreDefaults.
QString textOf(const dao::Variant& v)
{
    return v.isNull() ? QString() : v.toString();
}

dao::Variant nullWhenEmpty(const QString& text)
{
    // An empty ZIP or indicator is stored as Null, not as an empty string.
    return text.isEmpty() ? dao::Variant() : dao::Variant(text);
}

}  // namespace

frmKelva::frmKelva()
{
    setObjectName(QStringLiteral("frmKelva"));
    // A dialog with a title bar and close button only, at a fixed size converted from twips.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(platform::tw(6600), platform::tw(7500));
    platform::useDesignFont(this);

    FrameSession = platform::newFrame(this, QStringLiteral("KELVA Settings for Session:"), 120, 120, 6360, 660);
    dspSession = label(FrameSession, QString(), 240, 300, 5880);
    dspSession->setObjectName(QStringLiteral("dspSession"));

    FrameGeo = platform::newFrame(this, QStringLiteral("Geographic Factors"), 120, 900, 6360, 1920);
    Label2 = label(FrameGeo, QStringLiteral("Geographic Area:"), 240, 330, 1440);
    Text1 = box(FrameGeo, QStringLiteral("Text1"), 1740, 300, 4440, true);
    // Rows are 360 twips apart: index 2 puts its label at 720 + 720 = 1440.
    const char* const gpciCaptions[] = {"Work", "Practice Exp.", "Malpractice Exp."};
    for (int i = 0; i < 3; ++i) {
        gpcitxt.add(i, label(FrameGeo, QString::fromLatin1(gpciCaptions[i]), 240, 720 + 360 * i, 1440));
        Text2.add(i, box(FrameGeo, QStringLiteral("Text2_%1").arg(i), 1740, 690 + 360 * i, 1080, true));
    }
    Command2 = platform::newControl<QPushButton>(FrameGeo, QStringLiteral("Command2"), 3960, 1380, 2220, 400,
                                                 QStringLiteral("Change Locality"));

    FrameHpsa = platform::newFrame(this, QStringLiteral("HPSA Bonus Indicator"), 120, 2940, 6360, 2220);
    // Indices 3 and 4 continue the same arrays inside the HPSA panel, so Text2(3) is the ZIP code
    // and Text2(4) the effective quarter.
    gpcitxt.add(3, label(FrameHpsa, QStringLiteral("Zip Code:"), 240, 330, 1440));
    Text2.add(3, box(FrameHpsa, QStringLiteral("Text2_3"), 1740, 300, 1080, true));
    gpcitxt.add(4, label(FrameHpsa, QStringLiteral("Effective Date:"), 240, 690, 1440));
    Text2.add(4, box(FrameHpsa, QStringLiteral("Text2_4"), 1740, 660, 1680, true));
    // Index 5, the HPSA result in bold blue; showZip fills it and clearZip empties it.
    QLabel* hpsa = label(FrameHpsa, QString(), 3600, 330, 2640);
    hpsa->setObjectName(QStringLiteral("gpcitxt_5"));
    QFont bold = hpsa->font();
    bold.setBold(true);
    hpsa->setFont(bold);
    hpsa->setStyleSheet(QStringLiteral("color: #0000ff;"));
    gpcitxt.add(5, hpsa);
    // Frameless, read-only and without scroll bars on a transparent background; visible only while
    // no ZIP code is shown.
    txtHint = platform::newControl<QPlainTextEdit>(FrameHpsa, QStringLiteral("txtHint"), 240, 1080, 4800, 900);
    txtHint->setReadOnly(true);
    txtHint->setFrameShape(QFrame::NoFrame);
    txtHint->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtHint->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtHint->setStyleSheet(QStringLiteral("background: transparent;"));
    txtHint->setPlainText(kHint);
    Command3 = platform::newControl<QPushButton>(FrameHpsa, QStringLiteral("Command3"), 5160, 1680, 1020, 400,
                                                 QStringLiteral("Help"));

    FrameFactors = platform::newFrame(this, QStringLiteral("KELVA Factors"), 120, 5280, 6360, 1500);
    // Index 8's caption gets the year prefix in Form_Load.
    lbl.add(8, label(FrameFactors, QStringLiteral("KELVA Conversion Factor (CF):"), 240, 330, 3600));
    kelvacf = box(FrameFactors, QStringLiteral("kelvacf"), 3960, 300, 1200, false);
    lbl.add(0, label(FrameFactors, QStringLiteral("Apply .8806 Work Adjuster:"), 240, 720, 3600));
    Check2 = platform::newControl<QCheckBox>(FrameFactors, QStringLiteral("Check2"), 3960, 720, 360, 285);
    Command4 = platform::newControl<QPushButton>(FrameFactors, QStringLiteral("Command4"), 5160, 1020, 1020, 400,
                                                 QStringLiteral("Help"));
    // Carried, not shown: the adjustment and the mirror of the main window's box.
    lbl.add(7, label(FrameFactors, QStringLiteral("Conversion Factor Adjustment:"), 240, 1080, 3600));
    cfadjust = box(FrameFactors, QStringLiteral("cfadjust"), 3960, 1080, 1200, false);
    Check1 = platform::newControl<QCheckBox>(FrameFactors, QStringLiteral("Check1"), 240, 1080, 3600, 285,
                                             QStringLiteral("Use Medicare Work RVU Adjuster"));
    // Hidden after creation so that they keep their values for Apply and RestoreDefaults without
    // being shown.
    lbl(7)->hide();
    cfadjust->hide();
    Check1->hide();
    // Ticked when created; loading sets it from the session.
    Check2->setChecked(true);

    // The indices are the cases of Command1_Click: 0 Cancel, 1 Apply, 2 Restore Defaults.
    Command1.add(2, platform::newControl<QPushButton>(this, QStringLiteral("Command1_2"), 1680, 6960, 1680, 400,
                                                      QStringLiteral("Restore Defaults")));
    Command1.add(1, platform::newControl<QPushButton>(this, QStringLiteral("Command1_1"), 3480, 6960, 1320, 400,
                                                      QStringLiteral("Apply")));
    Command1.add(0, platform::newControl<QPushButton>(this, QStringLiteral("Command1_0"), 4920, 6960, 1320, 400,
                                                      QStringLiteral("Cancel")));
    // Runs last, since onClick binds to controls that must already exist.
    wire();
}

void frmKelva::wire()
{
    using namespace platform;
    // The boxes have no handlers: their text is read only by Apply.
    onClick(Command1, [this](int Index) { Command1_Click(Index); });
    onClick(Check2, [this] { Check2_Click(); });
    onClick(Command2, [this] { Command2_Click(); });
    onClick(Command3, [this] { Command3_Click(); });
    onClick(Command4, [this] { Command4_Click(); });
}

frmMain& frmKelva::main() const
{
    return forms().get<frmMain>();
}

QString frmKelva::hpsaText(const QString& ruralInd)
{
    if (ruralInd.isEmpty())
        return QStringLiteral("Not HPSA");
    return QStringLiteral("HPSA \"") + ruralInd + QStringLiteral("\" Area");
}

void frmKelva::Form_Load()
{
    frmMain& m = main();
    // In that view the HPSA and factor panels and "Restore Defaults" are disabled; Apply, Cancel
    // and "Change Locality" stay usable.
    if (m.showsView(views::KelvaOpps)) {
        // Only the locality can be changed in that view.
        FrameHpsa->setEnabled(false);
        FrameFactors->setEnabled(false);
        Command1(2)->setEnabled(false);
    }
    setCaption(g().AppTitle + QStringLiteral(" Settings"));
    // Any open view window is unloaded and its flag cleared before this window shows.
    forms().unloadIfLoaded<frmPlimView>();
    g().PlimViewActive = 0;
    // The year is prefixed once per load: a YearSuffix of "24" gives "2024 KELVA Conversion Factor
    // (CF):".
    lbl(8)->setText(QStringLiteral("20") + g().YearSuffix + QStringLiteral(" ") + lbl(8)->text());
    // true: a stored flag that is off makes Check2's click run and store it again.
    ShowSession(true);
}

void frmKelva::Session_Change()
{
    // The boxes are the new session's as stored: what was typed for the other one and not applied is dropped.
    ShowSession(false);
}

void frmKelva::ShowSession(bool loading)
{
    frmMain& m = main();
    platform::setText(dspSession, m.Combo1->currentText());

    const Row row = m.CurrentSession();
    // Kept so that isCurrentSession can later check that the main window still stands on this
    // session.
    sesTab_ = row.get(Row::SESTAB);
    // Start as the stored values; Apply writes them back unless TakeLocality or RestoreDefaults
    // has replaced them.
    zip_ = textOf(row.value(Row::selectzip));
    ruralInd_ = textOf(row.value(Row::rualind));

    // Loading a session whose flag is off runs the box's click here: the flag is stored again and the warning
    // shown. A session switch only shows the flag.
    const dao::Variant useAdj = row.value(Row::CURUSEADJ);
    {
        // A null blocker blocks nothing, so on loading, changing Check2 from its initial tick to
        // off emits the click; on a switch its signals are blocked.
        const QSignalBlocker block(loading ? nullptr : Check2);
        // A Null flag reads as off.
        setCheckValue(Check2, !useAdj.isNull() && useAdj.toBool() ? 1 : 0);
    }

    // The boxes show the row as stored (the main window's panel shows the same values).
    platform::setText(Text1, textOf(row.value(Row::GEOLOC)));
    platform::setText(kelvacf, numberText(row.value(Row::CURCONVF)));
    const dao::Variant adjust = row.value(Row::CURCONVA);
    // Stored as a fraction and shown as a percent: 0.05 shows 5; a Null or non-numeric value shows
    // 0. Apply divides by 100 again.
    platform::setText(cfadjust, adjust.isNumeric() ? db::sqlNumber(dao::CDbl(adjust) * 100) : QStringLiteral("0"));
    const db::RowColumn* gpcis[] = {&Row::CURWORKGPCI, &Row::CURPRACGPCI, &Row::CURMALPGPCI};
    for (int i = 0; i < 3; ++i)
        platform::setText(Text2(i), jet::format(row.value(*gpcis[i]), QStringLiteral("#0.000")));
    // The hidden box copies the main window's box state.
    setCheckValue(Check1, checkValue(m.Check1));

    if (!zip_.isEmpty())
        showZip(zip_, ruralInd_);
    else
        clearZip();
}

void frmKelva::showZip(const QString& zip, const QString& ruralInd)
{
    // Sets the state as well as the boxes, so a choice taken by ZIP code is what Apply stores.
    zip_ = zip;
    ruralInd_ = ruralInd;
    platform::setText(Text2(3), zip);
    platform::setText(gpcitxt(5), hpsaText(ruralInd));
    txtHint->hide();
    // The quarter comes from the ZIP data in the database, not from the session row.
    platform::setText(Text2(4), locality::quarterText(locality::zipVersion(main().Data3.Database())));
}

void frmKelva::clearZip()
{
    // Emptied state makes Apply store Null for both columns.
    zip_.clear();
    ruralInd_.clear();
    platform::setText(Text2(3), QString());
    platform::setText(Text2(4), QString());
    platform::setText(gpcitxt(5), QString());
    txtHint->show();
}

void frmKelva::TakeLocality(const LocalityChoice& choice)
{
    // Only the boxes and the ZIP state change; the session row is written by Apply.
    platform::setText(Text1, choice.text);
    platform::setText(Text2(0), choice.work);
    platform::setText(Text2(1), choice.pract);
    platform::setText(Text2(2), choice.malp);
    if (choice.byZip)
        showZip(choice.zip, choice.ruralInd);
    else
        clearZip();
}

bool frmKelva::isCurrentSession()
{
    frmMain& m = main();
    // No session recordset, or one on no row, counts as not current.
    if (!m.Data3.hasRecordset())
        return false;
    auto& rs = m.Data3.Recordset();
    if (rs.EOF() || rs.BOF())
        return false;
    // The match is by SESTAB text against the value taken when the session was shown.
    return m.CurrentSession().value(Row::SESTAB).toString() == sesTab_;
}

void frmKelva::writeSession(const std::function<void(Row&)>& write)
{
    frmMain& m = main();
    // The window follows every session switch, so its session is the main window's current row; it is
    // written there alone, so that the main window holds what is stored.
    if (!isCurrentSession())
        throw dao::Error(dao::errNoCurrentRecord, QStringLiteral("No current record."));
    dao::Database& db = m.Data3.Database();
    // Commit is reached only after write and Update succeed; an exception leaves the scope before
    // it.
    dao::Transaction trans(db);
    Row row(m.Data3.Recordset());
    dao::RecordEdit edit(row.recordset());
    write(row);
    edit.Update();
    trans.Commit();
}

void frmKelva::Check2_Click()
{
    // Every step is trapped, the grid's re-query after the write too: a failure is told and the program goes on.
    try {
        // Read after the click has toggled the box: 1 means ticked.
        const bool on = checkValue(Check2) == 1;
        {
            platform::BusyCursor busy;
            // Stored at once, without waiting for Apply.
            writeSession([&](Row& row) { row.assign(Row::CURUSEADJ, on); });
            // The adjuster's multiplier is the same either way.
            g().WorkAdjuster = 1.0;
        }
        // The busy cursor's scope has ended, so the warning waits with the normal cursor.
        if (!on)
            seam().MsgBox(kUncheckedWarning, vbOKOnly);
        platform::BusyCursor busy;
        frmMain& m = main();
        // The list is read again before the grid repaints, so the grid shows the fees with the new
        // flag.
        m.RequeryListShown();
        m.RefreshGrid();
    } catch (...) {
        // dao::trapped turns the exception in flight into an error whose description is shown.
        const dao::Error e = dao::trapped();
        seam().MsgBox(e.description, vbOKOnly);
    }
}

void frmKelva::Command1_Click(int Index)
{
    switch (Index) {
    case 0:
        Close();
        break;
    case 1:
        Apply();
        break;
    case 2:
        RestoreDefaults();
        break;
    default:
        break;
    }
}

void frmKelva::Apply()
{
    // Every box is checked before anything is written. An empty adjustment is none; an empty factor is
    // refused, since it would zero every fee of the session.
    double convFactor = 0, adjust = 0, gpci[3] = {0, 0, 0};
    frmMain* mainWindow = nullptr;
    std::optional<platform::BusyCursor> busy;
    bool storedLocality = false;
    try {
        // Every parse must succeed: a factor of "36.1" with GPCIs "1.000" passes, while "abc" in
        // any box stops here.
        bool numbers = dao::parseNumber(kelvacf->text(), &convFactor);
        // An empty adjustment leaves adjust at 0 and is not parsed.
        if (!cfadjust->text().trimmed().isEmpty())
            numbers = numbers && dao::parseNumber(cfadjust->text(), &adjust);
        for (int i = 0; i < 3; ++i)
            numbers = numbers && dao::parseNumber(Text2(i)->text(), &gpci[i]);
        if (!numbers) {
            seam().MsgBox(kNotANumber, vbOKOnly);
            return;
        }

        // Kept outside the try so that the follow-up steps after a successful write can reach the
        // main window.
        mainWindow = &main();
        busy.emplace();
        // Whether the session already had a stored locality is read before the write; it decides
        // below whether the grid's current code is remembered.
        storedLocality = !textOf(mainWindow->Data3.Database().scalar(
                                     QStringLiteral("SELECT GEOLOC FROM SESSIONS WHERE SESTAB = ?"), {sesTab_}))
                              .isEmpty();
        writeSession([&](Row& row) {
            row.assign(Row::CURCONVF, convFactor);
            // Percent back to a fraction: 5 is stored as 0.05.
            row.assign(Row::CURCONVA, adjust / 100);
            // Stored again with the other boxes, though the box's click already stored it.
            row.assign(Row::CURUSEADJ, checkValue(Check2) == 1);
            row.assign(Row::CURWORKGPCI, gpci[0]);
            row.assign(Row::CURPRACGPCI, gpci[1]);
            row.assign(Row::CURMALPGPCI, gpci[2]);
            row.assign(Row::selectzip, nullWhenEmpty(zip_));
            row.assign(Row::rualind, nullWhenEmpty(ruralInd_));
            row.assign(Row::GEOLOC, Text1->text());
        });
    } catch (...) {
        const dao::Error e = dao::trapped();
        seam().MsgBox(e.description, vbOKOnly);
        // A failed check or write leaves the window open with its boxes as typed.
        return;
    }
    frmMain& m = *mainWindow;

    // The row written is the main window's current one, which follows the stored row: its panel and values now,
    // its grid at its next activation.
    if (storedLocality && m.Data1.hasRecordset()) {
        const QString code = m.dbg->Columns(1).Text();
        if (!code.isEmpty())
            g().strCurrentCodemod = code;
    }
    try {
        m.LoadSessionSettings();
        // Shows the percent typed, such as 5 as "5 %".
        platform::setText(m.cfadjust, db::sqlNumber(adjust) + QStringLiteral(" %"));
        m.RequestReload(1);
        m.FollowSessionLocality();
    } catch (...) {
        const dao::Error e = dao::trapped();
        seam().MsgBox(e.description, vbOKOnly);
    }
    // The window is hidden before the main window repaints and the grid moves; unloading comes
    // last.
    Hide();
    m.update();
    // Locates whatever code is remembered, even one set before this Apply.
    if (!g().strCurrentCodemod.isEmpty())
        LocateGridCode(g().strCurrentCodemod);
    Unload();
}

void frmKelva::RestoreDefaults()
{
    {
        platform::BusyCursor busy;
        // Reads the "Default" session; when it is missing the boxes stay as they are, but Check2
        // is still ticked.
        const std::optional<Row> defaults = db::readSession(main().Data3.Database(), db::kDefaultSession);
        if (defaults) {
            platform::setText(Text1, textOf(defaults->value(Row::GEOLOC)));
            // Shown as stored text rather than through numberText; the adjustment is turned into a
            // percent as in ShowSession.
            platform::setText(kelvacf, textOf(defaults->value(Row::CURCONVF)));
            const dao::Variant adjust = defaults->value(Row::CURCONVA);
            platform::setText(cfadjust,
                              adjust.isNumeric() ? db::sqlNumber(dao::CDbl(adjust) * 100) : QStringLiteral("0"));
            platform::setText(Text2(0), textOf(defaults->value(Row::CURWORKGPCI)));
            platform::setText(Text2(1), textOf(defaults->value(Row::CURPRACGPCI)));
            platform::setText(Text2(2), textOf(defaults->value(Row::CURMALPGPCI)));
            const dao::Variant useAdj = defaults->value(Row::CURUSEADJ);
            // The default flag goes only to the hidden mirror; the visible switch is always ticked
            // below.
            setCheckValue(Check1, !useAdj.isNull() && useAdj.toBool() ? 1 : 0);
        }
        // Ticking a box that was unticked stores the session's flag at once.
        setCheckValue(Check2, 1);
        if (defaults) {
            // The ZIP state is replaced only when the "Default" row exists.
            const QString zip = textOf(defaults->value(Row::selectzip));
            if (zip.isEmpty())
                clearZip();
            else
                showZip(zip, textOf(defaults->value(Row::rualind)));
        }
    }
    // Shown after the busy cursor's scope has ended.
    seam().MsgBox(kRestoredMessage, vbOKOnly);
}

void frmKelva::Command2_Click()
{
    // Any open locality window is unloaded first, so a fresh one opens as a modal dialog.
    forms().unloadIfLoaded<frmLocation>();
    forms().get<frmLocation>().Show(vbModal);
}

void frmKelva::Command3_Click()
{
    // The help file is looked up in the program's folder.
    seam().HtmlHelp(programPath(QStringLiteral("morvex.chm")), kHpsaHelp);
}

void frmKelva::Command4_Click()
{
    seam().HtmlHelp(programPath(QStringLiteral("morvex.chm")), kFactorsHelp);
}

void frmKelva::LocateGridCode(const QString& codemod)
{
    frmMain& m = main();
    if (!m.Data1.hasRecordset())
        return;
    // Searches the grid's rows by CODEMOD, then sets the grid's marquee style.
    m.Data1.Recordset().FindFirst(QStringLiteral("CODEMOD = ?"), {codemod});
    m.dbg->setMarqueeStyle(3);
}

void frmKelva::Close()
{
    // Cancel writes nothing: boxes typed but not applied are dropped with the window.
    platform::BusyCursor busy;
    Hide();
    main().update();
    Unload();
}

KELVA_FORM_NAME(frmKelva)
