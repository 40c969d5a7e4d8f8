#include "userdata/ImportFixture.h"

#include "support/MemoryShortage.h"

#include <QRegularExpression>

namespace {

// A comma-delimited file imported through the import window with too little memory to read it, at every room
// from none to enough: the import says the step it failed at (the step's text, as every failure of this window
// says it) and the program goes on: the file's rows reach the session all or none (all where only the closing of
// the file failed), the window stays for another try, the cursor is down, the file is let go and the program
// folder is current again. Never the unhandled error that ends the program.
TEST_F(ImportWindows, ACommaDelimitedFileWithTooLittleMemoryToReadIsToldByItsStepAndTheProgramGoesOn)
{
    SKIP_WHERE_NO_ADDRESS_SPACE_LIMIT_HOLDS();
    QByteArray csv = "CPT,S1\r\n";
    QStringList codes;
    for (dao::Recordset rs = g().MainDb.OpenRecordset(
             QStringLiteral("SELECT CODEMOD FROM %1 WHERE length(CODEMOD) = 5 ORDER BY CODEMOD LIMIT 400")
                 .arg(g().CurSesTab));
         !rs.EOF(); rs.MoveNext())
        codes << rs.Fields(0).Value().toString();
    ASSERT_GT(codes.size(), 10);
    for (const QString& code : codes)
        csv += code.toUtf8() + ",12.5\r\n";
    write("fees.csv", csv);
    const QString file = path("fees.csv");
    g().MainDb.Execute(QStringLiteral("UPDATE %1 SET S1 = NULL WHERE S1 = 12.5").arg(g().CurSesTab));
    frmImport& w = forms().get<frmImport>();
    const QString through = QStringLiteral("File Imported Successfully | all in | window gone");
    const ShortageSweep sweep = sweepShortage(
        [&] {
            seam.declineEveryMsgBox();
            seam.answerFileDialog(file);
            w.Command1->click();
        },
        [&] {
            QStringList said = seam.messages();
            const qint64 in =
                g().MainDb.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE S1 = 12.5").arg(g().CurSesTab))
                    .toLongLong();
            if (in > 0)
                said << (in == qint64(codes.size()) ? QStringLiteral("all in") : QStringLiteral("partly in"));
            if (!forms().isLoaded<frmImport>())
                said << QStringLiteral("window gone");
            if (platform::busyCount() != 0)
                said << QStringLiteral("cursor busy");
            if (main().Data4.hasRecordset())
                said << QStringLiteral("file held");
            if (QDir::currentPath() != QDir(folder.path()).canonicalPath())
                said << QStringLiteral("another folder current");
            return said.join(QStringLiteral(" | "));
        },
        through, rlim_t(64) << 20, 64 << 10);
    ASSERT_TRUE(sweep.through) << describe(sweep);
    const QRegularExpression toldByItsStep(
        QStringLiteral("^(No file Imported|Error Opening %1|Error Reading Data from %1( \\| all in)?)$")
            .arg(QRegularExpression::escape(file)));
    bool reading = false;
    for (auto it = sweep.rooms.cbegin(); it != sweep.rooms.cend(); ++it) {
        if (it.key() == through)
            continue;
        EXPECT_TRUE(toldByItsStep.match(it.key()).hasMatch()) << describe(sweep);
        reading = reading || it.key().startsWith(QStringLiteral("Error Opening")) ||
                  it.key().startsWith(QStringLiteral("Error Reading"));
    }
    // The shortage met the reading of the file, not only the window's start.
    EXPECT_TRUE(reading) << describe(sweep);
}

}  // namespace
