#pragma once

#include "db/parmsrow.h"

#include <array>
#include <cstddef>

// The code families of the program, each defined once: the physician codes of the session tables and the five
// families with a table of their own. A feature that differs per family keeps a table of its own columns,
// addressed by this enum, and reads the facts below from here.
namespace db {

// In the order of the table choice of the find windows; the five code families in the order of their views.
enum Family { Kelva, Dme, Lab, Jcd, Asc, Drg };
inline constexpr int kFamilyCount = 6;

struct FamilyRow {
    const char* code;             // its name in FoundInTables and the national exports: "KELVA", "DME", ...
    const char* table;            // its table in the main database; nullptr: the session's own (CurSesTab)
    const char* keyColumn;        // the code a row is found by
    bool numericKey;              // the code is a number (DRG), shown and typed as three digits
    const char* tagColumn;        // "+" marks a tagged row
    const char* descColumn;       // the description a search or tagging reads
    const Field<QString>* state;  // PARMS_CL's column naming the state fee column; nullptr: no state choice
};

inline constexpr std::array<FamilyRow, kFamilyCount> kFamilies = {{
    {"KELVA", nullptr, "CODEMOD", false, "Tag", "DESC", nullptr},
    {"DME", "DME", "HCPCS", false, "TAG", "Description", &ParmsRow::DMESTATE},
    {"LAB", "LAB", "HCPCS", false, "TAG", "Description", &ParmsRow::LABSTATE},
    {"JCD", "JCD", "HCPCS", false, "TAG", "Description", &ParmsRow::JCDSTATE},
    {"ASC", "ASC", "CODE", false, "TAG", "DESC", nullptr},
    {"DRG", "DRG", "DRG", true, "TAG", "DESC", nullptr},
}};

inline const FamilyRow& family(Family f)
{
    return kFamilies[std::size_t(f)];
}

// The five families with a table of their own, in the order of their views.
inline constexpr int kCodeFamilyCount = kFamilyCount - 1;
inline constexpr std::array<Family, kCodeFamilyCount> kCodeFamilies = {Dme, Lab, Jcd, Asc, Drg};

// A feature's table with one row per code family (the physician codes have windows of their own), addressed
// by the family: `const db::CodeFamilyRows<TagFamily> kTagFamilies = {{{...}, ...}};`, `kTagFamilies[db::Lab]`.
template <class Row>
struct CodeFamilyRows {
    Row rows[kCodeFamilyCount];

    const Row& operator[](Family f) const { return rows[std::size_t(f) - 1]; }
    const Row* begin() const { return rows; }
    const Row* end() const { return rows + kCodeFamilyCount; }
};

}  // namespace db
