/*
 * The export window for the seven code-table exports other than OPPS. Hidden family options, set
 * from the Export menu's setting, decide which export Continue runs. Each export method reads the
 * main window's inputs at that moment, with this window's all/tagged choice. It hands them, with
 * its member, to codetables::run, which shows the dialogs and unloads the window on success.
 */
#include "export/codetables/frmExportOther.h"

#include "export/maininputs.h"
#include "platform/controls/twips.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/controls.h"

using codetables::Export;

namespace {
// Captions by option index, in the order of Export from Dmepos to Zip, so option i runs the export
// at position i of that order.
const char* const kFamilyCaptions[] = {"DMEPOS", "Lab Fees", "J-Codes", "ASC", "DRG", "Locality", "Zip Codes"};
}  // namespace

frmExportOther::frmExportOther() : CodeTableWindow(QStringLiteral("frmExportOther"), QStringLiteral("Export"))
{
    // The options live in a hidden container: the user never sees them, and only a menu setting
    // checks one.
    families_ = new QWidget(this);
    families_->hide();
    for (int i = 0; i < 7; ++i) {
        Option2.add(i, platform::newControl<QRadioButton>(families_, "Option2", 0, 0, 1215, 255,
                                                          QString::fromLatin1(kFamilyCaptions[i])));
    }
}

void frmExportOther::applyExportMenuSetting(const exportmenu::Setting& s)
{
    CodeTableWindow::applyExportMenuSetting(s);
    // OPPS settings carry option2 -1, which is not an option index here, so no family option is
    // checked for them.
    if (Option2.contains(s.option2))
        platform::setOptionValue(Option2(s.option2), true);
}

void frmExportOther::Continue()
{
    // Each checked option runs its export in turn; with none checked, Continue does nothing.
    for (auto [i, option] : Option2) {
        if (!option->isChecked())
            continue;
        switch (i) {
        case 0:
            ExportDMEPOS();
            break;
        case 1:
            ExportLab();
            break;
        case 2:
            ExportJCodes();
            break;
        case 3:
            ExportASC();
            break;
        case 4:
            ExportDRG();
            break;
        case 5:
            ExportLocality();
            break;
        case 6:
            ExportZipGPCI();
            break;
        default:
            break;
        }
    }
}

void frmExportOther::ExportDMEPOS()
{
    codetables::run(codetables::member(Export::Dmepos), *this, codetables::currentInputs(taggedChosen()));
}
void frmExportOther::ExportLab()
{
    codetables::run(codetables::member(Export::Lab), *this, codetables::currentInputs(taggedChosen()));
}
void frmExportOther::ExportJCodes()
{
    codetables::run(codetables::member(Export::JCodes), *this, codetables::currentInputs(taggedChosen()));
}
void frmExportOther::ExportASC()
{
    codetables::run(codetables::member(Export::Asc), *this, codetables::currentInputs(taggedChosen()));
}
void frmExportOther::ExportDRG()
{
    codetables::run(codetables::member(Export::Drg), *this, codetables::currentInputs(taggedChosen()));
}
void frmExportOther::ExportLocality()
{
    codetables::run(codetables::member(Export::Locality), *this, codetables::currentInputs(taggedChosen()));
}
void frmExportOther::ExportZipGPCI()
{
    codetables::run(codetables::member(Export::Zip), *this, codetables::currentInputs(taggedChosen()));
}

KELVA_FORM_NAME(frmExportOther)
