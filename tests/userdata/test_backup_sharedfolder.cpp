#include "userdata/BackupFixture.h"
#include "userdata/RestoreMessages.h"

#include "app/endprogram.h"
#include "support/OtherUser.h"
#include "userdata/frmBackup.h"
#include "userdata/restore.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <sys/stat.h>

namespace {

constexpr uid_t kAnn = 61961, kBen = 61962;
constexpr gid_t kBilling = 61960;

// Every file and folder under `root`, links not followed.
QSet<QString> entriesUnder(const QString& root)
{
    QSet<QString> entries;
    for (QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                         QDirIterator::Subdirectories);
         it.hasNext();)
        entries << it.next();
    return entries;
}

QString modeOf(const QString& path, gid_t* group = nullptr)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("none");
    if (group)
        *group = st.st_gid;
    return QString::number(st.st_mode & 07777, 8);
}

// A program folder two clerks of one group share (2775, its files 0664): Ben, of umask 077, makes the first
// backup; whatever it made there (the backup folder too) takes the database's bits and group, and Ann restores
// from it.
TEST_F(BackupTest, AClerkOfTheGroupRestoresWhatAnotherBackedUp)
{
    REQUIRE_OTHER_USER();
    addThreeSessions();
    const QString program = folder.path();
    // No backup folder yet: the backup makes it.
    ASSERT_TRUE(QDir(program).rmdir(QStringLiteral("backup")));
    ASSERT_TRUE(giveToUser(program, kAnn, kBilling));
    for (const QString& path : entriesUnder(program) + QSet<QString>{program}) {
        const QFileInfo info(path);
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), info.isDir() ? 02775 : 0664), 0) << qPrintable(path);
    }
    const QSet<QString> before = entriesUnder(program);

    const QString backedUp = asUser(kBen, kBilling, [&] {
        paintNothingInThisChild();
        ::umask(077);
        seam.expectMsgBox(QStringLiteral("Backup complete"), vbOKOnly);
        load<frmBackup>().Command1_Click();
        settle();
        return seam.messages().join(QStringLiteral(" | "));
    });
    EXPECT_EQ(backedUp.toStdString(), "Backup complete");

    // Everything the backup made, wherever in the program folder it is.
    const QSet<QString> made = entriesUnder(program) - before;
    EXPECT_TRUE(made.contains(program + QStringLiteral("/backup")));
    EXPECT_TRUE(made.contains(backupFile(QStringLiteral("backupAllSess.mdb"))));
    for (const QString& path : made) {
        gid_t group = 0;
        const QString mode = modeOf(path, &group);
        EXPECT_EQ(mode.toStdString(), QFileInfo(path).isDir() ? "2775" : "664") << qPrintable(path);
        EXPECT_EQ(group, kBilling) << qPrintable(path);
    }

    const QString restored = asUser(kAnn, kBilling, [&] {
        paintNothingInThisChild();
        ::umask(002);
        resetProgramEnded();
        seam.expectMsgBox(restore::kQuestion, vbYesNo, vbYes, restore::kQuestionTitle);
        seam.declineEveryMsgBox();
        load<frmBackup>().Command2_Click();
        settle();
        return seam.messages().join(QStringLiteral(" | ")) +
               (programEnded() ? QStringLiteral(" (ended)") : QStringLiteral(" (not ended)"));
    });
    EXPECT_TRUE(restored.startsWith(restore::kQuestion)) << qPrintable(restored);
    EXPECT_TRUE(restored.endsWith(QStringLiteral(" (ended)"))) << qPrintable(restored);
    for (const char* failure : {"Permission denied", "Could not find backup information."})
        EXPECT_FALSE(restored.contains(QLatin1String(failure))) << qPrintable(restored);
}

}  // namespace
