// A name the clerk gives a file dialog reaches the file the system reaches by it: ".." after a linked folder steps
// out of where that folder really is, never out of the link's own folder, whatever reads the name after.
#include "FileDialogDriver.h"
#include "support/SeamTest.h"

#include "platform/seam/CommonDialog.h"
#include "platform/seam/Printer.h"
#include "platform/seam/QtSeam.h"
#include "platform/seam/ReportPrint.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <functional>
#include <unistd.h>

namespace {

// out/Documents is a link to data/docs: "Documents/../shared/report.pdf" typed in out reaches
// data/shared/report.pdf. A file of that name in out/shared, where the name read as text leads, is no part of it.
class DotDotAfterLinkedFolder : public SeamTest {
protected:
    void SetUp() override
    {
        SeamTest::SetUp();
        ASSERT_TRUE(tmp.isValid());
        base = QFileInfo(tmp.path()).canonicalFilePath();
        ASSERT_TRUE(QDir(base).mkpath("data/docs") && QDir(base).mkpath("data/shared") && QDir(base).mkpath("out"));
        put("data/shared/report.pdf", "the file reached");
        put("data/shared/only-there.pdf", "x");
        ASSERT_EQ(::symlink(QFile::encodeName(base + "/data/docs").constData(),
                            QFile::encodeName(out() + "/Documents").constData()),
                  0);
    }
    void TearDown() override
    {
        QDir::setCurrent(before);
        SeamTest::TearDown();
    }
    void put(const QString& name, const QByteArray& bytes)
    {
        QDir(base).mkpath(QFileInfo(name).path());
        QFile f(base + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A file where the name read as text leads.
    void putDecoy() { put("out/shared/report.pdf", "not the file reached"); }
    QString out() const { return base + "/out"; }
    QString reached() const { return base + "/data/shared/report.pdf"; }

    QTemporaryDir tmp;
    QString base;
    const QString before = QDir::currentPath();
};

// Every dialog the seam shows, the PDF file of a print among them, gives back the file the system reaches, by a
// full name and by one relative to the current folder, and the question about a file that is there names it.
TEST_F(DotDotAfterLinkedFolder, EveryFileDialogOfTheSeamGivesBackTheFileTheSystemReaches)
{
    putDecoy();
    struct Route {
        const char* name;
        std::function<QString()> choose;  // answered by the name given; gives back the name chosen
        bool asksToReplace;
    };
    const Route routes[] = {
        {"open dialog",
         [] {
             platform::CommonDialog d;
             d.ShowOpen();
             return d.FileName;
         },
         false},
        {"save dialog",
         [] {
             platform::CommonDialog d;
             d.ShowSave();
             return d.FileName;
         },
         false},
        {"PDF file of a print", [this] { return platform::askPdfFile(seam); }, true},
    };
    ASSERT_TRUE(QDir::setCurrent(out()));
    for (const Route& r : routes)
        for (const QString& given :
             {out() + "/Documents/../shared/report.pdf", QString("Documents/../shared/report.pdf"),
              QString("./Documents/../shared/./report.pdf")}) {
            SCOPED_TRACE(std::string(r.name) + ": " + given.toStdString());
            seam.answerFileDialog(given);
            if (r.asksToReplace)
                seam.expectMsgBox(reached() + " already exists.\nDo you want to replace it?",
                                  vbYesNo + vbExclamation + vbDefaultButton2, vbYes, QString("Confirm Save As"));
            EXPECT_EQ(r.choose(), reached());
            seam.verifyNothingLeft();
        }
    EXPECT_EQ(seam.printer().outputFile(), reached());
}

// The program's own dialog, where the clerk types the name and ends the dialog with Enter or its Open or Save
// button: the name comes back as the system reaches it, with a file where Qt's reading of it leads and without
// one. A wildcard after ".." lists the folder the system reaches.
TEST_F(DotDotAfterLinkedFolder, TheProgramsFileDialogTakesATypedNameAsTheSystemDoes)
{
    struct Case {
        const char* name;
        platform::FileDialogKind kind;
        bool decoy;
        bool byButton;
        QStringList typed;  // in turn, each ended as the case says
    };
    const QString dotDot = "Documents/../shared/report.pdf";
    const Case cases[] = {
        {"open, Enter", platform::FileDialogKind::Open, true, false, {dotDot}},
        {"open, button", platform::FileDialogKind::Open, false, true, {dotDot}},
        {"save, Enter", platform::FileDialogKind::Save, true, false, {dotDot}},
        {"save, button", platform::FileDialogKind::Save, false, true, {dotDot}},
        {"save, wildcard first", platform::FileDialogKind::Save, true, false, {"Documents/../shared/*", "report.pdf"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(out() + "/shared/report.pdf");
        if (c.decoy)
            putDecoy();
        platform::FileDialogState state;
        state.DialogTitle = QStringLiteral("Choose");
        state.InitDir = out();
        int step = 0;
        QString folderAfterWildcard;
        // Typed where the clerk types: the dialog's name box, once it has the focus.
        const bool accepted = driveFileDialog(c.kind, state, [&](QFileDialog& dialog, QLineEdit& focus) {
            if (step >= c.typed.size()) {
                dialog.reject();  // still open once all was typed
                return;
            }
            if (focus.objectName() != "fileNameEdit")
                return;
            QLineEdit* edit = &focus;
            if (step > 0 && folderAfterWildcard.isEmpty())
                folderAfterWildcard = dialog.directory().path();
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(edit, c.typed[step]);
            const bool last = ++step == c.typed.size();
            if (last && c.byButton) {
                auto* buttons = dialog.findChild<QDialogButtonBox*>("buttonBox");
                ASSERT_NE(buttons, nullptr);
                QPushButton* button = buttons->button(
                    c.kind == platform::FileDialogKind::Open ? QDialogButtonBox::Open : QDialogButtonBox::Save);
                ASSERT_NE(button, nullptr);
                EXPECT_TRUE(button->isEnabled());
                QTest::mouseClick(button, Qt::LeftButton);
            } else {
                QTest::keyClick(edit, Qt::Key_Return);
            }
        });
        EXPECT_TRUE(accepted);
        EXPECT_EQ(state.FileName, reached());
        if (c.typed.size() > 1) {
            EXPECT_EQ(folderAfterWildcard, base + "/data/shared");
        }
        EXPECT_EQ(QDir::currentPath(), before);
    }
}

}  // namespace

namespace {

// A save dialog gives a name without a type the type of the filter chosen in it, as a desktop's does; a name with
// a type keeps it, and an open dialog gives back the name as it was given.
TEST(SaveDialogType, ANameWithoutATypeGetsTheChosenFiltersType)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString dir = QFileInfo(tmp.path()).canonicalFilePath();
    ASSERT_TRUE(QDir(dir).mkpath("folder"));
    const QString sheets = "Excel 4.0 (*.xls)|*.xls|Access (*.mdb)|*.mdb|Comma Delimited Text (*.csv)|*.csv";
    struct Case {
        const char* name;
        platform::FileDialogKind kind;
        QString filter;
        int filterIndex;
        QString given;
        QString back;
    };
    const auto save = platform::FileDialogKind::Save;
    const Case cases[] = {
        {"the proposal", save, sheets, 1, dir + "/morvex000", dir + "/morvex000.xls"},
        {"the third filter", save, sheets, 3, dir + "/morvex  5", dir + "/morvex  5.csv"},
        {"a typed type", save, sheets, 1, dir + "/fees.csv", dir + "/fees.csv"},
        {"an unknown type", save, sheets, 2, dir + "/fees.txt", dir + "/fees.txt"},
        {"a dot in the folder", save, sheets, 2, dir + "/folder/../fees", dir + "/fees.mdb"},
        {"several patterns", save, "Text (*.txt;*.prn)|*.txt;*.prn", 1, dir + "/fees", dir + "/fees.txt"},
        {"every file", save, "All files (*.*)|*.*", 1, dir + "/fees", dir + "/fees"},
        {"a named file", save, "Access (taglist.mdb)|taglist.mdb", 1, dir + "/fees", dir + "/fees"},
        {"no filter", save, QString(), 1, dir + "/fees", dir + "/fees"},
        {"a folder", save, sheets, 1, dir + "/folder", dir + "/folder"},
        {"an open dialog", platform::FileDialogKind::Open, sheets, 1, dir + "/fees", dir + "/fees"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedSeam seam;
        platform::Seam* previous = platform::setSeam(&seam);
        platform::CommonDialog d;
        d.Filter = c.filter;
        d.FilterIndex = c.filterIndex;
        seam.answerFileDialog(c.given);
        if (c.kind == save)
            d.ShowSave();
        else
            d.ShowOpen();
        EXPECT_EQ(d.FileName, c.back);
        EXPECT_EQ(d.FileTitle, QFileInfo(c.back).fileName());
        seam.verifyNothingLeft();
        platform::setSeam(previous);
    }
}

// The program's own save dialog, as the clerk uses it: Save on the proposed name, on the proposed name after
// choosing another filter, and on a name typed with its type.
TEST(SaveDialogType, TheProgramsSaveDialogSavesTheProposalWithTheFiltersType)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString dir = QFileInfo(tmp.path()).canonicalFilePath();
    struct Case {
        const char* name;
        QString typed;  // empty: the proposal as it stands
        int filterChosen;
        QString back;
    };
    const Case cases[] = {
        {"the proposal", {}, 0, dir + "/morvex000.xls"},
        {"the proposal, the third filter", {}, 2, dir + "/morvex000.csv"},
        {"a typed type", "fees.mdb", 0, dir + "/fees.mdb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::FileDialogState state;
        state.Filter = "Excel 4.0 (*.xls)|*.xls|Access (*.mdb)|*.mdb|Comma Delimited Text (*.csv)|*.csv";
        state.FilterIndex = 1;
        state.DialogTitle = "Export";
        state.InitDir = dir;
        state.FileName = "morvex000";
        bool done = false;
        const bool accepted =
            driveFileDialog(platform::FileDialogKind::Save, state, [&](QFileDialog& dialog, QLineEdit& focus) {
                if (done || focus.objectName() != "fileNameEdit")
                    return;
                done = true;
                if (c.filterChosen > 0) {
                    auto* types = dialog.findChild<QComboBox*>("fileTypeCombo");
                    ASSERT_NE(types, nullptr);
                    types->setFocus();
                    for (int i = 0; i < c.filterChosen; ++i)
                        QTest::keyClick(types, Qt::Key_Down);
                    focus.setFocus();
                }
                if (!c.typed.isEmpty()) {
                    QTest::keyClick(&focus, Qt::Key_A, Qt::ControlModifier);
                    QTest::keyClicks(&focus, c.typed);
                }
                QTest::keyClick(&focus, Qt::Key_Return);
            });
        EXPECT_TRUE(accepted);
        EXPECT_EQ(state.FileName, c.back);
        EXPECT_EQ(state.FileTitle, QFileInfo(c.back).fileName());
    }
}

}  // namespace
