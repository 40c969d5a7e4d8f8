#include "update/FailingAllocations.h"
#include "update/UpdateFixture.h"

#include "support/OtherUser.h"

#include <QMap>

using namespace updatetest;

namespace {

// The update database is let go (detached) as every applied update ends, its failure told or not: with the
// allocations failing from any point on, the closing says nothing and ends nothing (a failure leaving it would end
// the program, since it runs as the update's own failure is handled), and the next update attaches the file
// again.
TEST_F(UpdateTest, ClosingTheUpdateDatabaseAtAnyFailurePointEndsNothingAndTheNextOneAttaches)
{
    if (!failing::available())
        SKIP_FOR(Lack::Sanitizer, "the sanitizer keeps the allocator for itself");
    attach(allSourcesContent(1));
    run.reset();
    QMap<QString, QStringList> outcomes;
    bool through = false;
    for (long n = 1; n <= 5000 && !through; ++n) {
        const QString outcome = inChild([&] {
            failing::failFrom(n);
            source.reset();
            const long asked = failing::stop();
            QString said = asked < n ? QStringLiteral("closed") : QStringLiteral("closed short of memory");
            try {
                attach();
                said += QStringLiteral(", attached again");
            } catch (...) {
                said += QStringLiteral(", not attached: ") + dao::trapped().description;
            }
            return said;
        });
        through = outcome == QLatin1String("closed, attached again");
        outcomes[outcome] << QString::number(n);
    }
    EXPECT_TRUE(through);
    QStringList lines;
    for (auto it = outcomes.cbegin(); it != outcomes.cend(); ++it)
        lines << QStringLiteral("%1 (%2 points)").arg(it.key()).arg(it.value().size());
    EXPECT_EQ(outcomes.keys(), (QStringList{QStringLiteral("closed short of memory, attached again"),
                                            QStringLiteral("closed, attached again")}))
        << lines.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
