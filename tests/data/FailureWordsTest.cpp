// What the suite's own words say where a case fails or is skipped: modes in octal, and each skip with the lack it
// was counted under, which the run's list of skips reads.

#include "support/Octal.h"
#include "support/Skip.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

// The parts a step reports, kept from the running case.
std::vector<::testing::TestPartResult> partsOf(const std::function<void()>& step)
{
    ::testing::TestPartResultArray parts;
    {
        const ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &parts);
        step();
    }
    std::vector<::testing::TestPartResult> kept;
    for (int i = 0; i < parts.size(); ++i)
        kept.push_back(parts.GetTestPartResult(i));
    return kept;
}

TEST(FailureWords, ModesAndUmasksAreShownInOctal)
{
    const std::vector<::testing::TestPartResult> parts =
        partsOf([] { EXPECT_EQ(testsupport::octal(0644), testsupport::octal(0666 & ~022u)); });
    ASSERT_EQ(parts.size(), 0u) << "0644 against 0644";
    const std::vector<::testing::TestPartResult> failed =
        partsOf([] { EXPECT_EQ(testsupport::octal(0644), testsupport::octal(0666 & ~002u)); });
    ASSERT_EQ(failed.size(), 1u);
    const std::string words = failed[0].message();
    EXPECT_NE(words.find("Which is: 0644"), std::string::npos) << words;
    EXPECT_NE(words.find("Which is: 0664"), std::string::npos) << words;
    EXPECT_EQ((::testing::Message() << "umask " << testsupport::octal(022) << " " << testsupport::octal(0)).GetString(),
              "umask 022 00");
}

// A text of the program's is shown as its text in quotes, each of a list's too, and so is a C text it is compared
// with: not as the bytes of its characters, nor as an address. No file of the tests includes what shows them: each
// sees it (support/QtTextPrinting.h, through the precompiled header).
TEST(FailureWords, TextsAreShownAsText)
{
    const QString name = QStringLiteral("fees.mdb");
    const QStringList files{QStringLiteral("fees.mdb"), QStringLiteral("fees.mdb-wal")};
    static const char kLines[] = "00111    1925\r\n";
    const std::vector<::testing::TestPartResult> failed = partsOf([&] {
        EXPECT_EQ(name, QStringLiteral("fees.csv"));
        EXPECT_EQ(files, QStringList());
        EXPECT_EQ(QStringLiteral("00100    1575\r\n"), kLines);
        EXPECT_EQ(kLines, QStringLiteral("00100    1575\r\n"));
    });
    ASSERT_EQ(failed.size(), 4u);
    const std::string texts[] = {
        "name\n    Which is: \"fees.mdb\"\n",
        "files\n    Which is: { \"fees.mdb\", \"fees.mdb-wal\" }\n",
        "kLines\n    Which is: \"00111    1925\\r\\n\"",
        "kLines\n    Which is: \"00111    1925\\r\\n\"",
    };
    for (int i = 0; i < 4; ++i) {
        const std::string words = failed[i].message();
        EXPECT_NE(words.find(texts[i]), std::string::npos) << words;
    }
}

// A look by hand that the run did not ask for is skipped under its own lack, which every run knows it lacks: the
// run lists it apart from what it lacked.
TEST(FailureWords, ASkipSaysTheLackItWasCountedUnder)
{
    skipping::skippedFor().reset();
    const std::vector<::testing::TestPartResult> parts =
        partsOf([] { SKIP_FOR(Lack::ByHand, "a look under Xvfb only"); });
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_TRUE(parts[0].skipped());
    EXPECT_EQ(std::string(parts[0].message()),
              "a look under Xvfb only [counted under: a look asked for by hand, a lack known for every run that "
              "does not ask for it]");
    EXPECT_EQ(skipping::skippedFor(), Lack::ByHand);
    skipping::skippedFor().reset();
}

}  // namespace
