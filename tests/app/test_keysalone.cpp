#include "support/PdfText.h"
#include "support/StartedProgram.h"

#include "app/FirstTime.h"
#include "app/frmSplash.h"
#include "db/sessions.h"
#include "export/session/frmExportInfo.h"
#include "platform/controls/DBGrid.h"
#include "platform/dao/Recordset.h"
#include "platform/forms/FormRegistry.h"
#include "reports/frmAnal.h"
#include "reports/frmReportz.h"
#include "search/SearchWindows.h"
#include "sessions/frmKelva.h"
#include "sessions/frmNewSession.h"
#include "sessions/frmLocation.h"
#include "sessions/frmSLocation.h"
#include "tagging/frmTag.h"
#include "userdata/frmBackup.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <functional>

namespace {

// The clerk who works by keys alone: every key goes where the desktop sends it (the open menu, else the control
// with the focus in the active window), and a control is reached by Tab or by its access key, never by a click.
class KeysAloneTest : public StartedProgram {
protected:
    KeysAloneTest() : StartedProgram(testsupport::SampleSize::Small) {}

    void SetUp() override
    {
        StartedProgram::SetUp();
        seam.showPreviews();
        // No printer is set up: the first print asks whether the reports go into PDF files.
        seam.printer().setOutputFile(QString());
    }

    static QString describe(const QWidget* w)
    {
        if (!w)
            return QStringLiteral("(nothing)");
        QString text;
        if (auto* b = qobject_cast<const QAbstractButton*>(w))
            text = QStringLiteral(" \"") + b->text() + QLatin1Char('"');
        const QWidget* window = w->window();
        return QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName() + text +
               QStringLiteral(" in ") +
               (window ? window->objectName() + QLatin1Char(' ') + window->windowTitle() : QString());
    }

    // Where the desktop sends the next key.
    static QWidget* keyTarget()
    {
        QApplication::processEvents();
        if (QWidget* popup = QApplication::activePopupWidget())
            return popup;
        if (QWidget* focus = QApplication::focusWidget())
            return focus;
        return QApplication::activeWindow();
    }
    static void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* to = keyTarget();
        ASSERT_NE(to, nullptr) << "no window is active to take the key " << k;
        QTest::keyClick(to, k, modifiers);
        QApplication::processEvents();
    }
    // An access key; a button it presses shows itself pressed a moment before its click, as on the desktop.
    static void alt(char letter)
    {
        const QPointer<QWidget> window = QApplication::activeWindow();
        key(Qt::Key(Qt::Key_A + (letter - 'A')), Qt::AltModifier);
        if (!window)
            return;
        for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
            if (b->isDown()) {
                const QPointer<QAbstractButton> pressed = b;
                EXPECT_TRUE(QTest::qWaitFor([&pressed] { return !pressed || !pressed->isDown(); }, 2000));
                break;
            }
        }
        QApplication::processEvents();
    }
    static void type(const QString& text)
    {
        for (const QChar c : text) {
            QWidget* to = keyTarget();
            ASSERT_NE(to, nullptr) << "no window is active to take " << c.toLatin1();
            QTest::keyClick(to, c.toLatin1());
        }
        QApplication::processEvents();
    }
    // Tab until the control has the focus; the controls passed on the way say where the chain went instead.
    static void tabTo(QWidget* control, int most = 60)
    {
        QStringList passed;
        for (int i = 0; i < most && QApplication::focusWidget() != control; ++i) {
            ASSERT_NE(keyTarget(), nullptr)
                << "no window is active: Tab cannot reach " << qPrintable(describe(control));
            passed << describe(QApplication::focusWidget());
            key(Qt::Key_Tab);
        }
        ASSERT_EQ(QApplication::focusWidget(), control)
            << "Tab does not reach " << qPrintable(describe(control)) << "; it went through\n  "
            << qPrintable(passed.mid(0, 20).join(QStringLiteral("\n  ")));
    }
    static void press(QAbstractButton* button)
    {
        tabTo(button);
        key(Qt::Key_Space);
    }
    // The window shown in front is the active one: the program gives the activation, not the test. Only where a
    // modeless window closed and left none active does the test activate the window in front, as the window manager
    // does (this platform has none).
    static void inFront(QWidget& window)
    {
        const auto noneActive = [] {
            const QWidget* active = QApplication::activeWindow();
            return !active || !active->isVisible();
        };
        (void)QTest::qWaitFor([&] { return QApplication::activeWindow() == &window || noneActive(); }, 2000);
        if (QApplication::activeWindow() != &window && noneActive())
            window.activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&window] { return QApplication::activeWindow() == &window; }, 2000))
            << qPrintable(describe(&window)) << " is not active; the active window is "
            << qPrintable(describe(QApplication::activeWindow()));
    }
    // A menu of the bar by its access key, then its item by the arrow keys, Return choosing it.
    static void menu(QWidget& window, char access, const QString& item, const QString& subItem = QString())
    {
        alt(access);
        auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(open, nullptr) << "Alt+" << access << " opened no menu; the focus is on "
                                 << qPrintable(describe(QApplication::focusWidget()));
        walkTo(*open, item);
        if (!subItem.isEmpty()) {
            key(Qt::Key_Right);
            auto* sub = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_TRUE(sub != nullptr && sub != open) << qPrintable(item) << " opened no menu";
            walkTo(*sub, subItem);
        }
        key(Qt::Key_Return);
        (void)window;
    }
    static void walkTo(QMenu& open, const QString& item)
    {
        for (int i = 0; i < 40 && !(open.activeAction() && open.activeAction()->text() == item); ++i)
            key(Qt::Key_Down);
        ASSERT_TRUE(open.activeAction() && open.activeAction()->text() == item) << qPrintable(item);
    }

    // The locality window of the first run and of the settings: the state typed into its list, the locality
    // walked to in the grid, then Continue or Apply by its access key.
    static void chooseLocality(LocalityWindow& l, const QString& state, const QString& locality, char confirm)
    {
        inFront(l);
        tabTo(l.cmb);
        type(state.section(QLatin1Char(' '), 0, 0));
        for (int i = 0; i < 10 && l.cmb->currentText() != state; ++i)
            key(Qt::Key_Down);
        ASSERT_EQ(l.cmb->currentText(), state);
        if (l.DBGrid1->model()->rowCount() > 1) {
            // A row is chosen as the grid moves onto it.
            tabTo(l.DBGrid1);
            key(Qt::Key_End, Qt::ControlModifier);
            for (int i = 0; i < 20 && l.DBGrid1->cellText(l.DBGrid1->currentIndex().row(), 2) != locality; ++i)
                key(Qt::Key_Up);
        }
        EXPECT_TRUE(l.lst->text().contains(locality)) << qPrintable(l.lst->text());
        alt(confirm);
    }

    QString work(const QString& name) const { return QDir(folder.path()).filePath(name); }
};

TEST_F(KeysAloneTest, FromTheFirstRunToQuitByKeysAlone)
{
    // The first run: the agreement accepted for good, the wizard's session in Manhattan.
    seam.onModal<frmSplash>([](frmSplash& s) {
        inFront(s);
        EXPECT_EQ(QApplication::focusWidget(), s.txt);
        key(Qt::Key_PageDown);
        tabTo(s.chk);
        key(Qt::Key_Space);
        alt('A');
    });
    seam.onModal<frmSLocation>(
        [](frmSLocation& l) { chooseLocality(l, QStringLiteral("NEW YORK"), QStringLiteral("MANHATTAN"), 'C'); });
    seam.onModal<FirstTime>([](FirstTime& w) {
        inFront(w);
        tabTo(w.txtSession);
        key(Qt::Key_A, Qt::ControlModifier);
        type(QStringLiteral("Main Office"));
        press(w.btn(1));
        ASSERT_EQ(w.btn(1)->text(), "Finish");
        inFront(w);
        press(w.btn(1));
    });
    frmMain& m = start();
    ASSERT_FALSE(programEnded());
    ASSERT_TRUE(m.isVisible());
    settleStarted();
    inFront(m);
    EXPECT_EQ(m.Combo1->currentText(), "Main Office");

    // A new session from "Default", then made current.
    tabTo(m.Combo1);
    key(Qt::Key_Home);
    frmNewSession* fresh = platform::forms().loadedOrNull<frmNewSession>();
    ASSERT_NE(fresh, nullptr);
    inFront(*fresh);
    press(fresh->cmd(1));
    EXPECT_EQ(QApplication::focusWidget(), fresh->Text1);
    type(QStringLiteral("Branch Office"));
    seam.expectMsgBox(
        "The new session has been created and is available in the drop down session box on the main "
        "browser.",
        vbOKOnly);
    press(fresh->cmd(1));
    inFront(m);
    tabTo(m.Combo1);
    key(Qt::Key_End);
    ASSERT_EQ(m.Combo1->currentText(), "Branch Office");
    EXPECT_EQ(g().CurSesName, "Branch Office");

    // Its locality: Settings > KELVA Settings, Change Locality, a state of one locality, Apply twice.
    seam.onModal<frmLocation>(
        [](frmLocation& l) { chooseLocality(l, QStringLiteral("ALABAMA"), QStringLiteral("STATEWIDE"), 'A'); });
    seam.onModal<frmKelva>([](frmKelva& k) {
        inFront(k);
        press(k.Command2);
        inFront(k);
        EXPECT_EQ(k.Text1->text(), "ALABAMA - STATEWIDE");
        press(k.Command1(1));
    });
    menu(m, 'S', QStringLiteral("KELVA Settings"));

    // Find a code: Edit > Find, the code typed, Find, Close.
    seam.onModal<frmSearch>([](frmSearch& f) {
        inFront(f);
        EXPECT_EQ(QApplication::focusWidget(), f.Combo1);
        type(QStringLiteral("99213"));
        press(f.btn(0));
        alt('C');
    });
    alt('E');
    key(Qt::Key_F);
    EXPECT_EQ(m.Data1.Recordset()["CODEMOD"].Value().toString(), "99213");

    // Tag it: Settings > Code Tagging, the code range of that one code, Start Search, Yes, Close.
    seam.onModal<frmTag>([this](frmTag& t) {
        inFront(t);
        key(Qt::Key_Tab, Qt::ControlModifier);
        ASSERT_EQ(t.SSTab1->currentIndex(), 1);
        tabTo(t.Option1(1));
        key(Qt::Key_Space);
        tabTo(t.Text1(0));
        type(QStringLiteral("99213"));
        tabTo(t.Text1(1));
        type(QStringLiteral("99213"));
        press(t.btn(5));
        ASSERT_TRUE(t.btn(2)->isVisible());
        seam.answerMsgBox(vbOK);
        press(t.btn(2));
        press(t.btn(3));
    });
    menu(m, 'S', QStringLiteral("Code Tagging"));

    // A report of the tagged codes, printed into a PDF file: no printer is set up here, so the report asks.
    const QString reportPdf = work("report.pdf");
    seam.onModal<frmReportz>([&](frmReportz& r) {
        inFront(r);
        // Alt+T is also "Special Print Settings": it moves between the two and presses neither.
        press(r.chk);
        EXPECT_TRUE(r.chk->isChecked());
        seam.expectMsgBox("1 pages will be printed. Continue with printing?", vbOKCancel, vbOK, "Morvex Reports");
        seam.answerMsgBox(vbYes);
        seam.answerFileDialog(reportPdf);
        seam.answerMsgBox(vbOK);
        alt('P');
        inFront(r);
        press(r.btn(0));
    });
    menu(m, 'R',
         QStringLiteral("1. Code, Mod, Description, Total Non Facility KELVA Units, Non Facility Participating Fee"));

    // The analysis: Print closes the window and shows its preview in front. Of all codes it is paged and closed;
    // of the tagged codes it is printed into a PDF file.
    const QString previewPdf = work("analysis.pdf");
    const auto analysisPreview = [&](int option) -> QPointer<QWidget> {
        seam.onModal<frmAnal>([option](frmAnal& a) {
            inFront(a);
            // Tab enters the options on the chosen one; the arrows choose another.
            tabTo(a.Option1(1));
            for (int i = 1; i != option; i += option < 1 ? -1 : 1)
                key(option < 1 ? Qt::Key_Up : Qt::Key_Down);
            EXPECT_TRUE(a.Option1(option)->isChecked());
            alt('P');
        });
        menu(m, 'R', QStringLiteral("Utilization/Frequency Analysis Reports"));
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle() == QLatin1String("Frequency Analysis Report"))
                return w;
        return nullptr;
    };
    QPointer<QWidget> preview = analysisPreview(3);
    ASSERT_NE(preview, nullptr) << "no preview shown";
    ASSERT_EQ(QApplication::activeWindow(), preview) << "the preview is not in front";
    auto* page = preview->findChild<QSpinBox*>();
    ASSERT_NE(page, nullptr);
    ASSERT_GT(page->maximum(), 2);
    EXPECT_EQ(page->value(), 1);
    key(Qt::Key_PageDown);
    EXPECT_EQ(page->value(), 2);
    key(Qt::Key_End);
    EXPECT_EQ(page->value(), page->maximum());
    key(Qt::Key_Escape);
    ASSERT_TRUE(!preview || !preview->isVisible());
    inFront(m);

    preview = analysisPreview(0);
    ASSERT_NE(preview, nullptr) << "no preview shown";
    ASSERT_EQ(QApplication::activeWindow(), preview) << "the preview is not in front";
    seam.expectMsgBox(
        "No printer is set up on this computer.\n\nDo you want to write the report to a PDF file "
        "instead?",
        vbYesNo + vbExclamation, vbYes);
    seam.answerFileDialog(previewPdf);
    seam.answerMsgBox(vbOK);
    key(Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(QFile::exists(previewPdf)) << "Ctrl+P printed nothing";
    ASSERT_TRUE(!preview || !preview->isVisible()) << "the printed preview stays";
    seam.verifyNothingLeft();
    inFront(m);

    // An export of the tagged codes: File > Export > the session, tagged codes, Continue, the file named.
    const QString exported = work("tagged.csv");
    menu(m, 'F', QStringLiteral("Export"), QStringLiteral("KELVA Session: Branch Office"));
    frmExportInfo* ex = platform::forms().loadedOrNull<frmExportInfo>();
    ASSERT_NE(ex, nullptr);
    inFront(*ex);
    tabTo(ex->Option1(0));
    key(Qt::Key_Down);
    EXPECT_TRUE(ex->Option1(1)->isChecked());
    seam.answerFileDialog(exported);
    seam.expectMsgBox("File exported successfully", vbOKOnly);
    press(ex->Command1(2));

    // A backup of every session: File > Backup/Restore, Create Backup File.
    inFront(m);
    menu(m, 'F', QStringLiteral("Backup/Restore"));
    frmBackup* backup = platform::forms().loadedOrNull<frmBackup>();
    ASSERT_NE(backup, nullptr);
    inFront(*backup);
    seam.expectMsgBox("Backup complete", vbOKOnly);
    press(backup->Command1);

    // Quit: File > Exit.
    inFront(m);
    menu(m, 'F', QStringLiteral("Exit"));
    EXPECT_TRUE(programEnded());

    // What the work left behind.
    EXPECT_EQ(parms("SHOW_DISC").toLongLong(), 0);
    EXPECT_EQ(parms("CURSES").toString(), "Branch Office");
    dao::Database d = db();
    EXPECT_EQ(d.scalar("SELECT GEOLOC FROM SESSIONS WHERE Session = 'Main Office'").toString(), "NEW YORK - MANHATTAN");
    EXPECT_EQ(d.scalar("SELECT SESTAB FROM SESSIONS WHERE Session = 'Branch Office'").toString(), "DATA0002");
    EXPECT_EQ(d.scalar("SELECT GEOLOC FROM SESSIONS WHERE Session = 'Branch Office'").toString(),
              "ALABAMA - STATEWIDE");
    EXPECT_EQ(d.scalar("SELECT COUNT(*) FROM DATA0002 WHERE Tag = '+'").toLongLong(), 1);
    EXPECT_EQ(d.scalar("SELECT Tag FROM DATA0002 WHERE CODEMOD = '99213'").toString(), "+");
    EXPECT_EQ(d.scalar("SELECT COUNT(*) FROM DATA0001 WHERE Tag = '+'").toLongLong(), 0);

    ASSERT_EQ(pdftext::pageCount(reportPdf), 1);
    const QString reportText = pdftext::page(reportPdf, 1);
    EXPECT_TRUE(reportText.contains("99213")) << qPrintable(reportText);
    EXPECT_FALSE(reportText.contains("99214")) << qPrintable(reportText);
    ASSERT_GE(pdftext::pageCount(previewPdf), 1);
    EXPECT_TRUE(pdftext::page(previewPdf, 1).contains("99213")) << qPrintable(pdftext::page(previewPdf, 1));

    QFile csv(exported);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLatin1(csv.readAll()).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << qPrintable(lines.join('\n'));
    EXPECT_TRUE(lines[1].contains("99213")) << qPrintable(lines[1]);

    const QString set = work("backup");
    EXPECT_TRUE(QFile::exists(set + "/backupAllSess.mdb"));
    EXPECT_TRUE(QFile::exists(set + "/DATA0001.mdb"));
    ASSERT_TRUE(QFile::exists(set + "/DATA0002.mdb"));
    {
        dao::Database all = dao::OpenDatabase(set + "/backupAllSess.mdb", QStringLiteral("Access"));
        EXPECT_EQ(all.scalar("SELECT COUNT(*) FROM allsessions").toLongLong(), 2);
        dao::Database branch = dao::OpenDatabase(set + "/DATA0002.mdb", QStringLiteral("Access"));
        EXPECT_EQ(branch.scalar("SELECT CODEMOD FROM Data0000Bkp WHERE TAG = '+'").toString(), "99213");
        EXPECT_EQ(branch.scalar("SELECT GEOLOC FROM SESSIONSBKP").toString(), "ALABAMA - STATEWIDE");
    }
}

}  // namespace
