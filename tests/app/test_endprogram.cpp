#include "app/endprogram.h"
#include "app/globals.h"
#include "platform/controls/DataControl.h"
#include "platform/forms/FormRegistry.h"
#include "support/SeamTest.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// A window that holds the main database through its data control, as the program's windows do.
class frmHolder : public platform::Form {
public:
    platform::DataControl Data1;
    void Form_Load() override
    {
        Data1.setDatabase(g().MainDb);
        Data1.setRecordSource(QStringLiteral("SELECT * FROM fees"));
        Data1.Refresh();
    }
};
class frmUnloaded : public frmHolder {};

class CloseProgramFilesTest : public SeamTest {
protected:
    void SetUp() override
    {
        SeamTest::SetUp();
        path = dir.filePath(QStringLiteral("kelva.mdb"));
        {
            dao::Database created = dao::CreateDatabase(path);
            created.Execute(QStringLiteral("CREATE TABLE fees (code TEXT, fee REAL)"));
            created.SetPassword(QStringLiteral("pw"));
        }
        g() = Globals{};
        g().MainDb = dao::OpenDatabase(path, QStringLiteral(";PWD=pw"));
    }
    void TearDown() override
    {
        g() = Globals{};
        SeamTest::TearDown();
    }
    bool besideIt(const char* suffix) const { return QFile::exists(path + QString::fromLatin1(suffix)); }

    QTemporaryDir dir;
    QString path;
};

TEST_F(CloseProgramFilesTest, LeavesNoJournalBesideTheDatabaseAndKeepsEveryWrite)
{
    for (int i = 0; i < 200; ++i)
        g().MainDb.Execute(QStringLiteral("INSERT INTO fees VALUES (?, ?)"), {QStringLiteral("C%1").arg(i), i * 1.5});
    load<frmHolder>();
    load<frmUnloaded>().Unload();              // deleted later, still holding its records
    dao::Database keptByAnother = g().MainDb;  // a handle the end of the run does not reach
    ASSERT_TRUE(besideIt("-wal"));

    CloseProgramFiles();
    EXPECT_TRUE(platform::forms().loaded().empty());
    EXPECT_FALSE(g().MainDb.isOpen());
    EXPECT_FALSE(besideIt("-wal"));
    EXPECT_FALSE(besideIt("-journal"));
    keptByAnother = dao::Database();
    EXPECT_FALSE(besideIt("-wal"));
    EXPECT_FALSE(besideIt("-shm"));

    // Every row is in the file itself.
    const QString copy = dir.filePath(QStringLiteral("copy.mdb"));
    ASSERT_TRUE(QFile::copy(path, copy));
    dao::Database reopened = dao::OpenDatabase(copy, QStringLiteral(";PWD=pw"));
    EXPECT_EQ(reopened.scalar(QStringLiteral("SELECT COUNT(*) FROM fees")).toLongLong(), 200);
}

}  // namespace
