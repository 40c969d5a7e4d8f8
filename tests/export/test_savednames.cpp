#include "TwoCodeSessionFixture.h"
#include "WritingCommands.h"

#include "main/frmMain.h"
#include "platform/controls/BusyCursor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <utility>

namespace {

using namespace writingcommands;
using platform::forms;

// Every command's save dialog as the clerk uses it: Save on the name it proposes, and on a name typed with a type
// the command writes.
class SavedNames : public PredefinedFixture, public ::testing::WithParamInterface<Command> {
protected:
    void SetUp() override
    {
        PredefinedFixture::SetUp();
        setNames("S3NAME = 'Third'");
        QTest::keyClicks(forms().get<frmMain>().ascwr, "1.05");
    }
    // The command run with its dialog answered by `answer`, every later message by the button that starts
    // nothing. The messages shown after the dialog, and the dialog's call.
    std::pair<QStringList, ScriptedSeam::Call> run(const std::function<void()>& answer)
    {
        const Command& c = GetParam();
        for (int i = 0; i < c.questionsFirst; ++i)
            seam.answerMsgBox(vbOK);
        answer();
        seam.declineEveryMsgBox();
        const qsizetype before = seam.messages().size();
        const std::size_t dialogs = seam.calls("FileSave").size();
        c.run(seam);
        settle();
        seam.verifyNothingLeft();
        EXPECT_EQ(platform::busyCount(), 0);
        const auto calls = seam.calls("FileSave");
        EXPECT_EQ(calls.size(), dialogs + 1);
        if (platform::Form* w = c.window ? forms().loadedByName(c.window) : nullptr)
            w->Unload();
        settle();
        return {seam.messages().mid(before + c.questionsFirst), calls.empty() ? ScriptedSeam::Call{} : calls.back()};
    }
    static void noErrorSaid(const QStringList& shown)
    {
        for (const QString& m : shown)
            EXPECT_FALSE(m.contains("error", Qt::CaseInsensitive) || m.contains("does not end in a file type"))
                << qPrintable(m);
    }
};

TEST_P(SavedNames, TheProposalSavesWithTheFiltersTypeAndATypedTypeIsKept)
{
    const Command& c = GetParam();
    {
        SCOPED_TRACE("the proposal");
        const auto [shown, dialog] = run([this] { seam.acceptProposedName(); });
        noErrorSaid(shown);
        // The call's detail is "<filter> @ <initial folder>"; the proposal has a type, or gets the first filter's.
        const QString filter = dialog.detail.section(" @ ", 0, 0);
        const QString initDir = dialog.detail.section(" @ ", 1);
        const QString proposed = QDir(initDir.isEmpty() ? QDir::currentPath() : initDir).absoluteFilePath(dialog.text);
        QString saved = proposed;
        if (!QFileInfo(proposed).fileName().contains('.')) {
            const QString pattern = filter.section('|', 1, 1);
            ASSERT_TRUE(pattern.startsWith("*.")) << qPrintable(filter);
            saved += pattern.mid(1);
            EXPECT_FALSE(QFileInfo::exists(proposed)) << qPrintable(proposed);
        }
        EXPECT_GT(QFileInfo(saved).size(), 0) << qPrintable(saved) << "\n" << qPrintable(shown.join('\n'));
        QFile::remove(saved);
    }
    {
        SCOPED_TRACE("a typed type");
        const QString typed = out.filePath("typed." + QFileInfo(c.linkName).suffix());
        const auto [shown, dialog] = run([&] { seam.answerFileDialog(typed); });
        noErrorSaid(shown);
        EXPECT_GT(QFileInfo(typed).size(), 0) << qPrintable(shown.join('\n'));
        EXPECT_EQ(QDir(out.path()).entryList({"typed*"}, QDir::Files | QDir::Hidden),
                  QStringList{QFileInfo(typed).fileName()});
    }
}

INSTANTIATE_TEST_SUITE_P(EveryCommand, SavedNames, ::testing::ValuesIn(commands()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
