#include "support/SeamTest.h"

#include "platform/controls/BusyCursor.h"
#include "platform/forms/LongRun.h"

#include <QDir>
#include <QTemporaryDir>
#include <stdexcept>

using namespace platform;

namespace {

// A progress window as the long runs use one: a window that takes the run's reports.
class RunWindow : public Form, public Progress {
public:
    void setMaximum(double) override {}
    double maximum() const override { return 0; }
    void setValue(double) override {}
    double value() const override { return 0; }
    void setStepText(const QString& text) override { said = text; }
    QString said;
};

class LongRunTest : public SeamTest {
protected:
    void SetUp() override
    {
        SeamTest::SetUp();
        start_ = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(before.path()));
    }
    void TearDown() override
    {
        QDir::setCurrent(start_);
        SeamTest::TearDown();
    }
    // The folder a run wanders into, as a file dialog leaves it.
    void wander() { ASSERT_TRUE(QDir::setCurrent(elsewhere.path())); }
    static QString current() { return QDir(QDir::currentPath()).canonicalPath(); }
    QString beforePath() const { return QDir(before.path()).canonicalPath(); }

    QTemporaryDir before;
    QTemporaryDir elsewhere;

private:
    QString start_;
};

// Whichever way a run ends, the cursor it raised is down, its progress window gone and the folder of its start
// current again; a cursor raised outside the run stays raised.
TEST_F(LongRunTest, EveryWayOutLowersTheCursorUnloadsTheProgressAndGivesTheFolderBack)
{
    enum class Way { Normal, Failure, Exception };
    for (Way way : {Way::Normal, Way::Failure, Way::Exception}) {
        SCOPED_TRACE(int(way));
        BusyCursor outer;
        if (way == Way::Failure) {
            seam.expectMsgBox("Disk full.", vbOKOnly);
            seam.expectMsgBox("Error creating file", vbOKOnly);
        }
        try {
            LongRun run;
            run.step("Error creating file");
            run.raiseCursor();
            run.raiseCursor();
            RunWindow& w = run.progressWindow<RunWindow>();
            EXPECT_EQ(w.said, "Error creating file");
            run.step("Error writing Text File");
            EXPECT_EQ(w.said, "Error writing Text File");
            run.step("Error creating file");
            EXPECT_EQ(busyCount(), 2);
            wander();
            // Work inside the run that raised the cursor and failed before lowering it.
            SetBusyCursor(vbHourglass);
            if (way == Way::Failure) {
                try {
                    throw dao::Error(61, "Disk full.");
                } catch (const dao::Error& e) {
                    run.fail(e);
                }
                EXPECT_EQ(busyCount(), 1);
                EXPECT_FALSE(forms().isLoaded<RunWindow>());
            }
            if (way == Way::Exception)
                throw std::runtime_error("fault");
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(busyCount(), 1);
        EXPECT_EQ(seam.mousePointer(), vbHourglass);
        EXPECT_FALSE(forms().isLoaded<RunWindow>());
        EXPECT_EQ(current(), beforePath());
    }
    EXPECT_EQ(busyCount(), 0);
    EXPECT_EQ(seam.mousePointer(), vbDefault);
}

TEST_F(LongRunTest, AFolderNamedAtTheStartIsTheOneGivenBack)
{
    {
        LongRun run(elsewhere.path());
        EXPECT_EQ(current(), beforePath());
        run.returnToFolder();
        EXPECT_EQ(current(), QDir(elsewhere.path()).canonicalPath());
        ASSERT_TRUE(QDir::setCurrent(before.path()));
    }
    EXPECT_EQ(current(), QDir(elsewhere.path()).canonicalPath());
}

TEST_F(LongRunTest, NamesTheStepInForceWhenAFailureArrives)
{
    LongRun run;
    EXPECT_TRUE(run.stepText().isEmpty());
    QString said;
    try {
        run.step(QStringLiteral("Reading the update file"));
        run.step(QStringLiteral("Merging the physician codes"));
        throw dao::Error(3026, QStringLiteral("Not enough space on disk."));
    } catch (const dao::Error& e) {
        said = run.stepText() + QStringLiteral(": ") + e.description;
    }
    EXPECT_EQ(said, QStringLiteral("Merging the physician codes: Not enough space on disk."));
}

// The failure shows the error's own description first, then the step the run was in, and the cursor is down;
// an operation that orders its two messages the other way says so.
TEST_F(LongRunTest, AFailureShowsTheDescriptionThenTheStep)
{
    LongRun run;
    run.raiseCursor();
    run.step("An Error occurred while exporting data");
    seam.expectMsgBox("Duplicate key.", vbOKOnly);
    seam.expectMsgBox("An Error occurred while exporting data", vbOKOnly);
    run.fail(dao::Error(3022, "Duplicate key."));
    EXPECT_FALSE(run.cursorRaised());
    EXPECT_EQ(busyCount(), 0);

    run.step("Error creating file");
    seam.expectMsgBox("Error creating file", vbOKOnly);
    seam.expectMsgBox("", vbOKOnly);
    run.fail(dao::Error(0, QString()), LongRun::Order::StepFirst);
}

}  // namespace
