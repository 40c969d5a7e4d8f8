#include "app/endprogram.h"
#include "app/globals.h"
#include "platform/controls/DataControl.h"
#include "platform/forms/FormRegistry.h"
#include "platform/controls/BoundControls.h"
#include "platform/controls/DBGrid.h"
#include "support/MemoryShortage.h"
#include "support/OtherUser.h"
#include "support/SeamTest.h"

#include <QLabel>
#include <QMap>
#include <QTest>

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

// A window of many controls, a grid and a box bound to its record among them.
class frmBoxes : public frmHolder {
public:
    frmBoxes()
    {
        for (int i = 0; i < 300; ++i)
            new QLabel(QStringLiteral("label %1").arg(i), this);
        grid = new platform::DBGrid(this);
        code = new platform::BoundTextBox(this);
    }
    void Form_Load() override
    {
        frmHolder::Form_Load();
        grid->setDataSource(&Data1);
        code->setBinding(&Data1, QStringLiteral("code"));
    }
    platform::DBGrid* grid;
    platform::BoundTextBox* code;
};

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
    // A fee row of 99213, and the window of bound boxes shown with "7" typed after the code its box holds.
    frmBoxes& typeIntoTheBoundBox()
    {
        g().MainDb.Execute(QStringLiteral("INSERT INTO fees VALUES ('99213', 1.5)"));
        frmBoxes& w = load<frmBoxes>();
        w.Show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
        w.code->setFocus();
        QTest::keyClicks(w.code, QStringLiteral("7"));
        return w;
    }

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

// The end of a run in which steps ran short of memory writes the bound boxes of every window and closes the
// files with whatever memory is left: at every room the run ends by its own way out (no crash while the windows
// are searched for their boxes), and where the room sufficed the typed code is in the file.
TEST_F(CloseProgramFilesTest, TheEndOfARunShortOfMemoryWritesTheBoxesItCanAndEndsByItsOwnWayOut)
{
    SKIP_WHERE_NO_ADDRESS_SPACE_LIMIT_HOLDS();
    typeIntoTheBoundBox();
    QMap<QString, QStringList> outcomes;
    bool written = false;
    for (rlim_t room = 0; room <= (rlim_t(1) << 20) && !written; room += 16 << 10) {
        const QString outcome = inChild([&] {
            {
                const MemoryLimit limit(room);
                CloseProgramFiles();
            }
            dao::Database reopened = dao::OpenDatabase(path, QStringLiteral(";PWD=pw"));
            return reopened.scalar(QStringLiteral("SELECT code FROM fees")).toString();
        });
        written = outcome == QLatin1String("992137");
        outcomes[outcome.startsWith(QLatin1String("99213")) ? QStringLiteral("ended") : outcome]
            << QString::number(room >> 10);
    }
    EXPECT_TRUE(written);
    EXPECT_EQ(outcomes.keys(), QStringList{QStringLiteral("ended")}) << [&] {
        QStringList lines;
        for (auto it = outcomes.cbegin(); it != outcomes.cend(); ++it)
            lines << it.key() + QStringLiteral(" at ") + it.value().join(QLatin1Char(',')) + QStringLiteral(" KB");
        return lines.join(QLatin1Char('\n')).toStdString();
    }();
}

// A run in which a step failed with no memory left inside the toolkit (a window's new part being made and put under
// it, as a message box is, the shortage met at each of its small allocations in turn), told as the step's error:
// the end of that run writes the bound box and closes the files before the windows go, and nothing of the end's
// own crashes. It finds the boxes through the program's own lists, never through the toolkit's lists of children,
// which such a failure may leave holding a part that is gone: taking the windows down afterwards can still end in
// the toolkit's own crash, which is named apart.
TEST_F(CloseProgramFilesTest, TheEndOfARunAfterAFailureInsideTheToolkitWritesTheBoxesBeforeTheWindowsGo)
{
    SKIP_WHERE_NO_ADDRESS_SPACE_LIMIT_HOLDS();
    frmBoxes& w = typeIntoTheBoundBox();
    QTemporaryDir crashes;
    ASSERT_TRUE(crashes.isValid());
    QMap<QString, QStringList> outcomes;
    for (int blocks = 0; blocks <= 240; blocks += 4) {
        const QString crash = crashes.filePath(QString::number(blocks));
        QString outcome = inChild([&] {
            void* frames[4];
            ::backtrace(frames, 4);
            ::signal(SIGSEGV, shortage::noteCrash);
            std::snprintf(shortage::crashFile, sizeof shortage::crashFile, "%s", QFile::encodeName(crash).constData());
            seam.declineEveryMsgBox();
            {
                const NoMemoryLeft left(blocks);
                platform::guarded([&] {
                    auto* part = new QLabel(&w);
                    part->setText(QStringLiteral("Out of memory"));
                    part->show();
                });
            }
            CloseProgramFiles();
            return QStringLiteral("ended");
        });
        if (outcome.startsWith(QLatin1String("the child ended")))
            outcome += QStringLiteral(": ") + shortage::whoseCrash(crash);
        // What the file holds, whichever way the child ended; the next child starts from the code as it was.
        dao::Database reopened = dao::OpenDatabase(path, QStringLiteral(";PWD=pw"));
        const QString code = reopened.scalar(QStringLiteral("SELECT code FROM fees")).toString();
        reopened.Execute(QStringLiteral("UPDATE fees SET code = '99213'"));
        outcomes[(code == QLatin1String("992137") ? QStringLiteral("written | ") : QStringLiteral("not written | ")) +
                 outcome]
            << QString::number(blocks);
    }
    QStringList lines;
    for (auto it = outcomes.cbegin(); it != outcomes.cend(); ++it)
        lines << it.key() + QStringLiteral(" (at ") + it.value().join(QLatin1Char(',')) + QStringLiteral(" blocks)");
    for (const QString& said : outcomes.keys())
        EXPECT_TRUE(said == QLatin1String("written | ended") ||
                    said.startsWith(QLatin1String("written | the child ended by signal 11: the toolkit's own crash")))
            << lines.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
