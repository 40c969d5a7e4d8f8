#pragma once

#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "platform/dao/Variant.h"
#include "search/findfamilies.h"

class frmMain;
namespace dao {
class Recordset;
}

// The find engines of the six code families: each moves its family's grid in the main window to the next
// record whose code or description matches a text, and remembers its last search for the whole run. The
// search itself is defined here; FindCode, which runs a search on the main window's data controls and grids, is
// defined with the windows (findcode.cpp).
namespace search {

// What a family's find searches; its name, grid, data control and window are those of its view (views.h).
struct FindFamily {
    // Criteria by fields searched (code and descriptions, code only, descriptions only); %L stands for each
    // comparison with the text, bound as a Like pattern.
    const char* both;
    const char* codeOnly;
    const char* descOnly;
    const char* exclusion;  // appended with the exclusion text bound as a Like pattern
    bool fromTop;           // the window's "From Top" starts every find at the first record
};

extern const std::array<FindFamily, db::kFamilyCount> kFindFamilies;

// A family's criterion for the fields letter of a mode ("*", "1", anything else) with its bound values:
// each comparison gets pattern, the exclusion (when not empty) "*" + exclusion + "*" with its wildcards kept.
struct Criterion {
    QString text;
    std::vector<dao::Variant> params;
};
Criterion findCriterion(const FindFamily& family, QChar fields, const QString& pattern, const QString& exclusion = {});

// One search of a family's engine, as its arguments and its memory make it.
struct FindSearch {
    Family family = Kelva;
    QString text;  // the text searched for: the one given, or the last one when none is
    Criterion criterion;
    QChar direction;  // the mode's fourth character: '0' first, '1' next, '2' and on previous
};
// The search for a find's arguments (see FindCode), keeping the mode in the family's memory when it has five
// characters; nothing when the mode is "-----" or there is no text to search for, which also forgets the
// family's last text.
std::optional<FindSearch> prepareFind(const FindFamily& family, Family which, const QString& SearchText,
                                      const QString& SearchMode, int ExcludeOn, int ExcludeBlank,
                                      const QString& ExcludeText);
// Moves `rs` to the record the search finds: the first for a new text searched from the first, or when
// `fromTop` says the window starts every find at the top (asked only then), else the next or the previous.
// True when one matched.
bool runFind(dao::Recordset& rs, const FindSearch& search, const std::function<bool()>& fromTop);
// The family remembers the search's text as its last one.
void rememberFind(const FindSearch& search);

// The engine of a family: SearchText (empty repeats the last one), SearchMode (five characters; "-----"
// resets), ExcludeOn and ExcludeBlank (-1 or 0) and ExcludeText.
void FindCode(Family family, const QString& SearchText, const QString& SearchMode, int ExcludeOn, int ExcludeBlank,
              const QString& ExcludeText);
// The same on a given main window (the program's is the one in the window registry).
void FindCode(frmMain& main, Family family, const QString& SearchText, const QString& SearchMode, int ExcludeOn,
              int ExcludeBlank, const QString& ExcludeText);
// Resets a family's engine: it forgets its last search text.
void ResetFindCode(Family family);

// The Find a Code window of a view of frmMain.cmboCurrentView (both physician views share frmSearch).
const char* findWindowOfView(int view);

// A family's engine under a name of its own (FindCodeKelva .. FindCodeDrg below).
template <Family F>
void FindCodeOf(const QString& SearchText, const QString& SearchMode, int ExcludeOn, int ExcludeBlank,
                const QString& ExcludeText)
{
    FindCode(F, SearchText, SearchMode, ExcludeOn, ExcludeBlank, ExcludeText);
}

}  // namespace search

inline constexpr auto& FindCodeKelva = search::FindCodeOf<search::Kelva>;
inline constexpr auto& FindCodeDme = search::FindCodeOf<search::Dme>;
inline constexpr auto& FindCodeLab = search::FindCodeOf<search::Lab>;
inline constexpr auto& FindCodeJcd = search::FindCodeOf<search::Jcd>;
inline constexpr auto& FindCodeAsc = search::FindCodeOf<search::Asc>;
inline constexpr auto& FindCodeDrg = search::FindCodeOf<search::Drg>;
