#include "ExportDialogTest.h"

#include "export/ExprtInd.h"
#include "export/rules/exportrules.h"
#include "export/session/frmExportInfo.h"
#include "platform/forms/controls.h"
#include "support/MemoryShortage.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

// The session export of every column to a workbook with too little memory for it, at every room from none to
// enough: told by its step (the step's text, then "Out of memory"; a window activated meanwhile may say its own
// shortage), and the program goes on: the window open, the count unspent, no file and no staged file left, the
// cursor down. Never the unhandled error that ends the program.
TEST_F(ExportDialogTest, AllColumnsToAWorkbookWithTooLittleMemoryIsToldByItsStepAndTheProgramGoesOn)
{
    SKIP_WHERE_NO_ADDRESS_SPACE_LIMIT_HOLDS();
    setCount(1234);
    frmExportInfo& w = load<frmExportInfo>();
    platform::setOptionValue(w.Option2(0), true);
    const QString file = target("short.xls");
    const QString through = exportrules::kSuccess + QStringLiteral(" | count 1235 | window gone | short.xls");
    const ShortageSweep sweep = sweepShortage(
        [&] {
            seam.declineEveryMsgBox();
            seam.answerFileDialog(file);
            pressContinue(w);
        },
        [&] {
            QStringList said = seam.messages();
            said << QStringLiteral("count %1").arg(count());
            if (!forms().isLoaded<frmExportInfo>())
                said << QStringLiteral("window gone");
            if (forms().isLoaded<ExprtInd>())
                said << QStringLiteral("progress window stays");
            if (platform::busyCount() != 0)
                said << QStringLiteral("cursor busy");
            const QStringList files = QDir(out.path()).entryList(QDir::Files | QDir::Hidden);
            if (!files.isEmpty())
                said << files.join(QLatin1Char(','));
            return said.join(QStringLiteral(" | "));
        },
        through, rlim_t(64) << 20, 32 << 10);
    ASSERT_TRUE(sweep.through) << describe(sweep);
    const QRegularExpression toldByItsStep(
        QStringLiteral("^(%1|%2|%3) \\| Out of memory( \\| Out of memory)? \\| count 1234$")
            .arg(exportrules::kNoExport, exportrules::kCreatingFile, exportrules::kExportingData));
    QStringList steps;
    for (auto it = sweep.rooms.cbegin(); it != sweep.rooms.cend(); ++it) {
        if (it.key() == through)
            continue;
        EXPECT_TRUE(toldByItsStep.match(it.key()).hasMatch()) << describe(sweep);
        steps << it.key().section(QStringLiteral(" | "), 0, 0);
    }
    // The shortage met the writing of the file, not only its start.
    EXPECT_TRUE(steps.contains(exportrules::kExportingData)) << describe(sweep);
}

}  // namespace
