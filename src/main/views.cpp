/*
 * Defines the seven views of the main window in the order of the view list, so a View value or a
 * list index picks its row directly. rowAt checks a raw index against that order, viewOf finds the
 * first row showing a family, and caption turns a row's Latin-1 caption into a QString.
 */
#include "main/views.h"

#include "main/frmMain.h"

namespace views {

// The rows must stay in the order of enum View, since row(v) indexes by the enum's value. Both
// physician rows use the same grid, data control, code members and windows and differ only in
// their caption; the DRG row has no view or current code.
const std::array<ViewRow, kViewCount> kViews = {{
    {"KELVA", &frmMain::dbg, &frmMain::Data1, db::Kelva, &frmMain::strViewCodePhysician, &frmMain::strCurrentCpt,
     &frmMain::strExchangeCodeKELVA, "frmSearch", "frmTag", "frmSchedules", [](frmMain& m) { m.ViewAllRecs(); },
     [](frmMain& m) { m.ViewTagRecs(); }, nullptr, nullptr, nullptr, nullptr},
    {"KELVA OPPS", &frmMain::dbg, &frmMain::Data1, db::Kelva, &frmMain::strViewCodePhysician, &frmMain::strCurrentCpt,
     &frmMain::strExchangeCodeKELVA, "frmSearch", "frmTag", "frmSchedules", [](frmMain& m) { m.ViewAllRecs(); },
     [](frmMain& m) { m.ViewTagRecs(); }, nullptr, nullptr, nullptr, nullptr},
    {"DMEPOS", &frmMain::DBGrid1, &frmMain::Data5, db::Dme, &frmMain::strViewCodeDME, &frmMain::strCurCodeDME,
     &frmMain::strExchangeCodeDMEPOS, "frmSearchDME", "frmTagDME", "frmSchedulesDME",
     [](frmMain& m) { m.ViewAllDME(); }, [](frmMain& m) { m.ViewTagDME(); }, dmeTagged, nullptr, "STATE", "State - %1"},
    {"Lab Fees", &frmMain::DBGrid2, &frmMain::Data6, db::Lab, &frmMain::strViewCodeLab, &frmMain::strCurCodeLab,
     &frmMain::strExchangeCodeLab, "frmSearchLAB", "frmTagLAB", "frmSchedulesLAB", [](frmMain& m) { m.ViewAllLab(); },
     [](frmMain& m) { m.ViewTagLab(); }, labTagged, nullptr, "STATE", "State - %1"},
    {"J Codes", &frmMain::DBGrid3, &frmMain::Data7, db::Jcd, &frmMain::strViewCodeJCD, &frmMain::strCurCodeJCD,
     &frmMain::strExchangeCodeJCodes, "frmSearchJCD", "frmTagJCD", "frmSchedulesJCD",
     [](frmMain& m) { m.ViewAllJCodes(); }, [](frmMain& m) { m.ViewTagJCodes(); }, jcodeTagged,
     [](frmMain& m) { m.FormatJCodeGrid(); }, "PAR", "%1 Participating"},
    {"ASC Codes", &frmMain::DBGrid4, &frmMain::Data13, db::Asc, &frmMain::strViewCodeASC, &frmMain::strCurCodeASC,
     &frmMain::strExchangeCodeASC, "frmSearchASC", "frmTagASC", "frmSchedulesASC", [](frmMain& m) { m.ViewAllASC(); },
     [](frmMain& m) { m.ViewTagASC(); }, ascTagged, nullptr, "ASCPAYRATE", "Local ASC Payment Rate"},
    {"DRG Codes", &frmMain::DBGrid5, &frmMain::Data9, db::Drg, nullptr, nullptr, &frmMain::strExchangeCodeDRG,
     "frmSearchDRG", "frmTagDRG", "frmSchedulesDRG", [](frmMain& m) { m.ViewAllDRG(); },
     [](frmMain& m) { m.ViewTagDRG(); }, drgTagged, nullptr, "DRG Rate", "DRG Payment"},
}};

const ViewRow* rowAt(int index)
{
    // For example, -1 and 7 both give nullptr.
    return index >= 0 && index < kViewCount ? &kViews[std::size_t(index)] : nullptr;
}

View viewOf(db::Family family)
{
    // The first match in list order wins, so db::Kelva gives Kelva and never KelvaOpps.
    for (int i = 0; i < kViewCount; ++i)
        if (kViews[std::size_t(i)].family == family)
            return View(i);
    // A family that no row shows falls back to the KELVA view.
    return Kelva;
}

QString caption(View v)
{
    return QString::fromLatin1(row(v).caption);
}

}  // namespace views
