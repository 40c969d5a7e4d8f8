/*
 * Turns the saved comma lists of column widths and visibility flags into tables, and maps fee
 * columns to their fixed traits: lock, number format, caption field and forced visibility. The
 * remaining functions derive control sizes from the window size by fixed offsets. Bad input raises
 * dao::Error with code 9 for a column index or list past kGridColumns, and code 13 for an entry
 * that is not a number.
 */
#include "main/gridlayout.h"

#include "platform/dao/Error.h"
#include "platform/dao/Variant.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace gridlayout {

namespace {

namespace column = db::feecol;

[[noreturn]] void subscriptOutOfRange()
{
    throw dao::Error(9, QStringLiteral("Subscript out of range"));
}

[[noreturn]] void typeMismatch()
{
    throw dao::Error(13, QStringLiteral("Type mismatch"));
}

// Splits a list as the layout always has: the text up to the next comma is an entry, the rest after the
// last comma is the last entry, and an empty rest ends the list (so a trailing comma adds nothing). Each
// entry goes to take(index, text, isLast); more than 61 entries fail.
void splitList(const QString& list, const std::function<void(int, const QString&, bool)>& take)
{
    QString rest = list;
    int index = 0;
    while (!rest.isEmpty()) {
        // The check runs before each entry is taken, so a list fails as soon as it reaches entry
        // kGridColumns, before that entry is handed on.
        if (index >= kGridColumns)
            subscriptOutOfRange();
        const int comma = rest.indexOf(QLatin1Char(','));
        if (comma < 0) {
            take(index, rest, true);
            return;
        }
        take(index, rest.left(comma), false);
        rest = rest.mid(comma + 1);
        ++index;
    }
}

void checkColumn(int col)
{
    if (col < 0 || col >= kGridColumns)
        subscriptOutOfRange();
}

}  // namespace

WidthTable WidthTable::parse(const QString& list)
{
    WidthTable t;
    // Every entry but the last goes through CInt right away, while the last is kept as text and
    // parsed only when width() asks for it. So "100,200,3.5" gives whole_ {100,200} and last_
    // "3.5", and a bad last entry fails only when its own column is read.
    splitList(list, [&t](int, const QString& entry, bool last) {
        if (last)
            t.last_ = entry;
        else
            t.whole_.push_back(dao::CInt(dao::Variant(entry)));
    });
    return t;
}

double WidthTable::width(int col) const
{
    checkColumn(col);
    if (col < static_cast<int>(whole_.size()))
        return whole_[static_cast<size_t>(col)];
    if (last_ && col == static_cast<int>(whole_.size())) {
        double v = 0;
        if (!dao::parseNumber(*last_, &v))
            typeMismatch();
        return v;
    }
    // A column past the list, for example column 3 of "100,200,3.5", has width 0.
    return 0;
}

// "TRUE" and "False" match in any case; any other entry must be a number, so "2" gives true, "0"
// gives false and "abc" raises a type mismatch.
bool toBoolean(const QString& entry)
{
    const QString t = entry.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    double v = 0;
    if (!dao::parseNumber(t, &v))
        typeMismatch();
    return v != 0;
}

VisibilityTable VisibilityTable::parse(const QString& list)
{
    VisibilityTable t;
    splitList(list, [&t](int, const QString& entry, bool) { t.flags_.push_back(toBoolean(entry)); });
    return t;
}

bool VisibilityTable::visible(int col) const
{
    checkColumn(col);
    // A column that is in range but past the end of the list is hidden.
    return col < static_cast<int>(flags_.size()) && flags_[static_cast<size_t>(col)];
}

bool lockedColumn(int col)
{
    // Tag is locked, and so is each column from Cpt up to but not including S1.
    return col == column::Tag || (col >= column::Cpt && col < column::S1);
}

QString numberFormat(int col)
{
    if (col >= column::S1 && col <= column::S5)
        return QStringLiteral("###,##0.00;;");
    // The third section shows a zero amount as three dashes and two blanks.
    if (col >= column::WorkZ && col <= column::FLC)
        return QStringLiteral("###,##0.00;;\\-\\-\\-\\ \\ ");
    return {};
}

std::optional<bool> oppsVisibility(int col)
{
    if (col == column::NPart || col == column::FPart)
        return true;
    if (col == column::NftTotal || (col >= column::S1 && col <= column::Freq5) || col == column::Usrdf)
        return false;
    return std::nullopt;
}

QString sessionCaptionField(int col)
{
    // For example, S3 gives "S3NAME" and Freq1 gives "F1NAME".
    if (col >= column::S1 && col <= column::S5)
        return QStringLiteral("S%1NAME").arg(col - column::S1 + 1);
    if (col >= column::Freq1 && col <= column::Freq5)
        return QStringLiteral("F%1NAME").arg(col - column::Freq1 + 1);
    if (col == column::Usrdf)
        return QStringLiteral("OPTName");
    return {};
}

int descriptionWidth(int gridWidth, double otherColumnsSum, int currentWidth)
{
    double w = currentWidth;
    // Take a grid of 10000 with the other columns summing to 8000: since 9600 > 8000, the width is
    // 10000-530-8000 = 1470. If the others sum to 9700, the current width is kept.
    if (gridWidth - 400 > otherColumnsSum)
        w = gridWidth - 530 - otherColumnsSum;
    return w < kMinColumnWidth ? kMinColumnWidth : static_cast<int>(std::lround(w));
}

Size layoutMinimum(Size window)
{
    return {std::max(window.width, 5000), std::max(window.height, 5040)};
}

Size resizeMinimum(Size window)
{
    return {std::max(window.width, 9600), std::max(window.height, 5800)};
}

Size mainGridSize(Size window)
{
    return {window.width - 480, window.height - 4900};
}

int ascGridHeight(int mainGridHeight)
{
    return mainGridHeight + 1250;
}

int drgGridHeight(int windowHeight)
{
    return windowHeight - 3425;
}

TopPanel topPanel(int windowWidth)
{
    if (windowWidth - 600 > 9300)
        return {windowWidth - 600, windowWidth - 7200};
    return {9300, 5745};
}

NotesBoxes notesBoxes(int windowWidth, int codeDetailFrameWidth)
{
    // With a window of 12000 and a frame of 6000, the width is 4600 and the first value is
    // 12000-4600-400 = 7000.
    const int width = std::max(kMinColumnWidth, windowWidth - codeDetailFrameWidth - 1400);
    return {windowWidth - width - 400, width};
}

int spareColumnWidth(int gridWidth, double visibleColumnsSum, int margin, int ownCountedWidth)
{
    // ownCountedWidth is added back because visibleColumnsSum already includes this column.
    const double w = ownCountedWidth + gridWidth - visibleColumnsSum - margin;
    return w < kMinColumnWidth ? kMinColumnWidth : static_cast<int>(std::lround(w));
}

}  // namespace gridlayout
