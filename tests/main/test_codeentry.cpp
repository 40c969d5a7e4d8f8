#include "support/StartedProgram.h"

#include "sessions/frmKelva.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QScopeGuard>
#include <QStyleOptionComboBox>
#include <QTest>

namespace {

// The started program on the sample data (70016 with 26 and TC, 99213), the code box typed into key by key
// once the grid has had its first focus.
class CodeEntryTest : public StartedProgram {
protected:
    void SetUp() override
    {
        StartedProgram::SetUp();
        startShown();
        // The grid's first focus and first row change, which the start-up leaves to the user, are over.
        g().GridHadFocus = -1;
        main->FirstGridRowChange = 0;
        platform::SetFocus(main->Text1(0));
    }
    void type(const QString& keys)
    {
        main->Text1(0)->selectAll();
        QTest::keyClick(main->Text1(0), Qt::Key_Backspace);
        QTest::keyClicks(main->Text1(0), keys);
    }
    QString gridCode() { return main->Data1.Recordset()["CODEMOD"].Value().toString(); }
    void enter(const QString& keys)
    {
        platform::SetFocus(main->Text1(0));
        type(keys);
        QTest::keyClick(main->Text1(0), Qt::Key_Return);
    }
    // The focus goes from the code box to a control, as a click on it moves it.
    void leaveFor(QWidget* to)
    {
        platform::SetFocus(main->Text1(0));
        platform::SetFocus(to);
        settle();
    }
    // A click on a row of the main grid.
    void clickRow(int row)
    {
        const QPoint at = main->dbg->visualRect(main->dbg->model()->index(row, 4)).center();
        QTest::mouseClick(main->dbg->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        settle();
    }
    QStringList recent()
    {
        QStringList list;
        for (int i = 0; i < main->cmbNewCodes->count(); ++i)
            list << main->cmbNewCodes->itemText(i);
        return list;
    }
};

TEST_F(CodeEntryTest, ACodeWithItsModifierIsReachedFromTheCodeBox)
{
    struct Case {
        const char* keys;
        const char* box;
        const char* row;
    };
    const Case
        cases
            [] =
                {
                    {"7001626", "70016 26", "7001626"},  // code and modifier typed without a blank
                    {"70016 26", "70016 26", "7001626"},
                    {"70016  26", "70016 26", "7001626"},  // a blank after the "70016 " the box shows, then the modifier
                    {"70016-tc", "70016 TC", "70016TC"},
                    {"70016", "70016 ", "70016"},
                    {"99213", "99213 ", "99213"},
                };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        type(QString::fromLatin1(c.keys));
        EXPECT_EQ(main->Text1(0)->text(), c.box);
        EXPECT_EQ(gridCode(), c.row);
        // Enter confirms the code as found, modifier and all.
        QTest::keyClick(main->Text1(0), Qt::Key_Return);
        EXPECT_EQ(gridCode(), c.row);
        EXPECT_EQ(main->Text1(0)->text(), c.box);
        EXPECT_EQ(main->strExchangeCodeKELVA, c.box);
        platform::SetFocus(main->Text1(0));
    }
    EXPECT_TRUE(seam.messages().isEmpty()) << qPrintable(seam.messages().join(" | "));

    // A modifier the code does not have is answered as not found.
    seam.expectMsgBox("Code could not be found, please reenter your code now", vbOKOnly);
    type("7001699");
    EXPECT_FALSE(main->cmbNewCodes->isHidden());
}

TEST_F(CodeEntryTest, OnlyCodesTheUserEntersGoIntoTheRecentList)
{
    type("70016");
    type("7001626");
    const QStringList entered = {"70016 26", "70016 "};
    EXPECT_EQ(recent(), entered);
    // Moving about the grid and switching views write codes into the box: none of them is an entry.
    for (int row : {3, 40, 41, 500})
        main->dbg->setCurrentIndex(main->dbg->model()->index(row, 1));
    ASSERT_NE(gridCode(), "7001626");
    for (int view : {2, 0, 1, 0, 3, 4, 0})
        platform::setListIndex(main->cmboCurrentView, view);
    EXPECT_EQ(recent(), entered);
    EXPECT_EQ(g().LastRecentCode, "70016 26");
}

TEST_F(CodeEntryTest, CodePanelShowsTheRowOfTheGridShownWithItsOwnFee)
{
    type("99213");
    // The locality's OPPS rows do not hold 99213: the panel shows the row the grid stands on.
    platform::setListIndex(main->cmboCurrentView, 1);
    ASSERT_NE(gridCode(), "99213");
    dao::Recordset& rows = main->Data1.Recordset();
    EXPECT_EQ(main->Text1(0)->text(), rows["CPT"].Value().toString() + " " + rows["Mod"].Value().toString());
    const int plimcol = int(main->CurrentSession().value(db::SessionRow::PLIMCOL).toLongLong());
    EXPECT_EQ(main->Text1(1)->text(), "$" + QString::number(rows.Fields(plimcol).Value().toDouble(), 'f', 2));

    // The family views show their own row's fee, also after a move of their grid.
    struct Family {
        int view;
        platform::DataControl frmMain::*data;
        platform::DBGrid* frmMain::*grid;
        const char* fee;
    };
    const Family families[] = {{2, &frmMain::Data5, &frmMain::DBGrid1, "STATE"},
                               {3, &frmMain::Data6, &frmMain::DBGrid2, "STATE"},
                               {4, &frmMain::Data7, &frmMain::DBGrid3, "PAR"},
                               {5, &frmMain::Data13, &frmMain::DBGrid4, "ASCPAYRATE"},
                               {6, &frmMain::Data9, &frmMain::DBGrid5, "DRG Rate"}};
    for (const Family& f : families) {
        SCOPED_TRACE(f.view);
        platform::setListIndex(main->cmboCurrentView, f.view);
        dao::Recordset& rs = (main->*f.data).Recordset();
        auto feeText = [&] {
            const dao::Variant v = rs[f.fee].Value();
            return v.isNull() || v.toString().trimmed().isEmpty() ? QString("$")
                                                                  : "$" + QString::number(v.toDouble(), 'f', 2);
        };
        EXPECT_EQ(main->Text1(1)->text(), feeText());
        platform::DBGrid* grid = main->*f.grid;
        grid->setCurrentIndex(grid->model()->index(7, 1));
        ASSERT_EQ(rs.AbsolutePosition(), 7);
        EXPECT_EQ(main->Text1(1)->text(), feeText());
    }
    EXPECT_TRUE(seam.messages().isEmpty()) << qPrintable(seam.messages().join(" | "));
}

// However the recent-codes list opened (a code not found, a double click on the code box), a code typed into its
// field leaves it for the code box, which has the focus back, its text selected: the next code typed goes into it.
TEST_F(CodeEntryTest, TheCodeBoxHasTheFocusBackWhenACodeLeavesTheRecentList)
{
    struct Case {
        const char* name;
        bool doubleClick;  // else a code not found opens the list
        const char* code;  // typed into the list
        const char* next;  // typed into the focused control afterwards
    };
    const Case cases[] = {
        {"NotFoundThenTyped", false, "70016", "99213"},
        {"DoubleClickThenTyped", true, "70016", "99213"},
    };
    type("70016");
    type("99213");
    ASSERT_EQ(recent(), (QStringList{"99213 ", "70016 "}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.doubleClick) {
            QTest::mouseDClick(main->Text1(0), Qt::LeftButton);
            ASSERT_FALSE(main->cmbNewCodes->isHidden());
            // The list lies over the code box: the click goes into its field.
            QTest::mouseClick(main->cmbNewCodes->lineEdit(), Qt::LeftButton);
        } else {
            seam.expectMsgBox("Code could not be found, please reenter your code now", vbOKOnly);
            type("93000");
            seam.verifyNothingLeft();
        }
        settle();
        ASSERT_FALSE(main->cmbNewCodes->isHidden());
        ASSERT_EQ(QApplication::focusWidget(), main->cmbNewCodes);

        main->cmbNewCodes->lineEdit()->selectAll();
        QTest::keyClicks(main->cmbNewCodes, QString::fromLatin1(c.code));
        settle();
        EXPECT_TRUE(main->cmbNewCodes->isHidden());
        EXPECT_EQ(gridCode(), "70016");
        ASSERT_EQ(QApplication::focusWidget(), main->Text1(0));
        EXPECT_TRUE(main->cmboCurrentView->isEnabled());
        EXPECT_TRUE(main->Combo1->isEnabled());

        QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(c.next));
        EXPECT_EQ(main->Text1(0)->text(), "99213 ");
        EXPECT_EQ(gridCode(), "99213");
    }
    EXPECT_EQ(seam.messages().size(), 1);

    // A code the list's field gets that is not there either is answered once; the box then holds the newest code.
    seam.expectMsgBox("Code could not be found, please reenter your code now", vbOKOnly);
    type("93000");
    seam.expectMsgBox("Code could not be found, please reenter your code now", vbOKOnly);
    main->cmbNewCodes->lineEdit()->selectAll();
    QTest::keyClicks(main->cmbNewCodes, "93001");
    settle();
    seam.verifyNothingLeft();
    EXPECT_EQ(seam.messages().size(), 3);
    EXPECT_TRUE(main->cmbNewCodes->isHidden());
    EXPECT_EQ(QApplication::focusWidget(), main->Text1(0));
    EXPECT_EQ(main->Text1(0)->text(), recent().value(0));
}

// A code picked in the recent-codes list (by mouse or keys in its drop-down, or Down on the closed list) moves the
// main grid to it, closes the list and gives the main grid the focus: Down then goes on to the next row.
TEST_F(CodeEntryTest, APickInTheRecentListGivesTheMainGridTheFocus)
{
    const int doubleClick = QApplication::doubleClickInterval();
    QApplication::setDoubleClickInterval(0);
    const auto restore = qScopeGuard([doubleClick] { QApplication::setDoubleClickInterval(doubleClick); });
    enum Way { MouseInTheDropDown, KeysInTheDropDown, DownOnTheClosedList };
    struct Case {
        const char* name;
        bool doubleClick;  // else a code not found opens the list
        Way way;
        const char* picked;  // the code picked (the newest, first entry, for Down on the closed list)
    };
    const Case cases[] = {
        {"DoubleClickThenMouse", true, MouseInTheDropDown, "99213 "},
        {"DoubleClickThenKeys", true, KeysInTheDropDown, "99213 "},
        {"DoubleClickThenDown", true, DownOnTheClosedList, "70016 "},
        {"NotFoundThenKeys", false, KeysInTheDropDown, "99213 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g().RecentCodes = {};
        g().LastRecentCode.clear();
        platform::clearList(main->cmbNewCodes);
        type("99213");
        type("70016");
        ASSERT_EQ(recent(), (QStringList{"70016 ", "99213 "}));
        clickRow(3);  // the grid elsewhere
        ASSERT_NE(gridCode(), "70016");
        platform::SetFocus(main->Text1(0));
        settle();
        if (c.doubleClick) {
            QTest::mouseDClick(main->Text1(0), Qt::LeftButton);
            ASSERT_FALSE(main->cmbNewCodes->isHidden());
            QTest::mouseClick(main->cmbNewCodes->lineEdit(), Qt::LeftButton);
        } else {
            seam.expectMsgBox("Code could not be found, please reenter your code now", vbOKOnly);
            type("93000");
            seam.verifyNothingLeft();
        }
        settle();
        QComboBox* list = main->cmbNewCodes;
        ASSERT_FALSE(list->isHidden());
        ASSERT_EQ(QApplication::focusWidget(), list);

        QAbstractItemView* items = list->view();
        const int entry = int(recent().indexOf(QString::fromLatin1(c.picked)));
        switch (c.way) {
        case MouseInTheDropDown: {
            QStyleOptionComboBox option;
            option.initFrom(list);
            option.editable = true;
            option.subControls = QStyle::SC_All;
            const QRect arrow =
                list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, list);
            QTest::mouseClick(list, Qt::LeftButton, Qt::NoModifier, arrow.center());
            settle();
            ASSERT_TRUE(items->isVisible());
            QTest::qWait(1);
            QTest::mouseClick(items->viewport(), Qt::LeftButton, Qt::NoModifier,
                              items->visualRect(items->model()->index(entry, 0)).center());
            break;
        }
        case KeysInTheDropDown:
            QTest::keyClick(list, Qt::Key_Down, Qt::AltModifier);
            settle();
            ASSERT_TRUE(items->isVisible());
            QTest::keyClick(items, Qt::Key_Home);
            for (int i = 0; i < entry; ++i)
                QTest::keyClick(items, Qt::Key_Down);
            QTest::keyClick(items, Qt::Key_Return);
            break;
        case DownOnTheClosedList:
            ASSERT_EQ(entry, 0);
            QTest::keyClick(list, Qt::Key_Down);
            break;
        }
        settle();
        // The drop-down closed: the window system gives the main window back its activation (the offscreen
        // platform leaves it with the drop-down).
        main->activateWindow();
        settle();
        EXPECT_TRUE(list->isHidden());
        EXPECT_EQ(gridCode(), QString::fromLatin1(c.picked).trimmed());
        EXPECT_EQ(main->Text1(0)->text(), c.picked);
        EXPECT_EQ(QApplication::focusWidget(), main->dbg);
        EXPECT_TRUE(main->cmboCurrentView->isEnabled());
        EXPECT_TRUE(main->Combo1->isEnabled());

        const qint64 at = main->Data1.Recordset().AbsolutePosition();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        settle();
        EXPECT_EQ(main->Data1.Recordset().AbsolutePosition(), at + 1);
    }
    EXPECT_EQ(seam.messages().size(), 1);
}

// The recent-codes list drops down on its first try in a run (in a fresh main window its drop-down does not exist
// yet): the focus going into the drop-down is no leaving of the list. By a click on its arrow and by Alt+Down,
// after a double-click on the code box and after a code not found.
struct FirstDropDown {
    const char* name;
    bool doubleClick;   // else a code not found opens the list
    bool arrow;         // else Alt+Down
    bool feeListFirst;  // the fee list's drop-down was opened and closed before
};

class RecentCodesDropDownTest : public CodeEntryTest, public testing::WithParamInterface<FirstDropDown> {};

TEST_P(RecentCodesDropDownTest, TheListDropsDownTheFirstTime)
{
    type("99213");
    type("99214");
    ASSERT_EQ(recent(), (QStringList{"99214 ", "99213 "}));
    if (GetParam().feeListFirst) {
        main->plimlist->showPopup();
        settle();
        main->plimlist->hidePopup();
        main->activateWindow();
        platform::SetFocus(main->Text1(0));
        settle();
    }
    if (GetParam().doubleClick) {
        QTest::mouseDClick(main->Text1(0), Qt::LeftButton);
    } else {
        seam.expectMsgBox("Code could not be found, please reenter your code now", vbOKOnly);
        type("93000");
        seam.verifyNothingLeft();
    }
    settle();
    QComboBox* list = main->cmbNewCodes;
    ASSERT_FALSE(list->isHidden());
    if (GetParam().arrow) {
        QStyleOptionComboBox option;
        option.initFrom(list);
        option.editable = true;
        option.subControls = QStyle::SC_All;
        const QRect arrow = list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, list);
        ASSERT_TRUE(arrow.isValid());
        QTest::mouseClick(list, Qt::LeftButton, Qt::NoModifier, arrow.center());
    } else {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::AltModifier);
    }
    settle();
    EXPECT_FALSE(list->isHidden());
    ASSERT_TRUE(list->view()->isVisible());
    EXPECT_EQ(list->view()->model()->rowCount(), 2);
    EXPECT_EQ(list->view()->model()->index(0, 0).data().toString(), "99214 ");
    list->hidePopup();
    settle();
}

INSTANTIATE_TEST_SUITE_P(Ways, RecentCodesDropDownTest,
                         testing::Values(FirstDropDown{"DoubleClickThenArrow", true, true, false},
                                         FirstDropDown{"FeeListFirstThenArrow", true, true, true},
                                         FirstDropDown{"NotFoundThenArrow", false, true, false},
                                         FirstDropDown{"NotFoundThenAltDown", false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Ways of leaving a code box that holds an abandoned entry or the code the program wrote into it.
struct Abandon {
    const char* name;
    std::function<void(frmMain&)> leave;
};

const Abandon kAbandons[] = {
    {"Escape", [](frmMain& m) { QTest::keyClick(m.Text1(0), Qt::Key_Escape); }},
    {"SessionList", [](frmMain& m) { platform::SetFocus(m.Combo1); }},
    {"FeeKindList", [](frmMain& m) { platform::SetFocus(m.plimlist); }},
};

// After a settings Apply, the code the grid stood on at the Apply is the grid's code at the activation that
// follows it, and never again: later an abandoned entry returns to the row the grid stands on, modifier and all.
TEST_F(CodeEntryTest, AnAbandonedEntryAfterASettingsApplyReturnsToTheGridsRow)
{
    for (const Abandon& a : kAbandons) {
        SCOPED_TRACE(a.name);
        enter("99213");
        ASSERT_EQ(gridCode(), "99213");
        seam.onModal<frmKelva>([](frmKelva& w) { w.Command1_Click(1); });
        main->mnuSettings_Click(1);
        main->Form_Activate();  // the settings window closing
        ASSERT_EQ(gridCode(), "99213");

        enter("7001626");
        ASSERT_EQ(gridCode(), "7001626");
        // Another window opened and closed: the main window is activated again, twice.
        main->Form_Activate();
        main->Form_Activate();
        platform::SetFocus(main->Text1(0));
        type("700");
        a.leave(*main);
        settle();
        EXPECT_EQ(gridCode(), "7001626");
        EXPECT_EQ(main->Text1(0)->text(), "70016 26");
    }
    EXPECT_TRUE(seam.messages().isEmpty()) << qPrintable(seam.messages().join(" | "));
}

// A code shown because the user clicked a row of another view is no entry: touching the code box and leaving
// it, in any way, stores nothing; a code typed afterwards is stored.
TEST_F(CodeEntryTest, ACodeNeverTypedStaysOutOfTheRecentListWhateverTheBoxGoesThrough)
{
    enter("99213");
    ASSERT_EQ(recent(), QStringList{"99213 "});
    choose(views::KelvaOpps);
    settle();
    clickRow(3);
    const QString clicked = gridCode();
    ASSERT_NE(clicked, "99213");
    choose(views::Kelva);
    settle();
    ASSERT_EQ(main->Text1(0)->text().trimmed(), clicked);
    EXPECT_EQ(recent(), QStringList{"99213 "});

    for (const Abandon& a : kAbandons) {
        SCOPED_TRACE(a.name);
        platform::SetFocus(main->Text1(0));
        a.leave(*main);
        settle();
        EXPECT_EQ(recent(), QStringList{"99213 "});
    }
    // Leaving for the grid confirms the code the box shows; the recent list opened and closed again.
    leaveFor(main->dbg);
    QTest::mouseDClick(main->Text1(0), Qt::LeftButton);
    settle();
    leaveFor(main->dbg);
    EXPECT_EQ(gridCode(), clicked);
    EXPECT_EQ(recent(), QStringList{"99213 "});

    enter("70016");
    EXPECT_EQ(recent(), (QStringList{"70016 ", "99213 "}));
}

}  // namespace
