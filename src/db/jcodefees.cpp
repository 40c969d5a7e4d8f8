/*
 * Builds the J-code amounts as SQL text around a price expression. The limiting text nests the
 * non-participating text before any blank-unless-priced wrapping, so it is always computed from
 * the plain rounded amount. jcodeAmountColumns writes the raw price as PAR.
 */
#include "db/jcodefees.h"

namespace db {

JCodeAmounts jcodeAmounts(const QString& price, JCodeDisplay display)
{
    JCodeAmounts a;
    a.participating = QStringLiteral("(%1)").arg(price);
    a.nonParticipating = QStringLiteral("((clng((%1*.95)*100))/100.0)").arg(price);
    a.limiting = QStringLiteral("((clng((%1*1.15)*100))/100.0)").arg(a.nonParticipating);
    if (display == JCodeDisplay::BlankUnpriced) {
        const QString blankUnlessPriced = QStringLiteral("iif(%1>0,%2,'')");
        a.nonParticipating = blankUnlessPriced.arg(price, a.nonParticipating);
        a.limiting = blankUnlessPriced.arg(price, a.limiting);
    }
    return a;
}

QString jcodeAmountColumns(const QString& price)
{
    const JCodeAmounts a = jcodeAmounts(price, JCodeDisplay::BlankUnpriced);
    return QStringLiteral("%1 AS PAR, %2 AS NONPAR, %3 AS LC").arg(price, a.nonParticipating, a.limiting);
}

}  // namespace db
