/*
 * Tests the Jet-style helpers twice: directly in C++ (round, clng, format, like, val), and as
 * functions a statement calls through the fixture's database, where the same inputs must give the
 * same results. round and clng work on the binary double as it stands and send exact ties to the
 * even neighbour. format rounds half away from zero on a 15-digit decimal form, so 1.005 gives
 * 1.00 from round but "1.01" from format. Text matching keeps Jet's wildcards and ignores letter
 * case.
 */
#include "platform/dao/jetfunctions.h"

#include "DaoFixture.h"

#include <cmath>

namespace {

struct RoundCase {
    double x;
    // Digits kept after the point; a negative count rounds left of it, so 125 with -1 scales to
    // the tie 12.5, goes to even 12 and comes back as 120.
    int n;
    double expected;
};

TEST(JetRound, ScalesThenRoundsTheDoubleItselfHalfToEven)
{
    const RoundCase cases[] = {
        // The three worked cases: 2.675 * 100 is exactly 267.5, a tie that goes to the even 268;
        // 0.125 * 100 is the tie 12.5; 1.005 * 100 is 100.49999999999999, below the half.
        {2.675, 2, 2.68},
        {0.125, 2, 0.12},
        {1.005, 2, 1.00},
        // 14610 cents * .0095 is 138.79499999999999, below the half: no decimal window lifts it to a tie.
        {14610 * .0095, 2, 138.79},
        {13879 * .0115, 2, 159.61},
        // Ties go to the even neighbour, on both sides of zero.
        {0.375, 2, 0.38},
        {2.5, 0, 2},
        {3.5, 0, 4},
        {-2.5, 0, -2},
        {-3.5, 0, -4},
        {-0.125, 2, -0.12},
        {-2.675, 2, -2.68},
        {-1.005, 2, -1.00},
        {104.535, 2, 104.54},
        {1.2345, 3, 1.234},
        {12.344999, 2, 12.34},
        {0.0049, 2, 0},
        {-0.0049, 2, 0},
        {1e16 + 2, 0, 1e16 + 2},
        {123.456, -1, 120},
        {125, -1, 120},
        {135, -1, 140},
    };
    // EXPECT_DOUBLE_EQ allows a few units in the last place, so these cases check which neighbour
    // was chosen rather than the last bit.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(jet::round(c.x, c.n), c.expected) << "round(" << c.x << ", " << c.n << ")";
    EXPECT_FALSE(std::signbit(jet::round(-0.0049, 2)));  // no negative zero to show as "-0.00"
}

TEST(JetClng, RoundsTheDoubleItselfHalfToEven)
{
    // Halves go to the even integer: 0.5 and -0.5 give 0, 1.5 gives 2 and -1.5 gives -2; 2.4999 is
    // below the half and gives 2.
    const std::pair<double, qint64> cases[] = {
        {0.5, 0},   {1.5, 2},    {2.5, 2},         {-0.5, 0},           {-1.5, -2},
        {-2.5, -2}, {2.4999, 2}, {10453.5, 10454}, {1e10, 10000000000}, {-7.6, -8}};
    for (const auto& [x, expected] : cases)
        EXPECT_EQ(jet::clng(x), expected) << "clng(" << x << ")";
}

struct FormatCase {
    dao::Variant value;
    const char* pattern;
    const char* expected;
};

TEST(JetFormat, PatternsOfTheProgram)
{
    // An empty negative section borrows the positive one and adds the minus, as -3.20 shows. A
    // value that rounds to zero loses its sign, and true formats as -1.
    const FormatCase cases[] = {
        {2.675, "#0.00", "2.68"},  // half away from zero on the 15-digit decimal form
        {1.005, "#0.00", "1.01"},
        {2.125, "#0.00", "2.13"},
        {-2.125, "#0.00", "-2.13"},
        {0.5, "#0.00", "0.50"},
        {1234567.891, "#0.00", "1234567.89"},
        {0.0004, "#0.00", "0.00"},
        {-0.0004, "#0.00", "0.00"},
        {2.0005, "#0.000", "2.001"},
        {1.23456, "#0.####", "1.2346"},
        {1.5, "#0.####", "1.5"},
        {2, "#0.####", "2."},  // the platform keeps the point
        {1234.5, "####0.00;;", "1234.50"},
        {0, "####0.00;;", "0.00"},
        {-3.2, "####0.00;;", "-3.20"},
        {1234567.5, "###,##0.00;;", "1,234,567.50"},
        {12.5, "###,##0.00;;", "12.50"},
        {-1234.5, "###,##0.00;;", "-1,234.50"},
        {0, "###,##0.00;;\\-\\-\\-\\ \\ ", "---  "},
        {12.5, "###,##0.00;;\\-\\-\\-\\ \\ ", "12.50"},
        {7, "0000", "0007"},
        {12345, "0000", "12345"},
        {7.5, "0000", "0008"},
        {0.5, "#####.00", ".50"},
        {1234.5, "Fixed", "1234.50"},
        {1234.5, "Standard", "1,234.50"},
        {"12.5", "#0.00", "12.50"},  // a number in a text is a number
        {"abc", "#0.00", "abc"},     // any other text is itself
        {dao::Variant(), "#0.00", ""},
        {qint64(5), "#0.00", "5.00"},
        {true, "#0.00", "-1.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(jet::format(c.value, c.pattern), QString(c.expected))
            << c.value.toString().toStdString() << " with " << c.pattern;
}

struct LikeCase {
    const char* text;
    const char* pattern;
    bool expected;
};

TEST(JetLike, WildcardsAndLetterCase)
{
    // # stands for one digit, ? for one character and [!...] for a character outside the set,
    // while brackets make * literal. % and _ are plain characters, and case folding reaches
    // letters beyond ASCII such as Ä.
    const LikeCase cases[] = {
        {"99213", "992*", true},
        {"99213", "*13", true},
        {"99213", "9*2*3", true},
        {"99213", "992?3", true},
        {"99213", "992?", false},
        {"99213", "992##", true},
        {"992A3", "992##", false},
        {"b", "[a-c]", true},
        {"d", "[a-c]", false},
        {"b", "[!a]", true},
        {"a", "[!a]", false},
        {"A", "[!a]", false},
        {"office VISIT", "OFFICE*", true},
        {"Office", "office", true},
        {"abc", "ab", false},
        {"", "*", true},
        {"", "?", false},
        {"a*c", "a[*]c", true},
        {"abc", "a[*]c", false},
        {"50%", "50%", true},
        {"500", "50%", false},
        {"x_y", "x_y", true},
        {"xay", "x_y", false},
        {"ÄBC", "äb*", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(jet::like(c.text, c.pattern), c.expected) << c.text << " LIKE " << c.pattern;
}

TEST(JetVal, LeadingNumberOfAText)
{
    EXPECT_EQ(jet::val("  12.5 abc"), 12.5);
    // Spaces between digits are skipped, so "1 2 3" reads as 123; reading stops at the first
    // character that cannot continue the number, and text with no number gives 0.
    EXPECT_EQ(jet::val("1 2 3"), 123);
    EXPECT_EQ(jet::val("-4e2x"), -400);
    EXPECT_EQ(jet::val("abc"), 0);
    EXPECT_EQ(jet::val(""), 0);
}

class JetSql : public DaoFixture {
protected:
    // Prepends SELECT and binds params in order to the ? marks, so an expression may bring its own
    // FROM clause.
    dao::Variant sql(const QString& expr, const std::vector<dao::Variant>& params = {})
    {
        return db.scalar("SELECT " + expr, params);
    }
};

TEST_F(JetSql, SqlAndCppShareTheirArithmetic)
{
    // These inputs are ties or near-ties where decimal and binary rounding part ways, so any drift
    // between a SQL function and its C++ twin shows here.
    for (double x : {2.675, 1.005, 0.125, -2.5, 104.535, 12.344999}) {
        EXPECT_EQ(sql("round(?, 2)", {x}).toDouble(), jet::round(x, 2)) << x;
        EXPECT_EQ(sql("clng(? * 100)", {x}).toLongLong(), jet::clng(x * 100)) << x;
        EXPECT_EQ(sql("format(?, '#0.00')", {x}).toString(), jet::format(x, "#0.00")) << x;
    }
    // With no digit count, round keeps none and sends the tie 2.5 to even 2; a NULL argument gives
    // NULL, not 0.
    EXPECT_EQ(sql("round(2.5)").toDouble(), 2);
    EXPECT_TRUE(sql("round(NULL, 2)").isNull());
    // The third section, after the empty negative one, is used for zero; its backslash-escaped
    // characters print as they stand.
    EXPECT_EQ(sql("format(0, '###,##0.00;;\\-\\-\\-\\ \\ ')").toString(), "---  ");
}

TEST_F(JetSql, ConcatenationAndIifWithNull)
{
    // jcat skips NULL arguments and turns numbers into text; only when every argument is NULL is
    // the result NULL.
    EXPECT_EQ(sql("jcat('a', NULL, 'b')").toString(), "ab");
    EXPECT_EQ(sql("jcat(NULL, 5)").toString(), "5");
    EXPECT_EQ(sql("jcat(1.5, '-', 2)").toString(), "1.5-2");
    EXPECT_TRUE(sql("jcat(NULL, NULL)").isNull());
    // iif takes NULL as false and any non-zero number, such as Jet's -1, as true.
    EXPECT_EQ(sql("iif(NULL, 'yes', 'no')").toString(), "no");
    EXPECT_EQ(sql("iif(1 = 1, 'yes', 'no')").toString(), "yes");
    EXPECT_EQ(sql("iif(-1, 'yes', 'no')").toString(), "yes");
    EXPECT_TRUE(sql("iif(0, 'yes', NULL)").isNull());
    EXPECT_EQ(sql("nz(NULL, 7)").toLongLong(), 7);
    // With no replacement given, nz turns NULL into empty text.
    EXPECT_EQ(sql("nz(NULL)").toString(), "");
}

TEST_F(JetSql, TextFunctions)
{
    EXPECT_EQ(sql("left('99213', 3)").toString(), "992");
    EXPECT_EQ(sql("right('99213', 2)").toString(), "13");
    EXPECT_EQ(sql("mid('99213', 2, 2)").toString(), "92");
    EXPECT_EQ(sql("mid('99213', 4)").toString(), "13");
    EXPECT_EQ(sql("len('abc')").toLongLong(), 3);
    // instr ignores letter case and counts from 1. Given a start first, it searches from there: in
    // "Office Visit" the i at 9 is passed over and the one at 11 is found.
    EXPECT_EQ(sql("instr('Office Visit', 'visit')").toLongLong(), 8);
    EXPECT_EQ(sql("instr(10, 'Office Visit', 'i')").toLongLong(), 11);
    EXPECT_EQ(sql("ucase('ab')").toString(), "AB");
    // str leaves a space where a positive number's sign would be.
    EXPECT_EQ(sql("str(5)").toString(), " 5");
    EXPECT_EQ(sql("str(-5)").toString(), "-5");
    EXPECT_EQ(sql("val('12abc')").toDouble(), 12);
    EXPECT_EQ(sql("cdbl('1.5')").toDouble(), 1.5);
    EXPECT_EQ(sql("isnull(NULL)").toLongLong(), -1);
}

TEST_F(JetSql, LikeInStatementsFollowsJet)
{
    // Counts the CODES rows a condition matches, with optional parameters so a pattern can also
    // come in as a ?.
    auto count = [&](const QString& where, const std::vector<dao::Variant>& p = {}) {
        return db.scalar("SELECT count(*) FROM CODES WHERE " + where, p).toLongLong();
    };
    EXPECT_EQ(count("CODEMOD LIKE '992*'"), 2);
    EXPECT_EQ(count("CODEMOD LIKE ?", {"a00##"}), 1);
    EXPECT_EQ(count("DESC LIKE 'OFFICE*'"), 2);
    EXPECT_EQ(count("CODEMOD LIKE '9921[!1]'"), 1);
    EXPECT_EQ(count("CODEMOD LIKE '992%'"), 0);  // % is no wildcard in Jet
}

TEST_F(JetSql, FirstAggregateKeepsTheFirstRow)
{
    // The inner query sorts descending, so first must return the greatest CODEMOD, the first row
    // in that order.
    EXPECT_EQ(sql("first(CODEMOD) FROM (SELECT CODEMOD FROM CODES ORDER BY CODEMOD DESC)").toString(), "G0008");
}

}  // namespace
