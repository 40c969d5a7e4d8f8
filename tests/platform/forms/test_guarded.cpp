#include "support/SeamTest.h"

#include "platform/forms/guarded.h"

#include <stdexcept>

using namespace platform;

namespace {

using SkipStepTest = SeamTest;

// A failing step of the data layer is skipped and the next one runs; any other fault is not a step to skip:
// it reaches the run-time error text.
TEST_F(SkipStepTest, ADataFailureIsSkippedAndAProgrammingFaultStillReachesTheRuntimeError)
{
    QStringList ran;
    guarded([&] {
        EXPECT_TRUE(resumeNext([&] { ran << "first"; }));
        EXPECT_FALSE(resumeNext([&] {
            throw dao::Error(3021, QStringLiteral("No current record."));
            ran << "not reached";
        }));
        ran << "after";
    });
    EXPECT_EQ(ran, QStringList({"first", "after"}));
    EXPECT_TRUE(seam.messages().isEmpty());

    seam.expectMsgBox(QStringLiteral("Run-time error '5':\r\n\r\nvector::at"), vbOKOnly);
    guarded([&] {
        resumeNext([] { throw std::out_of_range("vector::at"); });
        ran << "not reached";
    });
    EXPECT_EQ(ran.size(), 2);
}

}  // namespace
