/*
 * Builds and runs the prior-year carry-over window. "Import" (btn 2) goes through
 * SelectPriorDatabase, which checks the chosen kelva.mdb and fills List1 with its sessions and
 * SessionTables with their tables in the same order. A click in List1 picks PriorSessionTable, and
 * "Continue" (btn 0) hands it to CopyPriorSession, which copies its rows into the current session
 * and unloads the window. The drive search runs off cmdSearch: BeginSearch walks each root of
 * drvList through the recursive SearchFolder, which moves dirList (and with it filList) folder by
 * folder and lets listFiles add matches to lstFoundFiles. SearchState, set by clicks handled while
 * the walk yields to events, is how a drive is skipped or the search stopped, and the buttons'
 * captions decide what each click means.
 */
#include "userdata/WinSeek.h"

#include "app/globals.h"
#include "platform/controls/BusyCursor.h"
#include "platform/controls/twips.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/LongRun.h"
#include "platform/forms/controls.h"
#include "platform/files/ownfiles.h"
#include "platform/forms/guarded.h"
#include "platform/seam/Seam.h"
#include "userdata/prioryear.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

using platform::newControl;
using platform::setText;

namespace {

// These captions double as the search's state: cmdSearch_Click and cmdExit_Click compare the
// button text with them, mnemonic ampersand included, so the "Cancel" set during a search (no
// ampersand) does not match kCancelAtOpen.
const QString kBegin = QStringLiteral("&Begin Search");
const QString kStop = QStringLiteral("&Stop Search");
const QString kContinue = QStringLiteral("&Continue");
const QString kCancelAtOpen = QStringLiteral("&Cancel");
const QString kExit = QStringLiteral("E&xit");

// Draws the label's text in navy, (0, 0, 128).
void navy(QLabel* label)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, QColor(0, 0, 128));
    label->setPalette(p);
}

}  // namespace

QStringList WinSeek::FolderList::subfolders() const
{
    QStringList out;
    // An empty path would make QDir stand for the process's current folder, so it yields nothing
    // instead.
    if (path.isEmpty())
        return out;
    const QFileInfoList entries =
        QDir(path).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& f : entries)
        if (!f.isSymLink())
            out << f.absoluteFilePath();
    return out;
}

QStringList WinSeek::FileList::files() const
{
    // Both an empty path (QDir's current folder) and an empty pattern give no files.
    if (path.isEmpty() || pattern.isEmpty())
        return {};
    return QDir(path).entryList({pattern}, QDir::Files, QDir::Name | QDir::IgnoreCase);
}

WinSeek::WinSeek()
{
    setObjectName(QStringLiteral("WinSeek"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setCaption(QStringLiteral("KELVA Find Import File"));
    platform::useDesignFont(this);
    // Positions and sizes are in twips, converted by tw; the fixed height of 3210 twips leaves
    // cmdExit and cmdSearch, placed at 5100 and 5040, outside the window.
    setFixedSize(platform::tw(9225), platform::tw(3210));

    // The search's panel and lists first: the frames are drawn over them.
    Picture1 = newControl<QWidget>(this, "Picture1", 3000, -480, 3975, 3015);
    // Picture1 starts above the top edge and stays hidden; it is there for txtSearchSpec, whose
    // text becomes the search pattern.
    Picture1->hide();
    txtSearchSpec = newControl<QLineEdit>(Picture1, "txtSearchSpec", 120, 600, 1800, 285, QStringLiteral("parms.mdb"));
    lblCriteria = newControl<QLabel>(Picture1, "lblCriteria", 120, 360, 1800, 255, QStringLiteral("Search &Criteria:"));

    Picture2 = newControl<QWidget>(this, "Picture2", 270, -105, 8250, 2550);
    Picture2->setAutoFillBackground(true);
    Picture2->hide();
    Label3 =
        newControl<QLabel>(Picture2, "Label3", 435, 225, 3015, 255, QStringLiteral("Results of PARMS.MDB search:"));
    lstFoundFiles = newControl<QListWidget>(Picture2, "lstFoundFiles", 315, 435, 7590, 1230);
    Label2 = newControl<QLabel>(Picture2, "Label2", 135, 2040, 5100, 345, QString());
    {
        QPalette p = Label2->palette();
        // Label2, the search's drive line, takes the window's highlight colour.
        p.setColor(QPalette::WindowText, palette().color(QPalette::Highlight));
        Label2->setPalette(p);
    }
    Label2->hide();
    lblfound = newControl<QLabel>(Picture2, "lblfound", 330, 1830, 1095, 255, QStringLiteral("&Files Found:"));
    lblfound->hide();
    lblCount = newControl<QLabel>(Picture2, "lblCount", 1545, 1830, 1095, 255, QStringLiteral("0"));
    lblCount->hide();

    Frame1 = newControl<QGroupBox>(this, "Frame1", 345, 105, 8535, 2385, QStringLiteral("Instructions:"));
    Label1 = newControl<QLabel>(Frame1, "Label1", 270, 285, 7935, 2010, QString());
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    navy(Label1);

    // Frame2 serves both the session choice (List1, Label5, btn 0 and 1) and, retitled, the
    // search's status.
    Frame2 = newControl<QGroupBox>(this, "Frame2", 240, 120, 8655, 2415, QString());
    // It lies over the instructions and covers them.
    Frame2->setAutoFillBackground(true);
    Frame2->hide();
    List1 = newControl<QListWidget>(Frame2, "List1", 4440, 360, 3975, 1815);
    Label5 = newControl<QLabel>(Frame2, "Label5", 480, 720, 3735, 735,
                                QStringLiteral("Choose the Session you wish to import from the prior year.  Then "
                                               "click continue below."));
    Label5->setWordWrap(true);
    Label5->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    btn.add(0, newControl<QPushButton>(Frame2, "btn0", 480, 1440, 1575, 465, QStringLiteral("Continue")));
    btn.add(1, newControl<QPushButton>(Frame2, "btn1", 2280, 1440, 1575, 465, QStringLiteral("Cancel")));
    // Continue stays off until List1_Click picks a session.
    btn(0)->setEnabled(false);
    // btn 2 sits on the window itself, not on Frame2, so it stays visible while Frame2 is hidden.
    btn.add(2, newControl<QPushButton>(this, "btn2", 7440, 2640, 1455, 465, QStringLiteral("Import")));

    ProgressBar1 = newControl<QProgressBar>(this, "ProgressBar1", 2400, 2760, 4455, 255);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->hide();
    Label4 = newControl<QLabel>(this, "Label4", 1320, 2760, 975, 255, QStringLiteral("Importing"));
    {
        QFont f(QStringLiteral("Arial"));
        f.setPointSize(8);
        Label4->setFont(f);
    }
    Label4->hide();

    cmdExit = newControl<QPushButton>(this, "cmdExit", 330, 5100, 2520, 720, kCancelAtOpen);
    cmdSearch = newControl<QPushButton>(this, "cmdSearch", 3090, 5040, 2640, 720, kBegin);
    // setDefault makes cmdSearch the button Enter activates, although it lies out of sight.
    cmdSearch->setDefault(true);
    setTabOrder(cmdSearch, cmdExit);
    wire();
}

void WinSeek::wire()
{
    // btn is a control array: its handler receives the pressed button's index, 0 to 2.
    platform::onClick(btn, [this](int Index) { btn_Click(Index); });
    platform::onClick(cmdSearch, [this] { cmdSearch_Click(); });
    platform::onClick(cmdExit, [this] { cmdExit_Click(); });
    platform::onClick(lstFoundFiles, [this] { lstFoundFiles_Click(); });
    platform::onClick(List1, [this] { List1_Click(); });
}

void WinSeek::Form_Load()
{
    setText(Label1,
            QStringLiteral("This option is for importing S1-S5 and Freq1-Freq5 data from a prior year's version "
                           "of KELVA Morvex.  If you do not have a prior") +
                QStringLiteral(" version of KELVA Morvex software then you should not attempt to run this "
                               "option.") +
                QStringLiteral("\n\n ") +
                QStringLiteral("Select the file kelva.mdb where your prior S1-S5 and Freq1-Freq5 are "
                               "located. ") +
                QStringLiteral("The default path for the 2013 KELVA Morvex software is C:\\KELVA Morvex "
                               "2013.") +
                QStringLiteral("\n"));
    // -1 is the running state SearchFolder expects; drvList is fixed here, so a root created later
    // is not searched until the window loads again.
    SearchState = -1;
    drvList = searchRoots();
    cmdSearch->setFocus();
}

void WinSeek::Form_Unload(int&)
{
    // Other windows open files by their bare names.
    QDir::setCurrent(programFolder());
}

QString WinSeek::programFolder() const
{
    return g().ProgramFolder;
}

QStringList WinSeek::searchRoots()
{
    // Roots that are not existing folders are left out; with none, a search goes straight to
    // EndSearch.
    QStringList roots;
    for (const QString& root : {QDir::homePath(), QStringLiteral("/media"), QStringLiteral("/mnt")})
        if (QFileInfo(root).isDir())
            roots << root;
    return roots;
}

// ---- The search

void WinSeek::btn_Click(int Index)
{
    // 0 is Continue, 1 Cancel, 2 Import; any other index does nothing.
    switch (Index) {
    case 0:
        CopyPriorSession();
        break;
    case 1:
        QDir::setCurrent(programFolder());
        Unload();
        break;
    case 2:
        // The found-file count restarts at "0" before each import choice.
        setText(lblCount, QStringLiteral("0"));
        SelectPriorDatabase();
        break;
    default:
        break;
    }
}

void WinSeek::cmdSearch_Click()
{
    // The instructions frame is hidden whatever the button's caption.
    Frame1->hide();
    const QString caption = cmdSearch->text();
    if (caption == kStop) {
        // Stop only records the request: the walk in progress sees SearchState 2 after its next
        // DoEvents, unwinds, and BeginSearch's drive loop breaks.
        SearchState = 2;
        return;
    }
    if (caption == kContinue) {
        // lblCount takes the list's plain count, replacing the " n" text that listFiles kept.
        setText(lblCount, QString::number(lstFoundFiles->count()));
        // SelectPriorDatabase shows message boxes and a file dialog; if the window is destroyed
        // meanwhile the QPointer turns null and Unload is skipped.
        QPointer<WinSeek> self(this);
        SelectPriorDatabase();
        if (self)
            Unload();
        return;
    }
    BeginSearch();
}

void WinSeek::cmdExit_Click()
{
    const QString caption = cmdExit->text();
    // At open ("&Cancel") and after a search ("E&xit") the button closes the window; during a
    // search its captions are "Cancel" and "Skip this drive", and a click sets SearchState 0,
    // which ends only the current drive's walk.
    if (caption == kCancelAtOpen || caption == kExit)
        Unload();
    else
        SearchState = 0;
}

void WinSeek::lstFoundFiles_Click()
{
    // A click in a non-empty list enables Continue, which EndSearch turned off.
    if (lstFoundFiles->count() >= 1)
        cmdSearch->setEnabled(true);
}

void WinSeek::setDirListPath(const QString& path)
{
    // Setting the same folder again does not re-run dirList_Change, so Label4 is not rewritten.
    if (path == dirList.path)
        return;
    dirList.path = path;
    dirList_Change();
}

void WinSeek::dirList_Change()
{
    // filList always follows dirList, so listFiles reads the folder dirList shows.
    filList.path = dirList.path;
    setText(Label4, QStringLiteral("Searching \n\n") + dirList.path);
}

void WinSeek::BeginSearch()
{
    Frame1->hide();
    Picture2->move(0, 0);
    Picture2->show();
    // The results lie in front of the status frame: the user picks from them.
    Picture2->raise();
    cmdExit->setText(QStringLiteral("Cancel"));
    // The pattern is txtSearchSpec's text, "parms.mdb" unless changed.
    filList.pattern = txtSearchSpec->text();
    Label2->show();
    Frame2->setTitle(QStringLiteral("Status:"));
    Frame2->show();
    setText(Label4, QStringLiteral("\n\n\nFile search in progress!"));
    cmdSearch->setText(kStop);
    repaint();
    // The search's hourglass outlives this call: EndSearch, which also ends a search stopped from the window,
    // lowers it.
    platform::SetBusyCursor(11);
    cmdExit->setCursor(Qt::BusyCursor);
    // The walk starts from the process's current folder; each drive then moves dirList to its
    // root.
    setDirListPath(QDir::currentPath());

    QPointer<WinSeek> self(this);
    // Checked after each drive's walk: a window unloaded or destroyed during DoEvents must not
    // have its controls touched.
    const auto closed = [&self] { return self.isNull() || !self->isLoaded(); };
    const QStringList drives = drvList;
    for (const QString& drive : drives) {
        // Stop (2) ends the remaining drives; Skip (0) is reset to -1 by the next SearchFolder
        // call.
        if (SearchState == 2)
            break;
        setText(Label2, QStringLiteral(" *** Searching Drive ") + drive + QStringLiteral(" ***"));
        cmdExit->setText(QStringLiteral("Skip this drive"));
        const QFileInfo root(drive);
        // A root that is gone or unreadable is reported on Label2 and passed over.
        if (!root.isDir() || !root.isReadable()) {
            setText(Label2, QStringLiteral(" *** Problem reading drive ") + drive + QStringLiteral(" ***"));
            continue;
        }
        setDirListPath(root.absoluteFilePath());
        // An empty returnPath marks the top of the walk: dirList stays at the drive's root
        // afterwards.
        SearchFolder(dirList.path, QString());
        if (closed()) {
            // Closed during the walk: the window is gone, only the search's busy cursor is left to lower.
            platform::SetBusyCursor(0);
            return;
        }
        filList.path = dirList.path;
    }
    EndSearch();
}

void WinSeek::EndSearch()
{
    cmdExit->unsetCursor();
    // The hourglass the search raised when it started.
    platform::SetBusyCursor(0);
    setText(Label2, QStringLiteral(" *** Search Complete ***"));
    // Continue stays disabled until lstFoundFiles_Click; its next click goes through
    // cmdSearch_Click to SelectPriorDatabase.
    cmdSearch->setText(kContinue);
    cmdSearch->setEnabled(false);
    cmdExit->setText(kExit);
    Frame2->setTitle(QStringLiteral("Instructions:"));
    Frame2->show();
    navy(Label4);
    Label4->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // lblCount's text is used as it stands, so " 4" gives " 4 files were found.".
    setText(Label4, lblCount->text() + QStringLiteral(" files were found.  ") + QStringLiteral("\n\n") +
                        QStringLiteral(" You should now select the proper kelva.mdb file from the above list and "
                                       "click \"CONTINUE\" to import the S1/S2 and Freq1/Freq2 information."));
}

// Expects dirList to show `path` on entry. Subfolders are walked from the last by name to the
// first, each by a recursive call, and the folder's own files are listed after them: for A holding
// B and C, the order is C's tree, B's tree, then A's files; dirList then goes back to returnPath.
bool WinSeek::SearchFolder(const QString& path, const QString& returnPath)
{
    QPointer<WinSeek> self(this);
    const auto closed = [&self] { return self.isNull() || !self->isLoaded(); };
    // Each call re-arms the state, so a Skip from an earlier drive does not carry over; a click
    // handled in the DoEvents below can then set 0 or 2.
    SearchState = -1;
    seam().DoEvents();
    if (closed())
        return true;
    // Skip: true makes the caller return at once without listing its own files; the callers above
    // it see SearchState 0, leave their loops and still list theirs.
    if (SearchState == 0)
        return true;
    // k counts down from the number of subfolders seen on entry; the loop also ends as soon as
    // SearchState leaves -1.
    qsizetype k = dirList.subfolders().size();
    while (k > 0 && SearchState == -1) {
        // back is this folder as dirList shows it, handed to the child as its returnPath so that
        // the child restores it.
        const QString back = dirList.path;
        // The subfolders are read afresh each pass, since the user's clicks and other programs run
        // during the child walks.
        setDirListPath(path);
        const QStringList subfolders = dirList.subfolders();
        bool abandoned = false;
        // A folder gone meanwhile has fewer subfolders, or none: it is passed over.
        if (k <= subfolders.size()) {
            setDirListPath(subfolders[k - 1]);
            abandoned = SearchFolder(subfolders[k - 1], back);
            if (closed())
                return true;
        }
        --k;
        if (abandoned)
            return false;
    }
    // After a Stop the loop has ended early, but this folder's files are still listed before
    // returning.
    listFiles();
    if (!returnPath.isEmpty())
        setDirListPath(returnPath);
    return false;
}

// The matching files of the folder dirList shows, listed when their folder's path holds "QDX" and they are
// neither the current folder's files nor its main database.
void WinSeek::listFiles()
{
    const QStringList files = filList.files();
    if (files.isEmpty())
        return;
    const QString folder = QDir::cleanPath(dirList.path);
    // prefix ends in one '/': for "/home/u/QDX" it is "/home/u/QDX/", and a match "parms.mdb"
    // becomes "/home/u/QDX/parms.mdb"; the "QDX" test below is case-sensitive, so a "qdx" folder
    // is never listed.
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    const QString current = QDir::cleanPath(QDir::currentPath());
    const QString ownDatabase = QDir(current).filePath(QStringLiteral("kelva.mdb"));
    for (const QString& name : files) {
        const QString full = prefix + name;
        if (full.compare(ownDatabase, Qt::CaseInsensitive) == 0)
            continue;
        if (!prefix.contains(QLatin1String("QDX"), Qt::CaseSensitive))
            continue;
        if (folder == current)
            continue;
        platform::addItem(lstFoundFiles, full);
        // The count lives only in lblCount: its text, " 3" say, is trimmed, read as 3 and written
        // back as " 4"; the first match turns "0" into " 1".
        setText(lblCount, QStringLiteral(" ") + QString::number(lblCount->text().trimmed().toLongLong() + 1));
    }
}

// ---- The carry-over

void WinSeek::SelectPriorDatabase()
{
    // run carries the step text that the catch below tests, and the busy cursor.
    platform::LongRun run;
    try {
        // Anything but OK ends here, before any step is set.
        if (seam().MsgBox(prioryear::kNote, vbOKCancel, prioryear::kNoteTitle) != vbOK)
            return;
        for (;;) {
            // The step is set before the dialog on each pass, so a failure in the dialog is
            // reported under it.
            run.step(prioryear::kStageNotImported);
            dia.Filter = QStringLiteral("kelva.mdb|kelva.mdb");
            dia.FilterIndex = 1;
            dia.Flags = cdlOFNFileMustExist | cdlOFNHideReadOnly;
            dia.InitDir = prioryear::initialFolder(QDir::homePath(), programFolder());
            dia.FileName = QStringLiteral("kelva.mdb");
            dia.CancelError = true;
            dia.ShowOpen();
            run.step(prioryear::kStageUnknown);
            // Known by the file itself: the running database under another spelling or through a link would be
            // listed as a prior year's, and a hard link opened a second time beside it.
            if (ownfiles::isRunningDatabase(dia.FileName)) {
                seam().MsgBox(prioryear::kOwnDatabase, vbOKOnly);
                // continue reopens the dialog; the loop is left only by break or by an exception
                // into the catch.
                continue;
            }
            // Looked at before anything is listed or copied: a backup, a template or any other file is refused.
            if (!prioryear::isMainDatabase(dia.FileName, g().DbConnect)) {
                seam().MsgBox(prioryear::notMainDatabase(dia.FileName), vbOKOnly);
                continue;
            }
            break;
        }
        run.raiseCursor();
        // Opened not exclusive and read-only, in DAO's argument order, with the program's connect
        // string.
        dao::Database prior = dao::OpenDatabase(dia.FileName, false, true, g().DbConnect);
        const std::vector<prioryear::PriorSession> sessions = prioryear::priorSessions(prior);
        platform::clearList(List1);
        // List1 and SessionTables are refilled together, so an entry's row in List1 is its table's
        // index in SessionTables.
        SessionTables.clear();
        for (const auto& [name, table] : sessions) {
            platform::addItem(List1, name);
            SessionTables << table;
        }
        // With no sessions Frame2 stays as it was and Import stays enabled.
        if (!sessions.empty()) {
            Frame2->show();
            Frame2->raise();
            btn(2)->setEnabled(false);
        }
        prior.Close();
        run.lowerCursor();
    } catch (...) {
        const dao::Error e = dao::trapped();
        // A failure before the first step shows its description alone.
        if (run.stepText().isEmpty())
            seam().MsgBox(e.description, vbOKOnly);
        else
            run.fail(e, platform::LongRun::Order::StepFirst);
    }
}

void WinSeek::List1_Click()
{
    btn(0)->setEnabled(true);
    // QStringList::value gives an empty string for an index out of range, such as -1 when nothing
    // is selected.
    PriorSessionTable = SessionTables.value(platform::listIndex(List1));
}

void WinSeek::CopyPriorSession()
{
    // Ends in the program folder, whichever way out it takes.
    platform::LongRun run;
    try {
        run.setFolder(programFolder());
        run.raiseCursor();
        dao::Database prior = dao::OpenDatabase(dia.FileName, false, true, g().DbConnect);
        // A failure of the prior session's query names the releases whose tables lack the columns.
        run.step(prioryear::stageOldRelease());
        dao::Recordset rows = prioryear::priorRows(prior, PriorSessionTable);
        // The prior session's columns are all there: a failure from here on is no matter of its release.
        run.step(prioryear::kStageUnknown);
        // No rows: a message, and the window stays open for another choice.
        if (rows.EOF()) {
            seam().MsgBox(prioryear::kNoRows, vbOKOnly);
            run.lowerCursor();
            return;
        }
        // DAO's RecordCount counts only rows already reached, so the cursor goes to the last row
        // for the full count and back to the first for the copy.
        rows.MoveLast();
        const qint64 count = rows.RecordCount();
        rows.MoveFirst();
        // The maximum is the row count plus 10, and each call of the callback adds 1: 40 rows give
        // a range of 0 to 50.
        ProgressBar1->setRange(0, int(count + 10));
        ProgressBar1->setValue(0);
        ProgressBar1->show();
        Label4->show();
        // Rows go into the main database's current session table, its name trimmed of blanks.
        prioryear::copyRows(g().MainDb, g().CurSesTab.trimmed(), rows,
                            [this] { ProgressBar1->setValue(ProgressBar1->value() + 1); });
        ProgressBar1->hide();
        Label4->hide();
        run.returnToFolder();
        run.lowerCursor();
        seam().MsgBox(prioryear::kImported, vbOKOnly);
        Unload();
    } catch (...) {
        const dao::Error e = dao::trapped();
        // The progress bar and its label are hidden whether or not the copy had begun.
        ProgressBar1->hide();
        Label4->hide();
        run.returnToFolder();
        // The cursor goes down before the messages; a failure before the first step shows its description alone.
        run.lowerCursor();
        if (run.stepText().isEmpty())
            seam().MsgBox(e.description, vbOKOnly);
        else
            run.fail(e, platform::LongRun::Order::StepFirst);
        // The window unloads after a failure as after success.
        Unload();
    }
}

KELVA_FORM_NAME(WinSeek)
