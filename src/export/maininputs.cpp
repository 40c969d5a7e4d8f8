/*
 * Reads what the exports need from the main window at the moment an export starts: the code-table
 * inputs, the session source, and whether the OPPS view is shown. Each reader goes through the
 * registered frmMain, so the results follow whatever record and view it holds now.
 */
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
    // Without a current parameter row, the state, carrier and locality fields stay empty strings,
    // while the typed boxes are still read.
    if (main.Data2.hasCurrentRecord()) {
        dao::Recordset& parms = main.Data2.Recordset();
        auto state = [&parms](db::Family f) { return parms.Fields(db::family(f).state->name()).Value().toString(); };
        in.dmeState = state(db::Dme);
        in.labState = state(db::Lab);
        in.jcdState = state(db::Jcd);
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
    s.opps = main.showsView(views::KelvaOpps);
    // Without a current row, carrier and loc keep their default Variants.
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
    // A null result, from no loaded form of that name or a form of another type, reads as not
    // showing OPPS.
    auto* main = dynamic_cast<frmMain*>(platform::forms().loadedByName(QStringLiteral("frmMain")));
    return main && main->showsView(views::KelvaOpps);
}

}  // namespace exportinputs
