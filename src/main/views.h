#pragma once

#include "db/families.h"
#include "platform/dao/Variant.h"

#include <QString>
#include <array>
#include <vector>

class frmMain;
namespace platform {
class DataControl;
class DBGrid;
}  // namespace platform

// The seven views of the main window, each defined once: what it shows and which windows it opens. Anything
// that tells the views apart reads their row; a caption is compared only through it.
namespace views {

// The list index of each view in frmMain::cmboCurrentView.
enum View { Kelva, KelvaOpps, Dmepos, LabFees, JCodes, AscCodes, DrgCodes };
inline constexpr int kViewCount = 7;

// A family view's tagged codes: the probe for one tagged row and the tagged record source with its values.
struct TaggedTexts {
    QString probe, tagged;
    std::vector<dao::Variant> params;
};

struct ViewRow {
    const char* caption;  // its entry in the view list
    platform::DBGrid* frmMain::*grid;
    platform::DataControl frmMain::*data;
    db::Family family;               // the physician views show the session's codes
    QString frmMain::*viewCode;      // the code shown when the view was last left; nullptr: the DRG's number
    QString frmMain::*currentCode;   // the code last made current in it; nullptr: the DRG view keeps none
    QString frmMain::*exchangeCode;  // the last code the code box found in it, given back after a miss
    const char* findWindow;          // its Find a Code window
    const char* tagWindow;           // its Tag/Filter window
    const char* feeManager;          // its Fee Manager window
    // Plain functions: calls through member pointers trip the sanitizer build.
    void (*allCodes)(frmMain&);
    void (*taggedCodes)(frmMain&);
    TaggedTexts (*taggedTexts)(frmMain&);  // nullptr for the physician views
    void (*formatGrid)(frmMain&);          // after a new record source; nullptr: the columns stay as made
    // The amount the fee box shows in a family view: its field in the family's rows and its name beside the
    // box, the heading of its grid column ("%1": the family's state). nullptr in the physician views, whose
    // box shows the session's fee kind.
    const char* feeField;
    const char* feeName;
};

extern const std::array<ViewRow, kViewCount> kViews;

inline const ViewRow& row(View v)
{
    return kViews[std::size_t(v)];
}
// The row of a list index; nullptr outside the list.
const ViewRow* rowAt(int index);
// The view of a list index: both physician views show the physician codes.
inline bool physician(int index)
{
    return index == Kelva || index == KelvaOpps;
}
// The view a family is shown in; "KELVA" for the physician codes.
View viewOf(db::Family family);
// The view's caption, as the list and every comparison spell it.
QString caption(View v);

// The tagged record sources of the family views, beside their views' procedures.
TaggedTexts dmeTagged(frmMain& f);
TaggedTexts labTagged(frmMain& f);
TaggedTexts jcodeTagged(frmMain& f);
TaggedTexts ascTagged(frmMain& f);
TaggedTexts drgTagged(frmMain& f);

}  // namespace views
