/*
 * The OPPS export window: ExportOPPS hands the OPPS member, this window and the main window's
 * inputs, read at that moment, to the shared code-table run.
 */
#include "export/codetables/frmExportOPPS.h"

#include "export/maininputs.h"
#include "platform/forms/FormRegistry.h"

frmExportOPPS::frmExportOPPS()
    : CodeTableWindow(QStringLiteral("frmExportOPPS"), QStringLiteral("Title in frmMain click of export"))
{
}

void frmExportOPPS::ExportOPPS()
{
    codetables::run(codetables::member(codetables::Export::Opps), *this, codetables::currentInputs(taggedChosen()));
}

KELVA_FORM_NAME(frmExportOPPS)
