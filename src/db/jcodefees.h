#pragma once

#include <QString>

namespace db {

// The J-code amounts of a state's participating price, as SQL text over a price expression (a checked,
// quoted column such as JCD."CA"): the non-participating amount is 95 % of the price and the limiting
// amount 115 % of the rounded non-participating one, each in whole cents (clng, a half to even), in that
// order of double operations. 10.00 gives 9.50 and 10.92. A Null price gives Null amounts.
struct JCodeAmounts {
    QString participating;
    QString nonParticipating;
    QString limiting;
};

// What the two derived amounts of a price not above 0 show.
enum class JCodeDisplay {
    Computed,       // the amounts as computed (0 for a price of 0)
    BlankUnpriced,  // the empty text, as the family grids show them
};
JCodeAmounts jcodeAmounts(const QString& price, JCodeDisplay display = JCodeDisplay::Computed);

// The three amounts with BlankUnpriced as select-list items "PAR", "NONPAR" and "LC". SQLite cannot use a
// select-list alias later in the same list, so the price expression is written out in each.
QString jcodeAmountColumns(const QString& price);

}  // namespace db
