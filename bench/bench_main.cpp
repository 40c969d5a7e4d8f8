#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "brief.h"

namespace {

// The console's report, without colours (it is read in a test log), that also notes a benchmark ending in an
// error (SkipWithError).
class NotingReporter : public benchmark::ConsoleReporter {
public:
    NotingReporter() : ConsoleReporter(OO_Tabular) {}
    bool failed = false;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            failed = failed || run.error_occurred;
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

// The grid benchmarks need a QApplication; they draw offscreen unless a display is asked for. A brief run
// (brief.h) fails when a benchmark ended in an error or none ran.
int main(int argc, char** argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    std::vector<char*> args(argv, argv + argc);
    std::string briefTime = brief::kMinTimeFlag;
    if (brief::run())
        args.insert(args.begin() + 1, briefTime.data());
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    int status = 0;
    if (brief::run()) {
        NotingReporter reporter;
        const std::size_t ran = benchmark::RunSpecifiedBenchmarks(&reporter);
        status = reporter.failed || ran == 0 ? 1 : 0;
    } else {
        benchmark::RunSpecifiedBenchmarks();
    }
    benchmark::Shutdown();
    return status;
}
