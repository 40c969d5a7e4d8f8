#include "support/FocusLook.h"
#include "support/SeamTest.h"

#include "platform/forms/controls.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QImage>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QApplication>
#include <QTest>
#include <algorithm>
#include <functional>
#include <vector>

using namespace platform;

namespace {

// A test window with a list, a text box and a check box wired as the windows wire them.
class frmControls : public Form {
public:
    frmControls()
        : Combo1(new QComboBox(this)),
          Combo2(new QComboBox(this)),
          Text1(new QLineEdit(this)),
          Text2(new QLineEdit(this)),
          Check1(new QCheckBox(this))
    {
        onClick(Combo1, [this] { Combo1_Click(); });
        onClick(Combo2, [this] { log << "Combo2_Click " + Combo2->currentText(); });
        onChange(Text1, [this] { log << "Text1_Change " + Text1->text(); });
        onClick(Check1, [this] { log << "Check1_Click " + QString::number(checkValue(Check1)); });
        onKeyPress(Text2, [this](int& KeyAscii) { Text2_KeyPress(KeyAscii); });
        onLostFocus(Text1,
                    [this] { log << QString("Text1_LostFocus, next ") + (ActiveControl() == Text2 ? "Text2" : "?"); });
        onGotFocus(Text2, [this] { log << "Text2_GotFocus"; });
    }
    void Combo1_Click()
    {
        log << "Combo1_Click " + Combo1->currentText() + " begin";
        setListIndex(Combo2, Combo1->currentIndex());  // the nested change runs inside
        setText(Text1, Combo1->currentText());
        log << "Combo1_Click end";
    }
    void Text2_KeyPress(int& KeyAscii)
    {
        if (KeyAscii == '-')
            KeyAscii = 0;  // swallowed
        else if (KeyAscii >= 'a' && KeyAscii <= 'z')
            KeyAscii -= 32;  // typed as a capital
    }
    QComboBox *Combo1, *Combo2;
    QLineEdit *Text1, *Text2;
    QCheckBox* Check1;
    QStringList log;
};

}  // namespace

class ControlHelperTest : public SeamTest {};

TEST_F(ControlHelperTest, RefillingAListRunsNoClickAndSettingTheSelectionRunsItOnce)
{
    auto& w = load<frmControls>();
    fillList(w.Combo1, {"KELVA", "DMEPOS", "Lab Fees"});
    fillList(w.Combo2, {"a", "b", "c"});
    setListIndex(w.Combo2, 1);
    w.log.clear();
    fillList(w.Combo2, {"x", "y"});  // clear() and the first item would signal in Qt
    addItem(w.Combo2, "z");
    clearList(w.Combo2);
    EXPECT_TRUE(w.log.isEmpty()) << w.log.join("; ").toStdString();

    fillList(w.Combo2, {"x", "y"});
    setListIndex(w.Combo2, 0);
    EXPECT_EQ(w.log, QStringList({"Combo2_Click x"}));
    setListIndex(w.Combo2, 0);  // the entry it already shows: the click runs again
    EXPECT_EQ(w.log, QStringList({"Combo2_Click x", "Combo2_Click x"}));
}

TEST_F(ControlHelperTest, NestedChangeRunsInsideTheOuterHandler)
{
    auto& w = load<frmControls>();
    fillList(w.Combo1, {"KELVA", "DMEPOS"});
    fillList(w.Combo2, {"a", "b"});
    setListIndex(w.Combo1, 1);
    EXPECT_EQ(w.log,
              QStringList({"Combo1_Click DMEPOS begin", "Combo2_Click b", "Text1_Change DMEPOS", "Combo1_Click end"}));
    w.log.clear();
    setText(w.Text1, "DMEPOS");  // identical text: nothing
    setComboText(w.Combo2, "a");
    EXPECT_EQ(w.log, QStringList({"Combo2_Click a"}));
    EXPECT_THROW(setComboText(w.Combo2, "zz"), dao::Error);
}

TEST_F(ControlHelperTest, CheckBoxClickRunsWhenTheValueChanges)
{
    auto& w = load<frmControls>();
    setCheckValue(w.Check1, 1);
    setCheckValue(w.Check1, 1);
    setCheckValue(w.Check1, 0);
    EXPECT_EQ(w.log, QStringList({"Check1_Click 1", "Check1_Click 0"}));
}

TEST_F(ControlHelperTest, KeyPressCanSwallowOrReplaceTheCharacter)
{
    auto& w = load<frmControls>();
    QTest::keyClicks(w.Text2, "a-b1");
    EXPECT_EQ(w.Text2->text(), "AB1");
}

TEST_F(ControlHelperTest, LostFocusRunsFirstAndSeesTheControlGettingIt)
{
    auto& w = load<frmControls>();
    // Not shown yet: the handlers run in the old order all the same.
    SetFocus(w.Text1);
    w.log.clear();
    SetFocus(w.Text2);
    EXPECT_EQ(w.log, QStringList({"Text1_LostFocus, next Text2", "Text2_GotFocus"}));

    // Shown and active: Qt's own focus events.
    w.show();
    QApplication::setActiveWindow(&w);
    SetFocus(w.Text1);
    w.log.clear();
    SetFocus(w.Text2);
    EXPECT_EQ(w.log, QStringList({"Text1_LostFocus, next Text2", "Text2_GotFocus"}));
    // Another window taking the activation is no loss of focus.
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    QApplication::setActiveWindow(&w);
    EXPECT_EQ(w.log.size(), 2);
}

namespace {
class frmOther : public Form {
public:
    frmOther() : Text3(new QLineEdit(this))
    {
        onGotFocus(Text3, [this] { log << "Text3_GotFocus"; });
    }
    QLineEdit* Text3;
    QStringList log;
};
}  // namespace

TEST_F(ControlHelperTest, FocusMovesBetweenWindowsOfTheProgramButNotToADialog)
{
    auto& w = load<frmControls>();
    auto& other = load<frmOther>();
    w.show();
    other.show();
    QApplication::setActiveWindow(&w);
    SetFocus(w.Text1);
    SetFocus(other.Text3);
    QApplication::setActiveWindow(&other);
    w.log.clear();
    other.log.clear();
    QApplication::setActiveWindow(&w);  // back from another window of the program
    QApplication::setActiveWindow(&other);
    EXPECT_EQ(w.log, QStringList({"Text1_LostFocus, next ?"}));
    EXPECT_EQ(other.log, QStringList({"Text3_GotFocus"}));

    w.log.clear();
    other.log.clear();
    QWidget box;  // what a message box does
    box.show();
    QApplication::setActiveWindow(&box);
    QApplication::setActiveWindow(&other);
    EXPECT_TRUE(other.log.isEmpty()) << other.log.join(", ").toStdString();
}

namespace {
// A button, a list box and a box after it, in this order.
class frmListStop : public Form {
public:
    frmListStop() : Command1(new QPushButton(QStringLiteral("Go"), this)), List1(new QListWidget(this))
    {
        Command1->setGeometry(10, 10, 80, 25);
        List1->setGeometry(10, 45, 150, 80);
        auto* after = new QLineEdit(this);
        after->setGeometry(10, 135, 150, 25);
        onClick(List1, [this] { log << "List1_Click " + QString::number(listIndex(List1)); });
        resize(200, 180);
    }
    QPushButton* Command1;
    QListWidget* List1;
    QStringList log;
};
}  // namespace

// The focus entering a list box with no entry chosen chooses none, whether Tab brings it or the focused button is
// disabled; the arrows and a click choose, and an entry chosen stays as the focus leaves and comes back.
TEST_F(ControlHelperTest, FocusEnteringAListChoosesNoEntry)
{
    auto& w = load<frmListStop>();
    fillList(w.List1, {"a", "b", "c"});
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    for (const bool byDisabling : {false, true}) {
        SCOPED_TRACE(byDisabling ? "button disabled" : "Tab");
        w.Command1->setEnabled(true);
        w.Command1->setFocus();
        if (byDisabling)
            w.Command1->setEnabled(false);
        else
            QTest::keyClick(w.Command1, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), w.List1);
        EXPECT_EQ(listIndex(w.List1), -1);
        EXPECT_EQ(w.log, QStringList());
        fillList(w.List1, {"a", "b", "c"});  // as the program refills it
    }
    QTest::keyClick(w.List1, Qt::Key_Down);
    EXPECT_EQ(w.log, QStringList({"List1_Click 0"}));
    QTest::keyClick(w.List1, Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), w.List1);
    const QRect second = w.List1->visualItemRect(w.List1->item(1));
    QTest::mouseClick(w.List1->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(w.log, QStringList({"List1_Click 0", "List1_Click 1"}));
}

namespace {
// Where two looks of a control differ.
QRect differing(const QImage& a, const QImage& b)
{
    QRect changed;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                changed |= QRect(x, y, 1, 1);
    return changed;
}
}  // namespace

// A list box that has the focus draws its focus on its current entry, over the entry's highlight where it is
// chosen; with no entry chosen it draws it on the entry the arrows choose first, and chooses none; an empty one
// draws it around itself.
TEST_F(ControlHelperTest, AListDrawsItsFocusOnTheEntryItsArrowsGoFrom)
{
    auto& w = load<frmListStop>();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    struct Case {
        QStringList entries;
        int chosen;
    };
    for (const Case& c : {Case{{"a", "b", "c"}, -1}, Case{{}, -1}, Case{{"a", "b", "c"}, 1}, Case{{"a", "b"}, 0}}) {
        SCOPED_TRACE(QStringLiteral("%1 entries, %2 chosen").arg(c.entries.size()).arg(c.chosen).toStdString());
        fillList(w.List1, c.entries);
        if (c.chosen >= 0)
            setListIndex(w.List1, c.chosen);
        w.Command1->setFocus();
        QApplication::processEvents();
        w.log.clear();
        QWidget* entriesShown = w.List1->viewport();
        const QImage without = entriesShown->grab().toImage();
        QTest::keyClick(w.Command1, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), w.List1);
        const QImage focused = entriesShown->grab().toImage();
        EXPECT_EQ(listIndex(w.List1), c.chosen);
        EXPECT_EQ(w.log, QStringList());
        const QRect entry =
            c.entries.isEmpty() ? entriesShown->rect() : w.List1->visualItemRect(w.List1->item(std::max(c.chosen, 0)));
        const QRect band(0, entry.top(), entriesShown->width(), entry.height());
        EXPECT_TRUE(testsupport::drawsFocusMark(focused.copy(band), without.copy(band))) << "no focus drawn";
        EXPECT_TRUE(band.contains(differing(focused, without))) << "drawn off the entry";
    }
}

namespace {
// An editable drop-down with a box after it.
class frmDropDown : public Form {
public:
    frmDropDown() : Combo1(new QComboBox(this)), Text1(new QLineEdit(this))
    {
        makeDropDown(Combo1);
        Combo1->setGeometry(10, 10, 180, 25);
        Text1->setGeometry(10, 45, 180, 25);
        onClick(Combo1, [this] { clicks << Combo1->currentText(); });
        resize(200, 80);
    }
    QComboBox* Combo1;
    QLineEdit* Text1;
    QStringList clicks;  // the box's text at each click
};
}  // namespace

// An editable drop-down holds exactly what the clerk typed, though an entry of its list begins with it or is it, and
// its click runs for a pick alone, once: typing, Enter, leaving the box and opening and closing the list pick
// nothing; a pick in the open list is one, also of the entry the box was on.
TEST_F(ControlHelperTest, ADropDownKeepsTheTypedTextAndClicksOnlyForAPick)
{
    auto& w = load<frmDropDown>();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // A click in the open list right after it opened counts, as a click after the clerk's pause does.
    const int doubleClick = QApplication::doubleClickInterval();
    QApplication::setDoubleClickInterval(0);
    const auto restore = qScopeGuard([doubleClick] { QApplication::setDoubleClickInterval(doubleClick); });
    QComboBox* box = w.Combo1;
    const auto key = [](Qt::Key k, Qt::KeyboardModifiers mods = {}) {
        return [k, mods](QComboBox* b) {
            // The open list takes the keys.
            QWidget* to = b->view()->isVisible() ? static_cast<QWidget*>(b->view()) : b;
            QTest::keyClick(to, k, mods);
        };
    };
    // A click on an entry of the open list.
    const auto click = [](int entry) {
        return [entry](QComboBox* b) {
            QAbstractItemView* view = b->view();
            ASSERT_TRUE(view->isVisible());
            QTest::qWait(1);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                              view->visualRect(view->model()->index(entry, 0)).center());
        };
    };
    struct Case {
        const char* name;
        const char* typed;
        std::vector<std::function<void(QComboBox*)>> keys;
        QString text;
        QStringList clicks;
        int shown = -1;  // the entry the box is on before the clerk types (set as ListIndex)
    };
    const Case cases[] = {
        {"the start of an entry", "80", {}, "80", {}},
        {"the start of an entry in another case", "SERV", {}, "SERV", {}},
        {"the start of an entry, the list opened and closed", "80", {key(Qt::Key_F4), key(Qt::Key_Escape)}, "80", {}},
        {"an entry, the list opened and closed",
         "80059",
         {key(Qt::Key_Down, Qt::AltModifier), key(Qt::Key_Escape)},
         "80059",
         {}},
        {"an entry, Enter", "80059", {key(Qt::Key_Return)}, "80059", {}},
        {"an entry, Tab", "80059", {key(Qt::Key_Tab)}, "80059", {}},
        {"an entry in another case, Tab", "SERVICE 0016", {key(Qt::Key_Tab)}, "SERVICE 0016", {}},
        {"a pick in the open list",
         "80",
         {key(Qt::Key_F4), key(Qt::Key_End), key(Qt::Key_Return)},
         "service 0016",
         {"service 0016"}},
        {"an arrow on the closed box", "80", {key(Qt::Key_Down)}, "80059", {"80059"}},
        {"a click in the open list", "80", {key(Qt::Key_F4), click(1)}, "service 0016", {"service 0016"}},
        {"another entry than the one shown picked in the open list",
         "80",
         {key(Qt::Key_F4), key(Qt::Key_Down), key(Qt::Key_Return)},
         "service 0016",
         {"service 0016"},
         0},
        {"another entry than the one shown clicked in the open list",
         "",
         {key(Qt::Key_F4), click(0)},
         "80059",
         {"80059"},
         1},
        {"the entry shown picked again in the open list",
         "80",
         {key(Qt::Key_F4), key(Qt::Key_End), key(Qt::Key_Return)},
         "service 0016",
         {"service 0016"},
         1},
        {"the entry shown clicked again in the open list", "", {key(Qt::Key_F4), click(0)}, "80059", {"80059"}, 0},
        {"the entry shown, the list opened and closed", "80", {key(Qt::Key_F4), key(Qt::Key_Escape)}, "80", {}, 1},
        {"the entry shown typed, Enter", "80059", {key(Qt::Key_Return)}, "80059", {}, 0},
        {"the entry shown typed, Tab", "80059", {key(Qt::Key_Tab)}, "80059", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fillList(box, {"80059", "service 0016"});
        if (c.shown >= 0)
            setListIndex(box, c.shown);
        setComboText(box, QString());
        SetFocus(box);
        w.clicks.clear();
        QTest::keyClicks(box, c.typed);
        for (const auto& k : c.keys)
            k(box);
        EXPECT_FALSE(box->view()->isVisible());
        EXPECT_EQ(box->currentText(), c.text);
        EXPECT_EQ(w.clicks, c.clicks);
    }
    // ListIndex set by the program clicks.
    w.clicks.clear();
    setListIndex(box, 1);
    EXPECT_EQ(w.clicks, QStringList({"service 0016"}));
}
