/*
 * Keeps named lists of the session table's tagged codes (rows whose tag is '+') in a taglist
 * table, one row per name and code. It can save the current tags under a new name, apply a list
 * back onto the session, delete a list, and show the lists of a prior year's file. BindNames is
 * the common path for showing lists: it binds Data1 to a file's distinct names and fills both
 * combo boxes. listSource_ records which file that was, and Apply_List reads that list's codes
 * from the same file through Data2. The current file is tagListPath(), created from the export.mdb
 * template the first time it is needed.
 */
#include "tagging/frmListSave.h"

#include "app/buildinfo.h"
#include "app/globals.h"
#include "db/rowswritten.h"
#include "main/frmMain.h"
#include "platform/controls/BusyCursor.h"
#include "platform/controls/twips.h"
#include "platform/dao/Transaction.h"
#include "platform/files/filegate.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/controls.h"
#include "platform/seam/Seam.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

KELVA_FORM_NAME(frmListSave)

using platform::newControl;

namespace {

// Shown by NoCurrentLists when the current file is missing or holds no names.
const QString kNoLists = QStringLiteral(
    "There are no current lists available. Click the Load Prior Year button or select the Create List Tab to "
    "continue.");
// The grouping gives one row per list name, though each list is stored as one row per code.
const QString kNames = QStringLiteral("Select tagname from taglist group by tagname");
const QString kUnreadableLists = QStringLiteral("The saved tag lists in '%1' cannot be read: %2");

// A list's name as it is stored: without blanks around it, in upper case.
QString listName(const QString& typed)
{
    // For example, "  my list " becomes "MY LIST". Names are normalised both when saved and when
    // looked up, so lists that differ only in case or surrounding blanks count as the same name.
    return typed.trimmed().toUpper();
}

// The current year's file, made from the template export.mdb; keepExport leaves the template's table in it.
dao::Database createTagListFile(bool keepExport)
{
    // A failed template copy is raised as dao::Error 3044 naming the path, so callers' catch
    // blocks report it like any database error.
    const QString path = frmListSave::tagListPath();
    filegate::makeFolders(QFileInfo(path).path());  // an existing folder is no failure
    if (!filegate::copyTemplateToNew(programPath(QStringLiteral("export.mdb")), path))
        throw dao::Error(3044, QStringLiteral("'%1' is not a valid path.").arg(QDir::toNativeSeparators(path)));
    dao::Database lists = dao::OpenDatabase(path, g().DbConnect);
    // Save_List passes false. LoadPriorYearLists passes true and keeps the returned database in
    // g().AuxDb.
    if (!keepExport)
        lists.Execute(QStringLiteral("DROP TABLE export"));
    // tagname's 15 characters match Text2's maximum length, and tagcodemod holds a session
    // codemod.
    lists.Execute(QStringLiteral("CREATE TABLE taglist ( tagname Text (15),tagcodemod Text (8))"));
    return lists;
}

// The session's tags replaced by the list's codes, in chunks of bound codes.
void tagCodes(dao::Database& db, const QString& table, const QStringList& codes)
{
    // Each statement binds at most 500 codes, so 1,234 codes run as three updates of 500, 500 and
    // 234. An empty list runs none, and the session is left with every tag cleared by the caller.
    constexpr int kChunk = 500;
    for (qsizetype from = 0; from < codes.size(); from += kChunk) {
        const QStringList part = codes.mid(from, kChunk);
        std::vector<dao::Variant> params(part.begin(), part.end());
        QStringList marks;
        // One "?" per code in this chunk, joined as "?,?,?" into the IN list.
        marks.fill(QStringLiteral("?"), part.size());
        db.Execute(QStringLiteral("Update %1 set tag = '+' where codemod IN (%2)").arg(table, marks.join(',')), params);
    }
}

}  // namespace

// Positions are in twips. The button indices set here are the ones btn_Click switches on.
frmListSave::frmListSave()
{
    setObjectName(QStringLiteral("frmListSave"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setCaption(QStringLiteral("Save / Load Tagged List"));
    platform::useDesignFont(this);
    setFixedSize(platform::tw(6360), platform::tw(3360));

    SSTab1 = newControl<QTabWidget>(this, "SSTab1", 120, 120, 6120, 2580);
    QWidget* page[3];
    const char* captions[] = {"Load List", "Create List", "Delete List"};
    const char* labels[] = {
        "Select the list to be loaded:", "Enter the name for the new list:", "Select the list to be deleted:"};
    for (int i = 0; i < 3; ++i) {
        page[i] = new QWidget;
        SSTab1->addTab(page[i], QString::fromLatin1(captions[i]));
        Label1.add(i, newControl<QLabel>(page[i], QStringLiteral("Label1_%1").arg(i), 240, 240, 5400, 300,
                                         QString::fromLatin1(labels[i])));
    }
    Combo1 = newControl<QComboBox>(page[0], "Combo1", 240, 600, 3000, 360);
    btn.add(11, newControl<QPushButton>(page[0], "btn_11", 3480, 570, 2280, 420, QStringLiteral(" Apply List")));
    btn.add(5, newControl<QPushButton>(page[0], "btn_5", 240, 1380, 2760, 420,
                                       QStringLiteral("  Load a Prior         Year List")));
    btn.add(10, newControl<QPushButton>(page[0], "btn_10", 3120, 1380, 2640, 420,
                                        QStringLiteral("  Load Current          List")));
    Text2 = newControl<QLineEdit>(page[1], "Text2", 240, 600, 3000, 360);
    Text2->setMaxLength(15);
    btn.add(7, newControl<QPushButton>(page[1], "btn_7", 3480, 570, 2280, 420, QStringLiteral("Save List")));
    Combo2 = newControl<QComboBox>(page[2], "Combo2", 240, 600, 3000, 360);
    btn.add(4, newControl<QPushButton>(page[2], "btn_4", 3480, 570, 2280, 420, QStringLiteral("&Delete List")));
    btn.add(6, newControl<QPushButton>(this, "btn_6", 4800, 2820, 1440, 420, QStringLiteral("&Cancel")));
    // The box stays hidden. LoadPriorYearLists reads it to tell whether the current file has
    // already been rebound after a refused import.
    Check1 = newControl<QCheckBox>(this, "Check1", 120, 2820, 2000, 300, QStringLiteral("Use a prior year"));
    Check1->hide();
    wire();
}

frmListSave::~frmListSave() = default;

QString frmListSave::tagListPath()
{
    return programPath(QStringLiteral("backup/taglist.mdb"));
}

void frmListSave::wire()
{
    platform::onClick(btn, [this](int Index) { btn_Click(Index); });
}

void frmListSave::Form_Load()
{
    // Separates a failure before the file is opened, which shows only the error, from a failure
    // while reading it, which also unbinds the data and disables the lists.
    bool reading = false;
    try {
        platform::setCheckValue(Check1, 1);
        // Set even when the file is missing, so the list source defaults to the current year's
        // file.
        listSource_ = tagListPath();
        if (!QFileInfo::exists(tagListPath())) {
            NoCurrentLists();
            return;
        }
        reading = true;
        if (BindNames(tagListPath(), kNames) == 0)
            NoCurrentLists();
    } catch (...) {
        const dao::Error e = dao::trapped();
        if (!reading) {
            seam().MsgBox(e.description, vbOKOnly);
            return;
        }
        // A saved file without its table, or damaged: said, and the window goes on without its lists.
        ReleaseData();
        ShowNames();
        seam().MsgBox(kUnreadableLists.arg(QDir::toNativeSeparators(tagListPath()), e.description), vbOKOnly);
        EnableLists(false);
    }
}

// Unbinds both data controls and restores the program folder as the current directory, as the
// delete path does when no lists remain.
void frmListSave::Form_Unload(int&)
{
    ReleaseData();
    QDir::setCurrent(g().ProgramFolder);
}

void frmListSave::btn_Click(int Index)
{
    switch (Index) {
    case 11:
        Apply_List();
        break;
    case 5:
        LoadPriorYearLists();
        break;
    case 10:
        Load_Current();
        break;
    case 7:
        Save_List();
        break;
    case 4:
        Delete_List();
        break;
    case 6:
        Unload();
        break;
    default:
        break;
    }
}

// Data1.Refresh runs the query against the file, and ShowNames then reads the rows it returned.
int frmListSave::BindNames(const QString& file, const QString& source)
{
    Data1.setConnect(g().DbConnect);
    // A prior year's file is only read: it stays as it was, and one on a read-only disk can be read.
    Data1.setReadOnly(file != tagListPath());
    Data1.setDatabaseName(file);
    Data1.setRecordSource(source);
    Data1.Refresh();
    return ShowNames();
}

// Takes the first column of each row, so an unbound Data1 leaves both boxes empty and returns 0.
// The signals are blocked while the selection is cleared, so no change handlers run.
int frmListSave::ShowNames()
{
    QStringList names;
    if (Data1.hasRecordset()) {
        dao::Recordset& rs = Data1.Recordset();
        for (int r = 0; r < rs.rowCount(); ++r)
            names << rs.cell(r, 0).toString();
    }
    for (QComboBox* box : {Combo1, Combo2}) {
        platform::fillList(box, names);
        const QSignalBlocker block(box);
        box->setCurrentIndex(-1);
    }
    return int(names.size());
}

// Clearing the connect string, database name and source, then refreshing, leaves neither control
// bound to a file.
void frmListSave::ReleaseData()
{
    for (platform::DataControl* d : {&Data1, &Data2}) {
        d->setConnect(QString());
        d->setDatabaseName(QString());
        d->setRecordSource(QString());
        d->Refresh();
    }
}

// Only the list boxes, Apply, Load Current and Delete change state; Load Prior Year, Save and
// Cancel stay usable in every case.
void frmListSave::EnableLists(bool enable)
{
    for (QWidget* w : std::initializer_list<QWidget*>{Combo1, Combo2, btn(11), btn(10), btn(4)})
        w->setEnabled(enable);
}

void frmListSave::NoCurrentLists()
{
    seam().MsgBox(kNoLists, vbOKOnly);
    EnableLists(false);
}

// Checks happen in this order: a name was given, some codes are tagged, the file exists or is
// created, and the name is not already taken. Only then is anything written. The completion
// message is shown after the try block, so it appears only when every step succeeded.
void frmListSave::Save_List()
{
    QString done;
    try {
        const QString n = listName(Text2->text());
        if (n.isEmpty()) {
            seam().MsgBox(QStringLiteral("Enter a name for the list being saved."), vbOKOnly);
            platform::SetFocus(Text2);
            return;
        }
        platform::BusyCursor busy;
        QStringList codes;
        dao::Recordset tagged = g().MainDb.OpenRecordset(
            QStringLiteral("Select codemod from %1 where tag = '+';").arg(dao::quoteIdentifier(g().CurSesTab)));
        for (; !tagged.EOF(); tagged.MoveNext())
            codes << tagged[0].Value().toString();
        tagged.Close();
        if (codes.isEmpty()) {
            seam().MsgBox(QStringLiteral("There were no codes tagged"), vbOKOnly);
            platform::SetFocus(Text2);
            return;
        }
        // A missing current file is created from the template with its export table dropped.
        dao::Database lists = QFileInfo::exists(tagListPath()) ? dao::OpenDatabase(tagListPath(), g().DbConnect)
                                                               : createTagListFile(false);
        // A null scalar means no row has that name. Because names are upper-cased, "abc" collides
        // with a saved "ABC".
        if (!lists.scalar(QStringLiteral("Select tagname from taglist where tagname = ?"), {n}).isNull()) {
            seam().MsgBox(QStringLiteral("This taglist already exists.  Provide a unique name for this taglist."),
                          vbOKOnly);
            platform::SetFocus(Text2);
            return;
        }
        // All of the list or none of it: a half-written list would apply as if it were whole.
        {
            dao::Transaction t(lists);
            for (const QString& code : codes)
                lists.Execute(QStringLiteral("Insert into taglist (tagname, tagcodemod) values( ?,?)"), {n, code});
            t.Commit();
        }
        // After a save, the boxes and listSource_ point back at the current file, even if a prior
        // year's lists were being shown.
        BindNames(tagListPath(), kNames);
        listSource_ = tagListPath();
        EnableLists(true);
        done = QStringLiteral("Tag list save complete.");
    } catch (...) {
        // The step's text says it; a fault of another kind is written to the standard error.
        dao::trapped();
        seam().MsgBox(QStringLiteral("An error occurred in save attempt.  Please call support at ") + supportPhone(),
                      vbOKOnly);
        return;
    }
    seam().MsgBox(done, vbOKOnly);
}

// The name must be among Data1's rows, which are the names of listSource_. Its codes are then read
// through Data2 from that same file. In one transaction, every session tag is nulled and then '+'
// is set on the list's codes. For example, a list of 3 codes leaves at most those 3 rows tagged;
// codes missing from the session match no row.
void frmListSave::Apply_List()
{
    try {
        if (Combo1->currentText().isEmpty()) {
            seam().MsgBox(QStringLiteral("Enter the name of the list to retrieve. "), vbOKOnly);
            platform::SetFocus(Combo1);
            return;
        }
        {
            platform::BusyCursor busy;
            const QString n = listName(Combo1->currentText());
            dao::Recordset& names = Data1.Recordset();
            names.FindFirst(QStringLiteral("tagname = ?"), {n});
            if (names.NoMatch()) {
                seam().MsgBox(QStringLiteral("Invalid list entered"), vbOKOnly);
                platform::SetFocus(Combo1);
                return;
            }
            Data2.setConnect(g().DbConnect);
            // A prior year's file is opened read-only, as in BindNames.
            Data2.setReadOnly(listSource_ != tagListPath());
            Data2.setDatabaseName(listSource_);
            Data2.setRecordSource(QStringLiteral("SELECT tagcodemod FROM taglist WHERE tagname = ?"), {n});
            Data2.Refresh();
            QStringList codes;
            dao::Recordset& rows = Data2.Recordset();
            for (int r = 0; r < rows.rowCount(); ++r)
                codes << rows.cell(r, 0).toString();
            // The session's tags are replaced as a whole or not at all.
            const QString table = dao::quoteIdentifier(g().CurSesTab);
            dao::Transaction t(g().MainDb);
            g().MainDb.Execute(QStringLiteral("Update %1 set tag = null").arg(table));
            tagCodes(g().MainDb, table, codes);
            t.Commit();
            // Reached only after the commit, so a failed apply never reaches this call.
            db::sessionRowsWritten(g().CurSesTab);
        }
        seam().MsgBox(QStringLiteral("Tagged list load complete."), vbOKOnly);
    } catch (...) {
        const dao::Error e = dao::trapped();
        seam().MsgBox(e.description, vbOKOnly);
    }
}

// Rebinds the boxes to the current file. Apply is enabled only when the file exists and has at
// least one name; both failure cases show kNoLists.
void frmListSave::Load_Current()
{
    try {
        if (!QFileInfo::exists(tagListPath())) {
            NoCurrentLists();
            return;
        }
        const int names = BindNames(tagListPath(), kNames);
        listSource_ = tagListPath();
        if (names == 0) {
            NoCurrentLists();
            return;
        }
    } catch (...) {
        const dao::Error e = dao::trapped();
        seam().MsgBox(e.description, vbOKOnly);
        return;
    }
    btn(11)->setEnabled(true);
    seam().MsgBox(QStringLiteral("List(s) loaded"), vbOKOnly);
}

// The import file is only read. The current file is created, keeping the template's export table,
// if it does not exist yet.
void frmListSave::LoadPriorYearLists()
{
    QString folder;
    QString failure;
    try {
        {
            const QSignalBlocker block(Combo1);
            Combo1->setCurrentIndex(-1);
        }
        folder = QDir::currentPath();
        // failure names the stage that failed: before the dialog returns a file it is "No list
        // Imported", and after that it is "Error Opening" plus the chosen path. The catch block
        // shows it before the error's description.
        failure = QStringLiteral("No list Imported");
        dia.DialogTitle = QStringLiteral("Select the file to import the list from.");
        dia.Filter = QStringLiteral("Access (taglist.mdb)|taglist.mdb");
        dia.FilterIndex = 1;
        dia.FileName = QString();
        dia.Flags = cdlOFNFileMustExist | cdlOFNHideReadOnly;
        dia.CancelError = true;
        dia.ShowOpen();
        const QString chosen = dia.FileName;
        // Only a file named taglist.mdb is accepted, in any letter case.
        if (dia.FileTitle.toUpper() != QLatin1String("TAGLIST.MDB")) {
            seam().MsgBox(QStringLiteral("You can only import from an KELVA Morvex main database."), vbOKOnly);
            return;
        }
        // Choosing the current year's file is refused. The first refusal since loading also clears
        // Check1 and rebinds the boxes to the current file if it exists; later refusals only show
        // the message.
        if (chosen == g().ProgramFolder + QStringLiteral("/backup/") + dia.FileTitle) {
            seam().MsgBox(QStringLiteral("You cannot import the current year tablist"), vbOKOnly);
            if (platform::checkValue(Check1) == 1) {
                platform::setCheckValue(Check1, 0);
                if (QFileInfo::exists(tagListPath())) {
                    BindNames(tagListPath(), kNames);
                    listSource_ = tagListPath();
                }
            }
            return;
        }
        repaint();
        failure = QStringLiteral("Error Opening ") + chosen;
        if (!QFileInfo::exists(tagListPath()))
            g().AuxDb = createTagListFile(true);
        // The chosen path differs from tagListPath(), so BindNames opens it read-only.
        BindNames(chosen, QStringLiteral("Select distinct(tagname) from taglist group by tagname"));
        Combo1->setEnabled(true);
        // From here on, Apply_List checks names against, and reads codes from, the prior year's
        // file.
        listSource_ = chosen;
    } catch (...) {
        const dao::Error e = dao::trapped();
        if (!failure.isEmpty())
            seam().MsgBox(failure, vbOKOnly);
        seam().MsgBox(e.description, vbOKOnly);
        // folder holds the directory that was current before the dialog opened; it is restored on
        // failure.
        if (!folder.isEmpty())
            QDir::setCurrent(folder);
        return;
    }
    seam().MsgBox(QStringLiteral("List(s) loaded"), vbOKOnly);
    btn(11)->setEnabled(true);
}

// The rows of the name are deleted from the current file only. Data1 is then refreshed from
// whatever file it is bound to, and Apply is disabled when no names are left.
void frmListSave::Delete_List()
{
    try {
        if (Combo2->currentText().isEmpty()) {
            seam().MsgBox(QStringLiteral("Enter a list to delete. "), vbOKOnly);
            platform::SetFocus(Combo2);
            return;
        }
        platform::BusyCursor busy;
        const QString n = listName(Combo2->currentText());
        // The name is checked in the file it is deleted from, whatever lists the boxes show.
        bool listed = false;
        if (QFileInfo::exists(tagListPath())) {
            dao::Database lists = dao::OpenDatabase(tagListPath(), g().DbConnect);
            listed = !lists.scalar(QStringLiteral("Select tagname from taglist where tagname = ?"), {n}).isNull();
            if (listed) {
                lists.Execute(QStringLiteral("delete from taglist where tagname = ?"), {n});
                Data1.Refresh();
                const int left = ShowNames();
                seam().MsgBox(QStringLiteral("List deleted."), vbOKOnly);
                if (left == 0)
                    btn(11)->setEnabled(false);
            }
        }
        if (!listed) {
            seam().MsgBox(QStringLiteral("Invalid list entered"), vbOKOnly);
            platform::SetFocus(Combo2);
        }
        // With no names left, the boxes, Delete and Load Current are disabled and the data
        // controls unbound. Load Prior Year and Save stay available.
        if (Combo1->count() == 0) {
            for (QWidget* w : std::initializer_list<QWidget*>{Combo1, Combo2, btn(4), btn(10)})
                w->setEnabled(false);
            ReleaseData();
            QDir::setCurrent(g().ProgramFolder);
        }
    } catch (...) {
        // The step's text says it; a fault of another kind is written to the standard error.
        dao::trapped();
        seam().MsgBox(QStringLiteral("An error occurred in delete attempt.  Please call support at ") + supportPhone(),
                      vbOKOnly);
    }
}
