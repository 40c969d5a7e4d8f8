#include "support/FocusLook.h"
#include "support/SeamTest.h"

#include "platform/report/ReportDocument.h"
#include "platform/seam/Printer.h"
#include "platform/seam/QtSeam.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QPrintPreviewWidget>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest/QTest>
#include <functional>

namespace {

const QString kCodesCaption = QStringLiteral("Codes by Page");

// A report of `rows` codes, a few pages long.
std::shared_ptr<const platform::report::Document> pagesOfCodes(int rows)
{
    using platform::report::Control;
    platform::report::Design d;
    Control code;
    code.name = "Code";
    code.kind = platform::report::Kind::Field;
    code.column = "code";
    code.width = 2000;
    code.height = 240;
    d.detail.height = 240;
    d.detail.controls = {code};
    std::vector<std::vector<dao::Variant>> values;
    for (int i = 0; i < rows; ++i)
        values.push_back({QString::number(10000 + i)});
    return std::make_shared<platform::report::Document>(d, QStringList{"code"}, std::move(values));
}

QDialog* shownCodesPreview()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w);
            d && d->isVisible() && d->windowTitle() == kCodesCaption && d->findChild<QPrintPreviewWidget*>())
            return d;
    return nullptr;
}

// The preview's tools, as its tool bar holds them.
std::vector<QAction*> previewTools(QDialog& preview)
{
    std::vector<QAction*> tools;
    auto* bar = preview.findChild<QToolBar*>();
    for (QAction* a : bar ? bar->actions() : QList<QAction*>())
        if (!a->isSeparator() && qobject_cast<QToolButton*>(bar->widgetForAction(a)))
            tools.push_back(a);
    return tools;
}

QAction* previewTool(QDialog& preview, const QString& text)
{
    for (QAction* a : previewTools(preview))
        if (a->text() == text)
            return a;
    ADD_FAILURE() << "no tool " << text.toStdString();
    return nullptr;
}

int previewPageShown(QDialog& preview)
{
    return preview.findChild<QSpinBox*>()->value();
}

QWidget* keyFocus()
{
    return QApplication::focusWidget();
}

struct PreviewKind {
    const char* name;
    bool modal;
};
const PreviewKind kPreviewKinds[] = {{"modal preview", true}, {"modeless preview", false}};

// Shows the report's preview as the program does, opened from `opener`, and runs `script` in it once it is the
// active window (a modal one from the event loop of its own show). The preview is closed afterwards when the script
// left it open.
void inCodesPreview(const PreviewKind& kind, QWidget& opener, const std::function<void(QDialog&)>& script)
{
    opener.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&opener));
    bool ran = false;
    const auto run = [&] {
        QPointer<QDialog> preview = shownCodesPreview();
        if (ran || !preview || QApplication::activeWindow() != preview)
            return false;
        ran = true;
        script(*preview);
        if (preview && preview->isVisible())
            preview->reject();
        return true;
    };
    const auto report = pagesOfCodes(200);
    if (kind.modal) {
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (run())
                poll.stop();
        });
        poll.start();
        platform::QtSeam().PreviewReport(kCodesCaption, report, true);
    } else {
        platform::QtSeam().PreviewReport(kCodesCaption, report, false);
        EXPECT_TRUE(QTest::qWaitFor(run));
    }
    EXPECT_TRUE(ran);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class PreviewKeysTest : public SeamTest {
protected:
    void SetUp() override
    {
        SeamTest::SetUp();
        opener.setWindowTitle("Reports");
        opener.resize(300, 200);
        opener.show();
    }
    QWidget opener;
};

// Every tool of the preview shows its key in its tip and is reached by Tab, and Shift+Tab walks the same chain
// back: each tool, the page box and the page once, whichever tool the preview has.
TEST_F(PreviewKeysTest, TabReachesEveryToolAndEachTipShowsItsKey)
{
    for (const PreviewKind& kind : kPreviewKinds) {
        SCOPED_TRACE(kind.name);
        inCodesPreview(kind, opener, [](QDialog& preview) {
            auto* bar = preview.findChild<QToolBar*>();
            ASSERT_NE(bar, nullptr);
            const std::vector<QAction*> tools = previewTools(preview);
            ASSERT_GE(tools.size(), 10u);
            QWidget* start = keyFocus();
            ASSERT_NE(start, nullptr);
            QList<QWidget*> forward{start};
            for (int i = 0; i < 60; ++i) {
                QTest::keyClick(keyFocus(), Qt::Key_Tab);
                if (keyFocus() == start)
                    break;
                forward << keyFocus();
            }
            ASSERT_EQ(keyFocus(), start) << "Tab came back to where it started";
            QList<QWidget*> backward{start};
            for (int i = 0; i < 60; ++i) {
                QTest::keyClick(keyFocus(), Qt::Key_Backtab, Qt::ShiftModifier);
                if (keyFocus() == start)
                    break;
                backward.prepend(keyFocus());
            }
            backward.move(backward.size() - 1, 0);
            EXPECT_EQ(backward, forward) << "Shift+Tab walks the chain of Tab back";
            for (QWidget* w : forward)
                EXPECT_EQ(forward.count(w), 1) << w->metaObject()->className();
            for (QAction* a : tools) {
                SCOPED_TRACE(a->text().toStdString());
                EXPECT_TRUE(forward.contains(bar->widgetForAction(a)));
                ASSERT_FALSE(a->shortcut().isEmpty());
                EXPECT_EQ(bar->widgetForAction(a)->toolTip(),
                          a->text() + " (" + a->shortcut().toString(QKeySequence::NativeText) + ")");
            }
            EXPECT_TRUE(forward.contains(preview.findChild<QSpinBox*>()));
            const auto* pages = preview.findChild<QPrintPreviewWidget*>();
            EXPECT_TRUE(
                std::any_of(forward.begin(), forward.end(), [&](QWidget* w) { return pages->isAncestorOf(w); }));
        });
    }
}

// Every stop of the preview draws that it has the focus: the page view, the page box and each tool.
TEST_F(PreviewKeysTest, EveryStopDrawsItsFocus)
{
    inCodesPreview(kPreviewKinds[1], opener, [](QDialog& preview) {
        auto* pages = preview.findChild<QPrintPreviewWidget*>();
        ASSERT_TRUE(pages->isAncestorOf(keyFocus()));
        const QList<testsupport::FocusLook> looks = testsupport::focusLooksAlongTab();
        EXPECT_GE(looks.size(), 14);
        for (const testsupport::FocusLook& look : looks)
            EXPECT_TRUE(look.drawn) << qPrintable(look.control) << " drew no focus";
    });
}

// Each tool's key does what the tool does, from the page view: Page Up and Down, Home and End turn the pages,
// Ctrl++ (or Ctrl+=) and Ctrl+- zoom, Ctrl+P prints through the seam, Escape closes the preview. Enter and Space
// press the tool that has the focus.
TEST_F(PreviewKeysTest, EachToolsKeyDoesWhatTheToolDoes)
{
    for (const PreviewKind& kind : kPreviewKinds) {
        SCOPED_TRACE(kind.name);
        seam.answerPrinterDialog(false);
        const size_t asked = seam.calls("PrinterDialog").size();
        bool closed = false;
        inCodesPreview(kind, opener, [&](QDialog& preview) {
            QPointer<QDialog> window = &preview;
            auto* pages = preview.findChild<QPrintPreviewWidget*>();
            ASSERT_TRUE(pages->isAncestorOf(keyFocus()));
            QWidget* view = keyFocus();
            ASSERT_GE(pages->pageCount(), 3);
            QAction* close = previewTool(preview, "Close");
            for (QAction* a : previewTools(preview)) {
                if (a == close)
                    continue;
                SCOPED_TRACE(a->text().toStdString());
                QSignalSpy pressed(a, &QAction::triggered);
                QTest::keySequence(keyFocus(), a->shortcut());
                EXPECT_EQ(pressed.count(), 1);
            }
            EXPECT_EQ(seam.calls("PrinterDialog").size(), asked + 1) << "Ctrl+P printed through the seam";
            view->setFocus();
            const std::pair<Qt::Key, int> turns[] = {{Qt::Key_Home, 1},
                                                     {Qt::Key_PageDown, 2},
                                                     {Qt::Key_End, pages->pageCount()},
                                                     {Qt::Key_PageUp, pages->pageCount() - 1},
                                                     {Qt::Key_Home, 1}};
            for (const auto& [key, page] : turns) {
                QTest::keyClick(keyFocus(), key);
                EXPECT_EQ(previewPageShown(preview), page) << QKeySequence(key).toString().toStdString();
                EXPECT_EQ(pages->currentPage(), page);
            }
            const qreal zoom = pages->zoomFactor();
            QTest::keyClick(keyFocus(), Qt::Key_Plus, Qt::ControlModifier);
            EXPECT_GT(pages->zoomFactor(), zoom);
            QTest::keyClick(keyFocus(), Qt::Key_Minus, Qt::ControlModifier);
            EXPECT_DOUBLE_EQ(pages->zoomFactor(), zoom);
            QTest::keyClick(keyFocus(), Qt::Key_Equal, Qt::ControlModifier);
            EXPECT_GT(pages->zoomFactor(), zoom);
            // Tab on to Next, which Enter and Space press.
            QWidget* next = preview.findChild<QToolBar*>()->widgetForAction(previewTool(preview, "Next"));
            for (int i = 0; i < 30 && keyFocus() != next; ++i)
                QTest::keyClick(keyFocus(), Qt::Key_Tab);
            ASSERT_EQ(keyFocus(), next);
            QTest::keyClick(keyFocus(), Qt::Key_Return);
            EXPECT_EQ(previewPageShown(preview), 2);
            QTest::keyClick(keyFocus(), Qt::Key_Space);
            EXPECT_EQ(previewPageShown(preview), 3);
            QTest::keyClick(keyFocus(), Qt::Key_Escape);
            closed = !window || !window->isVisible();
        });
        EXPECT_TRUE(closed) << "Escape closed the preview";
        EXPECT_EQ(shownCodesPreview(), nullptr);
        seam.verifyNothingLeft();
    }
}

// A print from the preview that fails leaves the preview active, though the window system gave the activation to
// another window of the program while the printer dialog was open; closing the preview leaves the window that
// opened it active.
TEST_F(PreviewKeysTest, AFailedPrintLeavesThePreviewActiveAndItsCloseTheWindowThatOpenedIt)
{
    QWidget main;
    main.setWindowTitle("Main");
    main.resize(300, 200);
    main.show();
    seam.setPrinterNames({"PDF"});
    seam.printer().failAtPage(1);
    for (const PreviewKind& kind : kPreviewKinds) {
        SCOPED_TRACE(kind.name);
        seam.choosePrinter("PDF", [&main] {
            main.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&main));
        });
        seam.expectMsgBox("Printer error", vbOKOnly);
        const size_t told = seam.calls("MsgBox").size();
        inCodesPreview(kind, opener, [&](QDialog& preview) {
            QTest::keyClick(keyFocus(), Qt::Key_P, Qt::ControlModifier);
            EXPECT_EQ(seam.calls("MsgBox").size(), told + 1);
            EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &preview; }, 2000))
                << "active: "
                << (QApplication::activeWindow() ? QApplication::activeWindow()->windowTitle() : "none").toStdString();
            QTest::keyClick(keyFocus(), Qt::Key_Escape);
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &opener; }, 2000));
        seam.verifyNothingLeft();
    }
}

}  // namespace
