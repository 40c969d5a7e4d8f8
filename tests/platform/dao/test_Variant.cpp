/*
 * Checks dao::Variant and the conversion functions beside it: the text each kind prints as,
 * rounding and Null handling in CLng, CInt, CDbl and CStr, which texts count as numbers, and
 * equality across kinds and through QVariant.
 */
#include "platform/dao/Database.h"

#include <gtest/gtest.h>

namespace {

using dao::Variant;

TEST(Variant, TextOfValues)
{
    // Doubles print with at most 15 significant digits (1/3 shows the cut) and switch to E
    // notation for 1E+16 and 1E-05; true prints as True.
    const std::pair<Variant, const char*> cases[] = {
        {Variant(), ""},
        {Variant(0.1), "0.1"},
        {Variant(1.0), "1"},
        {Variant(1.0 / 3), "0.333333333333333"},
        {Variant(123456789012345.0), "123456789012345"},
        {Variant(1e16), "1E+16"},
        {Variant(0.00001), "1E-05"},
        {Variant(-2.5), "-2.5"},
        {Variant(qint64(42)), "42"},
        {Variant(true), "True"},
        {Variant("x"), "x"},
    };
    for (const auto& [v, expected] : cases)
        EXPECT_EQ(v.toString(), QString(expected));
}

TEST(Variant, ConversionsOfThePlatform)
{
    // Halves round to the even integer: 2.5 gives 2, 3.5 gives 4, -0.5 gives 0; texts are trimmed
    // first.
    EXPECT_EQ(dao::CLng(Variant(2.5)), 2);
    EXPECT_EQ(dao::CLng(Variant(3.5)), 4);
    EXPECT_EQ(dao::CLng(Variant("  7.5 ")), 8);
    EXPECT_EQ(dao::CInt(Variant(-0.5)), 0);
    EXPECT_EQ(dao::CDbl(Variant("1.25")), 1.25);
    EXPECT_EQ(dao::CStr(Variant(0.967)), "0.967");
    EXPECT_EQ(dao::Nz(Variant(), Variant(3)).toLongLong(), 3);
    EXPECT_EQ(dao::Nz(Variant("a"), Variant(3)).toString(), "a");

    // The unary + turns each capture-less lambda into a function pointer, giving the list one
    // element type; each conversion must refuse Null with error 94.
    for (auto fn : {+[](const Variant& v) { dao::CLng(v); }, +[](const Variant& v) { dao::CDbl(v); },
                    +[](const Variant& v) { dao::CStr(v); }, +[](const Variant& v) { dao::CInt(v); }}) {
        try {
            fn(Variant());
            ADD_FAILURE() << "Null accepted";
        } catch (const dao::Error& e) {
            EXPECT_EQ(e.number, 94);
            EXPECT_EQ(e.description, "Invalid use of Null");
        }
    }
    EXPECT_THROW(dao::CLng(Variant("abc")), dao::Error);
    EXPECT_THROW(dao::CInt(Variant(40000)), dao::Error);
}

TEST(Variant, NumbersInTexts)
{
    // Surrounding spaces and exponents are accepted; a comma decimal, inf, an inner minus, the
    // empty text and Null are not.
    EXPECT_TRUE(Variant("12.50").isNumeric());
    EXPECT_TRUE(Variant(" -3 ").isNumeric());
    EXPECT_TRUE(Variant("1e3").isNumeric());
    EXPECT_FALSE(Variant("").isNumeric());
    EXPECT_FALSE(Variant("12,5").isNumeric());
    EXPECT_FALSE(Variant("inf").isNumeric());
    EXPECT_FALSE(Variant("1-2").isNumeric());
    EXPECT_FALSE(Variant().isNumeric());
}

TEST(Variant, EqualityAndQVariant)
{
    // Numbers compare by value across integer and double, and true equals -1; the text 2 does not
    // equal the number 2, and Null differs from the empty text.
    EXPECT_EQ(Variant(2), Variant(2.0));
    EXPECT_EQ(Variant(true), Variant(-1));
    EXPECT_NE(Variant("2"), Variant(2));
    EXPECT_EQ(Variant(), Variant::null());
    EXPECT_NE(Variant(), Variant(""));
    // Each value, a date included, must come back equal from a round trip through QVariant.
    for (const Variant& v :
         {Variant(), Variant(3), Variant(2.5), Variant("t"), Variant(false), Variant(QDate(2003, 12, 4))})
        EXPECT_EQ(Variant::fromQVariant(v.toQVariant()), v) << v.toString().toStdString();
}

}  // namespace
