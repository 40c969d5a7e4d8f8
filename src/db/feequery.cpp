/*
 * Assembles the 61-item select list of the main fee query and the queries that use it. kItems
 * holds each passed-through item by feecol position, with nullptr at the six amount positions;
 * kNames holds the result names in the same order. selectList walks the positions and writes three
 * amount items at NPart and at FPart, taking them from feeformulas. Because the grid, reports and
 * exports address columns by position, both arrays must stay aligned with the feecol constants.
 */
#include "feequery.h"

#include "platform/dao/Database.h"

namespace db {

namespace {

// Select-list items of the passed-through columns; DESC is a keyword of SQLite, MOD is quoted with it.
constexpr std::array<const char*, feecol::Count> kItems{{
    "Tag",      "CODEMOD",  "CPT",       "\"MOD\"",  "STATUS",    "\"DESC\"",     "LDESC",      "WORKZ",    "FRBPERVU",
    "NFBPERVU", "NFTPERVU", "NFRBPERVU", "FBPERVU",  "FTPERVU",   "MRVU",         "NFRBTOTAL",  "NFTTOTAL", "FRBTOTAL",
    "FTTOTAL",  nullptr,    nullptr,     nullptr,    nullptr,     nullptr,        nullptr,      "GLOBAL",   "PCTCIND",
    "PREOP",    "INTRAOP",  "POSTOP",    "MULTPROC", "BILATSURG", "ASSTSURG",     "COSURG",     "TEAMSURG", "PHYSSUPV",
    "BMIND",    "BMCODE",   "ENDOBASE",  "CONVF",    "CALCIND",   "WORKC",        "NRVUC",      "FRVUC",    "S1",
    "S2",       "S3",       "S4",        "S5",       "Freq1",     "Freq2",        "Freq3",      "Freq4",    "Freq5",
    "CWORK",    "NOTES",    "NAIND",     "USRDF",    "NAFIND",    "OPPS_CAP_IND", "NOTUSEDIND",
}};

// Same order as kItems, but unquoted and with the six amount aliases filled in.
constexpr std::array<const char*, feecol::Count> kNames{{
    "Tag",      "CODEMOD",  "CPT",       "MOD",      "STATUS",    "DESC",         "LDESC",      "WORKZ",    "FRBPERVU",
    "NFBPERVU", "NFTPERVU", "NFRBPERVU", "FBPERVU",  "FTPERVU",   "MRVU",         "NFRBTOTAL",  "NFTTOTAL", "FRBTOTAL",
    "FTTOTAL",  "NPART",    "NNPART",    "NLC",      "FPART",     "FNPART",       "FLC",        "GLOBAL",   "PCTCIND",
    "PREOP",    "INTRAOP",  "POSTOP",    "MULTPROC", "BILATSURG", "ASSTSURG",     "COSURG",     "TEAMSURG", "PHYSSUPV",
    "BMIND",    "BMCODE",   "ENDOBASE",  "CONVF",    "CALCIND",   "WORKC",        "NRVUC",      "FRVUC",    "S1",
    "S2",       "S3",       "S4",        "S5",       "Freq1",     "Freq2",        "Freq3",      "Freq4",    "Freq5",
    "CWORK",    "NOTES",    "NAIND",     "USRDF",    "NAFIND",    "OPPS_CAP_IND", "NOTUSEDIND",
}};

// A Null becomes empty text. Any other value is bound as its text form.
dao::Variant textOrEmpty(const dao::Variant& v)
{
    return v.isNull() ? dao::Variant(QString()) : dao::Variant(v.toString());
}

}  // namespace

const std::array<const char*, feecol::Count>& feeQueryColumns()
{
    return kNames;
}

QStringList feeKindCaptions(const QStringList& scheduleNames)
{
    // User schedules take scheduleNames in order. value() gives an empty string past the list's
    // end, so with three names S4 and S5 are captioned empty.
    QStringList out;
    int schedule = 0;
    for (const FeeKind& k : kFeeKinds) {
        if (k.caption)
            out << QString::fromLatin1(k.caption);
        else
            out << scheduleNames.value(schedule++);
    }
    return out;
}

int feeKindIndex(int position)
{
    // Linear search over the eleven entries. For example, FPart (22) gives 3 and S1 (44) gives 6.
    for (std::size_t i = 0; i < kFeeKinds.size(); ++i)
        if (kFeeKinds[i].position == position)
            return int(i);
    return -1;
}

namespace {

QString selectList(const FeeFactors& f, bool opps, bool withOppsCap)
{
    QString out;
    out.reserve(4096);
    for (int i = 0; i < feecol::Count; ++i) {
        // One step here emits the items for positions 19 to 21. Positions 20 and 21 are nullptr in
        // kItems and fall through to the final continue.
        if (i == feecol::NPart) {
            if (opps) {
                const FeeExpressions e = feeExpressions(f, PeColumn::NonFacility);
                // The OPPS form reads the participating amount from the stored total instead of
                // computing it. Only the other two amounts are computed.
                out += QStringLiteral("NFTTOTAL as NPART, %1 as NNPART, %2 as NLC").arg(e.nonParticipating, e.limiting);
            } else {
                out += feeSelectItems(f, PeColumn::NonFacility);
            }
        } else if (i == feecol::FPart) {
            if (opps) {
                const FeeExpressions e = feeExpressions(f, PeColumn::Facility);
                out += QStringLiteral("FTTOTAL as FPART, %1 as FNPART, %2 as FLC").arg(e.nonParticipating, e.limiting);
            } else {
                out += feeSelectItems(f, PeColumn::Facility);
            }
        } else if (i == feecol::OppsCapInd && !withOppsCap) {
            continue;
        } else if (kItems[std::size_t(i)]) {
            out += QLatin1String(kItems[std::size_t(i)]);
        } else {
            continue;  // the amounts after NPART and FPART came with them
        }
        // A separator follows every emitted item except the one at the last position. NOTUSEDIND
        // is always emitted there, so the list never ends in a comma.
        if (i < feecol::Count - 1)
            out += QLatin1String(", ");
    }
    return out;
}

}  // namespace

QString feeSelectList(const FeeFactors& f, bool opps)
{
    return selectList(f, opps, true);
}

QString sessionSelectList(const FeeFactors& f)
{
    return selectList(f, false, false);
}

FeeQuery backupFeeQuery(const FeeFactors& f, const QString& table)
{
    FeeQuery q;
    // Uses the 60-item form without OPPS_CAP_IND, so backup rows match sessionSelectList.
    q.sql = QStringLiteral("SELECT ") + selectList(f, false, false) + QStringLiteral(" FROM ") +
            dao::quoteIdentifier(table.trimmed()) + QStringLiteral(" ORDER BY CODEMOD");
    return q;
}

FeeQuery sessionFeeQuery(const FeeFactors& f, const QString& table, FeeList list)
{
    FeeQuery q;
    // Uses the full 61-item list, OPPS_CAP_IND included.
    q.sql = QStringLiteral("SELECT ") + feeSelectList(f, false) + QStringLiteral(" FROM ") +
            dao::quoteIdentifier(table.trimmed()) +
            (list == FeeList::Tagged ? QStringLiteral(" WHERE TAG ='+' ORDER BY CODEMOD")
                                     : QStringLiteral(" ORDER BY CODEMOD"));
    return q;
}

FeeQuery oppsFeeQuery(const FeeFactors& f, const dao::Variant& carrier, const dao::Variant& locality, FeeList list)
{
    FeeQuery q;
    // Carrier and locality are ? placeholders, bound in that order by params.
    q.sql = QStringLiteral("SELECT ") + feeSelectList(f, true) + QStringLiteral(" FROM DATAOPPSVIEW ") +
            (list == FeeList::Tagged ? QStringLiteral("where TAG ='+' and carrier = ?")
                                     : QStringLiteral("where carrier = ?")) +
            QStringLiteral(" and locality = ? ORDER BY CODEMOD");
    q.params = {textOrEmpty(carrier), textOrEmpty(locality)};
    return q;
}

}  // namespace db
