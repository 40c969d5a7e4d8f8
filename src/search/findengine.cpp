/*
 * Builds a family's find as a parameterized criterion and runs it on a recordset, keeping each
 * family's last text and mode in g().FindMemory. prepareFind picks the text and mode, turns the
 * text into a Like pattern and asks findCriterion for the SQL and its bound values. runFind then
 * chooses FindFirst, FindNext or FindPrevious. rememberFind must come after runFind, because
 * runFind compares the text with the remembered one to tell a new search from a repeat.
 */
#include "search/findengine.h"

#include "app/globals.h"
#include "platform/dao/Database.h"

namespace search {

// A DRG is compared as the three-digit text the DRG view shows, so "001" finds DRG 1.
const std::array<FindFamily, db::kFamilyCount> kFindFamilies = {{
    {"(CPT%L OR [Desc]%L OR [LDesc]%L)", "CPT%L", "([Desc]%L OR [LDesc]%L)", " and [Desc] not Like ?", true},
    // No parentheses here: with an exclusion, a row whose code matches is found whatever its description says.
    {"HCPCS%L OR Description%L", "HCPCS%L", "Description%L", " and ([Description] not Like ?)", false},
    {"(HCPCS%L OR Description%L)", "(HCPCS%L)", "(Description%L)", " and ([Description] not Like ?)", false},
    {"(HCPCS%L OR Description%L)", "(HCPCS%L)", "(Description%L)", " and ([Description] not Like ?)", false},
    {"(CODE%L OR [DESC]%L)", "(CODE%L)", "([DESC]%L)", " and ([Desc] not Like ?)", false},
    {"(format(DRG, '000')%L OR [DESC]%L)", "(format(DRG, '000')%L)", "([DESC]%L)", " and ([Desc] not Like ?)", false},
}};

// Example: "(CPT%L OR [Desc]%L OR [LDesc]%L)" has three markers, so it becomes "(CPT Like ? OR
// [Desc] Like ? OR [LDesc] Like ?)" with the pattern bound three times. An exclusion adds one last
// parameter.
Criterion findCriterion(const FindFamily& family, QChar fields, const QString& pattern, const QString& exclusion)
{
    const char* shape = fields == QLatin1Char('*')   ? family.both
                        : fields == QLatin1Char('1') ? family.codeOnly
                                                     : family.descOnly;
    Criterion c;
    c.text = QString::fromLatin1(shape);
    // Counted before the replace, which removes the markers.
    const qsizetype n = c.text.count(QStringLiteral("%L"));
    c.text.replace(QStringLiteral("%L"), QStringLiteral(" Like ?"));
    c.params.assign(std::size_t(n), dao::Variant(pattern));
    if (!exclusion.isEmpty()) {
        c.text += QString::fromLatin1(family.exclusion);
        // The exclusion text does not go through literalPattern, so wildcards typed into it still
        // act as wildcards.
        c.params.emplace_back(QLatin1Char('*') + exclusion + QLatin1Char('*'));
    }
    return c;
}

namespace {

QString trimmedRight(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] == QLatin1Char(' '))
        --n;
    return s.left(n);
}

}  // namespace

std::optional<FindSearch> prepareFind(const FindFamily& family, Family which, const QString& SearchText,
                                      const QString& SearchMode, int ExcludeOn, int ExcludeBlank,
                                      const QString& ExcludeText)
{
    Globals::RememberedSearch& memory = g().FindMemory[std::size_t(which)];
    // A reset mode, or an empty text with nothing remembered, ends the search and forgets the last
    // text.
    if (SearchMode == QLatin1String("-----") || (SearchText.isEmpty() && memory.LastSearchText.isEmpty())) {
        memory.LastSearchText.clear();
        return std::nullopt;
    }
    FindSearch search;
    search.text = SearchText.isEmpty() ? memory.LastSearchText : SearchText;
    QString mode = SearchMode;
    // Only a five-character mode is remembered. Any other length falls back to the remembered
    // mode, or to "00A00" when none has five characters.
    if (mode.size() == 5)
        memory.LastSearchOptions = mode;
    else
        mode = memory.LastSearchOptions.size() == 5 ? memory.LastSearchOptions : QStringLiteral("00A00");

    QString pattern = literalPattern(search.text);
    // A second mode character of '0' finds the text anywhere in a field, so "99213" becomes
    // "*99213*". Any other value needs a whole-field match.
    if (mode[1] == QLatin1Char('0'))
        pattern = QLatin1Char('*') + pattern + QLatin1Char('*');
    // The exclusion applies only when ExcludeOn is -1 and ExcludeBlank is 0. Trailing blanks of
    // its text are dropped.
    const bool exclude = ExcludeOn == -1 && ExcludeBlank == 0;
    search.criterion = findCriterion(family, mode[2], pattern, exclude ? trimmedRight(ExcludeText) : QString());
    search.direction = mode[3];
    search.family = which;
    return search;
}

bool runFind(dao::Recordset& rs, const FindSearch& search, const std::function<bool()>& fromTop)
{
    const Criterion& c = search.criterion;
    // Direction '0' starts at the first record only for a text that differs from the remembered
    // one. Repeating the same text falls through and, unless fromTop says otherwise, continues
    // forward like '1'.
    if (search.direction == QLatin1Char('0') &&
        search.text != g().FindMemory[std::size_t(search.family)].LastSearchText)
        rs.FindFirst(c.text, c.params);
    else if (fromTop())
        rs.FindFirst(c.text, c.params);
    else if (search.direction < QLatin1Char('2'))
        rs.FindNext(c.text, c.params);
    else
        rs.FindPrevious(c.text, c.params);
    return !rs.NoMatch();
}

void rememberFind(const FindSearch& search)
{
    g().FindMemory[std::size_t(search.family)].LastSearchText = search.text;
}

void ResetFindCode(Family family)
{
    // What a find with "-----" does, without needing the main window.
    g().FindMemory[std::size_t(family)].LastSearchText.clear();
}

}  // namespace search
