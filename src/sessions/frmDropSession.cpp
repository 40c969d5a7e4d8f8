/*
 * Shows a two-tab dialog that deletes or renames a session other than the current one. FillLists
 * builds both drop-down lists from the main window's session list. It leaves out the "make new
 * session" entry and the session that PARMS_CL currently names. Delete and Rename each check the
 * choice again against the database, then call the db layer. On success they reread the main
 * window's session rows, seek the current session table again and update the main list. Close
 * hides the dialog, repaints the main window and unloads; a trapped error is shown and leaves the
 * dialog open.
 */
#include "sessions/frmDropSession.h"

#include "app/globals.h"
#include "db/parmsrow.h"
#include "db/sessions.h"
#include "main/frmMain.h"
#include "platform/controls/BusyCursor.h"
#include "platform/controls/twips.h"
#include "platform/dao/Error.h"
#include "platform/dao/Recordset.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/controls.h"
#include "platform/seam/Seam.h"
#include "sessions/wrappedlabel.h"

using platform::place;
using sessions::wrappedLabel;

namespace {

// Shown by Next when the delete list is empty, just before the dialog closes.
const QString kOnlySession = QStringLiteral(
    "You must have at least one available session at all times.  If you want to delete the available session you "
    "must first create a new working session.");
// Start of the OK/Cancel prompt in Delete; the chosen session's name is appended to it.
const QString kLastChance = QStringLiteral(
    "This is your last chance to cancel this procedure.  Clicking on OK will permenantly remove the selected "
    "session.");

// Linear search for an exact text match. Returns the first matching index, or -1 for an absent
// text or an empty list, and callers then skip the removal.
int entryIndex(const QComboBox* list, const QString& text)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->itemText(i) == text)
            return i;
    return -1;
}

}  // namespace

// FrameIntro and FrameSelect share one rectangle on the delete tab, and FrameSelect stays hidden
// until Next swaps them. The Command1 entries are indexed 0, 1, 2 and 4, the same values
// Command1_Click switches on.
frmDropSession::frmDropSession()
{
    setObjectName(QStringLiteral("frmDropSession"));
    setCaption(QStringLiteral("Drop / Rename Session"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(platform::tw(6600), platform::tw(4560));
    platform::useDesignFont(this);

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    place(SSTab1, 120, 120, 6360, 3720);
    auto* deleteTab = new QWidget;
    auto* renameTab = new QWidget;
    SSTab1->addTab(deleteTab, QStringLiteral("Delete Session"));
    SSTab1->addTab(renameTab, QStringLiteral("Rename Session"));

    FrameIntro = new QGroupBox(deleteTab);
    FrameIntro->setObjectName(QStringLiteral("FrameIntro"));
    place(FrameIntro, 120, 120, 6000, 3000);
    lbl.add(0,
            wrappedLabel(FrameIntro,
                         QStringLiteral("This option will permenantly erase a session.  Please be absolutely sure that "
                                        "this is what you want to do before continuing.  Once a session is deleted it "
                                        "can not be recovered."),
                         240, 240, 5520, 1140));
    lbl.add(1,
            wrappedLabel(FrameIntro, QStringLiteral("Also note that you can NOT delete the currently active session."),
                         240, 1500, 5520, 480));
    Command1.add(1, platform::newControl<QPushButton>(FrameIntro, QStringLiteral("Command1_1"), 4440, 2400, 1320, 400,
                                                      QStringLiteral("Next")));

    FrameSelect = new QGroupBox(QStringLiteral("Select the session to delete:"), deleteTab);
    FrameSelect->setObjectName(QStringLiteral("FrameSelect"));
    place(FrameSelect, 120, 120, 6000, 3000);
    lbl.add(2,
            wrappedLabel(FrameSelect,
                         QStringLiteral("Select the session to be deleted  from the list box below.  Click CANCEL if "
                                        "this is not what you want to do."),
                         240, 360, 5520, 720));
    Combo1 = platform::newControl<QComboBox>(FrameSelect, QStringLiteral("Combo1"), 240, 1200, 5520, 330);
    // Not editable, so only a listed session can be chosen.
    Combo1->setEditable(false);
    Command1.add(2, platform::newControl<QPushButton>(FrameSelect, QStringLiteral("Command1_2"), 4440, 2400, 1320, 400,
                                                      QStringLiteral("Delete")));
    FrameSelect->hide();

    lbl.add(3, wrappedLabel(renameTab, QStringLiteral("Select session to change:"), 240, 360, 5520, 285));
    Combo2 = platform::newControl<QComboBox>(renameTab, QStringLiteral("Combo2"), 240, 660, 5520, 330);
    Combo2->setEditable(false);
    lbl.add(4, wrappedLabel(renameTab, QStringLiteral("Enter the new name of the session:"), 240, 1260, 5520, 285));
    Text1 = platform::newControl<QLineEdit>(renameTab, QStringLiteral("Text1"), 240, 1560, 5520, 315);
    Text1->setMaxLength(db::kRenameMaxLength);
    Command1.add(4, platform::newControl<QPushButton>(renameTab, QStringLiteral("Command1_4"), 4440, 2520, 1320, 400,
                                                      QStringLiteral("Apply")));

    // Parented to the form rather than to a tab, so Cancel is reachable from both tabs.
    Command1.add(0, platform::newControl<QPushButton>(this, QStringLiteral("Command1_0"), 5160, 3960, 1320, 400,
                                                      QStringLiteral("Cancel")));
    // Runs after every Command1 entry exists, since the click wiring covers the array as built.
    wire();
}

void frmDropSession::wire()
{
    // One handler serves the whole array and dispatches on the button's index.
    platform::onClick(Command1, [this](int Index) { Command1_Click(Index); });
}

frmMain& frmDropSession::main() const
{
    return forms().get<frmMain>();
}

QString frmDropSession::currentSession()
{
    // Read from the database on every call, so Delete and Rename see a session switch made while
    // the dialog was open.
    return main().Data3.Database().scalar(QStringLiteral("SELECT CURSES FROM PARMS_CL")).toString();
}

void frmDropSession::Form_Load()
{
    FillLists();
}

void frmDropSession::Session_Change()
{
    // The session now current leaves the lists and the one it replaced comes back; a choice still offered
    // stays chosen.
    FillLists();
}

void frmDropSession::FillLists()
{
    // Example: the main list holds the make-new entry, "A", "B" and "C", and the current session
    // is "B". Both boxes then get "A" and "C". sameSessionName is used rather than ==, so any
    // spelling it treats as "B" is dropped too.
    const QString current = currentSession();
    QStringList sessions;
    const QComboBox* list = main().Combo1;
    for (int i = 0; i < list->count(); ++i) {
        const QString entry = list->itemText(i);
        if (entry != db::kMakeNewSessionEntry && !db::sameSessionName(entry, current))
            sessions << entry;
    }
    for (QComboBox* box : {Combo1, Combo2}) {
        // An index of -1 means nothing was chosen, which gives an empty text.
        const QString chosen = box->currentIndex() >= 0 ? box->currentText() : QString();
        platform::fillList(box, sessions);
        const QSignalBlocker block(box);
        // If the old choice is gone, for instance because it became current, indexOf gives -1 and
        // the box shows no choice. The blocker keeps this reselection from emitting the box's
        // change signals.
        box->setCurrentIndex(chosen.isEmpty() ? -1 : int(sessions.indexOf(chosen)));
    }
}

void frmDropSession::Command1_Click(int Index)
{
    // Index 3 has no button, so it falls through to default with any other value.
    switch (Index) {
    case 0:
        Close();
        break;
    case 1:
        Next();
        break;
    case 2:
        Delete();
        break;
    case 4:
        Rename();
        break;
    default:
        break;
    }
}

void frmDropSession::Next()
{
    FrameIntro->hide();
    FrameSelect->show();
    // An empty delete list means only the current session remains, so the user is told and the
    // dialog closes.
    if (Combo1->count() == 0) {
        seam().MsgBox(kOnlySession, vbOKOnly);
        Close();
    }
}

void frmDropSession::Delete()
{
    // Every step is trapped, the reading of the lists after the delete too: a failure is told and the program
    // goes on.
    try {
        const QString chosen = Combo1->currentIndex() >= 0 ? Combo1->currentText() : QString();
        // Nothing chosen, or the session became the current one meanwhile: nothing to delete.
        if (chosen.isEmpty() || db::sameSessionName(chosen, currentSession())) {
            seam().MsgBox(QStringLiteral("Select a session to delete"), vbOKOnly);
            platform::SetFocus(Combo1);
            return;
        }
        // The last chance names what it removes.
        if (seam().MsgBox(kLastChance + QStringLiteral("\r\n\r\nSession: ") + chosen, vbOKCancel) != vbOK) {
            // Cancelling at the last chance closes the whole dialog rather than returning to the
            // selection.
            Close();
            return;
        }
        frmMain& m = main();
        {
            platform::BusyCursor busy;
            // If deleteSession returns false, neither the rows nor the main list change, yet the
            // dialog still closes.
            if (db::deleteSession(m.Data3.Database(), chosen)) {
                // The session rows are read again; the current session stays current.
                const QString table = g().CurSesTab;
                m.Data3.Refresh();
                m.Data3.Recordset().FindFirst(QStringLiteral("SESTAB = ?"), {table});
                if (const int i = entryIndex(m.Combo1, chosen); i >= 0)
                    platform::removeItem(m.Combo1, i);
            }
        }
    } catch (...) {
        // The return skips Close, so the dialog stays open after a reported error.
        const dao::Error e = dao::trapped();
        seam().MsgBox(e.description, vbOKOnly);
        return;
    }
    Close();
}

void frmDropSession::Rename()
{
    // Reports a rejected name and puts the focus back in the name box.
    auto refuse = [this](const QString& message) {
        seam().MsgBox(message, vbOKOnly);
        platform::SetFocus(Text1);
    };
    try {
        const QString chosen = Combo2->currentIndex() >= 0 ? Combo2->currentText() : QString();
        // A choice of blanks only is treated as no choice.
        if (chosen.trimmed().isEmpty() || db::sameSessionName(chosen, currentSession())) {
            seam().MsgBox(QStringLiteral("Select a session to rename"), vbOKOnly);
            platform::SetFocus(Combo2);
            return;
        }
        const QString name = Text1->text();
        // A name of blanks only is refused. Any other name reaches the check and the rename
        // exactly as typed, spaces included.
        if (name.trimmed().isEmpty()) {
            refuse(QStringLiteral("Enter a new name for the session"));
            return;
        }
        frmMain& m = main();
        dao::Database& db = m.Data3.Database();
        // Any result other than Ok is refused with the db layer's own message for that result.
        const db::SessionNameCheck check = db::checkRenameSessionName(db, chosen, name);
        if (check != db::SessionNameCheck::Ok) {
            refuse(db::sessionNameMessage(check));
            return;
        }
        // The busy cursor lasts until the try block ends, which is before Close runs or the catch
        // handler shows an error.
        platform::BusyCursor busy;
        if (db::renameSession(db, chosen, name)) {
            const QString table = g().CurSesTab;
            m.Data3.Refresh();
            m.Data3.Recordset().FindFirst(QStringLiteral("SESTAB = ?"), {table});
            // The old name leaves the main list and the new one is added, so the main list matches
            // the renamed row.
            if (const int i = entryIndex(m.Combo1, chosen); i >= 0)
                platform::removeItem(m.Combo1, i);
            platform::addItem(m.Combo1, name);
        }
    } catch (...) {
        const dao::Error e = dao::trapped();
        seam().MsgBox(e.description, vbOKOnly);
        return;
    }
    Close();
}

void frmDropSession::Close()
{
    // Hidden before the main window repaints, then unloaded last.
    Hide();
    main().update();
    Unload();
}

KELVA_FORM_NAME(frmDropSession)
