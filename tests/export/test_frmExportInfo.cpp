/*
 * Drives the session export window through the shared dialog fixture. Each test loads the window
 * and queues the save dialog's answer and the expected message boxes on the seam before pressing
 * Continue. It then checks the messages shown, the export count, which windows are still loaded
 * and which files exist. The cases cover the defaults and help, the name proposed from the count,
 * refused and failing targets, a tagged export with nothing tagged, overwrites on a full disk, and
 * the progress bar and buttons during an all-columns run.
 */
#include "ExportDialogTest.h"
#include "FullDisk.h"

#include "export/ExprtInd.h"
#include "export/rules/exportrules.h"
#include "export/session/frmExportInfo.h"
#include "platform/jet/delimited.h"
#include "support/ReadableTexts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

namespace {

// Message shown for a reserved target name; RefusedNamesWriteNothing expects it word for word, so
// it must stay identical to the text the export shows.
const QString kRefused =
    "You can not select files: KELVA.MDB or any of the export template files (files begining with EXPORT.??"
    "?) as the export file.  Please pick another file name.";
// Save dialog filter offered when every column is exported: three types, each as a
// description|pattern pair.
const QString kAllFilter = "Excel 4.0 (*.xls)|*.xls|Access (*.mdb)|*.mdb|Comma Delimited Text (*.csv)|*.csv";
// Filter offered when only the displayed columns are exported: delimited text alone, as
// CountsProposeTheNameAndAdvance shows with the default choice.
const QString kCsvFilter = "Comma Delimited Text (*.csv)|*.csv";

TEST_F(ExportDialogTest, LoadsWithItsDefaults)
{
    frmExportInfo& w = load<frmExportInfo>();
    EXPECT_EQ(w.Caption(), "Data Export");
    EXPECT_TRUE(w.Option1(0)->isChecked());
    // Option2(1), the displayed columns, is the default, so a plain Continue offers only the
    // delimited text filter.
    EXPECT_TRUE(w.Option2(1)->isChecked());
    EXPECT_EQ(w.Option2(0)->text(), "Export all columns ");
    EXPECT_EQ(w.Data(1).DatabaseName(), folder.mainDb());
    w.Show();
    QApplication::processEvents();
    testsupport::saveShot(&w, "frmExportInfo");
    // cutTexts lists the window's texts that don't fit their controls; an empty list means every
    // caption reads whole.
    EXPECT_EQ(testsupport::cutTexts(&w), QStringList());
    w.Command1(0)->click();
    // Command1(0) is the help button: it makes exactly one Help call, naming the help file in the
    // program folder.
    ASSERT_EQ(seam.calls("Help").size(), 1u);
    EXPECT_EQ(seam.calls("Help")[0].text, folder.file("morvex.chm"));
    EXPECT_EQ(seam.calls("Help")[0].flags, 130);
    // Command1(1) closes the window without exporting anything.
    w.Command1(1)->click();
    EXPECT_FALSE(forms().isLoaded<frmExportInfo>());
}

TEST_F(ExportDialogTest, CountsProposeTheNameAndAdvance)
{
    struct Case {
        qint64 count;
        const char* name;
        qint64 next;
    };
    // Each case pairs a count with the name proposed in the save dialog and the count after a
    // successful export. For example, 1234 proposes morvex234 and becomes 1235, 2001 proposes
    // morvex001 but becomes 1001, and 5 proposes "morvex 5" and becomes 6.
    for (const Case& c : {Case{1234, "morvex234", 1235}, Case{2000, "morvex000", 2001}, Case{2001, "morvex001", 1001},
                          Case{5, "morvex 5", 6}}) {
        setCount(c.count);
        frmExportInfo& w = load<frmExportInfo>();
        seam.answerFileDialog(target(QString("f%1.csv").arg(c.count)));
        seam.expectMsgBox("File exported successfully", vbOKOnly);
        pressContinue(w);
        const auto saves = seam.calls("FileSave");
        EXPECT_EQ(saves.back().text, c.name);
        EXPECT_EQ(saves.back().title, "Export");
        // detail carries the filter and, after " @ ", the folder the dialog opens in, here the
        // program folder.
        EXPECT_EQ(saves.back().detail, kCsvFilter + " @ " + folder.path());
        EXPECT_EQ(count(), c.next);
        EXPECT_FALSE(forms().isLoaded<frmExportInfo>());
        // Lets the finished export's events run out before the next case loads the window again.
        settle();
    }
}

TEST_F(ExportDialogTest, RefusedNamesWriteNothing)
{
    setCount(1234);
    // Moves the current folder away so that the check below shows each refused press leaves the
    // program folder current.
    QDir::setCurrent(out.path());
    frmExportInfo& w = load<frmExportInfo>();
    // The reserved names are matched whatever their case: the main database's name and anything
    // starting with "export". Each is refused before a file is made, so the count stays at 1234
    // and the window stays open.
    for (const char* name : {"kelva.MDB", "Export.xls", "exportpre3.xls"}) {
        seam.answerFileDialog(target(name));
        seam.expectMsgBox(kRefused, vbOKOnly);
        pressContinue(w);
        EXPECT_FALSE(QFile::exists(target(name))) << name;
        EXPECT_EQ(QDir::currentPath(), QDir(folder.path()).canonicalPath());
    }
    EXPECT_EQ(count(), 1234);
    EXPECT_TRUE(forms().isLoaded<frmExportInfo>());
}

TEST_F(ExportDialogTest, FailuresKeepTheWindowAndTheCount)
{
    setCount(1234);
    frmExportInfo& w = load<frmExportInfo>();
    struct Case {
        const char* name;
        std::function<void()> answer;
        QString first, second;
        // tagged picks Option1(1), the tagged-codes export; both cases leave it false and export
        // every code.
        bool tagged = false;
    };
    const Case cases[] = {
        {"cancelled", [this] { seam.cancelFileDialog(); }, "No Export Performed", "Cancel was selected."},
        {"a type it does not write", [this] { seam.answerFileDialog(target("morvex.234")); }, "Error creating file",
         "'" + target("morvex.234") +
             "' does not end in a file type this export writes.  Please pick a name ending in .xls (Excel 4.0), "
             ".mdb (Access) or .csv (Comma Delimited Text)."},
    };
    // Each failure shows two messages in order, a heading then a reason. It must leave the count,
    // the window and Continue usable, with no progress window and no busy cursor, so another press
    // can run.
    for (const Case& c : cases) {
        platform::setOptionValue(w.Option1(c.tagged ? 1 : 0), true);
        c.answer();
        seam.expectMsgBox(c.first, vbOKOnly);
        seam.expectMsgBox(c.second, vbOKOnly);
        pressContinue(w);
        EXPECT_EQ(count(), 1234) << c.name;
        EXPECT_TRUE(forms().isLoaded<frmExportInfo>()) << c.name;
        EXPECT_FALSE(forms().isLoaded<ExprtInd>()) << c.name;
        EXPECT_EQ(platform::busyCount(), 0) << c.name;
        EXPECT_TRUE(w.Command1(2)->isEnabled()) << c.name;
    }
    EXPECT_FALSE(QFile::exists(target("morvex.234")));
}

TEST_F(ExportDialogTest, TaggedExportWithNoTaggedCodeSaysSoAndAsksForNoFile)
{
    setCount(1234);
    frmExportInfo& w = load<frmExportInfo>();
    platform::setOptionValue(w.Option1(1), true);
    // Both column choices stop at the same check before the save dialog, so no FileSave call is
    // recorded for either.
    for (int columns : {0, 1}) {
        platform::setOptionValue(w.Option2(columns), true);
        seam.expectMsgBox("No codes are tagged.", vbOKOnly);
        pressContinue(w);
        EXPECT_TRUE(seam.calls("FileSave").empty()) << columns;
        EXPECT_EQ(count(), 1234);
        EXPECT_TRUE(forms().isLoaded<frmExportInfo>());
        EXPECT_TRUE(w.Command1(2)->isEnabled());
    }
    EXPECT_TRUE(QDir(out.path()).entryList(QDir::Files).isEmpty());
    // With one code tagged the same choice writes it.
    db().Execute("UPDATE " + table + " SET Tag = '+' WHERE CODEMOD = (SELECT min(CODEMOD) FROM " + table + ")");
    seam.answerFileDialog(target("tagged.csv"));
    seam.expectMsgBox("File exported successfully", vbOKOnly);
    pressContinue(w);
    // Two parsed lines: the header and the single tagged code.
    EXPECT_EQ(jet::parseDelimited(QString::fromLatin1(bytes(target("tagged.csv")))).size(), 2u);
    EXPECT_EQ(count(), 1235);
}

// A full disk, or any write that fails, leaves a file of the chosen name as it was and no other file behind.
TEST_F(ExportDialogTest, OverwriteOnAFullDiskKeepsTheOldFile)
{
    FullDisk disk;
    REQUIRE_MOUNTED(disk);
    struct Case {
        const char* name;
        int columns;
    };
    const Case cases[] = {{"displayed.csv", 1}, {"all.csv", 0},  {"fees.xls", 0},
                          {"fees.wk1", 0},      {"fees.dbf", 0}, {"fees.mdb", 0}};
    const QByteArray old = "the file that was there\r\n";
    for (const Case& c : cases)
        disk.put(c.name, old);
    // The old files are put in place before the disk is filled, so each export is an overwrite
    // with no room left.
    disk.fill();
    setCount(1234);
    // One export of the case: Yes to the Access question, then `answers` scripted.
    auto run = [&](const Case& c, const std::function<void()>& answers) {
        frmExportInfo& w = load<frmExportInfo>();
        platform::setOptionValue(w.Option2(c.columns), true);
        seam.answerFileDialog(disk.file(c.name));
        // An .mdb target first asks whether to overwrite; the scripted Yes lets the run go on to
        // the write.
        if (QString(c.name).endsWith(".mdb"))
            seam.expectMsgBox(exportrules::kOverwriteAccess, vbYesNo, vbYes);
        answers();
        pressContinue(w);
    };
    for (const Case& c : cases) {
        // Two OK answers take the failure's two messages, whatever their text.
        run(c, [this] {
            seam.answerMsgBox(vbOK);
            seam.answerMsgBox(vbOK);
        });
        // The old content must be unchanged byte for byte and no success shown, for every type.
        EXPECT_EQ(bytes(disk.file(c.name)), old) << c.name;
        EXPECT_TRUE(forms().isLoaded<frmExportInfo>()) << c.name;
        EXPECT_FALSE(seam.messages().contains("File exported successfully")) << c.name;
        settle();
    }
    EXPECT_EQ(count(), 1234);
    QStringList names;
    for (const Case& c : cases)
        names << c.name;
    names.sort();
    // Only the six original names remain, so no staged or partial file was left on the disk.
    EXPECT_EQ(disk.files(), names);

    // With room again the same exports replace the old files.
    disk.empty();
    for (const Case& c : cases) {
        run(c, [this] { seam.expectMsgBox("File exported successfully", vbOKOnly); });
        EXPECT_NE(bytes(disk.file(c.name)), old) << c.name;
        settle();
    }
    EXPECT_EQ(disk.files(), names);
    // Each of the six successful replacements advances the count once.
    EXPECT_EQ(count(), 1234 + qint64(std::size(cases)));
    EXPECT_EQ(dao::OpenDatabase(disk.file("fees.mdb"), "").scalar("SELECT count(*) FROM exportF").toLongLong(), 3);
}

TEST_F(ExportDialogTest, AllColumnsWithTheBarAndTheButtonsHeldDuringTheRun)
{
    frmExportInfo& w = load<frmExportInfo>();
    platform::setOptionValue(w.Option2(0), true);
    std::vector<std::pair<double, double>> bar;
    QStringList atYields;
    // Runs at each DoEvents yield. It records how many of the three buttons are enabled, and on
    // the first yield that finds the progress window it connects to that window's bar.
    auto yield = [&] {
        atYields << QString::number(w.Command1(0)->isEnabled() + w.Command1(1)->isEnabled() +
                                    w.Command1(2)->isEnabled());
        if (ExprtInd* p = forms().loadedOrNull<ExprtInd>(); p && bar.empty())
            QObject::connect(p, &ExprtInd::prg1Changed,
                             [&bar](double max, double value) { bar.emplace_back(max, value); });
    };
    // One handler per expected yield; both yields must find all three buttons disabled.
    seam.onDoEvents(yield);
    seam.onDoEvents(yield);
    int messagesAtUnload = -1;
    // Counts the messages when the window unloads; 0 means it is gone before the success message
    // is shown.
    QObject::connect(&w, &platform::Form::unloaded, [&] { messagesAtUnload = int(seam.messages().size()); });
    // A name ending in .mdb.csv is written as delimited text, going by its last suffix, as the
    // parse below shows.
    seam.answerFileDialog(target("fees.mdb.csv"));
    seam.expectMsgBox("File exported successfully", vbOKOnly);
    pressContinue(w);

    EXPECT_EQ(seam.calls("FileSave")[0].detail, kAllFilter + " @ " + folder.path());
    EXPECT_EQ(atYields, QStringList({"0", "0"}));
    ASSERT_GE(bar.size(), 5u);
    // The bar's maximum stays at 2003 while its value climbs from 0, one step at a time early on,
    // up to that maximum.
    EXPECT_EQ(bar[0], std::make_pair(2003.0, 0.0));
    EXPECT_EQ(bar[3], std::make_pair(2003.0, 3.0));
    EXPECT_EQ(bar.back(), std::make_pair(2003.0, 2003.0));
    EXPECT_EQ(messagesAtUnload, 0);
    const auto lines = jet::parseDelimited(QString::fromLatin1(bytes(target("fees.mdb.csv"))));
    // Five lines: the header, whose 26th field is "Office", and four data rows, each of 55 fields.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0][25].text, "Office");
    EXPECT_EQ(lines[0].size(), 55u);
}

}  // namespace
