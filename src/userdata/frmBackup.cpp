#include "userdata/frmBackup.h"

#include "app/endprogram.h"
#include "app/globals.h"
#include "db/feequery.h"
#include "db/sessions.h"
#include "export/ExprtInd.h"
#include "platform/controls/BusyCursor.h"
#include "platform/controls/twips.h"
#include "platform/dao/FieldProperty.h"
#include "platform/files/filegate.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/InputBlock.h"
#include "platform/forms/LongRun.h"
#include "platform/forms/controls.h"
#include "platform/forms/guarded.h"
#include "platform/seam/Seam.h"
#include "userdata/backupset.h"
#include "userdata/restore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using platform::newControl;

namespace {

const QString kStageDirectory = QStringLiteral("Error creating backup directory.");
const QString kStageTables = QStringLiteral("Error creating backup tables.");
// The bar's margin beyond a session's codes: it stops short of full until the session is done.
constexpr int kBarMargin = 2000;
// The name under which a session's file joins the main database while its code rows are written.
const QString kAttachedFile = QStringLiteral("kelva_backup_file");

// A template's copy, writable whatever the template's own permissions.
void copyTemplate(const QString& from, const QString& to)
{
    if (!filegate::copyTemplateToNew(from, to))
        backupset::pathError(to);
}

void bindData(platform::DataControl& data, const QString& file, const QString& source)
{
    data.setConnect(backupset::kConnect);
    data.setDatabaseName(file);
    data.setRecordSource(source);
    data.Refresh();
}

// The TAG text fields of the table named exactly `table` take the zero-length text.
void allowZeroLengthTag(const QString& file, const QString& table)
{
    dao::Database db = dao::OpenDatabase(file, false, false, g().DbConnect);
    for (const QString& name : db.TableNames()) {
        if (name != table)
            continue;
        for (const dao::FieldDef& f : db.tableDef(name).fields)
            if (f.type == dao::FieldType::Text && f.name.toUpper() == QLatin1String("TAG"))
                dao::setAllowZeroLength(db, name, f.name, true);
        break;
    }
    db.Close();
}

// The restore's progress window: ExprtInd under "Restoring", its bar shown and its own line hidden.
class RestoreWindow final : public restore::RestoreProgress {
public:
    platform::Progress& openForSession() override
    {
        ExprtInd& progress = platform::forms().get<ExprtInd>();
        progress.prg1->show();
        progress.Label2->hide();
        progress.setCaption(QStringLiteral("Restoring"));
        progress.Label1->setText(QStringLiteral("Performing Restore"));
        progress.Show();
        progress.setPrg1Value(0);
        return progress;
    }
    platform::Progress* opened() override { return platform::forms().loadedOrNull<ExprtInd>(); }
    void close() override { platform::forms().unloadIfLoaded<ExprtInd>(); }
};

// The end of a committed restore: the window and the progress window close, the closing message, and the
// program ends.
void finishRestore(frmBackup& window, const restore::Outcome& outcome)
{
    {
        platform::InputBlock block;
        restore::releaseData(window.Data(1));
        window.Unload();
        if (ExprtInd* progress = platform::forms().loadedOrNull<ExprtInd>())
            progress->setPrg1Value(progress->prg1Max());
        seam().DoEvents();
        // As on a failure: an hourglass left standing before the restore.
        platform::SetBusyCursor(0);
        platform::forms().unloadIfLoaded<ExprtInd>();
    }
    seam().MsgBox(restore::completeMessage(outcome), vbOKOnly);
    EndProgram();
}

}  // namespace

frmBackup::frmBackup()
{
    setObjectName(QStringLiteral("frmBackup"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setCaption(QStringLiteral("Backup / Restore"));
    platform::useDesignFont(this);
    setFixedSize(platform::tw(5895), platform::tw(3240));

    Frame1 = newControl<QGroupBox>(this, "Frame1", 120, 120, 5655, 975, QStringLiteral("Backup"));
    Command1 = newControl<QPushButton>(Frame1, "Command1", 240, 360, 5175, 435, QStringLiteral("Create Backup File"));
    Frame2 = newControl<QGroupBox>(this, "Frame2", 120, 1200, 5655, 975, QStringLiteral("Restore"));
    Command2 = newControl<QPushButton>(Frame2, "Command2", 240, 360, 5175, 435, QStringLiteral("Restore "));
    Label1 = newControl<QLabel>(this, "Label1", 120, 2340, 4215, 780,
                                QStringLiteral("Note: This process make take several minutes.  Do not interrupt the "
                                               "process until completed"));
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Command4 = newControl<QPushButton>(this, "Command4", 4560, 2400, 1215, 435, QStringLiteral("Cancel"));

    for (auto& d : data_) {
        d = std::make_unique<platform::DataControl>(this);
        d->setConnect(QStringLiteral("Access 2000;"));
    }
    Data1.setConnect(QStringLiteral("Access 2000;"));
    wire();
}

frmBackup::~frmBackup() = default;

void frmBackup::wire()
{
    platform::onClick(Command1, [this] { Command1_Click(); });
    platform::onClick(Command2, [this] { Command2_Click(); });
    platform::onClick(Command4, [this] { Command4_Click(); });
}

void frmBackup::Form_QueryUnload(int& Cancel, int)
{
    // Its data controls are in use until the backup ends.
    if (running_)
        Cancel = 1;
}

void frmBackup::Command1_Click()
{
    if (running_)
        return;
    running_ = true;
    BackupSessions();
    running_ = false;
}

void frmBackup::Command2_Click()
{
    if (running_)
        return;
    running_ = true;
    restore::Outcome outcome;
    RestoreWindow progress;
    const bool restored = restore::RestoreSessions(Data(1), progress, outcome);
    running_ = false;
    if (restored)
        finishRestore(*this, outcome);
}

void frmBackup::Command4_Click()
{
    if (running_)
        return;
    Unload();
}

void frmBackup::MatchTagFieldSize(const QString& backupFile, const QString& table)
{
    (void)table;
    allowZeroLengthTag(programPath(QStringLiteral("kelva.mdb")), db::kModelTable);
    allowZeroLengthTag(backupFile, QStringLiteral("DATA0000BKP"));
}

void frmBackup::BackupSessions()
{
    // Ends in the program folder, whichever way out it takes.
    platform::LongRun run;
    QString newFolder;
    try {
        const QString folder = g().ProgramFolder;
        run.setFolder(folder);
        const QString backupFolder = QDir(folder).filePath(backupset::kFolder);
        newFolder = backupset::newSetFolder(backupFolder);
        run.step(kStageDirectory);
        PrepareFolder(backupFolder, newFolder);
        dao::Recordset sessions = g().MainDb.OpenRecordset(QStringLiteral("SELECT  * FROM sessions"));
        const QString allSessions = QDir(newFolder).filePath(backupset::kAllSessionsFile);
        copyTemplate(programPath(backupset::kAllSessionsFile), allSessions);
        bindData(Data(0), allSessions, backupset::kAllSessionsTable);
        for (; !sessions.EOF(); sessions.MoveNext()) {
            const db::SessionRow session(sessions);
            // "Default" owns the model table; compared with case, as the table name is stored.
            if (session.value(db::SessionRow::SESTAB).toString() != db::kModelTable) {
                run.step(kStageTables);
                BackupSession(session, newFolder, run);
            }
            if (platform::Progress* progress = run.progress())
                progress->setValue(progress->maximum());
        }
        sessions.Close();
        ReleaseData(1);
        ReleaseData(0);
        backupset::replaceSet(backupFolder, newFolder);
        running_ = false;
        Unload();
        if (platform::Progress* progress = run.progress())
            progress->setValue(progress->maximum());
        seam().DoEvents();
        run.closeProgress();
        seam().MsgBox(QStringLiteral("Backup complete"), vbOKOnly);
        // The backup raises no cursor of its own: this only takes down an hourglass left standing before it
        // (the count never goes below 0).
        platform::SetBusyCursor(0);
    } catch (...) {
        const dao::Error e = dao::trapped();
        run.fail(e);
        // As on the normal end: an hourglass left standing before the backup.
        platform::SetBusyCursor(0);
        ReleaseData(1);
        // The unfinished set goes; the previous one is in its place (put back when the move failed).
        ReleaseData(0);
        if (!newFolder.isEmpty())
            QDir(newFolder).removeRecursively();
    }
}

// The backup folder exists and holds an empty folder for the new set; a set an interrupted run left half-moved
// is complete again, and its leftovers are gone.
void frmBackup::PrepareFolder(const QString& backupFolder, const QString& newFolder)
{
    // An existing folder is no failure.
    platform::resumeNext([&] {
        if (!filegate::makeFolders(backupFolder))
            backupset::pathError(backupFolder);
    });
    backupset::recoverSet(backupFolder);
    if (!filegate::makeFolders(newFolder))
        backupset::pathError(newFolder);
}

void frmBackup::BackupSession(const db::SessionRow& session, const QString& newFolder, platform::LongRun& run)
{
    const QString sestab = session.get(db::SessionRow::SESTAB);
    const QString file = QDir(newFolder).filePath(backupset::sessionFileName(sestab));
    copyTemplate(programPath(backupset::kSessionTemplate), file);
    MatchTagFieldSize(file, sestab);

    ExprtInd& progress = run.progressWindow<ExprtInd>();
    progress.Label2->hide();
    progress.setCaption(QStringLiteral("Backup"));
    progress.Show();
    progress.setPrg1Value(0);
    seam().DoEvents();

    CopyCodeRows(session, file, progress);
    bindData(Data(1), file, backupset::kSessionTable);
    backupset::addSessionRecord(Data(1).Recordset(), session);
    backupset::addSessionRecord(Data(0).Recordset(), session);
}

// The session's code rows go into the file's Data0000Bkp in one statement, converted on the way, in the
// order of the row source; the file's column rules check them as they check a record of its own.
void frmBackup::CopyCodeRows(const db::SessionRow& session, const QString& file, ExprtInd& progress)
{
    dao::Database& db = g().MainDb;
    const QString table = session.get(db::SessionRow::SESTAB).trimmed();
    const qint64 count = db.scalar(QStringLiteral("SELECT count(*) FROM ") + dao::quoteIdentifier(table)).toLongLong();
    // The restore cannot read an empty Data0000Bkp.
    if (count == 0)
        throw dao::Error(dao::errNoCurrentRecord, QStringLiteral("No current record."));
    progress.setPrg1Max(double(count + kBarMargin));

    const db::FeeQuery query = db::backupFeeQuery(db::feeFactors(session), table);
    QStringList targets, values;
    for (const backupset::CodeColumn& c : backupset::codeColumns()) {
        targets << dao::quoteIdentifier(QString::fromLatin1(c.target));
        values << backupset::convertedSql(c.conversion, dao::quoteIdentifier(QString::fromLatin1(c.source)));
    }
    db.Execute(QStringLiteral("ATTACH DATABASE ? AS ") + kAttachedFile, {file});
    try {
        db.Execute(QStringLiteral("INSERT INTO %1.%2 (%3) SELECT %4 FROM (%5) ORDER BY CODEMOD")
                       .arg(kAttachedFile, backupset::kCodeTable, targets.join(QStringLiteral(", ")),
                            values.join(QStringLiteral(", ")), query.sql),
                   query.params);
    } catch (...) {
        platform::resumeNext([&] { db.Execute(QStringLiteral("DETACH DATABASE ") + kAttachedFile); });
        throw;
    }
    db.Execute(QStringLiteral("DETACH DATABASE ") + kAttachedFile);
    progress.setPrg1Value(double(count));
}

void frmBackup::ReleaseData(int Index)
{
    platform::DataControl& data = Data(Index);
    if (data.hasRecordset())
        data.Recordset().Close();
    data.setDatabaseName(QString());
    data.setRecordSource(QString());
}

KELVA_FORM_NAME(frmBackup)
