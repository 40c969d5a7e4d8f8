#pragma once

#include <QString>

// The six code families a find searches, and how a searched text becomes a Like pattern.
namespace search {

// The families in the order of the table choice's options.
enum Family { Kelva, Dme, Lab, Jcd, Asc, Drg, FamilyCount };

// Each family's name in FoundInTables: "KELVA", "DME", ...
inline constexpr const char* kFamilyCodes[FamilyCount] = {"KELVA", "DME", "LAB", "JCD", "ASC", "DRG"};

// The text as a Like pattern that matches itself: "*", "?", "#" and "[" each in brackets.
QString literalPattern(const QString& text);

}  // namespace search
