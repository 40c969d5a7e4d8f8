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
