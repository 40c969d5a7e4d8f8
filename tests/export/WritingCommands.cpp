/*
 * Builds the table of commands that write a file the clerk names, each entry driving its command
 * up to the save dialog. An entry holds its name, the window left open, a file name of the type it
 * writes, the command's own check against a name and that check's message, and a lambda that
 * starts it; the later fields are given where they differ from their defaults. Fixed entries cover
 * the session, predefined, crosswalk, national-wizard, Zuzizavoz and WLT exports, a report to PDF
 * and two previews. Loops then add four family-report previews and one entry for each export-menu
 * code-table item. Each preview entry uses previewPrint, which checks that a preview appeared,
 * prints it to PDF and stores the result in previewPrinted.
 */
#include "WritingCommands.h"

#include "export/codetables/codetablewindow.h"
#include "export/menu/exportmenu.h"
#include "export/national/NationalWizards.h"
#include "export/predefined/frmPredefinedExport.h"
#include "export/rules/exportrules.h"
#include "export/session/frmExportInfo.h"
#include "export/zuzizavoz/FeeScheduleWizard.h"
#include "main/frmMain.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/controls.h"
#include "platform/seam/ReportPrint.h"
#include "reports/crosswalkreport.h"
#include "reports/frmAnal.h"
#include "reports/frmReportOther.h"
#include "reports/frmReportz.h"
#include "reports/reportitems.h"
#include "search/frmMedCrossCode.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace writingcommands {

using platform::forms;

namespace {

// The message the Zuzizavoz export shows when sheetOrExport refuses a name.
const QString kSheetRefused =
    "You can not select files: elleg.xls or any of the export template files (files begining with EXPORT.??"
    "?) as the export file.  Please pick another file name.";

// The refusal most exports had before: the main database's name and names beginning with EXPORT.
bool mainOrExport(const QString& title)
{
    // Case-insensitive: "KELVA.MDB" and "Export1.xls" are refused, while "myexport.xls" passes
    // because only the start of the name is checked.
    return title.compare("kelva.mdb", Qt::CaseInsensitive) == 0 || title.startsWith("export", Qt::CaseInsensitive);
}
bool sheetOrExport(const QString& title)
{
    // The same check as mainOrExport, with elleg.xls in place of the main database.
    return title.compare("elleg.xls", Qt::CaseInsensitive) == 0 || title.startsWith("export", Qt::CaseInsensitive);
}

// Takes the same steps as the code-table fixture's openItem, then presses button 2 of Command1 at
// once.
void openCodeTableExport(int item)
{
    const exportmenu::Setting* s = exportmenu::setting(item);
    platform::Form* f = forms().getByName(QString::fromLatin1(s->window));
    // In a void function ASSERT returns on a null form, so f is never dereferenced.
    ASSERT_NE(f, nullptr);
    f->Show();
    dynamic_cast<exportmenu::Target&>(*f).applyExportMenuSetting(*s);
    dynamic_cast<CodeTableWindow&>(*f).Command1(2)->click();
}

// Presses button 1, checks the family's option, then presses button 1 again; the two wizards are
// given families 1 and 3.
template <class W>
void runNationalWizard(int family)
{
    W& w = forms().get<W>();
    w.Command1(1)->click();
    w.Option1(family)->setChecked(true);
    w.Command1(1)->click();
}

// Print in a report's preview, to a PDF file: the preview the command shows, printed as its Print button does.
std::function<void(ScriptedSeam&)> previewPrint(std::function<void()> showPreview)
{
    // showPreview is captured by value, so the lambda can run after previewPrint has returned.
    return [showPreview](ScriptedSeam& seam) {
        // The report count before the preview, so that exactly one new preview can be detected.
        const std::size_t before = seam.reports().size();
        showPreview();
        // ASSERT returns from the lambda, so nothing is printed when no preview appeared.
        ASSERT_EQ(seam.reports().size(), before + 1) << "no preview shown";
        seam.printer().setPdfTarget(true);
        // Kept in the inline global previewPrinted for the test to read once the run ends.
        previewPrinted = platform::printPreviewedReport(seam, *seam.reports().back());
    };
}

// The menu captions of the Export menu's code-table items, by the export menu's item number.
const char* const kCodeTableMenus[] = {"",          "DMEPOS Codes", "Lab Fees",  "J-Codes",    "ASC Codes",
                                       "DRG Codes", "Localities",   "Zip Codes", "OPPS Export"};

}  // namespace

// Each brace list fills Command's fields in their declared order: name, window, linkName, refusal
// check, message, run, questionsFirst, types, storesChoicesFirst, menu, asksToReplace,
// replaceQuestion.
std::vector<Command> commands()
{
    std::vector<Command> list = {
        {"SessionExport",
         "frmExportInfo",
         "linked.csv",
         mainOrExport,
         exportrules::kRefusedMessage,
         [](ScriptedSeam&) { forms().get<frmExportInfo>().Command1(2)->click(); },
         0,
         {},
         false,
         "KELVA Session: "},
        {"PredefinedExport", "frmPredefinedExport", "linked.xls", mainOrExport, exportrules::kRefusedMessage,
         [](ScriptedSeam&) { forms().get<frmPredefinedExport>().Command1(2)->click(); }},
        {"CrosswalkExport",
         "frmMedCrossCode",
         "linked.mdb",
         mainOrExport,
         exportrules::kRefusedMessage,
         [](ScriptedSeam&) {
             frmMedCrossCode& w = forms().get<frmMedCrossCode>();
             // Form_Activate is called directly before the buttons are used.
             w.Form_Activate();
             w.btn_Click(3);
             w.btn(1)->click();
         },
         0,
         {".mdb", ".csv"}},
        {"NationalWizard",
         "frmExportWiz",
         "linked.mdb",
         mainOrExport,
         exportrules::kRefusedMessage,
         [](ScriptedSeam&) { runNationalWizard<frmExportWiz>(1); },
         0,
         {},
         false,
         "Table Export Wizard",
         false,
         "File already exits.  Do you wish to overwrite this file?"},
        {"NationalWizardBeta",
         "frmExportWizBeta",
         "linked.mdb",
         mainOrExport,
         exportrules::kRefusedMessage,
         [](ScriptedSeam&) { runNationalWizard<frmExportWizBeta>(3); },
         0,
         {},
         false,
         "Table Export Wizard (Beta)",
         false,
         "File already exits.  Do you wish to overwrite this file?"},
        {"ZuzizavozExport",
         "frmExportELIG",
         "linked.xls",
         sheetOrExport,
         kSheetRefused,
         [](ScriptedSeam&) { forms().get<frmExportELIG>().Command1(1)->click(); },
         0,
         {},
         false,
         "Zuzizavoz Export Wizard"},
        {"WltExport",
         "frmExportWLT",
         "linked.txt",
         nullptr,
         QString(),
         [](ScriptedSeam&) { forms().get<frmExportWLT>().Command1(1)->click(); },
         0,
         {},
         false,
         "WLT Export Wizard"},
        {"ReportToPdf",
         "frmReportz",
         "linked.pdf",
         nullptr,
         QString(),
         [](ScriptedSeam& seam) {
             // The PDF target is set before the report starts, so the print writes a file.
             seam.printer().setPdfTarget(true);
             frmReportz& w = forms().get<frmReportz>();
             w.Form_Activate();
             // Clears the choices, then picks the report of item 0 in lst(1) and "0" in lst(3)
             // before pressing btn(1).
             w.clearChosen();
             platform::addItem(w.lst(1), reports::reportItemText(0));
             platform::addItem(w.lst(3), "0");
             w.btn(1)->click();
         },
         1,  // the number of pages
         {".pdf"},
         true,
         {},
         true},
        // Every report preview's Print: the utilization print-out, the crosswalk report, the family reports.
        {"UtilizationPreviewPrint",
         nullptr,
         "linked.pdf",
         nullptr,
         QString(),
         previewPrint([] {
             // Looked up by name and cast with static_cast, so the form must be a frmAnal.
             auto& w = static_cast<frmAnal&>(*forms().getByName("frmAnal"));
             w.Option1(3)->click();
             w.btn(1)->click();
         }),
         0,
         {".pdf"},
         true,  // the print-out's rows are stored for it first
         {},
         true},
        {"CrosswalkPreviewPrint",
         nullptr,
         "linked.pdf",
         nullptr,
         QString(),
         previewPrint([] { reports::showCrosswalkReport("90476"); }),
         0,
         {".pdf"},
         false,
         {},
         true},
    };
    // The family reports of each view that has one: DMEPOS, Lab, J-Codes, ASC (which computes its amounts into the
    // database first).
    for (const auto& [name, view] : {std::pair{"DmeposReportPreviewPrint", 2}, std::pair{"LabReportPreviewPrint", 3},
                                     std::pair{"JCodesReportPreviewPrint", 4}, std::pair{"AscReportPreviewPrint", 5}})
        list.push_back({name,
                        nullptr,
                        "linked.pdf",
                        nullptr,
                        QString(),
                        previewPrint([view] {
                            // Chooses the view in the main window's current-view list before the
                            // report window is loaded.
                            platform::setListIndex(forms().get<frmMain>().cmboCurrentView, view);
                            // Unloaded first so that get loads it again for the view just chosen.
                            forms().unloadIfLoaded<frmReportOther>();
                            forms().get<frmReportOther>().Command1_Click();
                        }),
                        0,
                        {".pdf"},
                        view == 5,
                        {},
                        true});
    // Every item of the export menu's code-table exports.
    for (int item = 1; const exportmenu::Setting* s = exportmenu::setting(item); ++item) {
        // The loop runs while setting(item) is non-null, starting at item 1, so slot 0 of
        // kCodeTableMenus is never used.
        QString name = QString::fromLatin1(kCodeTableMenus[item]);
        // Drops every character that is not a letter: "J-Codes" becomes "JCodes".
        name.remove(QRegularExpression("[^A-Za-z]"));
        // Appends "Export" unless the name already ends in it: "Lab Fees" gives "LabFeesExport",
        // while "OPPS Export" stays "OPPSExport". Item 8 writes a .csv file and every other item a
        // .mdb file.
        list.push_back({name.toStdString() + (name.endsWith("Export") ? "" : "Export"),
                        s->window,
                        item == 8 ? "linked.csv" : "linked.mdb",
                        mainOrExport,
                        exportrules::kRefusedMessage,
                        [item](ScriptedSeam&) { openCodeTableExport(item); },
                        0,
                        {},
                        false,
                        QString::fromLatin1(kCodeTableMenus[item])});
    }
    return list;
}

}  // namespace writingcommands
