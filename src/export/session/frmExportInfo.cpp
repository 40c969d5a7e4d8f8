#include "export/session/frmExportInfo.h"

#include "app/globals.h"
#include "export/ExprtInd.h"
#include "export/predefined/writers.h"
#include "export/maininputs.h"
#include "export/rules/exportquery.h"
#include "export/rules/exportrules.h"
#include "platform/files/filegate.h"
#include "export/session/tableexport.h"
#include "export/session/tablefields.h"
#include "export/windowbuttons.h"
#include "main/frmMain.h"
#include "platform/controls/twips.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/LongRun.h"
#include "platform/forms/controls.h"
#include "platform/forms/guarded.h"
#include "platform/seam/Seam.h"

#include <QButtonGroup>
#include <QFileInfo>

#include <optional>

using platform::newControl;

namespace {

const QString kAllFilter =
    QStringLiteral("Excel 4.0 (*.xls)|*.xls|Access (*.mdb)|*.mdb|Comma Delimited Text (*.csv)|*.csv");
const QString kCsvFilter = QStringLiteral("Comma Delimited Text (*.csv)|*.csv");
const QString kNote = QStringLiteral(
    "\n\nKELVA Morvex provides several export file formats: Excel (.XLS), ASCII Comma Delimited (.CSV), and Access "
    "(.MDB). For Excel speadsheets use .XLS or .CSV formats.");
constexpr int kHelpContext = 130;

// The connect text that points the table-export data source at the main database.
const QString kAccess = QStringLiteral("Access");

// How the table formats reach the chosen file, and the template copied onto it.
struct TableTarget {
    QString connect, databaseName, table, templateName;
};

// A dBASE table is the chosen file itself: its folder and its name without the extension, whatever dots the
// name holds. The sheets are named by the title up to its first "."; without one the name is no table's.
TableTarget tableTarget(exportrules::FileType type, const exportrules::Target& t)
{
    const qsizetype dot = t.title.indexOf(QLatin1Char('.'));
    if (type != exportrules::FileType::Mdb && dot < 0)
        throw dao::Error(5, QStringLiteral("Invalid procedure call or argument"));
    const QString name = t.title.left(dot);
    switch (type) {
    case exportrules::FileType::Dbf:
        return {QStringLiteral("dBASE III;"), QFileInfo(t.path).absolutePath(), QFileInfo(t.path).completeBaseName(),
                QStringLiteral("export.dbf")};
    case exportrules::FileType::Xls:
        return {QStringLiteral("Excel 4.0;"), t.path, name + QLatin1Char('$'), QStringLiteral("export.xls")};
    case exportrules::FileType::Wk1:
        return {QStringLiteral("Lotus WK1;"), t.path, name + QLatin1Char(':'), QStringLiteral("export.wk1")};
    default:
        return {kAccess, t.path, QStringLiteral("export"), QStringLiteral("export.mdb")};
    }
}

// A schedule or frequency name as a column name; an empty or Null one names no column.
QString columnName(const dao::Variant& name)
{
    const QString text = name.toString();
    if (text.isEmpty())
        throw dao::Error(3125, QStringLiteral("'' is not a valid name. Make sure that it does not include invalid "
                                              "characters or punctuation and that it is not too long."));
    return dao::quoteIdentifier(text);
}

}  // namespace

frmExportInfo::frmExportInfo()
{
    setObjectName(QStringLiteral("frmExportInfo"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setCaption(QStringLiteral("Data Export"));
    platform::useDesignFont(this);
    setFixedSize(platform::tw(6300), platform::tw(5220));

    Frame1 = newControl<QGroupBox>(this, "Frame1", 120, 60, 6060, 1560, QStringLiteral("Note"));
    Label1.add(0, newControl<QLabel>(Frame1, "Label1", 120, 120, 5820, 1380));
    Label1(0)->setWordWrap(true);
    Label1(0)->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    Frame2 = newControl<QGroupBox>(this, "Frame2", 120, 1680, 6060, 960, QStringLiteral("Codes (Rows)"));
    Option1.add(
        0, newControl<QRadioButton>(Frame2, "Option1", 240, 300, 5580, 255, QStringLiteral("Export all CPT codes")));
    Option1.add(
        1, newControl<QRadioButton>(Frame2, "Option1", 240, 600, 5580, 255, QStringLiteral("Export tagged CPT codes")));

    Frame3 = newControl<QGroupBox>(this, "Frame3", 120, 2700, 6060, 1800, QStringLiteral("Columns (Fields)"));
    Option2.add(
        0, newControl<QRadioButton>(Frame3, "Option2", 240, 300, 5580, 255, QStringLiteral("Export all columns ")));
    Frame4 = newControl<QGroupBox>(Frame3, "Frame4", 120, 600, 5820, 600);
    Option2.add(1, newControl<QRadioButton>(Frame4, "Option2", 120, 180, 5580, 255,
                                            QStringLiteral("Export displayed columns on main KELVA screen (default)")));
    Option2.add(2, newControl<QRadioButton>(Frame3, "Option2", 240, 1320, 5580, 255,
                                            QStringLiteral("Predefined columns options")));
    // The column choice spans two frames: one group keeps it a single choice.
    auto* columns = new QButtonGroup(this);
    for (auto [i, option] : Option2)
        columns->addButton(option, i);

    Command1.add(0, newControl<QPushButton>(this, "Command1", 120, 4620, 1215, 420, QStringLiteral("Help")));
    Command1.add(1, newControl<QPushButton>(this, "Command1", 3600, 4620, 1215, 420, QStringLiteral("Cancel")));
    Command1.add(2, newControl<QPushButton>(this, "Command1", 4920, 4620, 1215, 420, QStringLiteral("Continue")));

    data1_.setConnect(QStringLiteral("Access 2000;"));
    wire();
}

void frmExportInfo::wire()
{
    platform::onClick(Command1, [this](int Index) { Command1_Click(Index); });
    for (auto [i, option] : Option2)
        platform::onClick(option, [this, i = i] { Option2_Click(i); });
}

platform::DataControl& frmExportInfo::Data(int Index)
{
    if (Index != 1)
        throw dao::Error(340, QStringLiteral("Control array element '%1' doesn't exist").arg(Index));
    return data1_;
}

void frmExportInfo::Form_Load()
{
    Label1(0)->setText(kNote);
    platform::setOptionValue(Option1(0), true);
    platform::setOptionValue(Option2(1), true);
    PointDataAtMainDb();
}

void frmExportInfo::Form_QueryUnload(int& Cancel, int)
{
    // The writers let window events in: the window stays until its export ends.
    if (running_)
        Cancel = 1;
}

void frmExportInfo::Command1_Click(int Index)
{
    if (running_)
        return;
    windowbuttons::click(*this, Index, kHelpContext, [this] { Continue(); });
}

void frmExportInfo::Option2_Click(int Index)
{
    if (Index != 2 || running_ || !Option2(2)->isChecked())
        return;
    if (!platform::FormRegistry::hasName(QStringLiteral("frmPredefinedExport")))
        return;
    Hide();
    if (platform::Form* predefined = forms().getByName(QStringLiteral("frmPredefinedExport")))
        predefined->Show(vbModal);
}

void frmExportInfo::setRunning(bool running)
{
    running_ = running;
    for (auto [i, button] : Command1)
        button->setEnabled(!running);
}

void frmExportInfo::PointDataAtMainDb()
{
    data1_.setConnect(kAccess);
    data1_.setDatabaseName(programPath(QStringLiteral("kelva.mdb")));
    data1_.setRecordSource(QString());
}

void frmExportInfo::ReadSessionRow()
{
    frmMain& main = forms().get<frmMain>();
    const dao::Variant sestab = main.Data3.Recordset().Fields(QStringLiteral("SESTAB")).Value();
    dao::Recordset row = g().MainDb.OpenRecordset(QStringLiteral("SELECT * FROM sessions WHERE sestab = ?"), {sestab});
    names_ = {};
    if (row.EOF())
        return;
    for (int i = 0; i < 5; ++i) {
        names_[std::size_t(i)] = row.Fields(QStringLiteral("S%1NAME").arg(i + 1)).Value();
        names_[std::size_t(5 + i)] = row.Fields(QStringLiteral("F%1NAME").arg(i + 1)).Value();
    }
    row.Close();
}

void frmExportInfo::Continue()
{
    struct Stopped {
        frmExportInfo* w;
        ~Stopped()
        {
            platform::cleanUp([this] { w->setRunning(false); });
        }
    } stopped{this};

    // A failure from the first step on is the run's to tell; the folder current now comes back unless the run
    // gets as far as its target.
    platform::LongRun run;
    // Declared before the failure path: what the data control still holds is written out there, and only then
    // is the unfinished file taken away.
    std::optional<filegate::Writer> staged;
    try {
        run.step(exportrules::kNoExport);
        setRunning(true);
        const QString programFolder = g().ProgramFolder;
        const exportrules::Parms parms = exportrules::readParms(g().MainDb);
        ReadSessionRow();
        const QString folder = exportrules::proposedFolder(parms.exportPath, programFolder);
        if (exportquery::refuseUntagged(exportquery::current(Option1(1)->isChecked())))
            return;
        // From here it ends in the program folder, whichever way out it takes.
        run.setFolder(programFolder);
        const exportrules::Target target = exportrules::chooseTarget(
            Option2(1)->isChecked() ? kCsvFilter : kAllFilter, folder, exportrules::proposedName(parms.exportCnt));
        if (exportrules::refused(target.title)) {
            exportrules::showRefused();
            return;
        }
        run.step(exportrules::kCreatingFile);
        run.raiseCursor();
        // The new file is written beside the chosen one and takes its place only when complete.
        staged.emplace(target.path);
        if (!ExportTarget(target, staged->path(), run))
            return;
        const bool access = exportrules::fileType(target.path) == exportrules::FileType::Mdb;
        const bool named = FinishFile(*staged, access);
        exportrules::advanceCount(g().MainDb, parms.exportCnt);
        running_ = false;
        CommonEnd(run, named);
    } catch (...) {
        const dao::Error e = dao::trapped();
        Failure(run, e, staged ? &*staged : nullptr);
    }
}

// Writes the chosen file at `path`; false when the export ended on the failure path without an error of its
// own.
bool frmExportInfo::ExportTarget(const exportrules::Target& target, const QString& path, platform::LongRun& run)
{
    switch (exportrules::fileType(target.path)) {
    case exportrules::FileType::Csv:
        ExportCsv(path, run);
        return true;
    case exportrules::FileType::Dbf:
    case exportrules::FileType::Xls:
    case exportrules::FileType::Wk1:
    case exportrules::FileType::Mdb:
        return ExportTable(target, path, run);
    default:
        // No writer for this type: nothing was written. Every type above is written whichever filter was shown.
        run.lowerCursor();
        Failure(run, exportrules::unwrittenType(target.path, kAllFilter));
        return false;
    }
}

void frmExportInfo::ExportCsv(const QString& path, platform::LongRun& run)
{
    const db::FeeQuery query =
        exportquery::build(exportquery::current(Option1(1)->isChecked()), exportquery::Form::Session);
    feeSql_ = query.sql;
    feeParams_ = query.params;
    if (Option2(1)->isChecked()) {
        ExportDisplayedColumns(path, run);
    } else {
        run.step(exportrules::kWritingText);
        WriteAllColumns(path, run);
    }
}

// The table formats: the template copied onto the target, its table attached and one record appended per row.
// False when the user kept an existing Access file.
bool frmExportInfo::ExportTable(const exportrules::Target& target, const QString& path, platform::LongRun& run)
{
    const exportrules::FileType type = exportrules::fileType(target.path);
    const bool access = type == exportrules::FileType::Mdb;
    const TableTarget t = tableTarget(type, {path, target.title});
    if (access && QFileInfo::exists(target.path) && seam().MsgBox(exportrules::kOverwriteAccess, vbYesNo) == vbNo) {
        run.lowerCursor();
        seam().MsgBox(exportrules::kNoExport, vbOKOnly);
        run.returnToFolder();
        return false;
    }
    filegate::copyTemplate(programPath(t.templateName), path);

    // The messages name the chosen file, not the one being written beside it.
    const TableTarget shown = tableTarget(type, target);
    run.step(QStringLiteral("Error attaching to output database\r\nDB:") + shown.databaseName +
             QStringLiteral(" RecordSource:") + shown.table + QStringLiteral(" DBTYPE:") + t.connect);
    data1_.setConnect(t.connect);
    data1_.setDatabaseName(t.databaseName);
    data1_.setRecordSource(t.table);
    data1_.Refresh();

    run.step(exportrules::kExportingData);
    // Whatever the column choice, the rows are the fee query's, in the template's columns.
    const db::FeeQuery query =
        exportquery::build(exportquery::current(Option1(1)->isChecked()), exportquery::Form::Session);
    feeSql_ = query.sql;
    feeParams_ = query.params;
    WriteTableRows(access, type == exportrules::FileType::Dbf, run);
    return true;
}

void frmExportInfo::WriteTableRows(bool access, bool dbase, platform::LongRun& run)
{
    const bool opps = forms().get<frmMain>().showsView(views::KelvaOpps);
    ExprtInd& progress = ShowProgress(run);
    dao::Recordset rows = g().MainDb.OpenRecordset(feeSql_, feeParams_);
    tableexport::appendRows(rows, data1_.Database(), data1_.Recordset(), {access, dbase, opps}, &progress);
    rows.Close();
}

// Releases the target from the table-export data source; a driver's file is written out then.
bool frmExportInfo::RenameScheduleColumns(const QString& path)
{
    try {
        dao::Database file = dao::OpenDatabase(path, g().DbConnect);
        dao::TableDef def = file.tableDef(QStringLiteral("export"));
        def.name = QStringLiteral("exportF");
        def.indexes.clear();
        file.CreateTable(def);
        file.Execute(QStringLiteral("INSERT INTO exportF SELECT export.* FROM export"));
        for (const char* group : {"S", "Freq"}) {
            const bool schedules = group[0] == 'S' && group[1] == 0;
            const QString old = QString::fromLatin1(group) + QStringLiteral("%1_1");
            for (int n = 1; n <= 5; ++n)
                file.Execute(QStringLiteral("ALTER TABLE exportF ADD COLUMN %1 REAL")
                                 .arg(columnName(names_[std::size_t((schedules ? 0 : 5) + n - 1)])));
            for (int n = 1; n <= 5; ++n)
                file.Execute(QStringLiteral("UPDATE exportF SET %1 = %2")
                                 .arg(columnName(names_[std::size_t((schedules ? 0 : 5) + n - 1)]), old.arg(n)));
            for (int n = 1; n <= 5; ++n)
                file.Execute(QStringLiteral("ALTER TABLE exportF DROP COLUMN ") + old.arg(n));
        }
        file.Execute(QStringLiteral("DROP TABLE export"));
        file.Close();
        return true;
    } catch (...) {
        const dao::Error e = dao::trapped();
        seam().MsgBox(e.description, vbOKOnly);
        seam().MsgBox(QStringLiteral("error creating export file"), vbOKOnly);
        return false;
    }
}

ExprtInd& frmExportInfo::ShowProgress(platform::LongRun& run)
{
    ExprtInd& progress = run.progressWindow<ExprtInd>();
    progress.Show();
    seam().DoEvents();
    return progress;
}

void frmExportInfo::WriteAllColumns(const QString& path, platform::LongRun& run)
{
    exportcsv::CsvFile file(path);
    ExprtInd& progress = ShowProgress(run);
    const bool opps = forms().get<frmMain>().showsView(views::KelvaOpps);
    {
        dao::Recordset rows = g().MainDb.OpenRecordset(feeSql_, feeParams_);
        sessioncsv::writeAllColumns(rows, file, names_, opps, &progress);
        progress.setPrg1Value(progress.prg1Max());
        seam().DoEvents();
        rows.Close();
    }
    file.close();
    run.returnToFolder();
    run.lowerCursor();
    run.closeProgress();
}

void frmExportInfo::ExportDisplayedColumns(const QString& path, platform::LongRun& run)
{
    exportcsv::CsvFile file(path);
    ExprtInd& progress = ShowProgress(run);
    const dao::Variant colvs = forms().get<frmMain>().Data3.Recordset().Fields(QStringLiteral("COLVS")).Value();
    {
        dao::Recordset rows = g().MainDb.OpenRecordset(feeSql_, feeParams_);
        sessioncsv::writeDisplayedColumns(rows, file, colvs, names_, &progress);
        progress.setPrg1Value(progress.prg1Max());
        seam().DoEvents();
        rows.Close();
    }
    file.close();
    run.lowerCursor();
    run.closeProgress();
}

// The written file released from the data control, its schedule columns named, and put in the chosen file's
// place. False when the naming failed: it has said so, and the file is abandoned (a file of the chosen name
// stays as it was).
bool frmExportInfo::FinishFile(filegate::Writer& staged, bool accessTarget)
{
    predefined::releaseDataControl(data1_);
    // The schedule names go on by the file's type, not by ".mdb" anywhere in its path.
    if (accessTarget && !RenameScheduleColumns(staged.path())) {
        staged.abandon();
        return false;
    }
    staged.commit();
    return true;
}

void frmExportInfo::CommonEnd(platform::LongRun& run, bool success)
{
    run.returnToFolder();
    PointDataAtMainDb();
    Unload();
    if (platform::Progress* progress = run.progress()) {
        progress->setValue(progress->maximum());
        seam().DoEvents();
    }
    run.lowerCursor();
    run.closeProgress();
    if (success)
        seam().MsgBox(exportrules::kSuccess, vbOKOnly);
}

// This export names the step before the error's own description.
void frmExportInfo::Failure(platform::LongRun& run, const dao::Error& e, filegate::Writer* staged)
{
    // What was appended before the failure is written out; a file that cannot take it keeps what it had.
    platform::resumeNext([this] { predefined::releaseDataControl(data1_); });
    PointDataAtMainDb();
    run.fail(staged ? staged->giveUp(e) : e, platform::LongRun::Order::StepFirst);
    run.returnToFolder();
}

KELVA_FORM_NAME(frmExportInfo)
