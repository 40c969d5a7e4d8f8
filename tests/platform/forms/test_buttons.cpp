#include "support/ClickSpot.h"
#include "support/ReadableTexts.h"
#include "support/SeamTest.h"

#include "platform/controls/numberfit.h"
#include "platform/forms/controls.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>

using namespace platform;

namespace {

// Two options in a frame, kept exclusive either by the frame (as most windows have them) or by a button group,
// the first one on from the window's design, wired after that as the windows wire them.
class frmOptions : public Form {
public:
    explicit frmOptions(bool buttonGroup = false)
    {
        auto* frame = new QGroupBox(QStringLiteral("Orientation"), this);
        frame->setGeometry(0, 0, 300, 120);
        auto* group = buttonGroup ? new QButtonGroup(frame) : nullptr;
        for (int i : {0, 1}) {
            opt[i] = new QRadioButton(i == 0 ? QStringLiteral("Portrait") : QStringLiteral("Landscape"), frame);
            opt[i]->setGeometry(10, 20 + 40 * i, 200, 30);
            if (group)
                group->addButton(opt[i]);
        }
        opt[0]->setChecked(true);
        for (int i : {0, 1})
            onClick(opt[i], [this, i] { clicks << i; });
    }
    QRadioButton* opt[2];
    QList<int> clicks;
};

class OptionClickTest : public SeamTest, public ::testing::WithParamInterface<bool> {};

// Each time an option is set on, its click runs once: also when it was on already (the loading that sets the
// design's choice again runs what the choice does), never twice when the clerk's click turns it on.
TEST_P(OptionClickTest, SettingAnOptionOnRunsItsClickOnceWhetherOrNotItWasOn)
{
    frmOptions w(GetParam());
    w.show();
    setOptionValue(w.opt[0], true);
    EXPECT_EQ(w.clicks, QList<int>({0})) << "set on while on";
    setOptionValue(w.opt[1], true);
    setOptionValue(w.opt[1], false);
    EXPECT_EQ(w.clicks, QList<int>({0, 1})) << "set off: no click";
    w.clicks.clear();

    QTest::mouseClick(w.opt[0], Qt::LeftButton, {}, testsupport::optionSpot(w.opt[0]));
    EXPECT_EQ(w.clicks, QList<int>({0})) << "the clerk's click on an option that was off";
    QTest::mouseClick(w.opt[0], Qt::LeftButton, {}, testsupport::optionSpot(w.opt[0]));
    EXPECT_EQ(w.clicks, QList<int>({0, 0})) << "the clerk's click on an option that was on";
    w.opt[1]->setFocus();
    QTest::keyClick(w.opt[1], Qt::Key_Space);
    EXPECT_EQ(w.clicks, QList<int>({0, 0, 1})) << "Space";
    // A press released away from the option is no click; the program's setting after it still runs its click.
    QTest::mousePress(w.opt[0], Qt::LeftButton, {}, testsupport::optionSpot(w.opt[0]));
    QTest::mouseRelease(w.opt[0], Qt::LeftButton, {}, QPoint(-50, -50));
    setOptionValue(w.opt[0], true);
    EXPECT_EQ(w.clicks, QList<int>({0, 0, 1, 0}));
    EXPECT_TRUE(w.opt[0]->isChecked());
}

INSTANTIATE_TEST_SUITE_P(Grouping, OptionClickTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "ButtonGroup" : "Frame"; });

// A window as the program's are: a text box whose Enter moves the focus to "Run" for the next Enter, a box
// without an Enter of its own, a multi-line box, a list, "Run", "Close", and "Find" that presses itself on Enter
// from its own key handler.
class frmEnter : public Form {
public:
    frmEnter()
    {
        Text1 = new QLineEdit(this);
        Text2 = new QLineEdit(this);
        Notes = new QPlainTextEdit(this);
        List = new QComboBox(this);
        List->addItems({QStringLiteral("a"), QStringLiteral("b")});
        Run = new QPushButton(QStringLiteral("Run"), this);
        Close = new QPushButton(QStringLiteral("Close"), this);
        Find = new QPushButton(QStringLiteral("Find"), this);
        int y = 0;
        for (QWidget* w : std::initializer_list<QWidget*>{Text1, Text2, Notes, List, Run, Close, Find}) {
            w->setGeometry(0, y, 120, 24);
            y += 30;
        }
        onKeyPress(Text1, [this](int& KeyAscii) {
            if (KeyAscii == 13) {
                KeyAscii = 0;
                SetFocus(Run);
            }
        });
        // Moves the focus on without taking the key (as some windows' handlers do).
        onKeyPress(List, [this](int& KeyAscii) {
            if (KeyAscii == 13)
                SetFocus(Close);
        });
        onKeyPress(Find, [this](int& KeyAscii) {
            if (KeyAscii == 13) {
                KeyAscii = 0;
                Find->click();
            }
        });
        for (QPushButton* b : {Run, Close, Find})
            QObject::connect(b, &QPushButton::clicked, this, [this, b] { pressed << b->text(); });
    }
    QLineEdit *Text1, *Text2;
    QPlainTextEdit* Notes;
    QComboBox* List;
    QPushButton *Run, *Close, *Find;
    QStringList pressed;
};

class EnterKeyTest : public SeamTest {
protected:
    // Enter as the clerk presses it on the focused control: Return, or the keypad's Enter.
    static void enter(QWidget* control, bool keypad = false)
    {
        control->setFocus();
        QTest::keyClick(control, keypad ? Qt::Key_Enter : Qt::Key_Return, keypad ? Qt::KeypadModifier : Qt::NoModifier);
    }
};

TEST_F(EnterKeyTest, EnterPressesTheFocusedButtonOnce)
{
    frmEnter w;
    w.show();
    for (bool keypad : {false, true})
        for (QPushButton* b : {w.Run, w.Close, w.Find})
            enter(b, keypad);
    EXPECT_EQ(w.pressed, QStringList({"Run", "Close", "Find", "Run", "Close", "Find"}));
    // With Ctrl it is another key.
    w.pressed.clear();
    enter(w.Close);
    QTest::keyClick(w.Close, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(w.pressed, QStringList({"Close"}));
}

TEST_F(EnterKeyTest, EnterElsewherePressesTheDefaultButtonOnlyWhereTheWindowHasOne)
{
    frmEnter w;
    w.show();
    enter(w.Text2);
    enter(w.Notes);
    EXPECT_EQ(w.pressed, QStringList()) << "no default button";
    EXPECT_EQ(w.Notes->toPlainText(), "\n") << "a multi-line box takes its Enter";

    w.Run->setDefault(true);
    enter(w.Text2);
    enter(w.Text2, true);
    enter(w.Close);
    EXPECT_EQ(w.pressed, QStringList({"Run", "Run", "Close"}));
    w.pressed.clear();
    w.Run->setEnabled(false);
    enter(w.Text2);
    w.Run->setEnabled(true);
    w.Run->hide();
    enter(w.Text2);
    EXPECT_EQ(w.pressed, QStringList()) << "a default button that cannot be pressed";
}

// A handler that moves the focus on for Enter has done the Enter's work: the button it moved to is pressed by
// the next Enter, not by this one.
TEST_F(EnterKeyTest, EnterWhoseHandlerMovesTheFocusPressesNothingUntilTheNextEnter)
{
    frmEnter w;
    w.show();
    w.Close->setDefault(true);
    enter(w.Text1);
    EXPECT_EQ(w.focusWidget(), w.Run);
    EXPECT_EQ(w.pressed, QStringList());
    QTest::keyClick(w.Run, Qt::Key_Return);
    EXPECT_EQ(w.pressed, QStringList({"Run"}));

    w.pressed.clear();
    enter(w.List);
    EXPECT_EQ(w.focusWidget(), w.Close);
    EXPECT_EQ(w.pressed, QStringList());
}

// Tab and Shift+Tab move the focus from every kind of box, whatever key handlers it has, and no handler sees
// them: a box that takes only digits (and says so for any other key) lets the clerk leave it, and a multi-line box
// types no tab character.
TEST_F(EnterKeyTest, TabMovesTheFocusFromEveryBoxAndReachesNoKeyHandler)
{
    frmEnter w;
    auto* rich = new QTextEdit(&w);
    rich->setGeometry(130, 0, 120, 60);
    QList<int> seen;
    for (QWidget* box : std::initializer_list<QWidget*>{w.Text1, w.Text2, w.Notes, rich, w.List}) {
        onKeyPress(box, [&seen](int& KeyAscii) {
            seen << KeyAscii;
            if (KeyAscii != 13 && (KeyAscii < '0' || KeyAscii > '9'))
                KeyAscii = 0;
        });
        onKeyDown(box, [&seen](int& KeyCode, int) {
            if (KeyCode == 9)
                seen << -KeyCode;
        });
    }
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    const std::vector<std::pair<QWidget*, QWidget*>> order = {
        {w.Text1, w.Text2}, {w.Text2, w.Notes}, {w.Notes, rich}, {rich, w.List}, {w.List, w.Run}};
    for (const auto& [box, next] : order)
        QWidget::setTabOrder(box, next);
    for (const auto& [box, next] : order) {
        SCOPED_TRACE(box->metaObject()->className());
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next) << "Tab";
        next->setFocus();
        QTest::keyClick(next, Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), box) << "Shift+Tab";
    }
    EXPECT_EQ(seen, QList<int>());
    EXPECT_EQ(w.Notes->toPlainText(), QString());
    EXPECT_EQ(rich->toPlainText(), QString());
}

// Enter with Ctrl, Shift, Alt or Meta is no Enter: no button presses itself (a default one, an automatic default
// one, the focused one, one whose own handler presses it), no box's handler gets character 13, and the focus
// stays where it was.
TEST_F(EnterKeyTest, EnterWithAModifierPressesNothingAndTypesNoEnter)
{
    frmEnter w;
    auto* automatic = new QPushButton(QStringLiteral("Automatic"), &w);
    automatic->setAutoDefault(true);
    automatic->setGeometry(130, 0, 120, 24);
    QObject::connect(automatic, &QPushButton::clicked, &w, [&w] { w.pressed << QStringLiteral("Automatic"); });
    QList<int> typed;
    onKeyPress(w.Text2, [&typed](int& KeyAscii) { typed << KeyAscii; });
    w.Run->setDefault(true);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    for (const Qt::KeyboardModifier modifier :
         {Qt::ControlModifier, Qt::ShiftModifier, Qt::AltModifier, Qt::MetaModifier}) {
        for (const bool keypad : {false, true}) {
            for (QWidget* control :
                 std::initializer_list<QWidget*>{w.Run, w.Close, w.Find, automatic, w.Text1, w.Text2, w.List}) {
                SCOPED_TRACE(std::string(control->metaObject()->className()) + " " + std::to_string(modifier) +
                             (keypad ? " keypad" : ""));
                control->setFocus();
                QTest::keyClick(control, keypad ? Qt::Key_Enter : Qt::Key_Return,
                                keypad ? modifier | Qt::KeypadModifier : modifier);
                EXPECT_EQ(QApplication::focusWidget(), control);
                EXPECT_EQ(w.pressed, QStringList());
            }
        }
    }
    EXPECT_EQ(typed, QList<int>());
    // Without a modifier it presses the focused button and types 13.
    enter(automatic);
    enter(w.Text2);
    EXPECT_EQ(w.pressed, QStringList({"Automatic", "Run"}));
    EXPECT_EQ(typed, QList<int>({13}));
}

// An arrow key in an option group chooses the option it moves the focus to and runs its click once, whether the
// option left was on or not.
TEST_P(OptionClickTest, AnArrowKeyChoosesTheOptionItMovesTo)
{
    frmOptions w(GetParam());
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    const auto arrow = [](QRadioButton* from, Qt::Key key) {
        from->setFocus();
        QTest::keyClick(from, key);
    };
    arrow(w.opt[1], Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), w.opt[0]);
    EXPECT_EQ(w.clicks, QList<int>({0})) << "from an option that was off to the one on";
    setOptionValue(w.opt[1], true);
    w.clicks.clear();
    arrow(w.opt[0], Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), w.opt[1]);
    EXPECT_EQ(w.clicks, QList<int>({1})) << "Down";
    arrow(w.opt[1], Qt::Key_Up);
    EXPECT_EQ(w.clicks, QList<int>({1, 0})) << "from the option on";
    EXPECT_TRUE(w.opt[0]->isChecked());
    arrow(w.opt[0], Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), w.opt[0]);
    EXPECT_EQ(w.clicks, QList<int>({1, 0})) << "no option above: nothing chosen";
}

// A text box of a window showing an amount too wide for it shows marks with the whole amount as its tooltip,
// never the amount's tail; an amount that fits shows whole; a box that is not a window's own is left alone.
class NumberBoxTest : public SeamTest {};

TEST_F(NumberBoxTest, EveryTextBoxOfAWindowShowsAnAmountWholeOrAsMarks)
{
    Form w;
    auto* narrow = new QLineEdit(&w);
    narrow->setObjectName(QStringLiteral("narrow"));
    narrow->setGeometry(0, 0, 60, 24);
    auto* wide = new QLineEdit(&w);
    wide->setGeometry(0, 30, 300, 24);
    auto* later = new QLineEdit;
    later->setObjectName(QStringLiteral("later"));
    auto* combo = new QComboBox(&w);
    combo->setEditable(true);
    combo->setGeometry(0, 60, 60, 24);
    w.show();
    later->setParent(&w);
    later->setGeometry(0, 90, 60, 24);
    later->show();
    for (const QString amount : {"123456789.125", "1000000.00"}) {
        SCOPED_TRACE(amount.toStdString());
        for (QLineEdit* box : {narrow, wide, later, combo->lineEdit()})
            setText(box, amount);
        // The clerk is in the list: the boxes show what they show when not being typed in.
        combo->setFocus();
        for (QLineEdit* box : {narrow, wide, later})
            EXPECT_EQ(testsupport::amountShownWrongly(box), QString()) << qPrintable(box->objectName());
        EXPECT_EQ(shownNumberText(wide), amount);
        EXPECT_EQ(shownNumberText(combo->lineEdit()), amount);
    }
}

}  // namespace
