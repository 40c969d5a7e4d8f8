/*
 * Tests the report builder frmReportz. lst(0) holds the available item texts and lst(1) the chosen
 * ones, while lst(2) and lst(3) hold their item numbers row for row, and every move must keep the
 * two pairs aligned. txt(0) and txt(1) are the lower and upper code bounds. Each has an overlay
 * box that takes its place while it is edited. opt(0) and opt(1) set the printer orientation. On
 * load, Last_Print supplies the bounds, orientation and chosen items. On activation, numbers
 * placed in lst(4) fix a preselected chosen list.
 */
#include "reports/ReportsFixture.h"

#include "platform/forms/controls.h"
#include "platform/seam/Printer.h"
#include "reports/SelectPrinter.h"
#include "reports/reportitems.h"

#include <QTest>
#include <functional>

namespace {

using platform::checkValue;

class ReportBuilderTest : public ReportsFixture {};

// Every item text except item 0, Code. This is the available list right after a reset, when only
// Code is chosen.
const QStringList kAllButCode = [] {
    QStringList l;
    for (int i = 1; i < reports::kReportItems; ++i)
        l << reports::reportItemText(i);
    return l;
}();

TEST_F(ReportBuilderTest, LastPrintOnLoading)
{
    struct Case {
        const char* name;
        dao::Variant lastPrint;
        QString lower, upper;
        QStringList chosen;
        QStringList numbers;
        int orientationAfter;  // the printer's, starting from landscape: portrait once anything was stored
    };
    // Last_Print is lower, upper, orientation, then item names. A bound that is "Tag", is not five
    // or six characters, or is lowercase is refused and falls back to 00000 or ZZZZZZ. In "one
    // tag" the stored upper bound is not used either. Unknown item names are dropped, and the
    // chosen list is sorted by item number.
    const Case cases[] = {
        {"null", dao::Variant(), "00000", "ZZZZZZ", {"Code"}, {"0"}, 2},
        {"tagged",
         "Tag,Tag,1,Code,Frequency1,Description",
         "00000",
         "ZZZZZZ",
         {"Code", "Description", "Frequency1"},
         {"0", "1", "17"},
         1},
        {"bounds taken", "10000,20000,0,Code", "10000", "20000", {"Code"}, {"0"}, 1},
        {"bounds refused", "0000,zzzzzz,0,Code,Work RVU", "00000", "ZZZZZZ", {"Code", "Work RVU"}, {"0", "10"}, 1},
        {"one field", "10000", "10000", "ZZZZZZ", {"Code"}, {"0"}, 1},
        {"two fields", "10000,20000", "10000", "20000", {"Code"}, {"0"}, 1},
        {"odd orientation",
         "10000,20000,7,Global Fee Period,No Such Item",
         "10000",
         "20000",
         {"Code", "Global Fee Period"},
         {"0", "11"},
         1},
        {"empty", "", "00000", "ZZZZZZ", {"Code"}, {"0"}, 1},
        {"one tag", "Tag,20000,0", "00000", "ZZZZZZ", {"Code"}, {"0"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Binding the value as a parameter lets a null Variant be stored as SQL NULL.
        setParms(QStringLiteral("Last_Print = ?"), {c.lastPrint});
        seam.printer().setOrientation(2);
        // Unloads any builder left from the previous case and lets it finish, so openCustom loads
        // a fresh form that reads Last_Print again.
        platform::forms().unloadIfLoaded<frmReportz>();
        settle();
        frmReportz& w = openCustom();
        EXPECT_EQ(w.txt(0)->text(), c.lower);
        EXPECT_EQ(w.txt(1)->text(), c.upper);
        EXPECT_EQ(checkValue(w.chk), 0);
        EXPECT_TRUE(w.opt(0)->isChecked());
        EXPECT_EQ(texts(w.lst(1)), c.chosen);
        EXPECT_EQ(chosenNumbers(w), c.numbers);
        EXPECT_EQ(seam.printer().Orientation(), c.orientationAfter);
        EXPECT_EQ(w.lst(0)->count(), w.lst(2)->count());
        EXPECT_EQ(w.lst(0)->count() + w.lst(1)->count(), 23);  // items 0 to 22
        EXPECT_FALSE(w.Frame3->isVisibleTo(&w));
        EXPECT_TRUE(w.lst(1)->isEnabled());
    }
    // Loading the builder also sets the report database name and a connect string that starts with
    // ";DATABASE=".
    EXPECT_TRUE(g().ReportDbName.endsWith("kelva.mdb"));
    EXPECT_TRUE(g().ReportDbConnect.startsWith(";DATABASE="));
    EXPECT_TRUE(seam.messages().isEmpty());
}

TEST_F(ReportBuilderTest, MovesKeepTheNumbersAligned)
{
    frmReportz& w = openCustom();
    EXPECT_EQ(texts(w.lst(0)), kAllButCode);
    EXPECT_EQ(w.Caption(), "Reports");
    for (const QStringList& order : {QStringList{"Work RVU", "Description"}, QStringList{"Description", "Work RVU"}}) {
        // btn(5) resets to Code alone, and btn(4) moves the selected available items. Both pick
        // orders give the same result, because the items move in the available list's own order,
        // which is item-number order.
        w.btn(5)->click();
        selectAvailable(w, order);
        w.btn(4)->click();
        EXPECT_EQ(texts(w.lst(1)), (QStringList{"Code", "Description", "Work RVU"}));
        EXPECT_EQ(chosenNumbers(w), (QStringList{"0", "1", "10"}));
    }
    // Back to the end of the available list, by double click.
    selectChosen(w, "Description");
    // A double click moves an item back to the end of the available list, and its number goes to
    // the end of lst(2), not back to its sorted place.
    w.lst_DblClick(1);
    EXPECT_EQ(texts(w.lst(0)).last(), "Description");
    EXPECT_EQ(texts(w.lst(2)).last(), "1");
    EXPECT_EQ(texts(w.lst(1)), (QStringList{"Code", "Work RVU"}));

    // "Code" with Delete changes nothing.
    selectChosen(w, "Code");
    int key = 46;
    // 46 is the Delete key code, and Code is never removed from the chosen list.
    w.lst_KeyDown(1, key, 0);
    EXPECT_EQ(texts(w.lst(1)), (QStringList{"Code", "Work RVU"}));

    // Enter on the available list moves too.
    w.lst(0)->clearSelection();
    selectAvailable(w, {"Frequency5"});
    key = 13;
    w.lst_KeyDown(0, key, 0);
    EXPECT_EQ(texts(w.lst(1)), (QStringList{"Code", "Work RVU", "Frequency5"}));

    // Shift+Up and Shift+Down swap in both lists; "Code" swaps too; Up without Shift does not.
    selectChosen(w, "Frequency5");
    key = 38;
    w.lst_KeyDown(1, key, 0);
    // Up without Shift leaves the order as it is; with the Shift mask the item swaps with the one
    // above it.
    EXPECT_EQ(texts(w.lst(1)), (QStringList{"Code", "Work RVU", "Frequency5"}));
    w.lst_KeyDown(1, key, platform::vbShiftMask);
    EXPECT_EQ(texts(w.lst(1)), (QStringList{"Code", "Frequency5", "Work RVU"}));
    // The numbers swap along with the texts: Frequency5 is item 21 and Work RVU is item 10.
    EXPECT_EQ(chosenNumbers(w), (QStringList{"0", "21", "10"}));
    selectChosen(w, "Code");
    key = 40;
    w.lst_KeyDown(1, key, platform::vbShiftMask);
    EXPECT_EQ(texts(w.lst(1)), (QStringList{"Frequency5", "Code", "Work RVU"}));
    EXPECT_EQ(chosenNumbers(w), (QStringList{"21", "0", "10"}));

    // "<<" resets.
    w.btn(5)->click();
    EXPECT_EQ(texts(w.lst(0)), kAllButCode);
    EXPECT_EQ(texts(w.lst(1)), QStringList{"Code"});
    EXPECT_EQ(chosenNumbers(w), QStringList{"0"});
}

// Fields taken out of either list by keys and clicks on the focused list, as a clerk does: exactly the rows
// picked move, whichever rows they are, and the lists keep their numbers alongside.
TEST_F(ReportBuilderTest, TheFieldsPickedAreTheFieldsMoved)
{
    enum class How { Delete, Enter, DoubleClick };
    struct Case {
        const char* name;
        QStringList chosen;  // added after "Code", one at a time
        int list;
        QStringList picked;  // the first clicked, the others Ctrl+clicked
        How how;
        QStringList chosenAfter;
        QStringList availableTail;  // the end of the available list afterwards
    };
    const QStringList seven = {"Work RVU",
                               "Description",
                               "Frequency1",
                               "USRDF",
                               "Global Fee Period",
                               "User Schedule 4",
                               "Non Facility Limiting Fee"};
    // The available list after the seven fields are chosen, in its own order. Its last two entries
    // feed the last case.
    const QStringList allBut = [&] {
        QStringList l;
        for (const QString& t : kAllButCode)
            if (!seven.contains(t))
                l << t;
        return l;
    }();
    // Among the available cases, USRDF is last and Frequency5 second last, which the expected
    // tails show. When several items are picked, they move in available-list order whatever the
    // click order: picking USRDF, Frequency4, Work RVU yields Work RVU, Frequency4, USRDF.
    const Case cases[] = {
        {"the last of two by Delete",
         {"Work RVU", "Description"},
         1,
         {"Description"},
         How::Delete,
         {"Code", "Work RVU"},
         {"Description"}},
        {"the last of two by double-click",
         {"Work RVU", "Description"},
         1,
         {"Description"},
         How::DoubleClick,
         {"Code", "Work RVU"},
         {"Description"}},
        {"the last of seven by Enter",
         seven,
         1,
         {"Non Facility Limiting Fee"},
         How::Enter,
         QStringList{"Code"} + seven.mid(0, 6),
         {"Non Facility Limiting Fee"}},
        {"a middle one",
         seven,
         1,
         {"USRDF"},
         How::Delete,
         {"Code", "Work RVU", "Description", "Frequency1", "Global Fee Period", "User Schedule 4",
          "Non Facility Limiting Fee"},
         {"USRDF"}},
        {"the first after the code",
         seven,
         1,
         {"Work RVU"},
         How::DoubleClick,
         QStringList{"Code"} + seven.mid(1),
         {"Work RVU"}},
        {"the code stays", {"Work RVU"}, 1, {"Code"}, How::Delete, {"Code", "Work RVU"}, {"USRDF"}},
        {"the last available", {}, 0, {"USRDF"}, How::Delete, {"Code", "USRDF"}, {"Frequency5"}},
        {"the last available by double-click", {}, 0, {"USRDF"}, How::DoubleClick, {"Code", "USRDF"}, {"Frequency5"}},
        {"the first available", {}, 0, {"Description"}, How::Enter, {"Code", "Description"}, {"USRDF"}},
        {"several available, the last among them",
         {},
         0,
         {"USRDF", "Frequency4", "Work RVU"},
         How::Delete,
         {"Code", "Work RVU", "Frequency4", "USRDF"},
         {"Frequency5"}},
        {"all the rest chosen, the last available",
         seven,
         0,
         {allBut.last()},
         How::Enter,
         QStringList{"Code"} + seven + QStringList{allBut.last()},
         {allBut.at(allBut.size() - 2)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frmReportz& w = openCustom();
        w.Show();
        // The builder must be the active window for key events sent to no widget to reach the list
        // that has focus.
        QApplication::setActiveWindow(&w);
        w.btn(5)->click();
        for (const QString& field : c.chosen) {
            w.lst(0)->clearSelection();
            selectAvailable(w, {field});
            w.btn(4)->click();
        }
        QListWidget* list = w.lst(c.list);
        list->clearSelection();
        list->setFocus();
        for (int k = 0; k < c.picked.size(); ++k) {
            QListWidgetItem* item = list->findItems(c.picked[k], Qt::MatchExactly).front();
            // Scrolls the item into view so its rectangle lies inside the viewport and the click
            // hits it.
            list->scrollToItem(item);
            const QPoint at = list->visualItemRect(item).center();
            // A double click arrives as a click, then the second press as a double click.
            if (c.how == How::DoubleClick) {
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
            } else {
                QTest::mouseClick(list->viewport(), Qt::LeftButton, k == 0 ? Qt::NoModifier : Qt::ControlModifier, at);
            }
        }
        // The following key event has no target widget, so QTest delivers it to the focus widget.
        // That must be the list under test.
        ASSERT_EQ(QApplication::focusWidget(), list);
        if (c.how != How::DoubleClick)
            QTest::keyClick(static_cast<QWidget*>(nullptr), c.how == How::Delete ? Qt::Key_Delete : Qt::Key_Return);

        EXPECT_EQ(texts(w.lst(1)), c.chosenAfter);
        EXPECT_EQ(texts(w.lst(0)).mid(w.lst(0)->count() - c.availableTail.size()), c.availableTail);
        EXPECT_EQ(w.lst(0)->count() + w.lst(1)->count(), 23);
        // For both list pairs the counts match, and each number in lst(2) or lst(3) maps back to
        // the text beside it.
        for (int list : {0, 1}) {
            ASSERT_EQ(w.lst(list)->count(), w.lst(list + 2)->count());
            for (int row = 0; row < w.lst(list)->count(); ++row)
                EXPECT_EQ(reports::reportItemText(w.lst(list + 2)->item(row)->text().toInt()),
                          w.lst(list)->item(row)->text());
        }
        w.Unload();
        settle();
    }
}

TEST_F(ReportBuilderTest, RangeChecks)
{
    frmReportz& w = openCustom();
    platform::setText(w.txt(0), "99213");
    platform::setText(w.txt(1), "99213");
    // A lower and upper bound that are equal count as too low. Leaving the upper box shows this
    // message and puts ZZZZZZ back.
    seam.expectMsgBox("Value too low; enter a higher value", vbOKOnly);
    w.txt_LostFocus(1);
    EXPECT_EQ(w.txt(1)->text(), "ZZZZZZ");

    platform::setText(w.txt(1), "10000");
    // Leaving the lower box while it is above the upper bound resets it to 00000.
    seam.expectMsgBox("Value too high; enter a lower value", vbOKOnly);
    w.txt_LostFocus(0);
    EXPECT_EQ(w.txt(0)->text(), "00000");

    platform::setText(w.txt(0), "0");
    platform::setText(w.txt(1), "ZZZZZZ");
    // These two messages come from the checks against the fixed limits rather than the other box.
    // The expected text must match each wording exactly.
    seam.expectMsgBox("Value to low; enter a higher value", vbOKOnly);
    w.txt_LostFocus(0);
    EXPECT_EQ(w.txt(0)->text(), "00000");

    platform::setText(w.txt(1), "zzz");
    seam.expectMsgBox("Value to high; enter a lower value", vbOKOnly);
    w.txt_LostFocus(1);
    EXPECT_EQ(w.txt(1)->text(), "ZZZZZZ");

    // A sixth character in an overlay.
    platform::setText(w.txtText1, "12345");
    // The five-character code is accepted. The sixth character brings up the message and empties
    // the overlay.
    seam.expectMsgBox("Code entered is too long", vbOKOnly);
    platform::setText(w.txtText1, "123456");
    EXPECT_EQ(w.txtText1->text(), "");
}

// The overlay shows the bound of its range box, so that the last report's range survives a visit to the
// boxes; with nothing stored the bounds are the limits.
TEST_F(ReportBuilderTest, TheOverlayShowsTheRangeBoxsBound)
{
    struct Case {
        const char* stored;  // nullptr: Null
        const char* lower;
        const char* upper;
    };
    const Case cases[] = {{"99201,99215,0,Code", "99201", "99215"},
                          {"10000,ZZZZZZ,0,Code", "10000", "ZZZZZZ"},
                          {nullptr, "00000", "ZZZZZZ"}};
    for (const Case& c : cases) {
        if (c.stored)
            setParms(QStringLiteral("Last_Print = ?"), {QString::fromLatin1(c.stored)});
        else
            setParms(QStringLiteral("Last_Print = NULL"));
        frmReportz& w = openCustom();
        w.Show();
        for (int i : {0, 1}) {
            const QString bound = QString::fromLatin1(i == 0 ? c.lower : c.upper);
            ASSERT_EQ(w.txt(i)->text(), bound);
            // Focusing a range box hides it and shows its overlay, which holds the same bound.
            platform::SetFocus(w.txt(i));
            EXPECT_FALSE(w.txt(i)->isVisible());
            EXPECT_TRUE(w.overlay(i)->isVisible());
            EXPECT_EQ(w.overlay(i)->text(), bound);
            platform::SetFocus(w.overlay(i));
            // Moving the focus on to btn(0) closes the overlay and writes its text back, so the
            // bound is unchanged.
            platform::SetFocus(w.btn(0));
            EXPECT_TRUE(w.txt(i)->isVisible());
            EXPECT_FALSE(w.overlay(i)->isVisible());
            EXPECT_EQ(w.txt(i)->text(), bound) << c.lower;
        }
        w.Unload();
    }
}

// A click where the person sees range box i: on the box or on the overlay standing over it.
void clickRangeBox(frmReportz& w, int i)
{
    // childAt finds the widget on top at the box's centre. While a box is being edited, that may
    // be its overlay.
    QWidget* at = w.childAt(w.txt(i)->mapTo(&w, w.txt(i)->rect().center()));
    ASSERT_TRUE(at == w.txt(i) || at == w.overlay(i));
    QTest::mouseClick(at, Qt::LeftButton);
}

// Keys typed at once after a click on the upper range box go into the box the person sees and replace its code,
// whatever came just before the click; a check that the click sets off takes them to the bound it puts right.
TEST_F(ReportBuilderTest, TypingAtOnceAfterAClickEntersTheCode)
{
    struct Case {
        const char* name;
        std::function<void(frmReportz&)> before;  // before the click on the upper box
        QString message;                          // shown by the click; empty: none
        QString lower, upper;                     // the bounds once the box is left
    };
    const Case cases[] = {
        {"after a click on the other range box",
         [](frmReportz& w) {
             clickRangeBox(w, 0);
             QTest::keyClicks(nullptr, "99201");
         },
         {},
         "99201",
         "99399"},
        {"after a message box",
         [this](frmReportz& w) {
             clickRangeBox(w, 0);
             seam.expectMsgBox("Code entered is too long", vbOKOnly);
             // Six characters bring up the too-long message and clear the overlay. The next five
             // then go in as a new code.
             QTest::keyClicks(nullptr, "992011");
             QTest::keyClicks(nullptr, "99202");
         },
         {},
         "99202",
         "99399"},
        {"the upper bound put right by the click",
         [](frmReportz& w) {
             platform::setText(w.txt(1), "99215");
             clickRangeBox(w, 0);
             QTest::keyClicks(nullptr, "99300");
         },
         "Value too low; enter a higher value", "99300", "99399"},
        {"the lower bound put right by the click",
         [](frmReportz& w) {
             clickRangeBox(w, 0);
             // Backspace shortens the lower bound. The click on the upper box leaves it, "Value to
             // low" resets it, and the focus goes back to the lower box, so 99399 lands there.
             QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Backspace);
         },
         "Value to low; enter a higher value", "99399", "ZZZZZZ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Opened from the main window, as its menu does: the lower box has the focus.
        main->show();
        QApplication::setActiveWindow(main);
        frmReportz& w = openCustom();
        w.Show();
        QApplication::setActiveWindow(&w);
        c.before(w);
        // The message must be expected before the click, because the click that leaves the lower
        // box runs its check at once.
        if (!c.message.isEmpty())
            seam.expectMsgBox(c.message, vbOKOnly);
        clickRangeBox(w, 1);
        QTest::keyClicks(nullptr, "99399");
        // Clicking the available list leaves the upper box, so its overlay closes and its text
        // goes back into txt(1).
        QTest::mouseClick(w.lst(0), Qt::LeftButton);
        EXPECT_EQ(w.txt(0)->text(), c.lower);
        EXPECT_EQ(w.txt(1)->text(), c.upper);
        for (int i : {0, 1}) {
            EXPECT_TRUE(w.txt(i)->isVisible());
            EXPECT_FALSE(w.overlay(i)->isVisible());
        }
        // Fails if any expected message box was never shown.
        seam.verifyNothingLeft();
        w.Unload();
        settle();
    }
}

TEST_F(ReportBuilderTest, PreselectedNumbersFixTheChosenList)
{
    frmReportz& w = load<frmReportz>();
    // Numbers placed in lst(4) fix the chosen list on activation. The order given is kept (8
    // before 2), and 23, which is past item 22, and x, which is not a number, are dropped.
    for (const char* n : {"0", "1", "8", "2", "23", "x"})
        platform::addItem(w.lst(4), n);
    w.Form_Activate();
    EXPECT_EQ(texts(w.lst(1)),
              (QStringList{"Code", "Description", "Total Non Facility KELVA Units", "Non Facility Participating Fee"}));
    EXPECT_EQ(chosenNumbers(w), (QStringList{"0", "1", "8", "2"}));
    EXPECT_FALSE(w.lst(1)->isEnabled());
    EXPECT_TRUE(w.Frame3->isVisibleTo(&w));
    EXPECT_FALSE(w.lbl(0)->isVisibleTo(&w));
    // A second activation (back from the settings) rebuilds the same list.
    w.Form_Activate();
    EXPECT_EQ(chosenNumbers(w), (QStringList{"0", "1", "8", "2"}));
}

TEST_F(ReportBuilderTest, Commands)
{
    frmReportz& w = openCustom();
    w.btn(3)->click();
    // btn(3) makes a single help call, whose file and flags are recorded by the seam.
    const auto help = seam.calls("Help");
    ASSERT_EQ(help.size(), 1u);
    EXPECT_TRUE(help[0].text.endsWith("morvex.chm"));
    EXPECT_EQ(help[0].flags, 170);

    // With the printer dialog cancelled the printer name stays empty. Choosing a printer sets the
    // name.
    seam.answerPrinterDialog(false);
    w.btn(2)->click();
    EXPECT_EQ(seam.printer().PrinterName(), "");
    seam.choosePrinter("Office Laser");
    w.btn(2)->click();
    EXPECT_EQ(seam.printer().PrinterName(), "Office Laser");
    EXPECT_TRUE(seam.messages().isEmpty());

    // The orientation options set the printer's orientation.
    platform::setOptionValue(w.opt(1), true);
    EXPECT_EQ(seam.printer().Orientation(), 2);
    platform::setOptionValue(w.opt(0), true);
    EXPECT_EQ(seam.printer().Orientation(), 1);

    // Closes SelectPrinter as soon as it is shown modally, so that btn(6)'s Show returns.
    seam.onModal<SelectPrinter>([](SelectPrinter& s) { s.Unload(); });
    w.btn(6)->click();
    EXPECT_EQ(seam.calls("ShowModal").back().text, "SelectPrinter");

    w.btn(0)->click();
    EXPECT_FALSE(platform::forms().isLoaded<frmReportz>());
}

TEST_F(ReportBuilderTest, OpensByName)
{
    // Each of the three forms can be looked up by its class name.
    EXPECT_NE(platform::forms().getByName("frmReportz"), nullptr);
    EXPECT_NE(platform::forms().getByName("frmReports"), nullptr);
    EXPECT_NE(platform::forms().getByName("SelectPrinter"), nullptr);
}

}  // namespace
