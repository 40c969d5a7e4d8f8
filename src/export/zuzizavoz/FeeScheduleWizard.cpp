/*
 * Runs two one-page wizards that export one of the current session's five user fee schedules: the
 * user picks a schedule by option, and "Next >>" runs the member that the wizard's row points at.
 * The Zuzizavoz path copies the program's elleg.xls to a staged file, opens its sheet through the
 * data control and inserts code, modifier and amount for each session row in one transaction. The
 * WLT path first names a text file in Prompt_File, which stages it and spends the export number;
 * Create_Table then reads the rows and writes fixed-width lines through wlt::writeLines. Both
 * paths commit the staged file only after a full write, and their messages name the step that
 * failed.
 */
#include "export/zuzizavoz/FeeScheduleWizard.h"

#include "app/globals.h"
#include "export/ExprtInd.h"
#include "export/rules/exportrules.h"
#include "export/predefined/writers.h"
#include "export/zuzizavoz/WltFeeLine.h"
#include "main/frmMain.h"
#include "platform/controls/twips.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/LongRun.h"
#include "platform/forms/controls.h"
#include "platform/forms/guarded.h"
#include "platform/seam/CommonDialog.h"
#include "platform/seam/Seam.h"

#include <optional>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using platform::newControl;

namespace {

// The twins differ only in window name, caption and the member that "Next >>" runs through
// row_.next.
const FeeScheduleWizardRow kZuzizavoz{"frmExportELIG", "Zuzizavoz Export Wizard", &FeeScheduleWizard::ExportSheet};
const FeeScheduleWizardRow kWlt{"frmExportWLT", "WLT Export Wizard", &FeeScheduleWizard::ExportWlt};

// The save dialogs' flags: the read-only box hidden, a Help button shown.
constexpr int kDialogFlags = 20;
const QString kSessionError = QStringLiteral("Error retrieving session information");
const QString kSheetRefused = QStringLiteral(
    "You can not select files: elleg.xls or any of the export template files (files begining with EXPORT.??"
    "?) "
    "as the export file.  Please pick another file name.");
const QString kSheetFilter = QStringLiteral("Excel 4.0 (*.xls)|*.xls");

// The schedule column of a key: "s3name" gives S3.
QString scheduleColumn(const QString& key)
{
    // The key's second character is its digit: "s3name" gives "3", so "S3". Keys come only from
    // scheduleKey, s1name..s5name, each with one digit.
    return QStringLiteral("S") + key.mid(1, 1);
}

}  // namespace

// row_ is a reference, so the row must outlive the window; both rows are file-level constants.
FeeScheduleWizard::FeeScheduleWizard(const FeeScheduleWizardRow& row) : row_(row)
{
    setObjectName(QString::fromLatin1(row.window));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setCaption(QString::fromLatin1(row.caption));
    platform::useDesignFont(this);
    setFixedSize(platform::tw(4800), platform::tw(3300));

    Label1 = newControl<QLabel>(this, "Label1", 240, 120, 4320, 255, QStringLiteral("Choose User Defined Schedule"));
    Frame1 = newControl<QGroupBox>(this, "Frame1", 120, 420, 4560, 2100);
    // Five options stacked 360 apart, option i standing for schedule i+1.
    for (int i = 0; i < 5; ++i)
        Option1.add(i, newControl<QRadioButton>(Frame1, "Option1", 240, 180 + i * 360, 4080, 285));
    Command1.add(0, newControl<QPushButton>(this, "Command1", 2100, 2700, 1215, 420, QStringLiteral("Cancel")));
    Command1.add(1, newControl<QPushButton>(this, "Command1", 3420, 2700, 1215, 420, QStringLiteral("Next >>")));
    // S1 is preselected, which matches scheduleKey's fallback.
    platform::setOptionValue(Option1(0), true);

    // Starts as an Access connection, to kelva.mdb once Form_Load names it; ExportSheet switches
    // it to Excel 4.0 on the staged sheet.
    data1_.setConnect(QStringLiteral("Access 2000;"));
    wire();
}

void FeeScheduleWizard::wire()
{
    platform::onClick(Command1, [this](int Index) { Command1_Click(Index); });
}

// Only index 1 exists; any other index throws error 340 with the control-array text.
platform::DataControl& FeeScheduleWizard::Data(int Index)
{
    if (Index != 1)
        throw dao::Error(340, QStringLiteral("Control array element '%1' doesn't exist").arg(Index));
    return data1_;
}

void FeeScheduleWizard::Form_Load()
{
    data1_.setDatabaseName(programPath(QStringLiteral("kelva.mdb")));
    // The result is not read here: on failure the message shows but the window stays loaded,
    // unlike Session_Change.
    ShowScheduleNames();
}

void FeeScheduleWizard::Session_Change()
{
    // The chosen option stays chosen: it names the schedule by its place. Options that cannot name the new
    // session's schedules would name the old one's: the window closes.
    if (!ShowScheduleNames())
        Unload();
}

bool FeeScheduleWizard::ShowScheduleNames()
{
    try {
        // A connection of its own: a run under way keeps the window's.
        dao::Database db = dao::OpenDatabase(programPath(QStringLiteral("kelva.mdb")), g().DbConnect);
        // The session is the one the main window's combo shows at this moment.
        const QString session = forms().get<frmMain>().Combo1->currentText();
        dao::Recordset rs = db.OpenRecordset(
            QStringLiteral("select s1name, s2name, s3name, s4name, s5name, sestab from sessions where session = ?"),
            {session});
        if (rs.EOF())
            throw dao::Error(dao::errNoCurrentRecord, QStringLiteral("No current record."));
        // Only the first five fields, s1name..s5name, are read. A Null name stops the loop after
        // the earlier options already show the new names, and false is returned.
        for (int i = 0; i < 5; ++i) {
            const dao::Variant name = rs.Fields(i).Value();
            if (name.isNull())
                throw dao::Error(dao::errInvalidUseOfNull, QStringLiteral("Invalid use of Null"));
            Option1(i)->setText(name.toString());
        }
        return true;
    } catch (...) {
        // The step's text says it; a fault of another kind is written to the standard error.
        dao::trapped();
        seam().MsgBox(kSessionError, vbOKOnly);
        return false;
    }
}

QString FeeScheduleWizard::scheduleKey() const
{
    // A checked option i gives "s(i+1)name", so the third option (index 2) gives "s3name"; with
    // none checked the key falls back to s1name.
    for (auto [i, option] : Option1)
        if (option->isChecked())
            return QStringLiteral("s%1name").arg(i + 1);
    return QStringLiteral("s1name");
}

void FeeScheduleWizard::Command1_Click(int Index)
{
    // row_.next is ExportSheet for frmExportELIG and ExportWlt for frmExportWLT.
    if (Index == 0)
        Unload();
    else if (Index == 1)
        (this->*row_.next)(scheduleKey());
}

// Every row of the session's table, tagged or not, in CODEMOD order, on the window's connection.
dao::Recordset FeeScheduleWizard::SourceRows()
{
    // Each call assigns a new connection to conn_, replacing the earlier one; the returned
    // recordset reads from this member.
    conn_ = dao::OpenDatabase(programPath(QStringLiteral("kelva.mdb")), g().DbConnect);
    // writeLines joins only neighbouring rows of one code, so this order decides which rows are
    // joined in the WLT file.
    return conn_.OpenRecordset(QStringLiteral("select cpt, \"mod\", s1, s2, s3, s4, s5 from ") +
                               dao::quoteIdentifier(g().CurSesTab.trimmed()) + QStringLiteral(" order by codemod"));
}

ExprtInd& FeeScheduleWizard::ShowProgress(platform::LongRun& run, qint64 rows)
{
    ExprtInd& progress = run.progressWindow<ExprtInd>();
    // Shown, with a DoEvents, before the maximum is set, so the window is drawn before the long
    // work starts.
    progress.Show();
    seam().DoEvents();
    // The maximum is the row count plus 1350, so for 200 rows the bar ends at 1550; each
    // successful run finishes by setting the bar to this maximum.
    progress.setPrg1Max(double(rows + 1350));
    return progress;
}

void FeeScheduleWizard::ReleaseSheet()
{
    // ExportSheet calls this before the staged sheet is committed and again in its failure path.
    predefined::releaseDataControl(data1_);
}

// ---- Zuzizavoz

void FeeScheduleWizard::ExportSheet(const QString& key)
{
    // Ends in the program folder, whichever way out it takes (named as the run starts).
    platform::LongRun run;
    // Outlives the failure path, which writes out what the data control holds before the unfinished sheet is
    // taken away.
    std::optional<filegate::Writer> staged;
    try {
        // Each run.step names the phase that follows; the failure message prints the latest one
        // together with the error.
        run.step(exportrules::kNoExport);
        const QString programFolder = g().ProgramFolder;
        run.setFolder(programFolder);
        const exportrules::Parms parms = exportrules::readParms(g().MainDb);
        platform::CommonDialog dia;
        // The proposed folder is used only when the saved export path is not "(Default)";
        // otherwise InitDir is left unset.
        if (parms.exportPath != QLatin1String("(Default)"))
            dia.InitDir = exportrules::proposedFolder(parms.exportPath, programFolder);

        dia.CancelError = true;
        dia.Filter = kSheetFilter;
        dia.FilterIndex = 1;
        // The name is "elleg" plus the suffix of the current export count; the count advances only
        // after a complete run.
        dia.FileName = QStringLiteral("elleg") + exportrules::countSuffix(parms.exportCnt);
        dia.DialogTitle = QStringLiteral("Zuzizavoz Export");
        dia.Flags = kDialogFlags;
        // With CancelError set, Cancel arrives as an error (Prompt_File catches it as errCancel);
        // here it falls to the handler below, which reports it under the kNoExport step.
        dia.ShowSave();
        const QString path = dia.FileName;
        const QString title = dia.FileTitle;
        // Refused names are the program's own elleg.xls in any case, and any title whose first six
        // letters are EXPORT, such as "Export2.xls". Nothing is staged yet when this returns.
        if (title.compare(QLatin1String("elleg.xls"), Qt::CaseInsensitive) == 0 ||
            title.left(6).toUpper() == QLatin1String("EXPORT")) {
            seam().MsgBox(kSheetRefused, vbOKOnly);
            return;
        }
        // From here a failure is reported under kCreatingFile. The writer may refuse the path
        // outright, and the handler shows such a refusal on its own.
        run.step(exportrules::kCreatingFile);
        // The new sheet is written beside the chosen one and takes its place only when complete.
        staged.emplace(path);
        run.raiseCursor();
        // Only an .xls target goes on; any other type gets the step text and the type's
        // description, and no template is copied.
        if (exportrules::fileType(path) != exportrules::FileType::Xls) {
            run.lowerCursor();
            seam().MsgBox(
                run.stepText() + QStringLiteral("- ") + exportrules::unwrittenType(path, kSheetFilter).description,
                vbOKOnly);
            return;
        }
        // The sheet is the title up to its first dot plus "$", so "my.fees.xls" gives "my$". A
        // title without a dot raises error 5.
        const qsizetype dot = title.indexOf(QLatin1Char('.'));
        if (dot < 0)
            throw dao::Error(5, QStringLiteral("Invalid procedure call or argument"));
        const QString sheet = title.left(dot) + QLatin1Char('$');
        // The template is copied onto the staged path, not the chosen one, so the chosen file
        // stays untouched until commit.
        filegate::copyTemplate(programPath(QStringLiteral("elleg.xls")), staged->path());

        run.step(QStringLiteral("Error attaching to output database\r\nDB:") + path + QStringLiteral(" RecordSource:") +
                 sheet + QStringLiteral(" DBTYPE:Excel 4.0;"));
        data1_.setConnect(QStringLiteral("Excel 4.0;"));
        data1_.setDatabaseName(staged->path());
        data1_.setRecordSource(sheet);
        data1_.Refresh();

        run.step(exportrules::kExportingData);
        seam().SetMousePointer(vbHourglass);
        run.step(QStringLiteral("Error writing excel File"));
        dao::Recordset rows = SourceRows();
        if (rows.EOF())
            throw dao::Error(dao::errNoCurrentRecord, QStringLiteral("No current record."));
        // The count is read with the cursor on the last row, and the walk then restarts at the
        // first. An empty table has already thrown, before any progress window opens.
        rows.MoveLast();
        const qint64 n = rows.RecordCount();
        rows.MoveFirst();
        ExprtInd& progress = ShowProgress(run, n);

        dao::Recordset& target = data1_.Recordset();
        QStringList names;
        // The sheet's own spellings of code, Mod and Allowed Amt are looked up by name and quoted,
        // so the insert matches the template's header.
        for (const QString& want : {QStringLiteral("code"), QStringLiteral("Mod"), QStringLiteral("Allowed Amt")})
            names << dao::quoteIdentifier(target.Fields(want).Name());
        const QString insert = QStringLiteral("INSERT INTO ") + dao::quoteIdentifier(target.source()) +
                               QStringLiteral(" (") + names.join(QStringLiteral(", ")) +
                               QStringLiteral(") VALUES (?, ?, ?)");
        // For example, key "s2name" reads the S2 column as the allowed amount.
        const QString amount = scheduleColumn(key);
        dao::Database out = data1_.Database();
        out.BeginTrans();
        try {
            for (; !rows.EOF(); rows.MoveNext()) {
                // The values go in as read, Null included: cpt, mod and the chosen schedule.
                out.Execute(insert, {rows.Fields(QStringLiteral("cpt")).Value(),
                                     rows.Fields(QStringLiteral("mod")).Value(), rows.Fields(amount).Value()});
                progress.setPrg1Value(progress.prg1Value() + 1);
            }
        } catch (...) {
            // The records saved before the failing one stay, where the failure left them; it is what is told.
            platform::resumeNext([&] { out.CommitTrans(); });
            throw;
        }
        out.CommitTrans();
        // The order matters: the data control lets go of the staged sheet, then the writer puts it
        // in the chosen file's place, then the export number is spent. A failure before the commit
        // therefore leaves the count unchanged.
        ReleaseSheet();
        staged->commit();
        exportrules::advanceCount(g().MainDb, parms.exportCnt);
        progress.setPrg1Value(progress.prg1Max());
        seam().DoEvents();
        rows.Close();
        run.returnToFolder();
        seam().SetMousePointer(vbDefault);
        run.lowerCursor();
        run.closeProgress();
        seam().MsgBox(exportrules::kSuccess, vbOKOnly);
        Unload();
    } catch (...) {
        const dao::Error e = dao::trapped();
        run.closeProgress();
        seam().SetMousePointer(vbDefault);
        run.lowerCursor();
        // The rows appended so far are written out, and no staged file is left while the user reads why.
        platform::resumeNext([this] { ReleaseSheet(); });
        // giveUp returns the error to show, given the trapped one; before anything is staged, the
        // trapped error is shown as it is.
        const dao::Error shown = staged ? staged->giveUp(e) : e;
        // This export names the step and the error in one message; a refused file is the whole answer.
        seam().MsgBox(
            filegate::isRefusal(e) ? e.description : run.stepText() + QStringLiteral("- ") + shown.description,
            vbOKOnly);
    }
}

// ---- WLT

void FeeScheduleWizard::ExportWlt(const QString& key)
{
    // Prompt_File returns 1 for Cancel or for a failure it already reported, and 0 once a file is
    // named; only 0 goes on.
    if (Prompt_File() != 1)
        Create_Table(key);
}

int FeeScheduleWizard::Prompt_File()
{
    try {
        platform::CommonDialog dia;
        dia.InitDir = g().ProgramFolder;
        dia.CancelError = true;
        dia.DialogTitle = QStringLiteral("Select the path to export to.");
        dia.Filter = QStringLiteral("Text (*.txt)|*.txt");
        dia.FilterIndex = 1;
        const exportrules::Parms parms = exportrules::readParms(g().MainDb);
        if (parms.exportPath != QLatin1String("(Default)"))
            exportFolder = exportrules::proposedFolder(parms.exportPath, g().ProgramFolder);
        const QString name = QStringLiteral("WLT") + exportrules::countSuffix(parms.exportCnt) + QStringLiteral(".txt");
        // The proposed name is WLT, the count suffix and ".txt", inside exportFolder.
        dia.FileName = exportrules::joinPath(exportFolder, name);
        dia.Flags = kDialogFlags;
        try {
            dia.ShowSave();
        } catch (const dao::Error& e) {  // narrow: the dialog's Cancel; every other failure is told below
            if (e.number != dao::errCancel)
                throw;
            // Cancel closes the window and spends no export number.
            Unload();
            return 1;
        }
        // One of the program's own files: the window stays open for another name, and the number is not spent.
        staged_ = std::make_unique<filegate::Writer>(dia.FileName);
        chosenPath = dia.FileName;
        // The number is spent when the file is named, before anything is written, so a later
        // failure in Create_Table does not give it back.
        exportrules::advanceCount(g().MainDb, parms.exportCnt);
        return 0;
    } catch (...) {
        const dao::Error e = dao::trapped();
        // Any writer already made is dropped, and the window stays open.
        staged_.reset();
        seam().MsgBox(filegate::isRefusal(e)
                          ? e.description
                          : QStringLiteral("Errors Occured during export attempt: ") + QString::number(e.number),
                      vbOKOnly);
        return 1;
    }
}

void FeeScheduleWizard::Create_Table(const QString& key)
{
    // Ends in the program folder, whichever way out it takes (named as the run starts).
    platform::LongRun run;
    // The new file is written beside the chosen one and takes its place only when complete.
    std::unique_ptr<filegate::Writer> staged = std::move(staged_);
    try {
        run.setFolder(g().ProgramFolder);
        // Closed as the trap is left, whichever way.
        QFile file;
        seam().SetMousePointer(vbHourglass);
        run.step(exportrules::kWritingText);
        dao::Recordset rs = SourceRows();
        if (!staged)
            staged = std::make_unique<filegate::Writer>(chosenPath);
        // The staged path is opened and truncated before the rows are checked, so an empty table
        // fails only after the staged file exists.
        file.setFileName(staged->path());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw dao::writeError(chosenPath, file);
        if (rs.EOF())
            throw dao::Error(dao::errNoCurrentRecord, QStringLiteral("No current record."));
        rs.MoveLast();
        const qint64 n = rs.RecordCount();
        rs.MoveFirst();
        ExprtInd& progress = ShowProgress(run, n);

        // All rows are read before any line is written, because a line may join a code with the
        // rows that follow it.
        std::vector<wlt::FeeRow> rows;
        rows.reserve(std::size_t(n));
        const QString amount = scheduleColumn(key);
        for (; !rs.EOF(); rs.MoveNext())
            rows.push_back({rs.Fields(QStringLiteral("cpt")).Value(), rs.Fields(QStringLiteral("mod")).Value(),
                            rs.Fields(amount).Value()});
        // The bar moves once per line, not once per row, so a joined code moves it only once for
        // its whole group.
        wlt::writeLines(rows, [&](const QByteArray& line) {
            if (file.write(line) != line.size())
                throw dao::writeError(chosenPath, file);
            progress.setPrg1Value(progress.prg1Value() + 1);
        });

        progress.setPrg1Value(progress.prg1Max());
        seam().DoEvents();
        rs.Close();
        // The flush is checked, then the file is closed and committed, so the staged file takes
        // the chosen name only after every byte reached it.
        if (!file.flush())
            throw dao::writeError(chosenPath, file);
        file.close();
        staged->commit();
        run.returnToFolder();
        seam().SetMousePointer(vbDefault);
        run.closeProgress();
        seam().MsgBox(exportrules::kSuccess, vbOKOnly);
        Unload();
    } catch (...) {
        const dao::Error e = dao::trapped();
        const dao::Error shown = staged ? staged->giveUp(e) : e;
        run.closeProgress();
        seam().SetMousePointer(vbDefault);
        // The step and the error are joined with " -> "; unlike the sheet export, a refusal is not
        // shown on its own.
        seam().MsgBox(run.stepText() + QStringLiteral(" -> ") + shown.description, vbOKOnly);
    }
}

// Each form binds its row: frmExportELIG to the sheet export, frmExportWLT to the text file.
frmExportELIG::frmExportELIG() : FeeScheduleWizard(kZuzizavoz) {}
frmExportWLT::frmExportWLT() : FeeScheduleWizard(kWlt) {}

KELVA_FORM_NAME(frmExportELIG)
KELVA_FORM_NAME(frmExportWLT)
