#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>

// A brief run (KELVA_BENCH_BRIEF=1, as the build's test of the benchmarks runs them) takes one iteration of each
// benchmark: it shows that every benchmark still runs to its end on its data, and measures nothing.
namespace brief {

inline bool run()
{
    const char* brief = std::getenv("KELVA_BENCH_BRIEF");
    return brief != nullptr && *brief != '\0' && *brief != '0';
}

// The least time the benchmark runs, in seconds (MinTime); a brief run stops after the first iteration.
constexpr double kMinTime = 1e-9;
constexpr char kMinTimeFlag[] = "--benchmark_min_time=1e-9";  // for the benchmarks that set no time of their own
inline double minTime(double seconds)
{
    return run() ? kMinTime : seconds;
}

// A fixed number of iterations (Iterations); one in a brief run.
inline benchmark::IterationCount iterations(benchmark::IterationCount n)
{
    return run() ? 1 : n;
}

}  // namespace brief
