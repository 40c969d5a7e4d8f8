#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

// The test harness's own check (tests/CMakeLists.txt): each suite changes the temporary folder it runs with or
// leaves something in it, and passes only where the harness failed it for that (cmake/runsuite.sh).

namespace {

std::string temporaryFolder()
{
    const char* folder = std::getenv("TMPDIR");
    return folder ? folder : "/tmp";
}

// Another mode than the folder has: group writing turned over.
void changeMode(const std::string& folder)
{
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0) << folder;
    ASSERT_EQ(::chmod(folder.c_str(), (st.st_mode & 07777) ^ 0020), 0) << folder;
}

}  // namespace

// As a test that sets the mode of the folder above its temporary folder, which it did not make.
TEST(FolderAboveTemporaryFolderMode, Changed)
{
    const std::string folder = temporaryFolder();
    changeMode(folder.substr(0, folder.rfind('/')));
}

TEST(TemporaryFolderMode, Changed)
{
    changeMode(temporaryFolder());
}

TEST(FileLeft, InTheTemporaryFolder)
{
    std::FILE* file = std::fopen((temporaryFolder() + "/left.txt").c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
}

TEST(FolderLeft, InTheTemporaryFolder)
{
    ASSERT_EQ(::mkdir((temporaryFolder() + "/left").c_str(), 0700), 0);
}
