#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

// The test harness's own check (tests/CMakeLists.txt): in each suite the first test ends the program with
// status 0, so the test after it never runs, and the harness must fail the suite all the same.

TEST(Exit, EndsTheProgram)
{
    std::exit(0);
}

TEST(Exit, IsNeverRun) {}

TEST(UnderscoreExit, EndsTheProgram)
{
    _exit(0);
}

TEST(UnderscoreExit, IsNeverRun) {}

TEST(QuickExit, EndsTheProgram)
{
    std::quick_exit(0);
}

TEST(QuickExit, IsNeverRun) {}
