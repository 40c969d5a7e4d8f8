#include "XlsFixture.h"

#include "platform/dao/Error.h"
#include "platform/dao/PrivateFolder.h"
#include "platform/files/filegate.h"
#include "platform/files/ownfiles.h"
#include "platform/jet/codepage.h"
#include "platform/jet/delimited.h"
#include "platform/jet/xlscopy.h"

#include "support/EntryState.h"
#include "support/KilledProcess.h"
#include "support/Octal.h"
#include "support/OtherUser.h"
#include "support/ReadOnlyDisk.h"

#include <QDir>
#include <QFileInfo>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class XlsCopy : public XlsFixture {
protected:
    // The copy and ssconvert's CSV of the same workbook hold the same values field by field: numbers compared
    // as numbers, ssconvert's formatted date as its serial number, its error texts as empty fields. ssconvert
    // takes the active sheet, or the sheet named.
    void expectSameAsSsconvert(const QString& workbook, const QString& sheet = {})
    {
        SCOPED_TRACE(workbook.toStdString());
        if (sheet.isEmpty())
            ssconvert({"-T", "Gnumeric_stf:stf_csv", workbook, "oracle.csv"});
        else
            ssconvert({"-T", "Gnumeric_stf:stf_assistant", "-O", "sheet=" + sheet, workbook, "oracle.csv"});
        const auto theirs = jet::parseDelimited(QString::fromUtf8(readAll(path("oracle.csv"))));
        const jet::WorkbookCopy copy = jet::saveWorkbookCopy(workbook);
        EXPECT_EQ(copy.path(), jet::workbookCopyPath(workbook));
        const auto ours = jet::parseDelimited(jet::decode(readAll(copy.path()), 1252));
        ASSERT_EQ(ours.size(), theirs.size());
        for (size_t r = 0; r < ours.size(); ++r) {
            ASSERT_EQ(ours[r].size(), theirs[r].size()) << "line " << r;
            for (size_t c = 0; c < ours[r].size(); ++c)
                EXPECT_TRUE(sameValue(ours[r][c].text, theirs[r][c].text))
                    << "line " << r << " field " << c << ": ours \"" << ours[r][c].text.toStdString() << "\", theirs \""
                    << theirs[r][c].text.toStdString() << "\"";
        }
    }

    static bool sameValue(const QString& ours, const QString& theirs)
    {
        if (theirs.startsWith('#'))  // #DIV/0!, #N/A: an error value, which the copy leaves empty
            return ours.isEmpty();
        double a, b;
        if (dao::parseNumber(ours, &a)) {
            if (dao::parseNumber(theirs, &b))
                return a == b;
            const QDate date = QDate::fromString(theirs, "yyyy/MM/dd");
            return date.isValid() && a == double(QDate(1899, 12, 30).daysTo(date));
        }
        return ours == theirs;
    }
};

TEST_F(XlsCopy, TheCopyGoesBesideTheWorkbookUnderItsNameWithCsv)
{
    EXPECT_EQ(jet::workbookCopyPath("/data/fees.xls"), "/data/fees.csv");
    EXPECT_EQ(jet::workbookCopyPath("/data/FEES.XLS"), "/data/FEES.csv");
    EXPECT_EQ(jet::workbookCopyPath("/data/my.fees.2004.xls"), "/data/my.fees.2004.csv");
}

TEST_F(XlsCopy, CellsAreWrittenAsTheirValues)
{
    jet::Sheet sheet;
    sheet.columns = 4;
    sheet.rows = {{"CPT", {}, "FEE", "NOTE"},
                  {"00100", 1e-7, 12.5, "a, \"quoted\" text"},
                  {99213.0, true, false, "two\r\nlines"},
                  {{}, 123456789012345678.0, -0.25, {}}};
    EXPECT_EQ(jet::delimitedSheet(sheet), QByteArray("CPT,,FEE,NOTE\r\n"
                                                     "00100,0.0000001,12.5,\"a, \"\"quoted\"\" text\"\r\n"
                                                     "99213,TRUE,FALSE,\"two\r\nlines\"\r\n"
                                                     ",123456789012346000,-0.25,\r\n"));
}

TEST_F(XlsCopy, TheCopyOfTheActiveSheetEqualsSsconvertsCsv)
{
    REQUIRE_TOOL(oracle::Tool::Ssconvert);
    write("source.gnumeric", gnumericWorkbook(feesTable()));
    ssconvert({"-T", "Gnumeric_Excel:excel_biff7", "source.gnumeric", "biff7.xls"});
    ssconvert({"-T", "Gnumeric_Excel:excel_biff8", "source.gnumeric", "biff8.xls"});
    expectSameAsSsconvert(path("biff7.xls"));
    expectSameAsSsconvert(path("biff8.xls"));
    // The active sheet is the second one, with its accents in code page 1252.
    const QByteArray copy = readAll(path("biff8.csv"));
    EXPECT_TRUE(
        copy.startsWith("CPT,,FEE,DOUBLE,WHEN,DESC,CALC\r\n00100,,12.5,25,38047,\"a, \"\"quoted\"\" text\",calc\r\n"))
        << copy.toStdString();
    EXPECT_TRUE(copy.contains(",Caf\xE9,")) << copy.toStdString();

    REQUIRE_TOOL(oracle::Tool::SheetJS);
    sheetjs(QStringLiteral("const fees = %1;\n"
                           "const two = XLSX.utils.book_new();\n"
                           "XLSX.utils.book_append_sheet(two, fees, 'fees');\n"
                           "XLSX.utils.book_append_sheet(two, XLSX.utils.aoa_to_sheet([['other']]), 'Sheet1');\n"
                           "for (const t of ['biff2', 'biff5', 'biff8']) XLSX.writeFile(two, 'sheetjs_' + t + '.xls', "
                           "{bookType: t});\n")
                .arg(sheetjsSheet(asciiTable())));
    // SheetJS marks every sheet of its BIFF8 file as shown, where ssconvert takes the last; its WINDOW1 names
    // the first, as the copy does. ssconvert finds no cell formats in its BIFF2 file and drops texts: that
    // copy must equal the BIFF8 one.
    expectSameAsSsconvert(path("sheetjs_biff5.xls"));
    expectSameAsSsconvert(path("sheetjs_biff8.xls"), "fees");
    EXPECT_EQ(readAll(path("sheetjs_biff8.csv")), readAll(path("sheetjs_biff5.csv")));
    jet::saveWorkbookCopy(path("sheetjs_biff2.xls"));
    EXPECT_EQ(readAll(path("sheetjs_biff2.csv")), readAll(path("sheetjs_biff8.csv")));
}

TEST_F(XlsCopy, ARefusedWorkbookLeavesTheFileOfTheCopysNameAsItWas)
{
    const QByteArray biff4 = rec(0x0409, w16(0x0400) + w16(0x0010) + w16(0)) + rec(0x0042, w16(1252)) +
                             rec(0x0203, w16(0) + w16(0) + w16(15) + f64(1)) + rec(0x000A, {});
    auto expectUntouched = [&](const QString& name, const QByteArray& bytes) {
        SCOPED_TRACE(name.toStdString());
        const QString workbook = write(name + ".xls", bytes);
        EXPECT_THROW(jet::saveWorkbookCopy(workbook), dao::Error);
        EXPECT_FALSE(QFileInfo::exists(path(name + ".csv")));
        write(name + ".csv", "CPT,FEE\r\n00100,12.5\r\n");
        EXPECT_THROW(jet::saveWorkbookCopy(workbook), dao::Error);
        EXPECT_EQ(readAll(path(name + ".csv")), QByteArray("CPT,FEE\r\n00100,12.5\r\n"));
    };
    expectUntouched("empty", {});
    expectUntouched("encrypted", biff4.left(10) + rec(0x002F, w16(0)) + biff4.mid(10));
    expectUntouched("cut", biff4.left(biff4.size() / 2));

    // A good workbook leaves it too: the import reads a private copy.
    const QString good = write("good.xls", biff4);
    write("good.csv", "old\r\n");
    {
        const jet::WorkbookCopy copy = jet::saveWorkbookCopy(good);
        EXPECT_TRUE(copy.isPrivate());
        EXPECT_EQ(readAll(copy.path()), QByteArray("1\r\n"));
    }
    EXPECT_EQ(readAll(path("good.csv")), QByteArray("old\r\n"));

    REQUIRE_TOOL(oracle::Tool::SheetJS);
    sheetjs(
        "const wb = XLSX.utils.book_new();\n"
        "XLSX.utils.book_append_sheet(wb, XLSX.utils.aoa_to_sheet([['CPT'], ['00100']]), 'fees');\n"
        "XLSX.writeFile(wb, 'book.xlsx');\n"
        "XLSX.writeFile(wb, 'book.xls', {bookType: 'biff8'});\n");
    const QByteArray book = readAll(path("book.xls"));
    expectUntouched("renamed", readAll(path("book.xlsx")));
    expectUntouched("half", book.left(book.size() / 2));
}

// What can be found under the copy's name, and the name where it is written.
struct Found {
    const char* name;
    std::function<void(const QString& copyName)> put;
};

unsigned modeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 0777 : 01000;
}

// The copy never replaces a file of its name, whatever it is, nor writes through it: the import reads a private
// copy, readable by the clerk alone, which goes with the import. Beside a workbook whose name is free the copy
// stays, no more open than the workbook.
TEST_F(XlsCopy, TheCopyNeverReplacesAFileOfItsName)
{
    QTemporaryDir elsewhere;
    QTemporaryDir program;
    const QString own = QDir(program.path()).filePath("kvdis.txt");
    {
        QFile f(own);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the agreement");
    }
    ownfiles::setProgramFolderSource([&] { return program.path(); });
    const QByteArray book = rec(0x0409, w16(0x0400) + w16(0x0010) + w16(0)) + rec(0x0042, w16(1252)) +
                            rec(0x0203, w16(0) + w16(0) + w16(15) + f64(1)) + rec(0x000A, {});
    auto clerksFile = [](const QString& at) {
        QFile f(at);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("CPT,S1\r\n99213,777\r\n");
        f.close();
        ASSERT_EQ(::chmod(QFile::encodeName(at).constData(), 0600), 0);
    };
    const QString target = QDir(elsewhere.path()).filePath("clerk.csv");
    const Found cases[] = {
        {"a file of the clerk's, 0600", [&](const QString& at) { clerksFile(at); }},
        {"a link to a file of the clerk's",
         [&](const QString& at) {
             clerksFile(target);
             ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()), 0);
         }},
        {"a link to no file",
         [&](const QString& at) {
             QFile::remove(target);
             ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()), 0);
         }},
        {"a hard link to one of the program's own files",
         [&](const QString& at) {
             ASSERT_EQ(::link(QFile::encodeName(own).constData(), QFile::encodeName(at).constData()), 0);
         }},
        {"a folder", [&](const QString& at) { ASSERT_TRUE(QDir().mkpath(at)); }},
    };
    int n = 0;
    for (const Found& c : cases) {
        SCOPED_TRACE(c.name);
        const QString workbook = write(QString("book%1.xls").arg(++n), book);
        const QString name = jet::workbookCopyPath(workbook);
        c.put(name);
        const QString before = entryState(name);
        const QString targetBefore = entryState(target);
        QString privatePath;
        {
            const jet::WorkbookCopy copy = jet::saveWorkbookCopy(workbook);
            privatePath = copy.path();
            EXPECT_TRUE(copy.isPrivate());
            EXPECT_TRUE(privatePath.startsWith(QDir::tempPath() + "/")) << qPrintable(privatePath);
            EXPECT_EQ(QFileInfo(privatePath).fileName(), QFileInfo(name).fileName());
            EXPECT_EQ(readAll(privatePath), QByteArray("1\r\n"));
            EXPECT_EQ(testsupport::octal(modeOf(privatePath)), testsupport::octal(0600));
            EXPECT_EQ(testsupport::octal(modeOf(QFileInfo(privatePath).path())), testsupport::octal(0700));
        }
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(privatePath).path()));
        EXPECT_EQ(entryState(name), before);
        EXPECT_EQ(entryState(target), targetBefore);
    }
    ownfiles::setProgramFolderSource({});
    EXPECT_EQ(readAll(own), "the agreement");

    // A free name: the copy stays there, as open as its workbook at most.
    const QString workbook = write("free.xls", book);
    ASSERT_EQ(::chmod(QFile::encodeName(workbook).constData(), 0640), 0);
    {
        const jet::WorkbookCopy copy = jet::saveWorkbookCopy(workbook);
        EXPECT_FALSE(copy.isPrivate());
        EXPECT_EQ(copy.path(), path("free.csv"));
    }
    EXPECT_EQ(readAll(path("free.csv")), QByteArray("1\r\n"));
    EXPECT_EQ(testsupport::octal(modeOf(path("free.csv")) & ~0640u), testsupport::octal(0));
}

// Beside a workbook on a disk that takes no new file the import reads a private copy, and the disk is left as it
// was.
TEST_F(XlsCopy, ADiskThatTakesNoFileGetsAPrivateCopy)
{
    ReadOnlyDisk disk;
    const QString book = write("book.xls", rec(0x0409, w16(0x0400) + w16(0x0010) + w16(0)) + rec(0x0042, w16(1252)) +
                                               rec(0x0203, w16(0) + w16(0) + w16(15) + f64(1)) + rec(0x000A, {}));
    disk.put(book, "fees.xls");
    ASSERT_TRUE(disk.lock()) << qPrintable(disk.why());
    const FileState before = FileState::of(disk.file("fees.xls"));
    QString privatePath;
    {
        const jet::WorkbookCopy copy = jet::saveWorkbookCopy(disk.file("fees.xls"));
        EXPECT_TRUE(copy.isPrivate());
        privatePath = copy.path();
        EXPECT_EQ(readAll(privatePath), QByteArray("1\r\n"));
    }
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(privatePath).path()));
    EXPECT_EQ(FileState::of(disk.file("fees.xls")), before);
}

// An import killed while its private copy is there (kill -9: no destructor runs) leaves it; the next start takes
// it away, and only it: a copy of a process still running, a folder of another user's, and look-alikes the
// program did not make stay as they are.
TEST_F(XlsCopy, AStartTakesAwayOnlyTheCopiesItsKilledImportsLeft)
{
    QTemporaryDir temporary;
    const QString book = write("book.xls", rec(0x0409, w16(0x0400) + w16(0x0010) + w16(0)) + rec(0x0042, w16(1252)) +
                                               rec(0x0203, w16(0) + w16(0) + w16(15) + f64(1)) + rec(0x000A, {}));
    write("book.csv", "the clerk's own file");
    // The copy of an import in a process of its own that is then killed.
    const pid_t killed = killedHolding(temporary.path(), [&] { return jet::saveWorkbookCopy(book); });
    const QString dead = QString::number(killed);
    const QDir there(temporary.path());
    const QStringList leftover = there.entryList({"kelva-workbook-" + dead + "-*"}, QDir::Dirs);
    ASSERT_EQ(leftover.size(), 1);
    const QString tag = leftover.front().right(6);
    ASSERT_EQ(QDir(there.filePath(leftover.front())).entryList(QDir::Files), QStringList{"book.csv"});

    const auto folder = [&](const QString& name) {
        EXPECT_TRUE(there.mkdir(name));
        QFile f(there.filePath(name + "/book.csv"));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("fees");
        return there.filePath(name);
    };
    const QString running = "kelva-workbook-" + QString::number(::getpid()) + "-Run123";
    folder(running);
    // Another user's folder, where the test can give one to another user.
    OtherUserParts otherUser;
    QStringList others;
    if (otherUser.run("a folder of another user's")) {
        others << "kelva-workbook-" + dead + "-Oth123";
        ASSERT_EQ(::chown(QFile::encodeName(folder(others.front())).constData(), 61234, 61234), 0);
    }
    const QStringList lookAlikes = {"kelva-workbook-" + tag, "kelva-workbook-" + dead + "-" + tag + "x",
                                    "kelva-workbook-" + dead + "-ab", "kelva-workbook-x" + dead + "-" + tag,
                                    "kelva-workbooks-" + dead + "-" + tag};
    for (const QString& name : lookAlikes)
        folder(name);
    const QString linked = folder("linked");
    ASSERT_EQ(::symlink(QFile::encodeName(linked).constData(),
                        QFile::encodeName(there.filePath("kelva-workbook-" + dead + "-Lnk123")).constData()),
              0);
    {
        QFile file(there.filePath("kelva-workbook-" + dead + "-Fil123"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QStringList stay = there.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    stay.removeAll(leftover.front());

    dao::removeLeftoverPrivateFolders(temporary.path());
    EXPECT_EQ(
        there.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name).join(' ').toStdString(),
        stay.join(' ').toStdString());
    for (const QString& name : QStringList{running, "linked"} + others + lookAlikes)
        EXPECT_EQ(readAll(there.filePath(name + "/book.csv")), "fees") << qPrintable(name);
    EXPECT_EQ(readAll(path("book.csv")), "the clerk's own file");
    SKIP_PARTS_LEFT_OUT(otherUser);
}

}  // namespace
