#pragma once

#include "db/families.h"

#include <QString>

// The six code families a find searches, and how a searched text becomes a Like pattern.
namespace search {

// The families in the order of the table choice's options.
using Family = db::Family;
using enum db::Family;
inline constexpr int FamilyCount = db::kFamilyCount;

// A family's name in FoundInTables: "KELVA", "DME", ...
inline const char* familyCode(Family f)
{
    return db::family(f).code;
}

// The text as a Like pattern that matches itself: "*", "?", "#" and "[" each in brackets.
QString literalPattern(const QString& text);

}  // namespace search
