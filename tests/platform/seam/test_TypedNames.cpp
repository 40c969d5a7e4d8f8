// A name the clerk gives a file dialog reaches the file the system reaches by it: ".." after a linked folder steps
// out of where that folder really is, never out of the link's own folder, whatever reads the name after.
#include "FileDialogDriver.h"
#include "support/SeamTest.h"

#include "platform/seam/CommonDialog.h"
#include "platform/seam/Printer.h"
#include "platform/seam/QtSeam.h"
#include "platform/seam/ReportPrint.h"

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
