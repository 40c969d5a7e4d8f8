/*
 * Handles the main window's toolbar clicks. Toolbar1_ButtonClick tells the button by its caption,
 * then either opens a window or hands the tag buttons to ToolbarTaggedSwitch and
 * ToolbarAllCodesSwitch. Those two share the `switched` flag by reference, so the all-codes switch
 * that follows in the same click does not switch a second time. Each switch traps its own
 * failures: it lowers the LongRun cursor and shows the message. The physician views (up to "KELVA
 * OPPS") use the main grid's routines; the other views use the grid, data and functions of their
 * view row.
 */
#include "main/frmMain.h"

#include "app/globals.h"
#include "db/feequery.h"
#include "main/menudata.h"
#include "platform/controls/BusyCursor.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/LongRun.h"
#include "platform/forms/guarded.h"
#include "platform/seam/Seam.h"

#include <functional>

using menudata::Open;
using menudata::openWindow;

namespace {

const QString kViewTagged = QStringLiteral("View Tagged");
const QString kViewAll = QStringLiteral("View All");

// False also when the data control has no recordset yet, so callers can test an unopened control.
bool hasRows(platform::DataControl& data)
{
    return data.hasRecordset() && data.Recordset().RecordCount() > 0;
}

// Column 0 of every grid is its Tag column: a tagged list is shown with it.
void showTagColumn(platform::DBGrid* grid)
{
    if (grid->ColumnCount() > 0 && !grid->Columns(0).Visible())
        grid->Columns(0).setVisible(true);
}

}  // namespace

void frmMain::Toolbar1_ButtonClick(QAction* Button)
{
    // The buttons are told apart by their captions, tested in this order and read afresh at every test:
    // a tagged switch that found tagged codes has turned "View Tagged" into "View All" on the way.
    GridClickPending = 0;
    // Set by whichever switch changed the display, so the other one, run later in the same click,
    // knows it already happened.
    bool switched = false;
    auto is = [Button](const QString& caption) { return Button->text() == caption; };
    const int view = cmboCurrentView->currentIndex();
    // Null for an index outside the view table; the buttons that need the row test it before using
    // it.
    const views::ViewRow* v = views::rowAt(view);

    if (is(QStringLiteral("Display")))
        openWindow(QStringLiteral("frmGridSet"), Open::Reused, vbModeless);
    if (is(QStringLiteral("Find/Search"))) {
        cmbNewCodes->setVisible(false);
        if (v)
            ShowFindWindow(true);
    }
    if (is(QStringLiteral("KELVA"))) {
        cmbNewCodes->setVisible(false);
        strCurrentCpt = CurrentCodemod();
        openWindow(QStringLiteral("frmKelva"), Open::Fresh, vbModeless);
    }
    if (is(QStringLiteral("Utilization"))) {
        cmbNewCodes->setVisible(false);
        OpenAnalysis(vbModeless);
    }
    if (is(QStringLiteral("Fee Manager")) && v) {
        // The new-codes box is hidden only for the physician views; a family view leaves it as it
        // is.
        if (view <= views::KelvaOpps)
            cmbNewCodes->setVisible(false);
        openWindow(QString::fromLatin1(v->feeManager), Open::Fresh, vbModeless);
    }
    if (is(kViewTagged)) {
        ToolbarTaggedSwitch(view, switched);
        // A family view's tagged switch ends the click here, so the "View All" test below never
        // runs for it.
        if (view >= views::Dmepos)
            return;
    }
    if (is(kViewAll))
        ToolbarAllCodesSwitch(view, switched);
    if (is(QStringLiteral("Tag/Filter"))) {
        cmbNewCodes->setVisible(false);
        if (v)
            openWindow(QString::fromLatin1(v->tagWindow), Open::Fresh, vbModal);
    }
    if (is(QStringLiteral("Reports"))) {
        if (showsView(views::Kelva) || showsView(views::KelvaOpps)) {
            cmbNewCodes->setVisible(false);
            openWindow(QStringLiteral("frmReports"), Open::Reused, vbModal);
        } else {
            // Any reports window already loaded is unloaded first, so frmReportOther always opens
            // fresh.
            auto& registry = platform::forms();
            for (const char* name : {"frmReports", "frmReportOther"})
                if (platform::Form* f = registry.loadedByName(QString::fromLatin1(name)))
                    registry.Unload(*f);
            openWindow(QStringLiteral("frmReportOther"), Open::Fresh, vbModal);
        }
    }
}

void frmMain::ToolbarTaggedSwitch(int view, bool& switched)
{
    // Every step is trapped, those the click passes over apart: a failure is told and the program goes on.
    platform::LongRun run;
    try {
        const views::ViewRow* v = views::rowAt(view);
        cmbNewCodes->setVisible(false);
        if (!v || !v->taggedCodes)
            return;
        DataControl& data = this->*(v->data);
        if (view <= views::KelvaOpps) {
            QString cpt;
            // Saved before ViewTagRecs re-queries the grid, so the positioning steps below can
            // return to it.
            const QString kept = strCurrentCpt;
            try {
                showTagColumn(dbg);
                run.raiseCursor();
                // The code of the row that is current before the tag filter; it stays empty when
                // the list is empty or off its ends.
                if (hasRows(data) && !data.Recordset().EOF() && !data.Recordset().BOF())
                    cpt = data.Recordset().Fields(db::feecol::Cpt).Value().toString();
                if (view == views::KelvaOpps)
                    g().NoTaggedCodes = 0;
                ViewTagRecs();
                setViewTaggedCaption(kViewAll);
            } catch (...) {
                const dao::Error e = dao::trapped();
                run.lowerCursor();
                seam().MsgBox(e.description, vbOKOnly);
                return;
            }
            // In "KELVA OPPS" a step that fails from here on is passed over and the click goes on.
            auto step = [view, &run](auto&& fn) {
                try {
                    if (view == views::KelvaOpps) {
                        platform::resumeNext(fn);
                        return true;
                    }
                    fn();
                    return true;
                } catch (...) {
                    const dao::Error e = dao::trapped();
                    run.lowerCursor();
                    seam().MsgBox(e.description, vbOKOnly);
                    return false;
                }
            };
            // "KELVA" counts the rows left after the filter. "KELVA OPPS" reads the flag instead,
            // which was set to 0 before ViewTagRecs, so a -1 here comes from this run.
            const bool noTagged = view == views::Kelva ? !hasRows(data) : g().NoTaggedCodes == -1;
            if (noTagged && !step([this] {
                    ViewAllRecs();
                    setViewTaggedCaption(kViewTagged);
                }))
                return;
            switched = true;
            run.lowerCursor();
            // Run in this order, and a failed step stops the rest. If all succeed, the grid ends
            // on `cpt`, the row that was current before the switch.
            const std::function<void()> position[] = {[this] { RefreshGrid(); },
                                                      [this, kept] { LocateSavedCode(kept); },
                                                      [this] { RefreshGrid(); }, [this, cpt] { LocateSavedCode(cpt); }};
            for (const auto& fn : position)
                if (!step(fn))
                    return;
            return;
        }

        try {
            showTagColumn(this->*(v->grid));
            run.raiseCursor();
            setViewTaggedCaption(kViewAll);
            v->taggedCodes(*this);
            // A tag filter that leaves no rows falls back to all codes, and the caption goes back
            // to "View Tagged".
            if (!hasRows(data)) {
                v->allCodes(*this);
                setViewTaggedCaption(kViewTagged);
            }
            switched = true;
            run.lowerCursor();
        } catch (...) {
            const dao::Error e = dao::trapped();
            run.lowerCursor();
            seam().MsgBox(e.description, vbOKOnly);
        }
    } catch (...) {
        const dao::Error e = dao::trapped();
        run.lowerCursor();
        seam().MsgBox(e.description, vbOKOnly);
    }
}

void frmMain::ToolbarAllCodesSwitch(int view, bool& switched)
{
    platform::LongRun run;
    try {
        const views::ViewRow* v = views::rowAt(view);
        cmbNewCodes->setVisible(false);
        if (!v || !v->allCodes)
            return;
        if (view <= views::KelvaOpps) {
            // The current code is stored in strCurrentCpt as well as kept locally.
            const QString kept = strCurrentCpt = CurrentCodemod();
            run.raiseCursor();
            // Skipped when the tagged switch already showed all codes earlier in this click.
            if (!switched) {
                setViewTaggedCaption(kViewTagged);
                ViewAllRecs();
                RefreshGrid();
                LocateSavedCode(kept);
                switched = true;
            }
            run.lowerCursor();
            // Located again after the cursor goes down; this also runs when nothing was switched,
            // so the grid always returns to the kept code.
            LocateSavedCode(kept);
        } else if (!switched) {
            v->allCodes(*this);
            setViewTaggedCaption(kViewTagged);
            switched = true;
        }
    } catch (...) {
        const dao::Error e = dao::trapped();
        run.lowerCursor();
        seam().MsgBox(e.description, vbOKOnly);
    }
}
