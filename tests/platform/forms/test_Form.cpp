#include "support/SeamTest.h"

#include "support/MemoryLimit.h"
#include "support/OtherUser.h"

#include "platform/forms/ControlArray.h"
#include "platform/forms/FormRegistry.h"
#include "platform/report/ReportDocument.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <gtest/gtest-spi.h>

using platform::forms;
using platform::seam;

namespace {

std::vector<std::string> journal;

class frmA : public platform::Form {
public:
    frmA() { setObjectName("frmA"); }
    void Form_Initialize() override { journal.push_back("A.Initialize"); }
    void Form_Load() override { journal.push_back("A.Load"); }
    void Form_Activate() override
    {
        journal.push_back("A.Activate");
        if (askOnActivate)
            seam().MsgBox("There is a data update available.", vbOKOnly);
    }
    void Form_Deactivate() override { journal.push_back("A.Deactivate"); }
    void Form_Resize() override { journal.push_back("A.Resize " + std::to_string(WindowState())); }
    void Form_QueryUnload(int& Cancel, int UnloadMode) override
    {
        journal.push_back("A.QueryUnload " + std::to_string(UnloadMode));
        Cancel = refuseUnload ? -1 : 0;
    }
    void Form_Unload(int&) override { journal.push_back("A.Unload"); }
    void Command1_Click();  // shows B modally and reads its answer
    bool askOnActivate = false;
    bool refuseUnload = false;
    QString answer;
};

class frmB : public platform::Form {
public:
    frmB() : OK(new QPushButton("OK", this))
    {
        setObjectName("frmB");
        connect(OK, &QPushButton::clicked, this, [this] { OK_Click(); });
    }
    void Form_Load() override { journal.push_back("B.Load"); }
    void Form_Activate() override { journal.push_back("B.Activate"); }
    void Form_Unload(int&) override { journal.push_back("B.Unload"); }
    void OK_Click()
    {
        journal.push_back("B.OK");
        forms().get<frmA>().answer = "from B";
        Unload();
    }
    QPushButton* OK;
};

class frmC : public platform::Form {
public:
    void Form_Load() override
    {
        throw dao::Error(3078, "The Microsoft Jet database engine cannot find the input table or query 'SESSIONS'.");
    }
};

void frmA::Command1_Click()
{
    journal.push_back("A.before show");
    forms().get<frmB>().Show(vbModal);
    journal.push_back("A.after show: " + answer.toStdString());
}

}  // namespace

class FormTest : public SeamTest {
protected:
    void SetUp() override
    {
        SeamTest::SetUp();
        journal.clear();
    }
};

TEST_F(FormTest, RegistryLoadsOnFirstUseOnlyAndKeepsOneInstance)
{
    EXPECT_FALSE(forms().isLoaded<frmA>());
    EXPECT_TRUE(forms().unloadIfLoaded<frmA>());
    EXPECT_FALSE(forms().isLoaded<frmA>());
    EXPECT_TRUE(journal.empty());

    frmA& a = load<frmA>();
    EXPECT_EQ(&a, &load<frmA>());
    EXPECT_EQ(journal, (std::vector<std::string>{"A.Initialize", "A.Load"}));
    load<frmB>();
    EXPECT_EQ(forms().loaded(), (std::vector<platform::Form*>{&a, &forms().get<frmB>()}));

    EXPECT_TRUE(forms().unloadIfLoaded<frmA>());
    EXPECT_FALSE(forms().isLoaded<frmA>());
    journal.clear();
    frmA& fresh = load<frmA>();
    EXPECT_TRUE(fresh.answer.isEmpty());
    EXPECT_EQ(journal, (std::vector<std::string>{"A.Initialize", "A.Load"}));
}

TEST_F(FormTest, QueryUnloadCanRefuseAndGetsItsCause)
{
    frmA& a = load<frmA>();
    a.refuseUnload = true;
    EXPECT_FALSE(a.Unload());
    EXPECT_TRUE(forms().isLoaded<frmA>());
    a.show();
    a.close();  // the window's close box
    EXPECT_TRUE(forms().isLoaded<frmA>());
    EXPECT_EQ(journal.back(), "A.QueryUnload 0");
    a.refuseUnload = false;
    EXPECT_TRUE(forms().unloadAll());
    EXPECT_FALSE(forms().isLoaded<frmA>());
    EXPECT_EQ(journal.back(), "A.Unload");
}

TEST_F(FormTest, MessageBoxClosingDoesNotActivateTheWindowAgain)
{
    frmA& a = load<frmA>();
    a.askOnActivate = true;
    seam.expectMsgBox("There is a data update available.", vbOKOnly);
    forms().activated(a);  // the window becomes active
    // The scripted box took the activation and gave it back, as a real one does.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "A.Activate"), 1);
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&a, &activate);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "A.Activate"), 1);
}

TEST_F(FormTest, NestedModalShowReturnsInOrder)
{
    frmA& a = load<frmA>();
    forms().activated(a);
    seam.onModal<frmB>([](frmB& b) {
        journal.push_back("script");
        b.OK->click();
    });
    a.Command1_Click();
    EXPECT_EQ(journal, (std::vector<std::string>{"A.Initialize", "A.Load", "A.Activate", "A.before show", "B.Load",
                                                 "A.Deactivate", "B.Activate", "script", "B.OK", "B.Unload",
                                                 "A.Activate", "A.after show: from B"}));
    EXPECT_FALSE(forms().isLoaded<frmB>());
}

TEST_F(FormTest, ModalWindowLeftOpenByItsScriptFails)
{
    seam.onModal<frmB>([](frmB&) {});
    EXPECT_NONFATAL_FAILURE(load<frmB>().Show(vbModal), "still shown after its script");
}

TEST_F(FormTest, FailureInLoadShowsTheRunTimeError)
{
    seam.expectMsgBox(
        "Run-time error '3078':\r\n\r\nThe Microsoft Jet database engine cannot find the input table or "
        "query 'SESSIONS'.",
        vbOKOnly);
    load<frmC>();
    EXPECT_TRUE(forms().isLoaded<frmC>());
}

TEST_F(FormTest, SizeInTwipsCountsTheFrameAndResizeSeesTheState)
{
    frmA& a = load<frmA>();
    a.setWidth(9000);
    a.setHeight(6690);
    EXPECT_EQ(a.width(), (9000 - 120) / 15);
    EXPECT_EQ(a.height(), 400);
    EXPECT_EQ(a.Width(), 9000);
    EXPECT_EQ(a.Height(), 6690);
    EXPECT_EQ(a.ScaleHeight(), 6000);
    a.show();
    journal.clear();
    a.setWindowState(vbMinimized);
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(journal.back(), "A.Resize 1");
}

TEST(ControlArrayTest, HolesAllowedAndMissingIndexFailsAtOnce)
{
    QPushButton b0, b3;
    platform::ControlArray<QPushButton> btn;
    btn.add(0, &b0);
    btn.add(3, &b3);
    EXPECT_EQ(btn(3), &b3);
    EXPECT_EQ(btn.UBound(), 3);
    EXPECT_EQ(btn.Count(), 2);
    EXPECT_EQ(btn.indexOf(&b3), 3);
    try {
        btn(1);
        ADD_FAILURE() << "no error";
    } catch (const dao::Error& e) {
        EXPECT_EQ(e.number, 340);
        EXPECT_EQ(e.description, "Control array element '1' doesn't exist");
    }
    std::vector<int> indexes;
    for (auto [i, b] : btn)
        indexes.push_back(i);
    EXPECT_EQ(indexes, (std::vector<int>{0, 3}));
}

TEST_F(FormTest, ModelessShowActivatesBeforeItReturns)
{
    frmA& a = load<frmA>();
    a.Show();
    EXPECT_EQ(journal.back(), "A.Activate");
    load<frmB>().Show();
    // The first show sizes the window (Resize) before it becomes active.
    EXPECT_EQ(journal, (std::vector<std::string>{"A.Initialize", "A.Load", "A.Resize 0", "A.Activate", "B.Load",
                                                 "A.Deactivate", "B.Activate"}));
    a.Show();  // brought forward again
    EXPECT_EQ(journal.back(), "A.Activate");
}

namespace {

// A main window under the name the registry knows, and a window that asks the registry for it while it goes.
class TestMain : public platform::Form {
public:
    TestMain() { setObjectName("frmMain"); }
};
const bool testMainNamed =
    (platform::FormRegistry::registerName(
         "frmMain", typeid(TestMain), [](platform::FormRegistry& r) -> platform::Form& { return r.get<TestMain>(); }),
     true);

class frmOwned : public platform::Form {
public:
    frmOwned() { resize(200, 100); }
    ~frmOwned() override
    {
        // What a window's own teardown may do: look for its owner, which must not be found half gone.
        sawMainWhileGoing = forms().isLoaded<TestMain>();
    }
    void Form_Load() override { journal.push_back("Owned.Load"); }
    static inline bool sawMainWhileGoing = false;
};

struct DestroyCase {
    const char* name;
    void (*destroy)(TestMain& main, frmOwned& owned);
};

const DestroyCase kDestroyCases[] = {
    {"ItsOwnDelete", [](TestMain&, frmOwned& owned) { delete &owned; }},
    {"ItsMainWindowDeleted", [](TestMain& main, frmOwned&) { delete &main; }},
    {"DeferredDelete",
     [](TestMain&, frmOwned& owned) {
         owned.deleteLater();
         QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
     }},
};

}  // namespace

class FormDestroyedTest : public FormTest, public ::testing::WithParamInterface<DestroyCase> {};

TEST_P(FormDestroyedTest, LeavesTheRegistry)
{
    TestMain& main = load<TestMain>();
    main.resize(800, 600);
    main.Show();
    frmOwned& owned = load<frmOwned>();
    owned.Show();
    ASSERT_EQ(owned.parentWidget(), &main);  // owned: goes with its main window
    QPointer<TestMain> mainAlive = &main;

    GetParam().destroy(main, owned);
    EXPECT_FALSE(forms().isLoaded<frmOwned>());
    EXPECT_EQ(forms().loadedOrNull<frmOwned>(), nullptr);
    EXPECT_TRUE(forms().unloadIfLoaded<frmOwned>());
    EXPECT_EQ(forms().isLoaded<TestMain>(), !mainAlive.isNull());
    EXPECT_FALSE(frmOwned::sawMainWhileGoing && mainAlive.isNull());

    journal.clear();
    frmOwned& fresh = load<frmOwned>();  // a new one, loaded afresh
    EXPECT_EQ(journal, (std::vector<std::string>{"Owned.Load"}));
    EXPECT_TRUE(fresh.isLoaded());
}

INSTANTIATE_TEST_SUITE_P(Ways, FormDestroyedTest, ::testing::ValuesIn(kDestroyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormTest, WindowsOpenCentredOnTheMainWindowAndOwnedByIt)
{
    TestMain& main = load<TestMain>();
    main.setGeometry(100, 80, 900, 700);
    main.Show();
    frmOwned& owned = load<frmOwned>();
    owned.Show();
    EXPECT_EQ(owned.parentWidget(), &main);
    EXPECT_TRUE(owned.isWindow());
    EXPECT_LE((owned.frameGeometry().center() - main.frameGeometry().center()).manhattanLength(), 2);
    // Shown again after the user moved it: it stays where it was put.
    owned.hide();
    owned.move(10, 20);
    owned.Show();
    EXPECT_EQ(owned.pos(), QPoint(10, 20));

    // A window the program places itself keeps its place; one above every window is owned by none.
    frmB& b = load<frmB>();
    b.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    b.Move(0, 0);
    b.Show();
    EXPECT_EQ(b.pos(), QPoint(0, 0));
    EXPECT_EQ(b.parentWidget(), nullptr);
}

// An owned window is a transient of the main window's native window and of a type the window system marks as
// one (X11 gives WM_TRANSIENT_FOR to dialogs' types only), whether it was made a plain window or a dialog; its
// title bar stays as it was made.
TEST_F(FormTest, AnOwnedWindowIsATransientOfTheMainWindowWhateverItsType)
{
    TestMain& main = load<TestMain>();
    main.setGeometry(100, 80, 900, 700);
    main.Show();
    const Qt::WindowFlags title = Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    for (const Qt::WindowType made : {Qt::Window, Qt::Dialog}) {
        SCOPED_TRACE(made);
        frmOwned& owned = load<frmOwned>();
        owned.setWindowFlags(made | title);
        owned.Show();
        ASSERT_NE(owned.windowHandle(), nullptr);
        EXPECT_EQ(owned.windowHandle()->transientParent(), main.windowHandle());
        EXPECT_EQ(owned.windowHandle()->type(), Qt::Dialog);
        EXPECT_TRUE(owned.windowFlags().testFlags(title));
        EXPECT_FALSE(owned.windowFlags() & Qt::WindowMinMaxButtonsHint);
        owned.Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A dialog closing, however it goes (unloaded, hidden) and however it was shown (a modal window, a message box,
// an input box, a file or printer dialog, a message right after another dialog), leaves the window that opened it
// active, also when the window system had given the activation to the main window that owns both.
class DialogSeam : public ScriptedSeam {
public:
    bool ShowFileDialog(platform::FileDialogKind kind, platform::FileDialogState& state) override
    {
        toMain();
        return ScriptedSeam::ShowFileDialog(kind, state);
    }
    QString ShowInputBox(const QString& prompt, const QString& title, const QString& defaultText) override
    {
        toMain();
        return ScriptedSeam::ShowInputBox(prompt, title, defaultText);
    }
    bool ShowPrinterDialog() override
    {
        toMain();
        return ScriptedSeam::ShowPrinterDialog();
    }

private:
    // As the window system does it: at once for the program.
    static void toMain()
    {
        forms().mainForm()->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(forms().mainForm()));
    }
};

TEST_F(FormTest, ClosingADialogActivatesTheWindowThatOpenedIt)
{
    DialogSeam dialogs;
    const std::unique_ptr<platform::Seam, void (*)(platform::Seam*)> restore(platform::setSeam(&dialogs),
                                                                             [](platform::Seam* s) { setSeam(s); });
    TestMain& main = load<TestMain>();
    main.Show();
    frmA& a = load<frmA>();
    a.Show();
    ASSERT_TRUE(QTest::qWaitFor([&a] { return QApplication::activeWindow() == &a; }));
    const auto toMain = [&main] { main.activateWindow(); };
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"modal window unloaded",
         [&] {
             dialogs.onModal<frmB>([&](frmB& b) {
                 toMain();
                 b.OK->click();
             });
             a.Command1_Click();
         }},
        {"modal window hidden",
         [&] {
             dialogs.onModal<frmB>([&](frmB& b) {
                 toMain();
                 b.Hide();
             });
             load<frmB>().Show(vbModal);
             load<frmB>().Unload();
         }},
        {"message box",
         [&] {
             dialogs.onMsgBox([&](const QString&) { toMain(); });
             dialogs.expectMsgBox("Done.", vbOKOnly);
             platform::seam().MsgBox("Done.");
         }},
        {"file dialog",
         [&] {
             dialogs.cancelFileDialog();
             platform::FileDialogState state;
             platform::seam().FileDialog(platform::FileDialogKind::Open, state);
         }},
        {"input box",
         [&] {
             dialogs.answerInputBox("Clinic A");
             platform::seam().InputBox("Session name:");
         }},
        {"printer dialog",
         [&] {
             dialogs.answerPrinterDialog(false);
             platform::seam().PrinterDialog();
         }},
        {"message box right after a printer dialog",
         [&] {
             dialogs.answerPrinterDialog(true);
             dialogs.expectMsgBox("Printer error", vbOKOnly);
             platform::seam().PrinterDialog();
             platform::seam().MsgBox("Printer error");
         }},
    };
    for (const auto& [name, show] : cases) {
        SCOPED_TRACE(name);
        show();
        QApplication::processEvents();
        EXPECT_EQ(QApplication::activeWindow(), &a);
        EXPECT_EQ(forms().activeForm(), &a);
    }
    dialogs.verifyNothingLeft();
}

// A window shown modal over the active main window asks in its Form_Activate, before the window system has made it
// the active window: the message gives the activation back to it, not to the main window, whose activation would
// run its own Form_Activate and then the asking window's again.
TEST_F(FormTest, MessageOfAWindowBeingShownGoesBackToIt)
{
    TestMain& main = load<TestMain>();
    main.Show();
    ASSERT_TRUE(QTest::qWaitFor([&main] { return QApplication::activeWindow() == &main; }));
    frmA& a = load<frmA>();
    a.askOnActivate = true;
    seam.expectMsgBox("There is a data update available.", vbOKOnly);
    seam.onModal<frmA>([](frmA& shown) {
        EXPECT_TRUE(QTest::qWaitFor([&shown] { return QApplication::activeWindow() == &shown; }))
            << "the window never became the active window";
        shown.Hide();
    });
    journal.clear();
    a.Show(vbModal);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "A.Activate"), 1);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "A.Deactivate"), 1);  // as it is hidden
    seam.verifyNothingLeft();
}

// Where the keys go as windows go: a window or preview a dialog's command showed is in front once the dialog is
// gone; a preview whose opener has gone gives them to the main window that owns it as it closes.
TEST_F(FormTest, TheKeysGoToTheWindowInFrontAsWindowsGo)
{
    seam.showPreviews();
    TestMain& main = load<TestMain>();
    main.Show();
    const auto active = [](QWidget* w) { return QTest::qWaitFor([w] { return QApplication::activeWindow() == w; }); };
    ASSERT_TRUE(active(&main));
    const auto shownPreview = []() -> QWidget* {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle() == QLatin1String("Codes"))
                return w;
        return nullptr;
    };
    const auto codes = [] {
        platform::report::Design design;
        design.detail.height = 240;
        return std::make_shared<platform::report::Document>(design, QStringList{"code"},
                                                            std::vector<std::vector<dao::Variant>>{{"99213"}});
    };

    // A modal window that shows a modeless one and unloads.
    seam.onModal<frmB>([&](frmB& b) {
        ASSERT_TRUE(active(&b));
        load<frmA>().Show();
        b.Unload();
    });
    load<frmB>().Show(vbModal);
    EXPECT_TRUE(active(&load<frmA>()));
    load<frmA>().Unload();
    main.activateWindow();  // as the window manager does
    ASSERT_TRUE(active(&main));

    // A modal window that unloads and shows a report's preview; the preview closed.
    seam.onModal<frmB>([&](frmB& b) {
        ASSERT_TRUE(active(&b));
        b.Unload();
        seam.PreviewReport(QStringLiteral("Codes"), codes(), false);
    });
    load<frmB>().Show(vbModal);
    const QPointer<QWidget> preview = shownPreview();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(active(preview));
    preview->close();
    EXPECT_TRUE(active(&main));
}

// A message box that fails for want of memory (the box of a step telling its own error, say) gives the
// activation back while that failure is handled, with no more memory than the box left: whatever the giving back
// meets goes no further than the standard error, and the step's failure reaches its handler as 7; the program
// never ends there (an error leaving a destructor during unwinding would end it at once).
TEST_F(FormTest, AMessageBoxThatRanOutOfMemoryGivesTheActivationBackWithoutEndingTheProgram)
{
    SKIP_WHERE_NO_ADDRESS_SPACE_LIMIT_HOLDS();
    // The box takes every byte the process could still get but `given` small blocks (NoMemoryLeft): the giving
    // back meets its shortage at each of its allocations in turn.
    class NoMemoryLeftBox : public ScriptedSeam {
    public:
        int ShowMsgBox(const QString&, int, const QString&) override
        {
            left.emplace(given);
            throw std::bad_alloc();
        }
        int given = 0;
        std::optional<NoMemoryLeft> left;
    };
    TestMain& main = load<TestMain>();
    main.Show();
    frmA& a = load<frmA>();
    a.Show();
    ASSERT_TRUE(QTest::qWaitFor([&a] { return QApplication::activeWindow() == &a; }));
    // No dialog has just given the activation back, and the program counts the main window active (a window
    // of the step's own command shown after it): the giving back has its whole way to go.
    QApplication::processEvents();
    forms().activated(main);
    QMap<QString, QStringList> outcomes;
    for (int given = 0; given <= 64; ++given) {
        const QString outcome = inChild([&] {
            NoMemoryLeftBox box;
            box.given = given;
            platform::Seam* const previous = platform::setSeam(&box);
            int told = 0;
            try {
                platform::seam().MsgBox(QStringLiteral("An error occurred in save attempt."));
            } catch (...) {
                told = dao::trapped().number;
            }
            box.left.reset();
            platform::setSeam(previous);
            return QStringLiteral("told %1").arg(told);
        });
        outcomes[outcome] << QString::number(given);
    }
    EXPECT_EQ(outcomes.keys(), QStringList{QStringLiteral("told 7")}) << [&] {
        QStringList lines;
        for (auto it = outcomes.cbegin(); it != outcomes.cend(); ++it)
            lines << it.key() + QStringLiteral(" with ") + it.value().join(QLatin1Char(',')) +
                         QStringLiteral(" blocks");
        return lines.join(QLatin1Char('\n')).toStdString();
    }();
}
