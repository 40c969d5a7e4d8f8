/*
 * Gives each backup test its own program folder in a temporary directory. The folder holds the two
 * template databases copied from the data directory, an empty backup subfolder, and a new
 * kelva.mdb with PARMS_CL, SESSIONS and DATA0000 that is opened as the global main database. The
 * add helpers fill DATA0000 and make sessions whose code tables copy it. snapshot and
 * backupFolderFiles capture the database and the backup folder for later comparison. The click
 * helpers drive frmBackup through the message seam. Globals are reset in both SetUp and TearDown.
 */
#include "userdata/BackupFixture.h"

#include "buildsettings.h"
#include "support/SampleDb.h"
#include "userdata/frmBackup.h"

#include "db/sessions.h"
#include "platform/dao/Transaction.h"

#include <QDir>
#include <QFile>

void BackupTest::SetUp()
{
    SeamTest::SetUp();
    g() = Globals{};
    g().ProgramFolder = folder.path();
    g().DbConnect = testsupport::programConnect();
    const QDir data(QStringLiteral(KELVA_DATA_DIR));
    // QFile::copy does not overwrite, so each template must be absent from the fresh folder. A
    // failed ASSERT ends SetUp here.
    for (const QString name : {"backup.mdb", "backupAllSess.mdb"})
        ASSERT_TRUE(QFile::copy(data.filePath(name), programFile(name)));
    QDir(folder.path()).mkdir(QStringLiteral("backup"));
    {
        // Scoped so the creating handle is closed before the file is opened again through
        // DbConnect below.
        dao::Database created = dao::CreateDatabase(programFile("kelva.mdb"));
        db::createSchema(created, {"PARMS_CL", "SESSIONS", "DATA0000"}, true);
        created.SetPassword(QString::fromUtf8(build::DbPassword));
        created.Close();
    }
    g().MainDb = dao::OpenDatabase(programFile("kelva.mdb"), g().DbConnect);
}

void BackupTest::TearDown()
{
    SeamTest::TearDown();
    g() = Globals{};
}

void BackupTest::addCode(const db::ColumnValues& values)
{
    db::insertRow(db(), QStringLiteral("DATA0000"), values);
}

void BackupTest::addSession(const QString& name, const QString& table, const db::ColumnValues& values)
{
    // The code table and its SESSIONS row are made in one transaction, committed only after both.
    dao::Transaction t(db());
    db::createSessionCodeTable(db(), table, QStringLiteral("DATA0000"));
    db::ColumnValues row = {{"Session", name}, {"SESTAB", table}};
    dao::Recordset dflt = db().OpenRecordset(QStringLiteral("SELECT * FROM SESSIONS WHERE Session = 'Default'"));
    // Each copy column takes the "Default" row's value unless the caller gave it, matched without
    // case, and the given values are appended afterwards. With {S1NAME: "Office fees"}, every copy
    // column but S1NAME comes from Default and S1NAME is added last, so no column appears twice
    // unless `values` repeats one.
    for (const QString& c : db::sessionCopyColumns()) {
        bool given = false;
        for (const auto& [k, v] : values)
            given = given || k.compare(c, Qt::CaseInsensitive) == 0;
        if (!given)
            row.emplace_back(c, dflt[c].Value());
    }
    row.insert(row.end(), values.begin(), values.end());
    db::insertRow(db(), QStringLiteral("SESSIONS"), row);
    t.Commit();
}

void BackupTest::addThreeSessions()
{
    // Sixty 'a's, CR LF, then 138 'b's: a line break inside a note longer than 150.
    const QString note = QString(60, 'a') + "\r\n" + QString(138, 'b');  // 200 characters
    addCode({{"Tag", "+"},
             {"CODEMOD", "99213"},
             {"CPT", "99213"},
             {"STATUS", "A"},
             {"DESC", "Office visit"},
             {"WORKZ", 0.97},
             {"NF98WORK", 1.0},
             {"F98WORK", 0.4},
             {"MRVU", 0.07},
             {"NFTPERVU", 0.5},
             {"FTPERVU", 0.4},
             {"calcflag", 1},
             {"USRDF", "XXXXXXX"},
             {"NOTES", note},
             {"GLOBAL", "XXX"}});
    addCode({{"CODEMOD", "71010"},
             {"CPT", "71010"},
             {"STATUS", "A"},
             {"WORKZ", 0.18},
             {"NF98WORK", 0.5},
             {"F98WORK", 0.5},
             {"MRVU", 0.01},
             {"NFTPERVU", 12.0},
             {"calcflag", 0},
             {"USRDF", "xxxxxxx"},
             {"NOTES", ""}});
    addCode({{"Tag", ""},
             {"CODEMOD", "0001F"},
             {"CPT", "0001F"},
             {"STATUS", "I"},
             {"NF98WORK", 0.2},
             {"F98WORK", 0.1},
             {"MRVU", 0.0},
             {"calcflag", 1},
             {"USRDF", "A1"}});
    addSession("Office", "DATA0001", {{"S1NAME", "Office fees"}});
    addSession("Restored", "DATA00031",
               {{"CURWORKGPCI", 1.094},
                {"CURPRACGPCI", 1.2},
                {"CURMALPGPCI", 0.7},
                {"CURCONVA", 0.05},
                {"GEOLOC", "NEW YORK - MANHATTAN"},
                {"selectzip", "10001"},
                {"rualind", "R"}});
    addSession("Clinic", "DATA0002");
    // No WHERE clause: every row of the table, one per code added above, gets the value.
    db().Execute(QStringLiteral("UPDATE DATA0001 SET S1 = 101.5"));
    db().Execute(QStringLiteral("UPDATE DATA00031 SET S1 = 31, Freq2 = 4"));
}

std::map<QString, QStringList> BackupTest::snapshot()
{
    std::map<QString, QStringList> all;
    for (const QString& table : db().TableNames())
        all[table] = testsupport::tableRows(db(), table, QStringLiteral("rowid"));
    return all;
}

std::map<QString, QByteArray> BackupTest::backupFolderFiles() const
{
    std::map<QString, QByteArray> files;
    const QDir dir(folder.filePath("backup"));
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) {
        QFile f(dir.filePath(name));
        // EXPECT rather than ASSERT: an unreadable file fails the test but still gets an entry
        // with empty bytes.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        files[name] = f.readAll();
    }
    return files;
}

dao::Database BackupTest::openBackup(const QString& name) const
{
    return dao::OpenDatabase(backupFile(name), QStringLiteral("Access"));
}

void BackupTest::backupCompletes()
{
    seam.expectMsgBox(QStringLiteral("Backup complete"), vbOKOnly);
    load<frmBackup>().Command1_Click();
    settle();
}

QString BackupTest::backupFails(const QString& stage)
{
    const qsizetype before = seam.messages().size();
    seam.answerMsgBox(vbOK);
    seam.expectMsgBox(stage, vbOKOnly);
    load<frmBackup>().Command1_Click();
    settle();
    const QStringList shown = seam.messages().mid(before);
    // Exactly two new boxes, the description then the stage, give the description. Any other count
    // gives an empty string.
    return shown.size() == 2 ? shown.front() : QString();
}

void BackupTest::clickEverythingWhileRunning(int& attempts)
{
    frmBackup& w = load<frmBackup>();
    // Runs at the backup's event pumping. The three clicks and Unload are tried while
    // backupRunning is true, Unload must return false, and attempts counts the passes.
    seam.onDoEvents([&w, &attempts] {
        EXPECT_TRUE(w.backupRunning());
        w.Command1->click();
        w.Command2->click();
        w.Command4->click();
        EXPECT_FALSE(w.Unload());
        ++attempts;
    });
}
