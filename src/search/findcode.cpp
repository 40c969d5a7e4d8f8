#include "search/findengine.h"

#include "app/globals.h"
#include "main/frmMain.h"
#include "platform/controls/BusyCursor.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/guarded.h"
#include "platform/seam/Seam.h"
#include "search/SearchWindow.h"
#include "search/othertablechoice.h"
#include "search/othertables.h"

// The find engines as the main window and the Find a Code windows run them: the family table with the main
// window's data controls and grids, the busy cursor, the messages and the offer of the other tables.
namespace search {

using platform::SetBusyCursor;

// A DRG is compared as the three-digit text the DRG view shows, so "001" finds DRG 1.
const FindFamily kFindFamilies[FamilyCount] = {
    {kFamilyCodes[Kelva], "frmSearch", &frmMain::Data1, &frmMain::dbg, 0, "(CPT%L OR [Desc]%L OR [LDesc]%L)", "CPT%L",
     "([Desc]%L OR [LDesc]%L)", " and [Desc] not Like ?", true},
    // No parentheses here: with an exclusion, a row whose code matches is found whatever its description says.
    {kFamilyCodes[Dme], "frmSearchDME", &frmMain::Data5, &frmMain::DBGrid1, 2, "HCPCS%L OR Description%L", "HCPCS%L",
     "Description%L", " and ([Description] not Like ?)", false},
    {kFamilyCodes[Lab], "frmSearchLAB", &frmMain::Data6, &frmMain::DBGrid2, 3, "(HCPCS%L OR Description%L)",
     "(HCPCS%L)", "(Description%L)", " and ([Description] not Like ?)", false},
    {kFamilyCodes[Jcd], "frmSearchJCD", &frmMain::Data7, &frmMain::DBGrid3, 4, "(HCPCS%L OR Description%L)",
     "(HCPCS%L)", "(Description%L)", " and ([Description] not Like ?)", false},
    {kFamilyCodes[Asc], "frmSearchASC", &frmMain::Data13, &frmMain::DBGrid4, 5, "(CODE%L OR [DESC]%L)", "(CODE%L)",
     "([DESC]%L)", " and ([Desc] not Like ?)", false},
    {kFamilyCodes[Drg], "frmSearchDRG", &frmMain::Data9, &frmMain::DBGrid5, 6, "(format(DRG, '000')%L OR [DESC]%L)",
     "(format(DRG, '000')%L)", "([DESC]%L)", " and ([Desc] not Like ?)", false},
};

namespace {

SearchWindow& findWindow(const FindFamily& family)
{
    return *static_cast<SearchWindow*>(forms().getByName(QString::fromLatin1(family.window)));
}

// Nothing matched: the other families that hold the window's text are offered.
void OfferOtherTables(const FindFamily& family, int choice)
{
    SearchWindow& w = findWindow(family);
    const QString field = w.Option2(0)->isChecked()   ? QStringLiteral("*")
                          : w.Option2(1)->isChecked() ? QStringLiteral("1")
                                                      : QStringLiteral("2");
    g().FoundInTables.clear();
    g().FoundInTables = FindInOtherTables(w.Combo1->currentText(), field, QString::fromLatin1(family.code));
    if (g().FoundInTables.isEmpty()) {
        seam().MsgBox(QStringLiteral("Finished searching the records; Item not found"), vbOKOnly);
        return;
    }
    const int answer =
        seam().MsgBox(QStringLiteral("There were no more items found in the current table. The item") +
                          QStringLiteral(" was found in table(s): ") + g().FoundInTables +
                          QStringLiteral(".  Do you wish to switch to") + QStringLiteral(" one of the other tables?"),
                      vbYesNo);
    if (answer != vbYes)
        return;
    ChooseOtherTable(choice);
    if (platform::Form* own = forms().loadedByName(QString::fromLatin1(family.window)))
        own->Unload();
}

}  // namespace

void FindCode(Family which, const QString& SearchText, const QString& SearchMode, int ExcludeOn, int ExcludeBlank,
              const QString& ExcludeText)
{
    FindCode(forms().get<frmMain>(), which, SearchText, SearchMode, ExcludeOn, ExcludeBlank, ExcludeText);
}

void FindCode(frmMain& main, Family which, const QString& SearchText, const QString& SearchMode, int ExcludeOn,
              int ExcludeBlank, const QString& ExcludeText)
{
    const FindFamily& family = kFindFamilies[which];
    platform::DataControl& data = main.*family.data;

    SetBusyCursor(11);
    const qint64 saved = data.hasCurrentRecord() ? data.Recordset().AbsolutePosition() : -1;

    const std::optional<FindSearch> search =
        prepareFind(family, which, SearchText, SearchMode, ExcludeOn, ExcludeBlank, ExcludeText);
    if (!search) {
        SetBusyCursor(0);
        return;
    }

    bool matched = false;
    try {
        matched = runFind(data.Recordset(), *search,
                          [&] { return family.fromTop && findWindow(family).Option1(0)->isChecked(); });
    } catch (const dao::Error& e) {
        // A criterion the database refuses: the grid keeps its row and the search ends here.
        SetBusyCursor(0);
        seam().MsgBox(e.description, vbOKOnly);
        rememberFind(*search);
        return;
    }
    SetBusyCursor(0);

    if (!matched) {
        // An empty grid has no position to go back to.
        if (saved >= 0)
            platform::resumeNext([&] { data.Recordset().setAbsolutePosition(saved); });
        if (g().SkipOtherTables == -1)
            g().SkipOtherTables = 0;
        else
            OfferOtherTables(family, int(which));
    }

    rememberFind(*search);
    platform::DBGrid* grid = main.*family.grid;
    if (matched && grid->currentIndex().isValid())
        grid->scrollTo(grid->currentIndex());
}

const char* findWindowOfView(int view)
{
    for (const FindFamily& f : kFindFamilies)
        if (f.view == view)
            return f.window;
    return view == 1 ? kFindFamilies[Kelva].window : nullptr;
}

}  // namespace search
