/*
 * A wizard, shaped by the WizardRow it is built with, that exports one code family of the main
 * database into a new Access file made from the export.mdb template. Three overlapping pages take
 * turns: the intro, the family choice and, for KELVA only, the fee type and percentage. Next leads
 * through them, Prompt_File gets the target name and reserves the export number, and Create_Table
 * runs under the shared run guard into a staged file that CommonEnd puts in place. The export
 * number advances only when a run completes.
 */
#include "export/national/NationalWizard.h"

#include "app/globals.h"
#include "db/families.h"
#include "export/ExprtInd.h"
#include "export/maininputs.h"
#include "export/national/runfailure.h"
#include "export/national/runguard.h"
#include "export/rules/exportrules.h"
#include "platform/controls/twips.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/controls.h"
#include "platform/seam/Seam.h"

#include <QFileInfo>

using platform::newControl;

namespace {

const QString kWarning = QStringLiteral(
    "Note: The National Export Wizard may take up to 10 minutes on a slower computer. Do not stop/kill this process "
    "once initiated. Doing so may corrupt your main kelva.mdb Access table and require a reinstallation.");
// Shown by Text1_KeyPress for any key other than a digit, '.', '-', backspace or Enter.
const QString kNotNumeric =
    QStringLiteral("The percentage increase/decrease amount must be numeric.  Please re-enter.");
const QString kOverwrite = QStringLiteral("File already exits.  Do you wish to overwrite this file?");
const QString kExportFailed = QStringLiteral("Error exporting to the path and filename selected");
const QString kPromptFailed = QStringLiteral("Errors Occured during export attempt: ");

constexpr int kHourglass = 11;

// The families offered, by option; the proposed file name begins with the prefix.
struct Family {
    int option;
    db::Family family;
    const char* prefix;
};
// Only options 0 to 3 are families; Frame4's options 6 and 7 pick the KELVA fee type. With LAB
// checked, the proposed name begins NATLAB, then the count suffix and .mdb.
constexpr Family kFamilies[] = {
    {0, db::Kelva, "NATKELVA"}, {1, db::Lab, "NATLAB"}, {2, db::Dme, "NATDME"}, {3, db::Jcd, "NATJCODE"}};

// Every page is a boxed frame at the same place, so the pages overlap and the wizard shows one at
// a time by hiding the others.
QFrame* page(QWidget* parent, const char* name, int height)
{
    auto* f = newControl<QFrame>(parent, QString::fromLatin1(name), 120, 120, 4455, height);
    f->setFrameShape(QFrame::Box);
    f->setFrameShadow(QFrame::Sunken);
    return f;
}

QLabel* label(QWidget* parent, const char* name, int left, int top, int width, int height, const QString& text,
              bool bold)
{
    auto* l = newControl<QLabel>(parent, QString::fromLatin1(name), left, top, width, height, text);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

}  // namespace

NationalWizard::NationalWizard(const WizardRow& r) : row(r)
{
    setObjectName(QString::fromLatin1(row.window));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setCaption(QString::fromLatin1(row.caption));
    platform::useDesignFont(this);
    setFixedSize(platform::tw(4680), platform::tw(3690));

    Frame3 = page(this, "Frame3", 3015);
    Label3 = label(Frame3, "Label3", 120, 180, 4215, 1020, QString::fromLatin1(row.introNote), true);
    Label2 = label(Frame3, "Label2", 120, 1320, 4215, 1500, kWarning, false);
    QPalette red = Label2->palette();
    red.setColor(QPalette::WindowText, QColor(192, 0, 0));
    Label2->setPalette(red);

    Frame1 = page(this, "Frame1", 2535);
    Label1 = label(Frame1, "Label1", 240, 240, 3975, 255, QStringLiteral("Choose a table for exporting."), true);
    const char* families[] = {"KELVA", "LAB", "DMEPOS", "JCODES"};
    for (int i = 0; i < 4; ++i)
        Option1.add(i, newControl<QRadioButton>(Frame1, "Option1", 600, 720 + 360 * i, 3000, 255,
                                                QString::fromLatin1(families[i])));

    Frame4 = page(this, "Frame4", 2535);
    Label4 = label(Frame4, "Label4", 240, 240, 3975, 255, QStringLiteral("Choose KELVA Information Type"), true);
    // Options 7 and 6 have Frame4 as parent, not Frame1, so Qt's auto-exclusive radio buttons let
    // a fee type and a family be checked together.
    Option1.add(7, newControl<QRadioButton>(Frame4, "Option1", 600, 720, 3600, 255,
                                            QStringLiteral("Non Facility Participating Fee")));
    Option1.add(6, newControl<QRadioButton>(Frame4, "Option1", 600, 1080, 3600, 255,
                                            QStringLiteral("Facility Participating Fee")));
    lbl.add(2, label(Frame4, "lbl", 240, 1680, 3135, 450,
                     QStringLiteral("Percentage increase / decrease of fees for export:"), false));
    Text1 = newControl<QLineEdit>(Frame4, "Text1", 3420, 1680, 615, 315);
    Text1->setMaxLength(4);
    QFont bold = Text1->font();
    bold.setBold(true);
    Text1->setFont(bold);
    lbl.add(3, label(Frame4, "lbl", 4095, 1710, 255, 255, QStringLiteral("%"), true));

    Command1.add(0, newControl<QPushButton>(this, "Command1", 1800, 3240, 855, 375, QStringLiteral("Cancel")));
    Command1.add(2, newControl<QPushButton>(this, "Command1", 2760, 3240, 855, 375, QStringLiteral("<< Back")));
    Command1.add(1, newControl<QPushButton>(this, "Command1", 3720, 3240, 855, 375, QStringLiteral("Next >>")));

    // The design state every load starts in.
    Frame1->hide();
    Frame4->hide();
    Option1(0)->setChecked(true);
    Option1(7)->setChecked(true);
    Command1(2)->setEnabled(false);
    wire();
}

void NationalWizard::wire()
{
    platform::onClick(Command1, [this](int Index) { Command1_Click(Index); });
    platform::onKeyPress(Text1, [this](int& KeyAscii) { Text1_KeyPress(KeyAscii); });
}

void NationalWizard::Form_QueryUnload(int& Cancel, int)
{
    // The run goes on using this window's controls and handles until its end.
    if (running_)
        Cancel = 1;
}

void NationalWizard::Command1_Click(int Index)
{
    switch (Index) {
    case 0:
        Unload();
        break;
    case 1:
        Next();
        break;
    case 2:
        Back();
        break;
    default:
        break;
    }
}

// The family code of the first checked option among 0 to 3, in kFamilies order; an empty string
// when none is checked.
QString NationalWizard::familyCode() const
{
    for (const Family& f : kFamilies)
        if (Option1(f.option)->isChecked())
            return QString::fromLatin1(db::family(f.family).code);
    return QString();
}

void NationalWizard::Next()
{
    const QString family = familyCode();
    if (!Frame1->isHidden()) {
        // KELVA needs its fee type and percentage first, so it moves to Frame4 instead of running.
        if (family == QLatin1String(db::family(db::Kelva).code)) {
            Frame1->hide();
            Frame4->show();
            return;
        }
        // While another national or lookup run is active, the press does nothing, before any
        // dialog opens.
        if (nationalrun::active())
            return;
        if (row.hideFamilyPageOnRun)
            Frame1->hide();
        // Prompt_File returns 1 on cancel, a refused name or an error; only 0 starts the run.
        if (Prompt_File() != 1)
            Create_Table(family);
    } else if (!Frame3->isHidden()) {
        Frame3->hide();
        Frame1->show();
        Command1(2)->setEnabled(true);
    } else if (!Frame4->isHidden()) {
        // Frame4 is shown only from Frame1 with KELVA checked, so family here is the KELVA code.
        if (nationalrun::active())
            return;
        if (Prompt_File() != 1)
            Create_Table(family);
    }
}

void NationalWizard::Back()
{
    if (!Frame1->isHidden()) {
        Frame1->hide();
        Frame3->show();
        Command1(2)->setEnabled(false);
        Command1(1)->setText(QStringLiteral("Next"));
    } else if (!Frame4->isHidden()) {
        Frame4->hide();
        Frame1->show();
        Command1(1)->setText(QStringLiteral("Next"));
    }
}

// Digits, '.', '-' and backspace (8) pass; Enter (13) moves focus to Next; any other key shows the
// warning; both of the latter are swallowed by setting KeyAscii to 0.
void NationalWizard::Text1_KeyPress(int& KeyAscii)
{
    if ((KeyAscii >= '0' && KeyAscii <= '9') || KeyAscii == '.' || KeyAscii == '-' || KeyAscii == 8)
        return;
    if (KeyAscii == 13) {
        platform::SetFocus(Command1(1));
        KeyAscii = 0;
        return;
    }
    seam().MsgBox(kNotNumeric, vbOKOnly);
    KeyAscii = 0;
}

// Returns 0 once a target name is accepted and the export number stored in count_, 1 otherwise;
// dia.FileName then holds the path Create_Table writes to.
int NationalWizard::Prompt_File()
{
    try {
        dia.CancelError = true;
        dia.DialogTitle = QStringLiteral("Select the path to export to.");
        dia.Filter = QStringLiteral("Access (*.mdb)|*.mdb");
        dia.FilterIndex = 1;
        dia.Flags = 20;
        // The proposed name sits in the program folder: the checked family's prefix, the count as
        // countSuffix or countDigits as the row says, and .mdb.
        const qint64 count = exportrules::readParms(g().MainDb).exportCnt;
        for (const Family& f : kFamilies)
            if (Option1(f.option)->isChecked()) {
                const QString suffix =
                    row.suffixWithBlank ? exportrules::countSuffix(count) : exportrules::countDigits(count);
                dia.FileName =
                    exportrules::joinPath(g().ProgramFolder, QString::fromLatin1(f.prefix) + suffix + ".mdb");
                break;
            }
        try {
            dia.ShowSave();
        } catch (...) {
            const dao::Error e = dao::trapped();
            // Other dialog errors go to the outer catch; a cancel unloads the whole wizard and
            // returns 1.
            if (e.number != dao::errCancel)
                throw;
            Unload();
            return 1;
        }
        const QString title = dia.FileTitle.isEmpty() ? QFileInfo(dia.FileName).fileName() : dia.FileTitle;
        // A refused name shows its message and returns 1, leaving the wizard on its page to try
        // again.
        if (exportrules::refused(title)) {
            exportrules::showRefused();
            return 1;
        }
        // The number is spent only by a run that completes.
        count_ = count;
        return 0;
    } catch (...) {
        const dao::Error e = dao::trapped();
        seam().MsgBox(kPromptFailed + QString::number(e.number), vbOKOnly);
        return 1;
    }
}

void NationalWizard::setMousePointer(int pointer)
{
    pointer_ = pointer;
    if (pointer == kHourglass)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
}

// Runs one export of the given family code to dia.FileName; while another run holds the guard, it
// returns at once.
void NationalWizard::Create_Table(const QString& family)
{
    nationalrun::Guard guard;
    if (!guard.held())
        return;
    running_ = true;
    stage_ = {};
    // Ends in the program folder, whichever way out it takes (named as the run starts).
    platform::LongRun run;
    try {
        run.step(kExportFailed);
        run.setFolder(g().ProgramFolder);
        const QString target = dia.FileName;
        if (Text1->text().isEmpty())
            platform::setText(Text1, QStringLiteral("0"));
        // The new file is written beside the target and takes its place only when the run completes; one of the
        // program's own files is refused before anything is asked.
        staged_.emplace(target);
        // Declining the overwrite drops the staged writer and ends the run before any file is
        // copied or button disabled.
        if (QFileInfo(target).isFile() && seam().MsgBox(kOverwrite, vbYesNo) != vbYes) {
            staged_.reset();
            running_ = false;
            return;
        }
        // The template goes to the staged path; the target keeps its old content until the commit
        // in CommonEnd.
        filegate::copyTemplate(programPath(QStringLiteral("export.mdb")), staged_->path());
        for (auto [i, b] : Command1)
            b->setEnabled(false);
        NatTargetDb = dao::OpenDatabase(staged_->path());
        NatMainDb = dao::OpenDatabase(programPath(QStringLiteral("kelva.mdb")), g().DbConnect);
        setMousePointer(kHourglass);
        NatTargetDb.Execute(QStringLiteral("DROP TABLE \"export\""));
        LocationRs = NatMainDb.OpenRecordset(QStringLiteral("LOCATION"));
        LocationRs.MoveFirst();

        // For KELVA the facility flag is the opposite of the non-facility option (7) and the
        // percentage is Text1's text; the work table is built first, then the export table in the
        // target, whose result goes to stage_.written.
        if (family == QLatin1String(db::family(db::Kelva).code)) {
            const physician::Inputs in = physician::currentInputs(NatMainDb, !Option1(7)->isChecked(), Text1->text(),
                                                                  exportinputs::mainShowsOpps());
            ExprtInd& progress = run.progressWindow<ExprtInd>();
            physician::buildWorkTable(*row.physician, in, NatMainDb, progress);
            stage_.written = physician::buildExportTable(*row.physician, in, NatMainDb, NatTargetDb, progress);
        }
        // When the family code has a family table, its stage result replaces stage_ entirely.
        if (const nationaltables::FamilyTable* t = nationaltables::familyTable(family))
            stage_ = nationaltables::runStage(*t, row.lab, NatMainDb, NatTargetDb, run.progressWindow<ExprtInd>());
        CommonEnd(run);
    } catch (...) {
        const dao::Error e = dao::trapped();
        // A file the target named before stays as it was; without one no file takes its name. The export number
        // is not spent; the window stays open, its buttons as the run left them, and can only be closed.
        // The messages name the chosen file, and no staged file is left while the user reads them.
        nationalrun::fail(
            run, staged_ ? staged_->named(e) : e, NatTargetDb, NatMainDb, [this] { setMousePointer(0); },
            [this] {
                NatTargetDb.Close();
                if (staged_)
                    staged_->abandon();
            });
        CloseRun();
        staged_.reset();
        running_ = false;
    }
}

void NationalWizard::CloseRun()
{
    LocationRs.Close();
    LocationRs = {};
    NatMainDb.Close();
    NatTargetDb.Close();
    NatMainDb = {};
    NatTargetDb = {};
}

// The success path, in order: commit every open transaction level, close the handles, return to
// the program folder, put the staged file in place, advance the export number if one was stored,
// then report and unload.
void NationalWizard::CommonEnd(platform::LongRun& run)
{
    // The physician run's changes of the main database (its work table) are kept only now.
    while (NatMainDb.isOpen() && NatMainDb.transactionDepth() > 0)
        NatMainDb.CommitTrans();
    CloseRun();
    run.returnToFolder();
    if (staged_)
        staged_->commit();
    staged_.reset();
    // count_ is empty unless Prompt_File accepted a name, so without one the stored number stays
    // as it was.
    if (count_)
        exportrules::advanceCount(g().MainDb, *count_);
    count_.reset();
    run.closeProgress();
    setMousePointer(0);
    running_ = false;
    seam().MsgBox(QStringLiteral("Export Successful"), vbOKOnly);
    Unload();
}
