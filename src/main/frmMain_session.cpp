#include "main/frmMain.h"

#include "app/globals.h"
#include "db/feequery.h"
#include "db/sqltext.h"
#include "main/CurrentSessionWindow.h"
#include "main/frmPlimView.h"
#include "platform/controls/BusyCursor.h"
#include "platform/dao/RecordEdit.h"
#include "platform/dao/jetfunctions.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/controls.h"
#include "platform/forms/guarded.h"
#include "platform/seam/Seam.h"
#include "sessions/frmNewSession.h"

#include <QPointer>
#include <QSignalBlocker>

void frmMain::LoadSessionSettings()
{
    using Row = db::SessionRow;
    const Row row = CurrentSession();

    // The whole row is read before anything changes, so that a row that cannot be read leaves the
    // previous session's values and controls as they were.
    const QString name = row.get(Row::Session);
    const QString table = row.get(Row::SESTAB);
    const double convFactorAdj = row.get(Row::CURCONVA);
    const double baseConvFactor = row.get(Row::CURCONVF);
    const int useWorkAdj = row.get(Row::CURUSEADJ) ? -1 : 0;
    const db::FeeFactors factors = db::feeFactors(row);
    const dao::Variant geoloc = row.value(Row::GEOLOC);

    Globals& v = g();
    v.CurSesName = name;
    v.CurSesTab = table;
    v.ConvFactorAdj = convFactorAdj;
    v.BaseConvFactor = baseConvFactor;
    v.UseWorkAdj = useWorkAdj;
    v.WorkGpci = factors.workGpci;
    v.PracGpci = factors.pracGpci;
    v.MalpGpci = factors.malpGpci;
    v.ConvFactor = factors.convFactor;

    if (Combo1->findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive) >= 0)
        platform::setComboText(Combo1, name);
    platform::setText(kelvacf, db::sqlNumber(baseConvFactor));
    {
        // The box only mirrors the row here: its click would store the same value and query again.
        const QSignalBlocker block(Check1);
        platform::setCheckValue(Check1, useWorkAdj != 0 ? 1 : 0);
    }
    const double gpcis[3] = {factors.workGpci, factors.pracGpci, factors.malpGpci};
    for (int i = 0; i < 3; ++i)
        platform::setText(Text2(i), jet::format(gpcis[i], QStringLiteral("#0.000")));
    if (!geoloc.isNull())
        platform::setText(Label4, geoloc.toString());

    FillFeeKinds(plimlist);
    if (g().PlimViewActive != 0) {
        if (frmPlimView* view = platform::forms().loadedOrNull<frmPlimView>())
            FillFeeKinds(view->plimlist);
    }
}

void frmMain::Check1_Click()
{
    const platform::BusyCursor busy;
    CurrentSession().store(db::SessionRow::CURUSEADJ, platform::checkValue(Check1) != 0);
    RequeryListShown();
    RefreshGrid();
}

namespace {

const QString kMakeNewSession = QStringLiteral("< - Make New Session - >");

// The request in setchk reads as 1.
bool requeryPending(const frmMain& f)
{
    double v = 0;
    return dao::parseNumber(f.setchk->text(), &v) && v == 1;
}

// The locality description in a session's GEOLOC ("NEW YORK - MANHATTAN"): what follows the first dash and
// the character after it; the whole text when there is no dash.
QString localityDescription(const QString& geoloc)
{
    const int dash = geoloc.indexOf(QLatin1Char('-'));
    return dash < 0 ? geoloc : geoloc.mid(dash + 2);
}

// CARRIER and Loc of the parameter row follow the current session's locality, found in LOCATION by its three
// GPCIs (at three decimals) and its description. A locality without a LOCATION row (GPCIs typed by hand)
// clears them, so that the OPPS view shows no other locality's rows.
void followSessionLocality(frmMain& f)
{
    const db::SessionRow session = f.CurrentSession();
    const dao::Variant work = session.value(db::SessionRow::CURWORKGPCI);
    const dao::Variant pract = session.value(db::SessionRow::CURPRACGPCI);
    const dao::Variant malp = session.value(db::SessionRow::CURMALPGPCI);
    const QString desc = localityDescription(session.get(db::SessionRow::GEOLOC));
    dao::Variant carrier, loc;
    if (work.isNumeric() && pract.isNumeric() && malp.isNumeric()) {
        dao::Recordset found = f.Data3.Database().OpenRecordset(
            QStringLiteral("SELECT CARRIER, LOCCODE FROM LOCATION WHERE round(PRACT, 3) = round(?, 3) "
                           "AND round(WORK, 3) = round(?, 3) AND round(MALP, 3) = round(?, 3) AND [DESC] = ?"),
            {dao::CDbl(pract), dao::CDbl(work), dao::CDbl(malp), desc});
        if (!found.EOF()) {
            carrier = found[QStringLiteral("CARRIER")].Value();
            loc = found[QStringLiteral("LOCCODE")].Value();
        }
    }
    db::ParmsRow parms = f.Parms();
    if (parms.value(db::ParmsRow::CARRIER) == carrier && parms.value(db::ParmsRow::Loc) == loc)
        return;
    dao::RecordEdit edit(parms.recordset());
    parms.assign(db::ParmsRow::CARRIER, carrier);
    parms.assign(db::ParmsRow::Loc, loc);
    edit.Update();
}

// Selects the entry of `name` in the session list (its click runs).
void selectSession(frmMain& f, const QString& name)
{
    for (int i = 0; i < f.Combo1->count(); ++i)
        if (f.Combo1->itemText(i) == name)
            platform::setListIndex(f.Combo1, i);
}

// The list shows the session `name` without running its click (after a failure, which the click could meet again).
void showSessionQuietly(frmMain& f, const QString& name)
{
    const QSignalBlocker quiet(f.Combo1);
    const int i = f.Combo1->findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (i >= 0)
        f.Combo1->setCurrentIndex(i);
}

// The session row that Data3 stands on becomes current: its values, the list shown, the grid.
void loadSessionAndGrid(frmMain& f)
{
    g().CurSesTab = f.CurrentSession().get(db::SessionRow::SESTAB);
    f.LoadSessionSettings();
    f.RequeryListShown();
    f.RefreshGrid();
}

// The fee-kind lists (the code panel's and the quick view's) and the fee box show the session's kind, with
// the captions of the grid just laid out for it.
void showSessionFeeKind(frmMain& f)
{
    f.FillFeeKinds(f.plimlist);
    f.ShowFeeBox();
    if (g().PlimViewActive == -1)
        if (frmPlimView* view = platform::forms().loadedOrNull<frmPlimView>())
            f.FillFeeKinds(view->plimlist);
}

}  // namespace

void frmMain::Combo1_Click()
{
    using platform::SetBusyCursor;
    const int level = platform::busyCount();
    // Every step is trapped: a failure is told, the list goes back to the session current, and the program goes
    // on with the cursor as it found it.
    try {
        SetBusyCursor(11);
        update();
        Data2.Recordset().MoveFirst();
        const QString chosen = Combo1->currentText();
        const QString current = Parms().get(db::ParmsRow::CURSES);
        const bool newSession = chosen == kMakeNewSession;

        if (newSession) {
            // The new-session window opens beside the main window; the list goes back to the current session.
            platform::forms().get<frmNewSession>().Show();
            selectSession(*this, current);
        } else if (current != chosen) {
            SetBusyCursor(11);
            SwitchSession(chosen, current);
        }

        if (!newSession && !requeryPending(*this))
            SetBusyCursor(0);
        mnuFileExport(0)->setText(QStringLiteral("KELVA Session: ") + Combo1->currentText());
        FollowSessionLocality();
    } catch (...) {
        const dao::Error e = dao::trapped();
        platform::resumeNext([this] { showSessionQuietly(*this, Parms().get(db::ParmsRow::CURSES)); });
        seam().MsgBox(e.description, vbOKOnly);
        while (platform::busyCount() > level)
            SetBusyCursor(0);
        return;
    }
    SetBusyCursor(0);
}

// Makes the session `chosen` current in place of `current`. A session that cannot be found or shown is said, and
// the one that was current stays current.
void frmMain::SwitchSession(const QString& chosen, const QString& current)
{
    try {
        db::ParmsRow parms = Parms();
        auto& sessions = Data3.Recordset();
        if (sessions.RecordCount() > 0 && !sessions.EOF() && !sessions.BOF() &&
            CurrentSession().get(db::SessionRow::Session) == chosen) {
            // The session row is already the chosen one and its values are being loaded by the caller (the list
            // follows the row): only the stored choice follows.
            parms.store(db::ParmsRow::CURSES, chosen);
            return;
        }
        // The rows are read again first: a write that did not go through them (another window's, another
        // connection's) must not be undone by the values they held.
        sessions.Reread();
        if (sessions.FindFirst(QStringLiteral("Session = ?"), {chosen}); sessions.NoMatch()) {
            // The list and the table are out of step: the list is read again and stays on the current session.
            FillSessionList();
            SettleOnCurrentSession();
            selectSession(*this, parms.get(db::ParmsRow::CURSES));
            return;
        }
        parms.store(db::ParmsRow::CURSES, chosen);
        loadSessionAndGrid(*this);
        showSessionFeeKind(*this);
    } catch (...) {
        const dao::Error e = dao::trapped();
        // Each step back is taken whatever the one before it met, and the failure is told in any case. The list
        // runs no click of its own meanwhile (the caller's run goes on for the session current), which could fail
        // again as this one did.
        const QSignalBlocker quiet(Combo1);
        platform::resumeNext([&] { Parms().store(db::ParmsRow::CURSES, current); });
        platform::resumeNext([&] { Data3.Recordset().FindFirst(QStringLiteral("Session = ?"), {current}); });
        platform::resumeNext([&] { loadSessionAndGrid(*this); });
        platform::resumeNext([&] { showSessionQuietly(*this, current); });
        seam().MsgBox(e.description, vbOKOnly);
        return;
    }
    TellSessionWindows();
}

void frmMain::TellSessionWindows()
{
    // A window that cannot be told is unloaded; where the windows cannot even be listed, that is said.
    try {
        // One window's unload may close others of the list: a window is told only while it is still loaded.
        std::vector<QPointer<platform::Form>> windows;
        for (platform::Form* f : platform::forms().loaded())
            windows.emplace_back(f);
        for (const QPointer<platform::Form>& window : windows) {
            try {
                if (!window || !window->isLoaded() || window->isUnloading())
                    continue;
                platform::Form* f = window.data();
                if (dynamic_cast<ClosedBySessionSwitch*>(f)) {
                    platform::forms().Unload(*f);
                    continue;
                }
                if (auto* w = dynamic_cast<CurrentSessionWindow*>(f))
                    w->Session_Change();
            } catch (...) {
                const dao::Error e = dao::trapped();
                // A window that cannot show the session now current must not write the one it showed.
                seam().MsgBox(e.description, vbOKOnly);
                if (window)
                    platform::forms().Unload(*window);
            }
        }
    } catch (...) {
        const dao::Error e = dao::trapped();
        seam().MsgBox(e.description, vbOKOnly);
    }
}

void frmMain::FollowSessionLocality()
{
    followSessionLocality(*this);
}
