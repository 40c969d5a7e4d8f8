#include "export/maininputs.h"

#include "app/globals.h"
#include "main/frmMain.h"
#include "platform/forms/FormRegistry.h"

#include <QComboBox>
#include <QLineEdit>

namespace codetables {

Inputs currentInputs(bool tagged)
{
    frmMain& main = forms().get<frmMain>();
    Inputs in;
    in.tagged = tagged;
    in.baseRate = main.Combo4->currentText();
    in.wageIndex = main.ascwr->text();
    if (main.Data2.hasCurrentRecord()) {
        dao::Recordset& parms = main.Data2.Recordset();
        in.dmeState = parms.Fields(QStringLiteral("DMESTATE")).Value().toString();
        in.labState = parms.Fields(QStringLiteral("LABSTATE")).Value().toString();
        in.jcdState = parms.Fields(QStringLiteral("JCDSTATE")).Value().toString();
        in.carrier = parms.Fields(QStringLiteral("CARRIER")).Value().toString();
        in.loc = parms.Fields(QStringLiteral("Loc")).Value().toString();
    }
    return in;
}

}  // namespace codetables

namespace exportquery {

Source current(bool tagged)
{
    Source s;
    const Globals& gl = g();
    s.factors = sessionFactors();
    s.sessionTable = gl.CurSesTab;
    s.list = tagged ? db::FeeList::Tagged : db::FeeList::All;
    frmMain& main = forms().get<frmMain>();
    // Compared exactly: any other view, a family view included, exports the session's own table.
    s.opps = main.cmboCurrentView->currentText() == QLatin1String("KELVA OPPS");
    if (main.Data2.hasCurrentRecord()) {
        s.carrier = main.Data2.Recordset().Fields(QStringLiteral("CARRIER")).Value();
        s.loc = main.Data2.Recordset().Fields(QStringLiteral("Loc")).Value();
    }
    return s;
}

}  // namespace exportquery

namespace exportinputs {

bool mainShowsOpps()
{
    auto* main = dynamic_cast<frmMain*>(platform::forms().loadedByName(QStringLiteral("frmMain")));
    return main && main->cmboCurrentView->currentText() == QLatin1String("KELVA OPPS");
}

}  // namespace exportinputs
