#pragma once

#include "app/globals.h"
#include "platform/dao/Database.h"
#include "support/SampleDb.h"
#include "support/SeamTest.h"

#include <QDir>
#include <QTemporaryDir>

// A program folder of its own (the sample main database and the templates), its main database open as the
// program's and the folder current, and a folder for the export files that is not the program folder.
class ProgramFolderTest : public SeamTest {
protected:
    void SetUp() override
    {
        SeamTest::SetUp();
        ASSERT_TRUE(out.isValid());
        g() = Globals{};
        g().ProgramFolder = folder.path();
        g().DbConnect = testsupport::programConnect();
        g().MainDb = dao::OpenDatabase(folder.mainDb(), g().DbConnect);
        QDir::setCurrent(folder.path());
    }
    void TearDown() override
    {
        SeamTest::TearDown();
        g() = Globals{};
    }

    dao::Database& db() { return g().MainDb; }

    testsupport::ProgramFolder folder;
    QTemporaryDir out;
};
