/*
 * Checks three helpers that build SQL text. db::sqlNumber must write a double as plain decimal
 * text with a point and at most fifteen significant digits, under any locale. The jet and dao
 * formatting and parsing, and the SQL functions, must also keep the point under a German locale.
 * db::checkedColumn must quote only a column the table really has, matching names without regard
 * to case. GermanNumbers switches the C, C++ and Qt locales for one test and puts them back when
 * it goes out of scope.
 */
#include "db/sqltext.h"
#include "platform/dao/jetfunctions.h"

#include <QLocale>
#include <QTemporaryDir>
#include <clocale>
#include <gtest/gtest.h>
#include <locale>

namespace {

TEST(SqlNumber, PlainDecimalWithFifteenDigits)
{
    // Traced values: 123456789012345678 keeps fifteen significant digits (123456789012346) and is
    // padded with zeros, never given an exponent. 1.235 * 100 holds 123.50000000000001, which
    // rounds to 123.5. -0.0 loses its sign.
    const std::pair<double, const char*> cases[] = {
        {1.0, "1"},
        {0.967, "0.967"},
        {37.3374, "37.3374"},
        {5, "5"},
        {0.5, "0.5"},
        {-0.5, "-0.5"},
        {1e-7, "0.0000001"},
        {123456789012345678.0, "123456789012346000"},
        {1.235 * 100, "123.5"},  // 123.50000000000001 in doubles
        {0.1 + 0.2, "0.3"},
        {100, "100"},
        {-35.8228, "-35.8228"},
        {0.0, "0"},
        {-0.0, "0"},
        {1.0 / 3, "0.333333333333333"},
        {2.5e20, "250000000000000000000"},
    };
    for (const auto& [v, expected] : cases)
        EXPECT_EQ(db::sqlNumber(v), QString(expected)) << expected;
}

// Restores the process locale however the test ends: the other tests of the binary run after it.
class GermanNumbers {
public:
    // The LC_NUMERIC name goes into a std::string because the buffer setlocale returns may be
    // overwritten by the next setlocale call.
    GermanNumbers() : numeric(std::setlocale(LC_NUMERIC, nullptr)), global(std::locale()), qt(QLocale())
    {
        // If the locale is not installed, ok stays false and nothing changes, so the destructor
        // restores the same values.
        ok = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
        if (ok) {
            std::locale::global(std::locale("de_DE.UTF-8"));
            QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        }
    }
    ~GermanNumbers()
    {
        std::locale::global(global);
        std::setlocale(LC_NUMERIC, numeric.c_str());
        QLocale::setDefault(qt);
    }
    bool ok = false;

private:
    std::string numeric;
    std::locale global;
    QLocale qt;
};

TEST(SqlNumber, PointWhateverTheLocale)
{
    GermanNumbers german;
    ASSERT_TRUE(german.ok) << "locale de_DE.UTF-8 is missing (localedef -i de_DE -f UTF-8 de_DE.UTF-8)";
    // This shows printf really writes a comma now, so the point seen in the results below comes
    // from the code and not from the C locale.
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    ASSERT_STREQ(probe, "0,5");  // the locale really is in force

    EXPECT_EQ(db::sqlNumber(0.967), "0.967");
    EXPECT_EQ(db::sqlNumber(-1234.5), "-1234.5");
    EXPECT_EQ(jet::format(1234.5, "###,##0.00;;"), "1,234.50");
    EXPECT_EQ(jet::format(2.675, "#0.00"), "2.68");
    EXPECT_EQ(dao::Variant(0.967).toString(), "0.967");
    EXPECT_TRUE(dao::Variant("1.5").isNumeric());
    EXPECT_EQ(dao::CDbl(dao::Variant("1.5")), 1.5);

    QTemporaryDir dir;
    dao::Database d = dao::CreateDatabase(dir.filePath("l.mdb"));
    // The text from sqlNumber is read back by the database's own parser, so a comma here would
    // break the statement or change its value.
    EXPECT_EQ(d.scalar("SELECT format(round(" + db::sqlNumber(2.675) + ", 2), '#0.00')").toString(), "2.68");
    EXPECT_EQ(d.scalar("SELECT jcat(?, '')", {1.5}).toString(), "1.5");
}

TEST(CheckedColumn, OnlyRealColumnsQuoted)
{
    QTemporaryDir dir;
    dao::Database d = dao::CreateDatabase(dir.filePath("c.mdb"));
    d.Execute("CREATE TABLE DME (HCPCS TEXT(5) COLLATE NOCASE, [AK] REAL, [NY] REAL)");
    EXPECT_EQ(db::checkedColumn(d, "DME", "AK"), "\"AK\"");
    EXPECT_EQ(db::checkedColumn(d, "dme", "ny"), "\"NY\"");
    // A missing column, text that tries to escape the brackets, an empty name and a list are each
    // refused with error 3265 rather than quoted.
    for (const char* bad : {"TX", "AK] = 0; DROP TABLE DME; --", "", "AK,NY"}) {
        try {
            db::checkedColumn(d, "DME", bad);
            ADD_FAILURE() << "accepted " << bad;
        } catch (const dao::Error& e) {
            EXPECT_EQ(e.number, 3265);
        }
    }
    EXPECT_THROW(db::checkedColumn(d, "NOTABLE", "AK"), dao::Error);
}

}  // namespace
