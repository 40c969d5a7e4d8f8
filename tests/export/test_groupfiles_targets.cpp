#include "TwoCodeSessionFixture.h"
#include "WritingCommands.h"

#include "main/frmMain.h"
#include "support/OtherUser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

namespace {

using namespace writingcommands;

// Two clerks of one group.
constexpr uid_t kAnn = 61951, kBen = 61952;
constexpr gid_t kBilling = 61950;

// The file types a save dialog's filter offers ("Excel 4.0 (*.xls)|*.xls|..."), as ".xls"; "*.*" offers none.
QStringList offeredTypes(const QString& filter)
{
    QStringList types;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 1; i < parts.size(); i += 2)
        for (const QString& pattern : parts[i].split(QLatin1Char(';')))
            if (pattern.startsWith(QLatin1String("*.")) && pattern != QLatin1String("*.*"))
                types << pattern.mid(1).toLower();
    return types;
}

// Every type of file an export writes, whatever its dialog offers.
const QStringList kEveryType = {".xls", ".wk1", ".dbf", ".mdb", ".csv", ".txt"};

// A folder two clerks of one group share (2775) holds a file of the group's, made by Ann (0664). Every command
// that writes a file the clerk names, run by Ben with umask 077, onto that file, in every type its dialog offers:
// the file it leaves, written or not, is still the group's to read and write.
class GroupFilesAsTargets : public PredefinedFixture, public ::testing::WithParamInterface<Command> {
protected:
    void SetUp() override
    {
        PredefinedFixture::SetUp();
        setNames("S3NAME = 'Third'");
        // The ASC export's wage index, as the clerk types it in the main window.
        QTest::keyClicks(platform::forms().get<frmMain>().ascwr, "1.05");
    }

    struct Run {
        QString shown;   // the messages after the dialog
        QString filter;  // the save dialog's filter
    };
    // The command run by Ben, with umask 077, onto `path`.
    Run runAsBen(const QString& path)
    {
        const Command& c = GetParam();
        const QString answer = asUser(kBen, kBilling, [&] {
            paintNothingInThisChild();
            ::umask(077);
            answerUpToTheWrite(seam, c, path);
            if (!c.replaceQuestion.isEmpty())
                seam.expectMsgBox(c.replaceQuestion, vbYesNo, vbYes);
            seam.declineEveryMsgBox();
            const qsizetype before = seam.messages().size();
            c.run(seam);
            settle();
            const std::vector<ScriptedSeam::Call> dialogs = seam.calls(QStringLiteral("FileSave"));
            const QString filter =
                dialogs.empty() ? QString() : dialogs.back().detail.section(QStringLiteral(" @ "), 0, 0);
            return filter + QLatin1Char('\n') + seam.messages().mid(before + c.questionsFirst).join(" | ");
        });
        return {answer.section(QLatin1Char('\n'), 1), answer.section(QLatin1Char('\n'), 0, 0)};
    }
};

TEST_P(GroupFilesAsTargets, TheGroupsFileStaysTheGroups)
{
    REQUIRE_OTHER_USER();
    const Command& c = GetParam();
    // Ben runs the program in his program folder; the report previews' copies are his too.
    ASSERT_TRUE(giveToUser(folder.path(), kBen, kBilling));
    ASSERT_TRUE(giveToUser(seam.reportPdfFolder(), kBen, kBilling));
    ASSERT_EQ(::chmod(QFile::encodeName(out.path()).constData(), 0755), 0);
    const QString shared = out.filePath("group");
    ASSERT_TRUE(QDir().mkdir(shared));
    ASSERT_EQ(::chown(QFile::encodeName(shared).constData(), kAnn, kBilling), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 02775), 0);
    const QByteArray old = "the group's file\r\n";
    const auto groupsFile = [&](const QString& type) {
        const QString path = QDir(shared).filePath("shared" + type);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(old);
        f.close();
        EXPECT_EQ(::chown(QFile::encodeName(path).constData(), kAnn, kBilling), 0);
        EXPECT_EQ(::chmod(QFile::encodeName(path).constData(), 0664), 0);
        return path;
    };

    // The first run, in the type the command is known to write, tells the types its dialog offers; a command that
    // writes any name as typed is given every type an export writes too.
    QStringList types = {"." + QFileInfo(c.linkName).suffix()};
    for (const QString& type : c.types.isEmpty() ? kEveryType : c.types)
        if (!types.contains(type))
            types << type;
    int written = 0;
    for (qsizetype i = 0; i < types.size(); ++i) {
        const QString type = types[i];
        SCOPED_TRACE(type.toStdString());
        const QString path = groupsFile(type);
        const Run run = runAsBen(path);
        if (i == 0) {
            for (const QString& offered : offeredTypes(run.filter) + c.types)
                if (!types.contains(offered))
                    types << offered;
        }
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        EXPECT_EQ(QString::number(st.st_mode & 07777, 8).toStdString(), "664") << qPrintable(run.shown);
        EXPECT_EQ(st.st_gid, kBilling) << qPrintable(run.shown);
        QFile f(path);
        if (f.open(QIODevice::ReadOnly) && f.readAll() != old)
            ++written;
        EXPECT_EQ(QDir(shared).entryList({"*~*"}, QDir::Files | QDir::Hidden), QStringList());
    }
    EXPECT_GT(written, 0) << "the command wrote none of " << qPrintable(types.join(' '));
}

INSTANTIATE_TEST_SUITE_P(Commands, GroupFilesAsTargets, ::testing::ValuesIn(commands()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
