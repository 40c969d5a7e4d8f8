/*
 * Builds the predefined-columns export window and runs its export. The chosen codes (all or
 * tagged) of the main database are written in the chosen layout to an Excel 4.0 sheet, an Access
 * file or comma-delimited text, as the file's type picks. Continue reads the parameters, asks for
 * the target and writes into a staged file beside it. It then releases the data control, commits
 * the staged file, and only then advances the export count. The data control rests on the main
 * database; the failure path releases it and points it back there, and Cancel and a finished run
 * both return to the export info dialog.
 */
#include "export/predefined/frmPredefinedExport.h"

#include "app/globals.h"
#include "export/predefined/writers.h"
#include "export/maininputs.h"
#include "export/rules/exportquery.h"
#include "export/rules/exportrules.h"
#include "platform/files/filegate.h"
#include "export/session/frmExportInfo.h"
#include "main/frmMain.h"
#include "platform/controls/twips.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/controls.h"
#include "platform/forms/LongRun.h"
#include "platform/forms/guarded.h"
#include "platform/seam/Seam.h"

#include <optional>

using platform::newControl;

namespace {

const QString kFilter =
    QStringLiteral("Excel 4.0 (*.xls)|*.xls|Access (*.mdb)|*.mdb|Comma Delimited Text (*.csv)|*.csv");
const QString kCompleted = QStringLiteral("Export Completed");
const QString kTable = QStringLiteral("Predefined Export");

// The layouts' rows: the option, then its column list, 600 twips apart.
constexpr int kLayoutTop = 300;
constexpr int kLayoutStep = 600;

}  // namespace

frmPredefinedExport::frmPredefinedExport()
{
    setObjectName(QStringLiteral("frmPredefinedExport"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setCaption(QStringLiteral("Predefined Columns Data Exportation"));
    platform::useDesignFont(this);
    // With three layouts, for example, the fields frame is 300 + 3 × 600 + 60 = 2160 twips tall,
    // and the window adds 1140 above it for the codes frame and 600 below it for the buttons.
    const int frameHeight = kLayoutTop + predefined::kLayouts * kLayoutStep + 60;
    setFixedSize(platform::tw(7920), platform::tw(1140 + frameHeight + 600));

    Frame2 = newControl<QGroupBox>(this, "Frame2", 120, 60, 7680, 960, QStringLiteral("Codes (Rows)"));
    Option1.add(
        0, newControl<QRadioButton>(Frame2, "Option1", 240, 300, 6300, 255, QStringLiteral("Export all CPT codes")));
    Option1.add(
        1, newControl<QRadioButton>(Frame2, "Option1", 240, 600, 6300, 255, QStringLiteral("Export tagged CPT codes")));

    Frame1 = newControl<QGroupBox>(this, "Frame1", 120, 1080, 7680, frameHeight, QStringLiteral("Fields (Columns)"));
    for (int i = 0; i < predefined::kLayouts; ++i) {
        const predefined::Layout& l = predefined::layout(i);
        const int top = kLayoutTop + i * kLayoutStep;
        // Each layout gets one option and, 270 twips below it, its column list, in arrays keyed by
        // the layout's index; selectedLayout returns that index.
        Option2.add(i,
                    newControl<QRadioButton>(Frame1, "Option2", 240, top, 7200, 255, QString::fromLatin1(l.caption)));
        Label1.add(i, newControl<QLabel>(Frame1, "Label1", 540, top + 270, 7020, 255, QString::fromLatin1(l.label)));
    }

    // The buttons sit 120 twips below the bottom of the fields frame, which is 1080 + frameHeight.
    const int buttons = 1080 + frameHeight + 120;
    Command1.add(1, newControl<QPushButton>(this, "Command1", 5220, buttons, 1215, 420, QStringLiteral("Cancel")));
    Command1.add(2, newControl<QPushButton>(this, "Command1", 6540, buttons, 1215, 420, QStringLiteral("Continue")));

    // Form_Load replaces this connect string through PointDataAtMainDb.
    data1_.setConnect(QStringLiteral("Access 2000;"));
    wire();
}

void frmPredefinedExport::wire()
{
    platform::onClick(Command1, [this](int Index) { Command1_Click(Index); });
}

// Only element 1 of the Data array exists; any other index throws error 340.
platform::DataControl& frmPredefinedExport::Data(int Index)
{
    if (Index != 1)
        throw dao::Error(340, QStringLiteral("Control array element '%1' doesn't exist").arg(Index));
    return data1_;
}

int frmPredefinedExport::selectedLayout() const
{
    // Gives the index of the first checked layout option, or 0 when none is checked.
    for (auto [i, option] : Option2)
        if (option->isChecked())
            return i;
    return 0;
}

void frmPredefinedExport::Form_Load()
{
    // Takes the info dialog's all/tagged choice when that dialog is loaded, otherwise all codes;
    // the first layout is always preselected.
    frmExportInfo* dialog = forms().loadedOrNull<frmExportInfo>();
    const bool tagged = dialog && dialog->Option1(1)->isChecked();
    platform::setOptionValue(Option1(tagged ? 1 : 0), true);
    platform::setOptionValue(Option2(0), true);
    PointDataAtMainDb();
}

// At rest the data control names the main database, through the program's own connection to it.
void frmPredefinedExport::PointDataAtMainDb()
{
    data1_.setConnect(QStringLiteral("Access"));
    data1_.setRecordSource(QString());
    // With the main database closed, the control names kelva.mdb in the program folder instead.
    if (g().MainDb.isOpen())
        data1_.setDatabase(g().MainDb);
    else
        data1_.setDatabaseName(programPath(QStringLiteral("kelva.mdb")));
}

void frmPredefinedExport::Command1_Click(int Index)
{
    if (Index == 1)
        Cancel();
    else if (Index == 2)
        Continue();
}

void frmPredefinedExport::Cancel()
{
    // The tagged choice is read before Unload and handed back to the info dialog, along with its
    // Option2(0).
    const bool tagged = Option1(1)->isChecked();
    Unload();
    frmExportInfo& dialog = forms().get<frmExportInfo>();
    dialog.Show();
    platform::setOptionValue(dialog.Option2(0), true);
    platform::setOptionValue(dialog.Option1(tagged ? 1 : 0), true);
    dialog.Option1(tagged ? 1 : 0)->setFocus();
}

void frmPredefinedExport::Continue()
{
    // Gives back the folder current when "Continue" was pressed, whichever way the run ends.
    platform::LongRun run;
    // Outlives the failure path, which writes out what the data control still holds before the unfinished
    // file is taken away.
    std::optional<filegate::Writer> staged;
    try {
        // Each step names the stage that a failure from here on reports before the error's
        // description.
        run.step(exportrules::kNoExport);
        const exportrules::Parms parms = exportrules::readParms(g().MainDb);
        const QString folder = exportrules::proposedFolder(parms.exportPath, g().ProgramFolder);
        // When refuseUntagged holds, the run ends before any file is chosen or written.
        if (exportquery::refuseUntagged(exportquery::current(Option1(1)->isChecked())))
            return;
        const exportrules::Target target =
            exportrules::chooseTarget(kFilter, folder, exportrules::proposedName(parms.exportCnt));
        // A refused title ends the run with nothing written and the count unchanged.
        if (exportrules::refused(target.title)) {
            exportrules::showRefused();
            return;
        }
        run.step(exportrules::kCreatingFile);
        run.raiseCursor();
        // The new file is written beside the chosen one and takes its place only when complete.
        staged.emplace(target.path);
        // The writers get the staged path but the chosen title, so a worksheet takes the chosen
        // file's name.
        WriteTarget({staged->path(), target.title}, run);
        // Releasing comes before commit: a worksheet is written out only when the data control
        // lets it go, and the staged file must be complete before it replaces the target.
        ReleaseTarget();
        staged->commit();
        CommonEnd(run, parms.exportCnt);
    } catch (...) {
        // Whatever was thrown becomes a dao::Error for Failure, together with the staged writer
        // once one exists.
        const dao::Error e = dao::trapped();
        Failure(run, e, staged ? &*staged : nullptr);
    }
}

void frmPredefinedExport::WriteTarget(const exportrules::Target& target, platform::LongRun& run)
{
    switch (exportrules::fileType(target.path)) {
    case exportrules::FileType::Xls:
        WriteSheet(target);
        break;
    case exportrules::FileType::Mdb:
        WriteAccess(target.path);
        break;
    case exportrules::FileType::Csv:
        WriteCsv(target.path, run);
        break;
    default:
        // No writer for this type: nothing is written and the count stays.
        throw exportrules::unwrittenType(target.path, kFilter);
    }
}

namespace {

dao::Recordset sourceRows(bool tagged)
{
    const db::FeeQuery q = exportquery::build(exportquery::current(tagged), exportquery::Form::Predefined);
    return g().MainDb.OpenRecordset(q.sql, q.params);
}

}  // namespace

// A copy of the layout's template, one worksheet row appended per source row.
void frmPredefinedExport::WriteSheet(const exportrules::Target& target)
{
    const predefined::Layout& l = predefined::layout(selectedLayout());
    // The sheet is named by the title up to its first dot, so "fees.xls" gives the record source
    // "fees$". A title with no dot is error 5, raised before the template is copied.
    const qsizetype dot = target.title.indexOf(QLatin1Char('.'));
    if (dot < 0)
        throw dao::Error(5, QStringLiteral("Invalid procedure call or argument"));
    filegate::copyTemplate(programPath(QString::fromLatin1(l.templateName)), target.path);
    dao::Recordset rows = sourceRows(Option1(1)->isChecked());

    data1_.setConnect(QStringLiteral("Excel 4.0;"));
    data1_.setDatabaseName(target.path);
    data1_.setRecordSource(target.title.left(dot) + QLatin1Char('$'));
    data1_.Refresh();
    dao::Recordset& sheet = data1_.Recordset();
    // Rows go through the workbook's database into the sheet's source, matched to the columns the
    // sheet's recordset shows.
    predefined::appendRows(l, rows, data1_.Database(), sheet.source(), predefined::sheetColumns(l, sheet),
                           predefined::sheetValue);
    rows.Close();
}

predefined::SessionNames frmPredefinedExport::ReadSessionNames()
{
    predefined::SessionNames names;
    // The session is the current record of the main window's Data3; a SESTAB with no sessions row
    // is error 3021.
    const dao::Variant sestab = forms().get<frmMain>().Data3.Recordset().Fields(QStringLiteral("SESTAB")).Value();
    dao::Recordset row = g().MainDb.OpenRecordset(QStringLiteral("SELECT * FROM sessions WHERE sestab = ?"), {sestab});
    if (row.EOF())
        throw dao::Error(dao::errNoCurrentRecord, QStringLiteral("No current record."));
    // Names S1NAME to S5NAME fill slots 0 to 4 and F1NAME to F5NAME fill slots 5 to 9.
    for (int i = 0; i < 5; ++i) {
        names[std::size_t(i)] = row.Fields(QStringLiteral("S%1NAME").arg(i + 1)).Value();
        names[std::size_t(5 + i)] = row.Fields(QStringLiteral("F%1NAME").arg(i + 1)).Value();
    }
    row.Close();
    return names;
}

// A copy of export.mdb holding the table "Predefined Export" in place of export; the table is made and
// filled through the copy's own connection, which the data control shares.
void frmPredefinedExport::WriteAccess(const QString& path)
{
    const predefined::Layout& l = predefined::layout(selectedLayout());
    filegate::copyTemplate(programPath(QStringLiteral("export.mdb")), path);
    dao::Recordset rows = sourceRows(Option1(1)->isChecked());
    // Session names are read only for layouts that use them; any other layout gets an empty set.
    const predefined::SessionNames names = l.usesNames() ? ReadSessionNames() : predefined::SessionNames{};

    dao::Database copy = dao::OpenDatabase(path);
    // The table is made before the data control refreshes, so the control's recordset can list the
    // new table's columns.
    copy.Execute(predefined::createTable(l, names));
    data1_.setConnect(QStringLiteral("Access"));
    data1_.setDatabaseName(path);
    data1_.setRecordSource(kTable);
    data1_.Refresh();
    dao::Recordset& table = data1_.Recordset();
    QStringList columns;
    for (int i = 0; i < table.FieldCount(); ++i)
        columns << table.fieldName(i);
    // Rows are written through the copy's own connection, in the column order the data control
    // reports.
    predefined::appendRows(l, rows, copy, kTable, columns, predefined::tableValue);
    rows.Close();
    // The template's export table is dropped only after every row is written, so a failure before
    // this point leaves it in the file.
    copy.Execute(QStringLiteral("DROP TABLE export"));
}

void frmPredefinedExport::WriteCsv(const QString& path, platform::LongRun& run)
{
    // The step is set before the file is opened, so any failure while writing is reported under
    // it.
    run.step(exportrules::kWritingText);
    const predefined::Layout& l = predefined::layout(selectedLayout());
    predefined::TextFile file(path);
    dao::Recordset rows = sourceRows(Option1(1)->isChecked());
    const predefined::SessionNames names = l.usesNames() ? ReadSessionNames() : predefined::SessionNames{};
    predefined::writeCsv(l, names, rows, file);
    rows.Close();
    file.close();
}

// Releases the target from the data control; a worksheet is written out then.
void frmPredefinedExport::ReleaseTarget()
{
    predefined::releaseDataControl(data1_);
}

void frmPredefinedExport::CommonEnd(platform::LongRun& run, qint64 exportCnt)
{
    // The count advances only after the file has taken its place, so a failed or refused run
    // leaves it unchanged.
    exportrules::advanceCount(g().MainDb, exportCnt);
    run.lowerCursor();
    run.returnToFolder();
    seam().MsgBox(kCompleted, vbOKOnly);
    Unload();
    // Option2(0) is reselected only when the info dialog is still loaded.
    if (frmExportInfo* dialog = forms().loadedOrNull<frmExportInfo>())
        platform::setOptionValue(dialog->Option2(0), true);
}

// This export names the step before the error's own description.
void frmPredefinedExport::Failure(platform::LongRun& run, const dao::Error& e, filegate::Writer* staged)
{
    // What was appended before the failure is written out; a file that cannot take it keeps what it had.
    platform::resumeNext([this] { ReleaseTarget(); });
    // Puts the data control back on the main database for the next run.
    PointDataAtMainDb();
    // With a staged writer, giveUp takes the unfinished file away and the error it returns is
    // reported; without one, the caught error is reported. Either way the step text comes first.
    run.fail(staged ? staged->giveUp(e) : e, platform::LongRun::Order::StepFirst);
    // The folder current at "Continue" is restored after the report.
    run.returnToFolder();
}

KELVA_FORM_NAME(frmPredefinedExport)
