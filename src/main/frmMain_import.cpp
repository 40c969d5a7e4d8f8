// frmMain: the user-column imports of the File menu and their comma-delimited readers.
#include "main/frmMain.h"

#include "app/buildinfo.h"
#include "app/globals.h"
#include "platform/files/filegate.h"
#include "platform/controls/BusyCursor.h"
#include "platform/seam/Seam.h"
#include "platform/forms/LongRun.h"
#include "platform/forms/guarded.h"
#include "platform/jet/xlscopy.h"
#include "userdata/frmTableSelect.h"
#include "userdata/importcsv.h"
#include "userdata/importlog.h"
#include "userdata/importrows.h"

#include <QDir>
#include <QFileInfo>
#include <optional>

using platform::SetBusyCursor;
using userimport::Member;
using userimport::releaseSource;

namespace {

// The line of the comma-delimited file the failure being handled (called inside its catch) is at, if any.
std::optional<int> csvLineOfFailure() noexcept
{
    try {
        throw;
    } catch (const userimport::CsvLineError& line) {  // narrow: the line is the log's
        return line.line;
    } catch (...) {
        return std::nullopt;
    }
}

// The frequency import's error report: open from the start of an import to its end.
userimport::ImportLog& importLog()
{
    static userimport::ImportLog log;
    return log;
}

void runCsvReader(frmMain& w, Member member)
{
    const bool schedules = member == Member::Schedules;
    // The reader's own hourglass, lowered on its two ways out below. Errors of the lines are passed up to the
    // calling import with nothing changed, and the cursor still raised: the import lowers it.
    SetBusyCursor(11);
    const userimport::CsvOutcome outcome =
        userimport::importCsv(member, w.dia.FileName, g().MainDb, g().CurSesTab, [schedules] {
            if (schedules) {
                seam().SetMousePointer(vbHourglass);
                seam().DoEvents();
            }
        });
    if (outcome == userimport::CsvOutcome::Refused) {
        if (schedules) {
            seam().MsgBox(QStringLiteral("Importing Problem.  If problem persists call tech support at ") +
                          supportPhone());
            SetBusyCursor(0);
        } else {
            SetBusyCursor(0);
            seam().MsgBox(QStringLiteral("Importing Error.  If problem persists call tech support at ") +
                          supportPhone());
            importLog().close();
        }
        return;
    }
    seam().MsgBox(schedules ? QStringLiteral("File imported successfully")
                            : QStringLiteral("File imported successfully\r\n"));
    SetBusyCursor(0);
}

const QString kScheduleIntro = QStringLiteral(
    "Note: Import Schedules is designed for importing user defined fees into user schedules S1 through S5 as an "
    "alternative to entering the information by hand on the main screen.  A valid code must exist in the KELVA "
    "Morvex program in order for the schedule data to be imported.  Please see the help file for more information.");
const QString kFrequencyIntro = QStringLiteral(
    "Note: Import Schedules is designed for importing user defined frequencies into frequency 1 through frequency 5 "
    "as an alternative to entering the information by hand on the main screen.  A valid code must exist in the "
    "KELVA Morvex program in order for the schedule data to be imported.  Please see the help file for more "
    "information.");

// One user-column import, from the introduction to the closing message. Every way out leaves the program
// folder current, but a comma-delimited or workbook import of schedules, which returns to the folder current
// at its start. A failure after the file is chosen changes nothing and is shown with the step it stopped at
// (a cancelled file dialog, and a chooser closed without a button, end without a message).
void runUserImport(frmMain& w, Member member)
{
    const bool schedules = member == Member::Schedules;
    QString programFolder;
    QString returnFolder;
    userimport::ImportLog* importing = nullptr;
    try {
        programFolder = g().ProgramFolder;
        returnFolder = schedules ? QDir::currentPath() : programFolder;
        importing = &importLog();
        if (!schedules)
            importing->start(programPath(QStringLiteral("ImportErr.log")), seam().Now());
    } catch (...) {
        const dao::Error e = dao::trapped();
        seam().MsgBox(e.description);
        return;
    }
    userimport::ImportLog& log = *importing;
    struct CloseLog {
        userimport::ImportLog& log;
        ~CloseLog()
        {
            platform::cleanUp([this] { log.close(); });
        }
    } closeLog{log};

    if (seam().MsgBox(schedules ? kScheduleIntro : kFrequencyIntro, vbOKCancel,
                      schedules ? QStringLiteral("Import Schedules") : QStringLiteral("Import Frequencies")) ==
        vbCancel)
        return;

    auto csvReader = [&] {
        if (schedules)
            w.ImportUserSchedulesCsv();
        else
            w.ImportUserFrequenciesCsv();
    };
    // Every way out gives back the program folder, unless a comma-delimited or workbook read says otherwise.
    platform::LongRun run(programFolder);
    userimport::RowProgress progress;
    progress.recordLine = [&log](int record) { log.recordLine(record); };
    bool silent = false;
    try {
        run.step(QStringLiteral("No file Imported"));
        w.dia.CancelError = true;
        w.dia.Flags = 0x1004;
        w.dia.DialogTitle = QStringLiteral("Select the file to import from.");
        w.dia.Filter =
            QStringLiteral("Excel 4.0 (*.xls)|*.xls|Access (*.mdb)|*.mdb|Comma Delimited Text (*.csv)|*.csv");
        w.dia.FilterIndex = 1;
        w.dia.FileName = QString();
        w.dia.InitDir = programFolder;
        w.dia.ShowOpen();

        const QString path = w.dia.FileName;
        const QString name = QFileInfo(path).fileName();
        if (name.toUpper() == QLatin1String("KELVA.MDB")) {
            seam().MsgBox(QStringLiteral("You can not import from the KELVA Morvex main database."));
            return;
        }
        w.update();
        if (name.contains(QLatin1Char(' '))) {
            seam().MsgBox(
                QStringLiteral("The name of the file you have selected cannot contain blanks. Rename your "
                               "file\r\nand try again.  See Help-Importing for additional information."));
            return;
        }
        if (!schedules)
            log.fileName(path);

        const QString kind = path.right(3).toLower();
        if (kind == QLatin1String("csv")) {
            run.step(QStringLiteral("Error Reading Data from ") + path);
            csvReader();
            run.setFolder(returnFolder);
            return;
        }
        if (kind == QLatin1String("xls")) {
            // A copy beside the workbook stays there; a private one goes when the import ends, whichever way.
            run.step(QStringLiteral("Error Opening ") + path);
            const jet::WorkbookCopy copy = jet::saveWorkbookCopy(path);
            w.dia.FileName = copy.path();
            run.step(QStringLiteral("Error Reading Data from ") + path);
            csvReader();
            run.setFolder(returnFolder);
            // The reader has lowered its own cursor; the workbook read takes one more step down, which only
            // takes down an hourglass left standing before it (the count never goes below 0).
            SetBusyCursor(0);
            return;
        }

        // A dBASE table is its file's whole name without the extension, so fees.2004.dbf is read itself.
        QString connect, database, source;
        if (kind == QLatin1String("dbf")) {
            connect = QStringLiteral("dBASE III;");
            database = QFileInfo(path).absolutePath() + QLatin1Char('/');
            source = QFileInfo(name).completeBaseName();
        } else if (kind == QLatin1String("wk1")) {
            connect = QStringLiteral("Lotus WK1;");
            database = path;
            source = name.section(QLatin1Char('.'), 0, 0) + QLatin1Char(':');
        } else if (kind == QLatin1String("mdb")) {
            const QString chosen = frmTableSelect::Choose(path);
            if (chosen == QLatin1String("nothing")) {
                seam().MsgBox(QStringLiteral("Import Canceled.  Click Ok to return to main browser."));
                return;
            }
            if (chosen.isEmpty()) {
                silent = true;
                throw dao::Error(3078, QStringLiteral("No table was chosen."));
            }
            connect = QStringLiteral("Access");
            database = path;
            source = chosen;
        } else {
            throw dao::Error(0, QString());
        }

        run.returnToFolder();
        w.dia.InitDir = programFolder;
        run.step(QStringLiteral("Error Opening ") + path);
        w.Data4.setConnect(connect);
        w.Data4.setReadOnly(true);  // the clerk's file is only read
        w.Data4.setDatabaseName(database);
        w.Data4.setRecordSource(source);
        w.Data4.Refresh();
        run.raiseCursor();

        run.step(QStringLiteral("Error Reading Data from ") + path);
        const userimport::RowOutcome outcome =
            userimport::importRows(member, w.Data4.Recordset(), g().MainDb, g().CurSesTab, progress);
        if (outcome != userimport::RowOutcome::Imported) {
            seam().MsgBox(outcome == userimport::RowOutcome::NoCodeColumn
                              ? QString::fromLatin1(userimport::kNoCodeColumnText)
                              : userimport::noValueColumnText(member));
            releaseSource(w.Data4);
            run.lowerCursor();
            return;
        }
        releaseSource(w.Data4);
        run.lowerCursor();
        run.returnToFolder();
        seam().MsgBox(progress.recordLines > 0 ? QStringLiteral("File Imported Successfully.\r\nSome records were not "
                                                                "imported.  See log for details.")
                                               : QStringLiteral("File Imported Successfully"));
    } catch (...) {
        const dao::Error e = dao::trapped();
        run.returnToFolder();
        if (!schedules) {
            if (const std::optional<int> line = csvLineOfFailure())
                log.errorAtLine(e.description, *line);
            else
                log.errorLine(e.description, progress.record);
        }
        platform::resumeNext([&] { releaseSource(w.Data4); });
        if (run.cursorRaised())
            run.lowerCursor();
        else
            SetBusyCursor(0);  // the comma-delimited reader's, which the failure kept from lowering it
        if (silent || e.number == dao::errCancel)
            return;
        // The step and the error in one message; a refused file, its refusal alone.
        if (filegate::isRefusal(e))
            seam().MsgBox(e.description);
        else
            seam().MsgBox(e.description.isEmpty() ? run.stepText()
                                                  : run.stepText() + QStringLiteral("\r\n\r\n") + e.description);
    }
}

}  // namespace

void frmMain::ImportUserSchedules()
{
    runUserImport(*this, Member::Schedules);
}

void frmMain::ImportUserFrequencies()
{
    runUserImport(*this, Member::Frequencies);
}

void frmMain::ImportUserSchedulesCsv()
{
    runCsvReader(*this, Member::Schedules);
}

void frmMain::ImportUserFrequenciesCsv()
{
    runCsvReader(*this, Member::Frequencies);
}
