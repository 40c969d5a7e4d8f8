/*
 * Both entry points unload any loaded builder first, so each opening builds the form anew.
 * Preselected mode titles Frame3 with the layout number, empties the chosen list and writes the
 * item numbers into the hidden lst(4). Custom mode empties lst(4). Both then show the form
 * modally.
 */
#include "reports/openreport.h"

#include "platform/forms/FormRegistry.h"
#include "platform/forms/controls.h"
#include "reports/frmReportz.h"

namespace reports {

void openPreselectedReport(int layoutNumber, const std::vector<int>& items)
{
    auto& forms = platform::forms();
    forms.unloadIfLoaded<frmReportz>();
    frmReportz& w = forms.get<frmReportz>();
    w.Frame3->setTitle(QStringLiteral("Preselected Report #%1").arg(layoutNumber));
    w.clearChosen();
    platform::clearList(w.lst(4));
    for (int item : items)
        platform::addItem(w.lst(4), QString::number(item));
    w.Show(vbModal);
}

void openCustomReport()
{
    auto& forms = platform::forms();
    forms.unloadIfLoaded<frmReportz>();
    frmReportz& w = forms.get<frmReportz>();
    platform::clearList(w.lst(4));
    w.Show(vbModal);
}

}  // namespace reports
