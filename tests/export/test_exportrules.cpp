/*
 * Unit tests for the export naming rules and for filegate::Writer. The naming rules cover the name
 * proposed from a count, refused titles, the file type taken from an extension, path joining, and
 * falling back to the program folder with a message. filegate::Writer makes a staged file beside
 * the target. The target changes only when commit succeeds, and the staged file and its journal
 * are gone once the writer leaves scope, whatever the outcome.
 */
#include "export/rules/exportrules.h"

#include "platform/files/filegate.h"
#include "support/SeamTest.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

TEST(ExportRules, CountProposesNameAndAdvances)
{
    struct Case {
        qint64 count;
        const char* name;
        const char* digits;
        qint64 next;
    };
    // 1234 gives its last three digits "234" and next count 1235. 2000 gives "000" and next 2001.
    // 2001 gives "001" but next 1001. A count of 5 gives "morvex 5", with a space, and the digits
    // "5".
    for (const Case& c : {Case{1234, "morvex234", "234", 1235}, Case{2000, "morvex000", "000", 2001},
                          Case{2001, "morvex001", "001", 1001}, Case{5, "morvex 5", "5", 6}}) {
        EXPECT_EQ(exportrules::proposedName(c.count), c.name);
        EXPECT_EQ(exportrules::countDigits(c.count), c.digits);
        EXPECT_EQ(exportrules::nextCount(c.count), c.next);
    }
}

TEST(ExportRules, RefusedTitlesAndFileTypes)
{
    // Refused titles match regardless of case (kelva.MDB and KELVA.mdb). kelva.mdb.csv is
    // accepted, so a refused name inside a longer title does not count.
    for (const char* title : {"kelva.MDB", "KELVA.mdb", "Export.xls", "exportpre3.xls", "EXPORTED.csv"})
        EXPECT_TRUE(exportrules::refused(title)) << title;
    for (const char* title : {"MyExport.csv", "kelva.mdb.csv", "morvex234"})
        EXPECT_FALSE(exportrules::refused(title)) << title;

    using T = exportrules::FileType;
    struct Case {
        const char* path;
        T type;
    };
    // The type comes from the file name's own extension, in any case. The ".mdb" of a folder or an
    // earlier extension is ignored, and .xlsx or no extension gives Other.
    for (const Case& c : {Case{"/a/fees.XLS", T::Xls}, Case{"/a/fees.xlsx", T::Other}, Case{"/a/morvex234", T::Other},
                          Case{"/a/fees.mdb.csv", T::Csv}, Case{"/a.mdb/fees.xls", T::Xls}, Case{"/a/feesdbf", T::Dbf},
                          Case{"/a/f.wk1", T::Wk1}, Case{"/a/f.Mdb", T::Mdb}})
        EXPECT_EQ(exportrules::fileType(c.path), c.type) << c.path;
    // Exactly one slash joins the folder and the name, whether or not the folder already ends in
    // one.
    EXPECT_EQ(exportrules::joinPath("/x/", "f.csv"), "/x/f.csv");
    EXPECT_EQ(exportrules::joinPath("/x", "f.csv"), "/x/f.csv");
}

class ExportFolderTest : public SeamTest {};

TEST_F(ExportFolderTest, ProposedFolder)
{
    QTemporaryDir dir;
    const QString program = dir.filePath("program");
    const QString existing = dir.path() + "/exports/";
    QDir().mkpath(existing);
    // "(Default)" means the program folder. An existing folder comes back unchanged and shows no
    // message.
    EXPECT_EQ(exportrules::proposedFolder("(Default)", program), program);
    EXPECT_EQ(exportrules::proposedFolder(existing, program), existing);
    EXPECT_TRUE(seam.messages().isEmpty());
    const QString missing = dir.path() + "/nowhere/";
    seam.expectMsgBox("Unable to find user defined path " + missing + ".", vbOKOnly);
    // A missing folder shows the message and falls back to the program folder.
    EXPECT_EQ(exportrules::proposedFolder(missing, program), program);
}

// The new file lies beside the target under a name of the same type, and reaches the target only by commit.
TEST(StagedFile, ReplacesOnlyWhenCompleteAndLeavesNothingBeside)
{
    QTemporaryDir dir;
    // The target has two dots, so the staged name must keep the last extension, ".dbf".
    const QString target = dir.filePath("fees.2014.dbf");
    auto put = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    auto read = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    };
    auto files = [&] { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); };
    put(target, "old");
    struct Case {
        const char* name;
        bool commit;
        const char* after;
    };
    for (const Case& c : {Case{"abandoned", false, "old"}, Case{"committed", true, "new"}}) {
        {
            filegate::Writer staged(target);
            EXPECT_EQ(QFileInfo(staged.path()).absolutePath(), QFileInfo(target).absolutePath()) << c.name;
            EXPECT_TRUE(staged.path().endsWith(".dbf")) << c.name;
            EXPECT_NE(staged.path(), target);
            put(staged.path(), "new");
            // A journal beside the staged file must also be gone once the writer leaves scope.
            put(staged.path() + "-journal", "");
            EXPECT_EQ(read(target), "old") << c.name;
            if (c.commit)
                staged.commit();
        }
        EXPECT_EQ(read(target), c.after) << c.name;
        // After each scope only the target remains, with no staged file or journal, whether or not
        // commit ran.
        EXPECT_EQ(files(), QStringList{"fees.2014.dbf"}) << c.name;
    }
    // Without a file of the target's name, what an abandoned write reached takes no name either.
    const QString fresh = dir.filePath("fresh.csv");
    {
        filegate::Writer staged(fresh);
        put(staged.path(), "partial");
    }
    // An abandoned write to a new name leaves no file under that name.
    EXPECT_FALSE(QFileInfo::exists(fresh));
    // Nothing written to the staged file the writer made: commit fails, the target stays, nothing is left.
    {
        filegate::Writer unwritten(target);
        EXPECT_TRUE(QFileInfo(unwritten.path()).isFile());
        // Committing a staged file that was never written throws dao::Error. The target keeps the
        // content of the earlier commit, and no '~' file remains.
        EXPECT_THROW(unwritten.commit(), dao::Error);
    }
    EXPECT_EQ(read(target), "new");
    EXPECT_TRUE(files().contains("fees.2014.dbf"));
    EXPECT_FALSE(files().join(' ').contains('~'));
    // A database's journal left beside the old file goes with it.
    const QString mdb = dir.filePath("x.mdb");
    put(mdb, "old");
    // A stale journal beside the old database file is removed when the new file replaces it.
    put(mdb + "-journal", "stale");
    {
        filegate::Writer staged(mdb);
        put(staged.path(), "db");
        staged.commit();
    }
    EXPECT_EQ(read(mdb), "db");
    EXPECT_FALSE(QFile::exists(mdb + "-journal"));
}

}  // namespace
