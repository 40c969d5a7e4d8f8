/*
 * Computes the six physician fee amounts two ways from the same factors: as SQL text for the fee
 * queries, and in C++ doubles. feeFactors takes the three GPCIs and the conversion factor from a
 * session row. rvuSum builds the RVU sum over the chosen practice-expense column, and
 * feeExpressions wraps it into the participating, non-participating and limiting expressions.
 * feeAmounts repeats the same rounding steps in the same order, so a computed amount matches the
 * queried one.
 */
#include "feeformulas.h"

#include "platform/dao/jetfunctions.h"
#include "sessions.h"
#include "sqltext.h"

namespace db {

namespace {

// "(round(WORKZ * WA, 2)) * WG) + (PE * PG) + (MRVU * MG))" with the opening parentheses left to the caller.
QString rvuSum(const FeeFactors& f, PeColumn pe)
{
    // NonFacility reads the NF98WORK practice-expense column, and Facility reads F98WORK.
    const QString peColumn = pe == PeColumn::NonFacility ? QStringLiteral("NF98WORK") : QStringLiteral("F98WORK");
    return QStringLiteral("round(WORKZ * %1, 2)) * %2) + (%3 * %4) + (MRVU * %5))")
        .arg(sqlNumber(f.workAdjuster), sqlNumber(f.workGpci), peColumn, sqlNumber(f.pracGpci), sqlNumber(f.malpGpci));
}

}  // namespace

double conversionFactor(double base, double adjustment)
{
    // For example, a base of 30 with an adjustment of 0.05 gives 31.5. An adjustment of 0 leaves
    // the base unchanged.
    return (adjustment + 1) * base;
}

FeeFactors feeFactors(const SessionRow& row)
{
    using R = SessionRow;
    FeeFactors f;
    // With an adjuster of 1, the work term reduces to WORKZ rounded to cents.
    f.workAdjuster = 1.0;
    f.convFactor = conversionFactor(row.get(R::CURCONVF), row.get(R::CURCONVA));
    f.workGpci = row.get(R::CURWORKGPCI);
    f.pracGpci = row.get(R::CURPRACGPCI);
    f.malpGpci = row.get(R::CURMALPGPCI);
    return f;
}

FeeExpressions feeExpressions(const FeeFactors& f, PeColumn pe)
{
    const QString sum = rvuSum(f, pe);
    const QString cf = sqlNumber(f.convFactor);
    FeeExpressions e;
    // Each template supplies the opening parentheses that rvuSum leaves out.
    e.participating = QStringLiteral("(round((((  (%1*%2),2) * calcflag)").arg(sum, cf);
    // Multiplying whole cents by .0095 gives 95 % of the amount in dollars. The limiting line
    // multiplies that again in cents by .0115, which is 115 %.
    e.nonParticipating = QStringLiteral("(round((clng(100*(((%1*%2)* .0095),2) * calcflag)").arg(sum, cf);
    e.limiting = QStringLiteral("(round(((clng(100*(clng(100*(((%1*%2)* .0095)))*.0115),2) * calcflag)").arg(sum, cf);
    return e;
}

QString feeSelectItems(const FeeFactors& f, PeColumn pe)
{
    const FeeExpressions e = feeExpressions(f, pe);
    const bool nf = pe == PeColumn::NonFacility;
    return QStringLiteral("%1 as %2, %3 as %4, %5 as %6")
        .arg(e.participating, nf ? QStringLiteral("NPART") : QStringLiteral("FPART"), e.nonParticipating,
             nf ? QStringLiteral("NNPART") : QStringLiteral("FNPART"), e.limiting,
             nf ? QStringLiteral("NLC") : QStringLiteral("FLC"));
}

FeeAmounts feeAmounts(const FeeFactors& f, double workz, double pe, double mrvu, double calcflag)
{
    const double b = jet::round(workz * f.workAdjuster, 2) * f.workGpci + pe * f.pracGpci + mrvu * f.malpGpci;
    // For example, b times the conversion factor equal to 100.00 gives 10000 cents. That yields a
    // non-participating amount of 95.00, then 9500 cents, and a limiting amount of 109.25.
    const double cents = double(jet::clng(100 * b * f.convFactor));
    FeeAmounts a;
    a.participating = jet::round(b * f.convFactor, 2) * calcflag;
    a.nonParticipating = jet::round(cents * .0095, 2) * calcflag;
    a.limiting = jet::round(double(jet::clng(100 * (cents * .0095))) * .0115, 2) * calcflag;
    return a;
}

}  // namespace db
