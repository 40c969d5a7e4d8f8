#include "EveryWindowFixture.h"

#include "support/ClickSpot.h"
#include "support/ReadableTexts.h"

#include "platform/forms/FormRegistry.h"
#include "platform/forms/controls.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTest>
#include <QTextEdit>
#include <QWindow>
#include <functional>
#include <map>
#include <memory>

namespace {

using enum testsupport::View;

class EveryWindowControlsTest : public EveryWindowFixture {
protected:
    template <class T>
    static QList<QPointer<T>> controlsOf(platform::Form& w)
    {
        QList<QPointer<T>> found;
        for (T* c : w.findChildren<T*>())
            if (c->window() == &w)
                found << c;
        return found;
    }

    // The boxes the clerk types in: one-line boxes (a list's and a grid's editor are their control's), multi-line
    // boxes, and lists with a box of their own; shown and enabled.
    static QList<QPointer<QWidget>> textBoxesOf(platform::Form& w)
    {
        QList<QPointer<QWidget>> found;
        for (QWidget* c : w.findChildren<QWidget*>()) {
            if (c->window() != &w || !c->isVisible() || !c->isEnabled())
                continue;
            bool inGrid = false;
            for (QObject* p = c->parent(); p; p = p->parent())
                inGrid = inGrid || qobject_cast<QAbstractItemView*>(p);
            const bool own = qobject_cast<QLineEdit*>(c) && !qobject_cast<QComboBox*>(c->parentWidget()) &&
                             !qobject_cast<QAbstractSpinBox*>(c->parentWidget());
            const auto* list = qobject_cast<QComboBox*>(c);
            if (!inGrid && (own || qobject_cast<QPlainTextEdit*>(c) || qobject_cast<QTextEdit*>(c) ||
                            (list && list->isEditable())))
                found << c;
        }
        return found;
    }

    // The window as the clerk has it: the active one, so that its focus is the program's. A window that made its
    // native window again (one kept above every window, switched) may still be the offscreen focus window while no
    // window counts as active: the activation goes to the main window and back.
    bool activate(platform::Form& w)
    {
        const auto active = [](QWidget* window) {
            window->activateWindow();
            return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }, 1000);
        };
        return QApplication::activeWindow() == &w || active(&w) || (&w != main && active(main) && active(&w));
    }

    // How often a control lost the focus.
    class FocusOuts : public QObject {
    public:
        explicit FocusOuts(QWidget* control) : QObject(control) { control->installEventFilter(this); }
        int count = 0;

    protected:
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::FocusOut)
                ++count;
            return false;
        }
    };
};

// Each option of every window, set on by the program or clicked by the clerk, runs its click once, whether it
// was on or not.
TEST_F(EveryWindowControlsTest, EveryOptionRunsItsClickEachTimeItIsSetOn)
{
    int options = 0;
    const int windows = forEveryWindow([&](platform::Form& w) {
        for (const QPointer<QRadioButton>& o : controlsOf<QRadioButton>(w)) {
            SCOPED_TRACE(o->objectName().toStdString() + " " + o->text().toStdString());
            ++options;
            // Each option's own count: its siblings' clicks run later in the window's check.
            const auto count = std::make_shared<int>(0);
            const int& clicks = *count;
            platform::onClick(o.data(), [count] { ++*count; });
            platform::setOptionValue(o, true);
            platform::setOptionValue(o, true);
            EXPECT_EQ(clicks, 2) << "set on twice by the program";
            if (!o || !o->isVisible() || !o->isEnabled())
                continue;
            QTest::mouseClick(o, Qt::LeftButton, {}, testsupport::optionSpot(o));
            EXPECT_EQ(clicks, 3) << "the clerk's click on it while on";
            // Another option of its group on, then the clerk's click turns this one on: one click.
            QRadioButton* other = nullptr;
            for (QRadioButton* s : o->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
                if (s != o && s->isVisible() && s->isEnabled())
                    other = s;
            if (!other)
                continue;
            platform::setOptionValue(other, true);
            if (!o || o->isChecked() || !o->isVisible() || !o->isEnabled())
                continue;
            QTest::mouseClick(o, Qt::LeftButton, {}, testsupport::optionSpot(o));
            EXPECT_EQ(clicks, 4) << "the clerk's click on it while off";
        }
    });
    EXPECT_GT(windows, 40);
    EXPECT_GT(options, 20);
}

// Return and the keypad's Enter on each button of every window press it, once. The windows' own procedures
// are taken off the buttons first: the test counts the presses, it runs no command.
TEST_F(EveryWindowControlsTest, ReturnAndEnterOnEveryButtonPressItOnce)
{
    int buttons = 0;
    const int windows = forEveryWindow([&](platform::Form& w) {
        for (const QPointer<QPushButton>& b : controlsOf<QPushButton>(w)) {
            if (!b->isVisible() || !b->isEnabled())
                continue;
            SCOPED_TRACE(b->objectName().toStdString() + " " + b->text().toStdString());
            ++buttons;
            QObject::disconnect(b, &QAbstractButton::clicked, nullptr, nullptr);
            int presses = 0;
            QObject::connect(b, &QAbstractButton::clicked, b, [&presses] { ++presses; });
            b->setFocus();
            QTest::keyClick(b, Qt::Key_Return);
            EXPECT_EQ(presses, 1) << "Return";
            ASSERT_TRUE(b);
            b->setFocus();
            QTest::keyClick(b, Qt::Key_Enter, Qt::KeypadModifier);
            EXPECT_EQ(presses, 2) << "Enter";
        }
    });
    EXPECT_GT(windows, 40);
    EXPECT_GT(buttons, 100);
}

// Every text box of every window, showing a wide amount, shows it whole or as marks with the whole amount as its
// tooltip: never a part of it, which would read as another amount.
TEST_F(EveryWindowControlsTest, EveryTextBoxShowsAWideAmountWholeOrAsMarks)
{
    int boxes = 0;
    const int windows = forEveryWindow([&](platform::Form& w) {
        for (const QString amount : {"123456789.125", "1000000.00"}) {
            for (const QPointer<QLineEdit>& box : controlsOf<QLineEdit>(w)) {
                if (!box || !box->isVisible() || qobject_cast<QComboBox*>(box->parentWidget()) ||
                    qobject_cast<QAbstractSpinBox*>(box->parentWidget()))
                    continue;
                bool inGrid = false;
                for (QObject* p = box->parent(); p; p = p->parent())
                    inGrid = inGrid || qobject_cast<QAbstractItemView*>(p);
                if (inGrid)
                    continue;
                SCOPED_TRACE(box->objectName().toStdString() + " " + amount.toStdString());
                ++boxes;
                platform::setText(box, amount);
                if (!box)
                    continue;
                // What the box shows once the clerk is elsewhere.
                box->clearFocus();
                EXPECT_EQ(testsupport::amountShownWrongly(box), QString()) << qPrintable(box->text());
            }
        }
    });
    EXPECT_GT(windows, 40);
    EXPECT_GT(boxes, 30);
}

// Tab and Shift+Tab leave every box of every window, whatever its key handlers do with other keys, and reach none
// of them as a typed character: a multi-line box types no tab either.
TEST_F(EveryWindowControlsTest, TabLeavesEveryBoxOfEveryWindowUnseenByItsKeyHandlers)
{
    // What the box holds, whichever kind it is: a one-line box or an editable list has no plainText.
    const auto held = [](QWidget* box) {
        if (const auto* line = qobject_cast<QLineEdit*>(box))
            return line->text();
        if (const auto* list = qobject_cast<QComboBox*>(box))
            return list->currentText();
        return box->property("plainText").toString();
    };
    int boxes = 0;
    const int windows = forEveryWindow([&](platform::Form& w) {
        for (const QPointer<QWidget>& box : textBoxesOf(w)) {
            for (const bool back : {false, true}) {
                if (!box || !box->isVisible() || !box->isEnabled())
                    break;
                SCOPED_TRACE(box->objectName().toStdString() + (back ? " Shift+Tab" : " Tab"));
                ++boxes;
                const auto typed = std::make_shared<int>(0);
                platform::onKeyPress(box, [typed](int&) { ++*typed; });
                auto* outs = new FocusOuts(box);
                ASSERT_TRUE(activate(w));
                platform::SetFocus(box);
                const QString text = held(box);
                QTest::keyClick(box, back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
                EXPECT_EQ(*typed, 0) << "a key handler got it";
                if (!box)
                    break;
                EXPECT_GE(outs->count, 1) << "the focus stayed";
                // Leaving may run the box's LostFocus (a code filled out): only a typed tab is a fault.
                EXPECT_EQ(held(box).count('\t'), text.count('\t')) << held(box).toStdString();
                delete outs;
            }
        }
    });
    EXPECT_GT(windows, 40);
    EXPECT_GT(boxes, 60);
}

// Every editable list of every window holds what the clerk typed: nothing of its list completes the text, and the
// focus leaving the box (as opening its list does) chooses no entry, not even the one whose text the box holds.
TEST_F(EveryWindowControlsTest, EveryEditableListKeepsTheTypedTextAndChoosesNothingAsItIsLeft)
{
    int lists = 0, left = 0;
    const int windows = forEveryWindow([&](platform::Form& w) {
        for (const QPointer<QComboBox>& box : controlsOf<QComboBox>(w)) {
            if (!box->isEditable())
                continue;
            SCOPED_TRACE(box->objectName().toStdString());
            ++lists;
            EXPECT_EQ(box->completer(), nullptr) << "completes the typed text from its list";
            if (!box->isVisible() || !box->isEnabled())
                continue;
            ++left;
            // The text of an entry in the box, with no entry chosen; the box as it was afterwards.
            const int entries = box->count();
            const int chosen = box->currentIndex();
            const QString text = box->currentText();
            const QString entry = entries > 0 ? box->itemText(0) : QStringLiteral("1");
            if (entries == 0)
                platform::addItem(box, entry);
            {
                const QSignalBlocker block(box);
                box->setCurrentIndex(-1);
                box->setEditText(entry);
            }
            int choices = 0;
            const auto counting = QObject::connect(box, &QComboBox::currentIndexChanged, [&] { ++choices; });
            ASSERT_TRUE(activate(w));
            platform::SetFocus(box);
            QTest::keyClick(box, Qt::Key_Tab);
            if (!box)
                continue;
            QObject::disconnect(counting);
            EXPECT_EQ(choices, 0) << "chose " << box->currentText().toStdString();
            EXPECT_EQ(box->currentIndex(), -1);
            const QSignalBlocker block(box);
            if (entries == 0)
                platform::clearList(box);
            box->setCurrentIndex(chosen);
            box->setEditText(text);
        }
    });
    EXPECT_GT(windows, 40);
    EXPECT_GE(lists, 20);
    EXPECT_GE(left, 12);
}

// Return and the keypad's Enter with Ctrl, Shift, Alt or Meta press no button of any window, wherever the focus is
// (on a default button, on a button whose own handler presses it, in a box whose Enter finds or moves on), and no
// box's key handler gets it as an Enter. The windows' own procedures are taken off the buttons first.
TEST_F(EveryWindowControlsTest, EnterWithAModifierPressesNothingInAnyWindow)
{
    int controls = 0;
    const int windows = forEveryWindow([&](platform::Form& w) {
        ASSERT_TRUE(activate(w));
        const auto presses = std::make_shared<QStringList>();
        QList<QPointer<QWidget>> focused;
        for (const QPointer<QPushButton>& b : controlsOf<QPushButton>(w)) {
            QObject::disconnect(b, &QAbstractButton::clicked, nullptr, nullptr);
            QObject::connect(b, &QAbstractButton::clicked, b, [presses, b] { *presses << b->objectName(); });
            if (b->isVisible() && b->isEnabled())
                focused << b.data();
        }
        const auto typed = std::make_shared<int>(0);
        for (const QPointer<QWidget>& box : textBoxesOf(w)) {
            platform::onKeyPress(box, [typed](int&) { ++*typed; });
            focused << box;
        }
        for (const QPointer<QWidget>& c : focused) {
            for (const Qt::KeyboardModifier modifier :
                 {Qt::ControlModifier, Qt::ShiftModifier, Qt::AltModifier, Qt::MetaModifier}) {
                for (const bool keypad : {false, true}) {
                    if (!c || !c->isVisible() || !c->isEnabled())
                        break;
                    SCOPED_TRACE(c->objectName().toStdString() + " modifier " + std::to_string(modifier) +
                                 (keypad ? " keypad Enter" : " Return"));
                    ++controls;
                    platform::SetFocus(c);
                    QTest::keyClick(c, keypad ? Qt::Key_Enter : Qt::Key_Return,
                                    keypad ? modifier | Qt::KeypadModifier : modifier);
                    EXPECT_EQ(*presses, QStringList());
                    EXPECT_EQ(*typed, 0) << "a key handler got it";
                    presses->clear();
                    *typed = 0;
                }
            }
        }
    });
    EXPECT_GT(windows, 40);
    EXPECT_GT(controls, 1000);
}

// In every option group of every window an arrow key that moves the focus to another option chooses that one,
// running its click once, also when the option left was off.
TEST_F(EveryWindowControlsTest, AnArrowInEveryOptionGroupChoosesTheOptionItMovesTo)
{
    int moves = 0;
    const int windows = forEveryWindow([&](platform::Form& w) {
        ASSERT_TRUE(activate(w));
        for (const QPointer<QRadioButton>& o : controlsOf<QRadioButton>(w)) {
            for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Right, Qt::Key_Left}) {
                if (!o || !o->isVisible() || !o->isEnabled())
                    break;
                SCOPED_TRACE(o->objectName().toStdString() + " " + o->text().toStdString() + " key " +
                             std::to_string(key));
                QList<QPointer<QRadioButton>> group;
                for (QRadioButton* s : o->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
                    if (s != o && s->isVisible() && s->isEnabled() && s->group() == o->group())
                        group << s;
                if (group.isEmpty())
                    break;
                // The option left is off: another one of its group is on.
                if (o->isChecked())
                    platform::setOptionValue(group.front(), true);
                if (!o || o->isChecked() || !o->isVisible() || !o->isEnabled())
                    break;
                std::map<QRadioButton*, std::shared_ptr<int>> clicks;
                for (const QPointer<QRadioButton>& s : group) {
                    auto count = std::make_shared<int>(0);
                    platform::onClick(s.data(), [count] { ++*count; });
                    clicks[s] = count;
                }
                platform::SetFocus(o);
                QTest::keyClick(o, key);
                auto* to = qobject_cast<QRadioButton*>(QApplication::focusWidget());
                if (!clicks.count(to))
                    continue;
                ++moves;
                // What the click does is the window's (it may set another option on again).
                EXPECT_EQ(*clicks[to], 1) << to->objectName().toStdString();
            }
        }
    });
    EXPECT_GT(windows, 40);
    EXPECT_GT(moves, 20);
}

// Every window of the program shown as a dialog from another window: when it closes, the window that opened it is
// active again, not the main window that owns both (which the window system activates as the dialog goes).
TEST_F(EveryWindowControlsTest, EveryDialogClosingActivatesTheWindowThatOpenedIt)
{
    int dialogs = 0;
    for (const QString& name : platform::FormRegistry::names()) {
        if (name == QLatin1String("frmMain"))
            continue;
        SCOPED_TRACE(name.toStdString());
        closeOtherWindows();
        auto* opener = new platform::Form;
        opener->resize(200, 100);
        platform::forms().adopt(*opener);
        opener->Show();
        ASSERT_TRUE(activate(*opener));
        seam.onModal(name, [this](platform::Form& dialog) {
            main->activateWindow();
            dialog.Hide();
        });
        try {
            QPointer<platform::Form> dialog = platform::forms().getByName(name);
            if (!dialog || !dialog->isLoaded())
                continue;
            dialog->Show(vbModal);
            ++dialogs;
        } catch (const ScriptedSeam::ScriptFailure& f) {
            ADD_FAILURE() << qPrintable(name) << " asked what the test did not answer: " << qPrintable(f.what);
        }
        QApplication::processEvents();
        EXPECT_EQ(QApplication::activeWindow(), opener);
        EXPECT_EQ(platform::forms().activeForm(), opener);
    }
    closeOtherWindows();
    EXPECT_GT(dialogs, 40);
}

}  // namespace
