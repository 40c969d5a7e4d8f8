#include "search/findengine.h"

#include "app/globals.h"
#include "main/frmMain.h"
#include "main/views.h"
#include "platform/controls/BusyCursor.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/guarded.h"
#include "platform/seam/Seam.h"
#include "search/SearchWindow.h"
#include "search/othertablechoice.h"
#include "search/othertables.h"

// The find engines as the main window and the Find a Code windows run them: on the data controls and grids of
// the families' views, with the busy cursor, the messages and the offer of the other tables.
namespace search {

using platform::SetBusyCursor;

namespace {

// The view a family's find moves: its grid, data control and Find a Code window.
const views::ViewRow& viewOf(Family family)
{
    return views::row(views::viewOf(family));
}

SearchWindow& findWindow(Family family)
{
    return *static_cast<SearchWindow*>(forms().getByName(QString::fromLatin1(viewOf(family).findWindow)));
}

// Nothing matched: the other families that hold the window's text are offered.
void OfferOtherTables(Family family)
{
    SearchWindow& w = findWindow(family);
    const QString field = w.Option2(0)->isChecked()   ? QStringLiteral("*")
                          : w.Option2(1)->isChecked() ? QStringLiteral("1")
                                                      : QStringLiteral("2");
    g().FoundInTables.clear();
    g().FoundInTables = FindInOtherTables(w.Combo1->currentText(), field, QString::fromLatin1(familyCode(family)));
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
    ChooseOtherTable(int(family));
    if (platform::Form* own = forms().loadedByName(QString::fromLatin1(viewOf(family).findWindow)))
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
    const FindFamily& family = kFindFamilies[std::size_t(which)];
    platform::DataControl* data = nullptr;
    qint64 saved = -1;
    std::optional<FindSearch> search;
    bool matched = false;
    try {
        data = &(main.*viewOf(which).data);
        SetBusyCursor(11);
        saved = data->hasCurrentRecord() ? data->Recordset().AbsolutePosition() : -1;
        search = prepareFind(family, which, SearchText, SearchMode, ExcludeOn, ExcludeBlank, ExcludeText);
        if (!search) {
            SetBusyCursor(0);
            return;
        }
        matched = runFind(data->Recordset(), *search,
                          [&] { return family.fromTop && findWindow(which).Option1(0)->isChecked(); });
    } catch (...) {
        const dao::Error e = dao::trapped();
        // A criterion the database refuses: the grid keeps its row and the search ends here.
        SetBusyCursor(0);
        seam().MsgBox(e.description, vbOKOnly);
        if (search)
            rememberFind(*search);
        return;
    }
    SetBusyCursor(0);

    if (!matched) {
        // An empty grid has no position to go back to.
        if (saved >= 0)
            platform::resumeNext([&] { data->Recordset().setAbsolutePosition(saved); });
        if (g().SkipOtherTables == -1)
            g().SkipOtherTables = 0;
        else
            OfferOtherTables(which);
    }

    rememberFind(*search);
    platform::DBGrid* grid = main.*viewOf(which).grid;
    if (matched && grid->currentIndex().isValid())
        grid->scrollTo(grid->currentIndex());
}

const char* findWindowOfView(int view)
{
    const views::ViewRow* row = views::rowAt(view);
    return row ? row->findWindow : nullptr;
}

}  // namespace search
