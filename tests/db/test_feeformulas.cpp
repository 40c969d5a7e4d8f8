/*
 * Checks the fee formulas two ways and requires the same answer from both. The database runs the
 * select items from feeSelectItems on a one-row DATA0000, and feeAmounts computes the same six
 * amounts in C++, to the last bit. The cases trace the rounding: half cents go to the even cent,
 * the work RVU is rounded before it is multiplied, and the non-participating and limiting amounts
 * come from whole cents of the unrounded product. Further tests pin the exact SQL text, the
 * session conversion-factor adjustment and how J-code amounts show an unpriced code.
 */
#include "db/feeformulas.h"
#include "db/jcodefees.h"
#include "db/sessions.h"
#include "platform/dao/Database.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// One parameterised case: a single code's RVUs and its six expected amounts, the non-facility
// participating, non-participating and limiting amounts first, then the facility three. The third,
// fourth and fifth factors are the practice GPCI, the malpractice GPCI and the conversion factor,
// as the text test below shows.
struct FeeCase {
    const char* name;
    db::FeeFactors factors;
    double workz, nf98work, f98work, mrvu, calcflag;
    double npart, nnpart, nlc, fpart, fnpart, flc;
};

const FeeCase kCases[] = {
    {"worked example", {1, 1, 1, 1, 37.3374}, 1.5, 1.2, 0.8, 0.1, 1, 104.54, 99.31, 114.21, 89.61, 85.13, 97.90},
    {"locality GPCIs",
     {1, 1, 0.967, 1.2, 37.3374},
     1.5,
     1.2,
     1.2,
     0.1,
     1,
     103.81,
     98.62,
     113.41,
     103.81,
     98.62,
     113.41},
    {"not priced", {1, 1, 1, 1, 37.3374}, 1.5, 1.2, 0.8, 0.1, 0, 0, 0, 0, 0, 0, 0},
    // Exactly half a cent: 1012.5 cents go to 1012, 1037.5 to 1038.
    {"half cent down", {1, 1, 1, 1, 10.125}, 1, 0, 0, 0, 1, 10.12, 9.61, 11.05, 10.12, 9.61, 11.05},
    {"half cent up", {1, 1, 1, 1, 10.375}, 1, 0, 0, 0, 1, 10.38, 9.86, 11.34, 10.38, 9.86, 11.34},
    // The limiting charge is the non-participating amount again in whole cents: 14610 * .0095 = 138.79499...
    // gives 138.79, and 13879 cents * .0115 = 159.6085 gives 159.61 (138.80 would have given 159.62).
    {"conversion factor 146.1", {1, 1, 1, 1, 146.1}, 1, 0, 0, 0, 1, 146.10, 138.79, 159.61, 146.10, 138.79, 159.61},
    {"work RVU rounded first", {1, 1, 1, 1, 100}, 0.125, 0, 0, 0, 1, 12, 11.4, 13.11, 12, 11.4, 13.11},
};

class FeeFormulas : public ::testing::TestWithParam<FeeCase> {};

TEST_P(FeeFormulas, SqlAndCppGiveTheWorkedFigures)
{
    const FeeCase& c = GetParam();
    QTemporaryDir dir;
    dao::Database d = dao::CreateDatabase(dir.filePath("fees.mdb"));
    d.Execute("CREATE TABLE DATA0000 (WORKZ REAL, NF98WORK REAL, F98WORK REAL, MRVU REAL, calcflag INTEGER)");
    d.Execute("INSERT INTO DATA0000 VALUES (?, ?, ?, ?, ?)", {c.workz, c.nf98work, c.f98work, c.mrvu, c.calcflag});
    dao::Recordset rs = d.OpenRecordset("SELECT " + db::feeSelectItems(c.factors, db::PeColumn::NonFacility) + ", " +
                                        db::feeSelectItems(c.factors, db::PeColumn::Facility) + " FROM DATA0000");
    const double expected[] = {c.npart, c.nnpart, c.nlc, c.fpart, c.fnpart, c.flc};
    const char* names[] = {"NPART", "NNPART", "NLC", "FPART", "FNPART", "FLC"};
    // The columns follow the concatenation order: the three non-facility aliases first, then the
    // three facility ones.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(rs.fieldName(i), names[i]);
        EXPECT_DOUBLE_EQ(rs[i].Value().toDouble(), expected[i]) << names[i];
    }
    // Each setting takes its own practice RVU: NF98WORK for the non-facility amounts and F98WORK
    // for the facility ones.
    const db::FeeAmounts nf = db::feeAmounts(c.factors, c.workz, c.nf98work, c.mrvu, c.calcflag);
    const db::FeeAmounts f = db::feeAmounts(c.factors, c.workz, c.f98work, c.mrvu, c.calcflag);
    const double cpp[] = {nf.participating, nf.nonParticipating, nf.limiting,
                          f.participating,  f.nonParticipating,  f.limiting};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(cpp[i], rs[i].Value().toDouble()) << names[i];  // the same arithmetic, to the last bit
}

// Googletest takes only letters, digits and underscores in parameter names, so "conversion factor
// 146.1" becomes "conversion_factor_146_1".
INSTANTIATE_TEST_SUITE_P(, FeeFormulas, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string n = info.param.name;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return n;
});

TEST(FeeFormulaText, AsTheMainFeeQueryWritesIt)
{
    const db::FeeFactors f{1.0, 1.0, 0.967, 1.2, 37.3374};
    const db::FeeExpressions nf = db::feeExpressions(f, db::PeColumn::NonFacility);
    EXPECT_EQ(nf.participating,
              "(round((((  (round(WORKZ * 1, 2)) * 1) + (NF98WORK * 0.967) + (MRVU * 1.2))*37.3374),2)"
              " * calcflag)");
    // The non-participating text applies clng to the unrounded product in cents, not to the
    // rounded participating amount. The limiting text applies clng again to those cents times
    // .0095.
    EXPECT_EQ(nf.nonParticipating,
              "(round((clng(100*(((round(WORKZ * 1, 2)) * 1) + (NF98WORK * 0.967) + (MRVU * "
              "1.2))*37.3374)* .0095),2) * calcflag)");
    EXPECT_EQ(nf.limiting,
              "(round(((clng(100*(clng(100*(((round(WORKZ * 1, 2)) * 1) + (NF98WORK * 0.967) + (MRVU * "
              "1.2))*37.3374)* .0095)))*.0115),2) * calcflag)");
    const QString items = db::feeSelectItems(f, db::PeColumn::Facility);
    EXPECT_TRUE(items.startsWith("(round((((  (round(WORKZ * 1, 2)) * 1) + (F98WORK * 0.967)"));
    EXPECT_TRUE(items.contains(") as FPART, (round((clng("));
    EXPECT_TRUE(items.contains(") as FNPART, (round(((clng("));
    EXPECT_TRUE(items.endsWith(" * calcflag) as FLC"));
}

TEST(SessionFeeFactors, TakeTheRowsGpcisAndItsAdjustedConversionFactor)
{
    QTemporaryDir dir;
    dao::Database d = dao::CreateDatabase(dir.filePath("sessions.mdb"));
    d.Execute(
        "CREATE TABLE SESSIONS (Session TEXT, CURCONVF REAL, CURCONVA REAL, CURWORKGPCI REAL, "
        "CURPRACGPCI REAL, CURMALPGPCI REAL)");
    // feeFactors multiplies CURCONVF by one plus CURCONVA. 36 x 1.05 = 37.8, compared with
    // DOUBLE_EQ because the product is not exact, and 40 x 0.9 = 36. A Null adjustment leaves
    // 37.3374 as stored. The GPCIs pass through unchanged and the work adjuster is 1 in every row.
    d.Execute("INSERT INTO SESSIONS VALUES ('Raised', 36, 0.05, 1.094, 1.2, 0.7)");
    d.Execute("INSERT INTO SESSIONS VALUES ('Lowered', 40, -0.1, 1, 1, 1)");
    d.Execute("INSERT INTO SESSIONS VALUES ('No adjustment', 37.3374, NULL, 1, 0.967, 1.2)");
    const struct {
        const char* session;
        double convFactor, workGpci, pracGpci, malpGpci;
    } cases[] = {
        {"Raised", 37.8, 1.094, 1.2, 0.7}, {"Lowered", 36.0, 1, 1, 1}, {"No adjustment", 37.3374, 1, 0.967, 1.2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.session);
        const db::SessionRow row(d.OpenRecordset("SELECT * FROM SESSIONS WHERE Session = ?", {QString(c.session)}));
        const db::FeeFactors f = db::feeFactors(row);
        EXPECT_DOUBLE_EQ(f.convFactor, c.convFactor);
        EXPECT_EQ(f.workAdjuster, 1.0);
        EXPECT_EQ(f.workGpci, c.workGpci);
        EXPECT_EQ(f.pracGpci, c.pracGpci);
        EXPECT_EQ(f.malpGpci, c.malpGpci);
    }
}

TEST(JCodeAmounts, BothDisplaysGiveTheSameAmountsAndOnlyTheGridsBlankAnUnpricedCode)
{
    QTemporaryDir dir;
    dao::Database d = dao::CreateDatabase(dir.filePath("jcd.mdb"));
    d.Execute("CREATE TABLE JCD (HCPCS TEXT, AK REAL)");
    d.Execute("INSERT INTO JCD VALUES ('J0001', 10), ('J0002', 250.5), ('J0003', 0), ('J0004', NULL)");
    const db::JCodeAmounts c = db::jcodeAmounts("[AK]");
    const db::JCodeAmounts b = db::jcodeAmounts("[AK]", db::JCodeDisplay::BlankUnpriced);
    dao::Recordset rs = d.OpenRecordset(
        QStringLiteral("SELECT %1, %2, %3, %4, %5, %6 FROM JCD ORDER BY HCPCS")
            .arg(c.participating, c.nonParticipating, c.limiting, b.participating, b.nonParticipating, b.limiting));
    // Rows come in HCPCS order. Both forms agree on priced codes, so 250.5 gives 237.98 and
    // 273.68. For an amount of 0 or Null the BlankUnpriced form keeps the participating value but
    // shows the other two as empty text, while the default form shows 0 or Null.
    const char* shown[][6] = {{"10", "9.5", "10.92", "10", "9.5", "10.92"},
                              {"250.5", "237.98", "273.68", "250.5", "237.98", "273.68"},
                              {"0", "0", "0", "0", "", ""},
                              {"<null>", "<null>", "<null>", "<null>", "", ""}};
    for (const auto& row : shown) {
        ASSERT_FALSE(rs.EOF());
        for (int i = 0; i < 6; ++i) {
            const dao::Variant v = rs[i].Value();
            EXPECT_EQ(v.isNull() ? QStringLiteral("<null>") : v.toString(), row[i]) << row[0] << " item " << i;
        }
        rs.MoveNext();
    }
}

}  // namespace
