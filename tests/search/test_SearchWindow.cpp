#include "SearchFixture.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QScopeGuard>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>

namespace {

const QString kBlank = QStringLiteral("Search field can not be blank");

class SearchWindowTest : public SearchFixture {
protected:
    // The window as an opener leaves it: fresh, "NO REPLACE" written, shown and activated.
    template <class T>
    T& open()
    {
        forms().unloadIfLoaded<T>();
        settle();
        auto& w = load<T>();
        platform::setText(w.txt(1), "NO REPLACE");
        w.Show();
        return w;
    }
    QString sentMode(search::Family f) const { return g().FindMemory[f].LastSearchOptions; }
    QStringList history()
    {
        dao::Database d = db();
        return testsupport::tableRows(d, "SHIST", "rowid");
    }
    void type(SearchWindow& w, const QString& text) { platform::setComboText(w.Combo1, text); }
    void addHistory(const QString& text) { db().Execute("INSERT INTO SHIST (HISTTEXT) VALUES (?)", {text}); }
    static QStringList listOf(const QComboBox* box)
    {
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        return items;
    }
};

TEST_F(SearchWindowTest, EachPressSendsItsMode)
{
    auto& w = open<frmSearchDME>();
    type(w, "knee");
    w.btn_Click(0);
    EXPECT_EQ(sentMode(search::Dme), "00*00");
    EXPECT_EQ(current(search::Dme), "A0001");
    w.btn_Click(0);
    EXPECT_EQ(sentMode(search::Dme), "00*10");
    EXPECT_EQ(current(search::Dme), "A0002");
    w.btn_Click(4);
    EXPECT_EQ(sentMode(search::Dme), "00*20");
    EXPECT_EQ(current(search::Dme), "A0001");
    EXPECT_EQ(w.btn(0)->text(), "Find Next");

    type(w, "A0003");
    platform::setOptionValue(w.Option2(1), true);
    w.btn_Click(0);
    EXPECT_EQ(sentMode(search::Dme), "00100");
    EXPECT_EQ(current(search::Dme), "A0003");
    EXPECT_EQ(main->DBGrid1->Col(), 1);
    type(w, "vaccine");
    platform::setOptionValue(w.Option2(2), true);
    w.btn_Click(0);
    EXPECT_EQ(sentMode(search::Dme), "00200");
    EXPECT_EQ(main->DBGrid1->Col(), 9);
    EXPECT_EQ(g().PendingSearchText, "vaccine");
}

// A new text, then "From Current" chosen by hand, then Find after an earlier Find: selecting "Next" in
// the direction list again counts as a selection, so the press goes on from the current record.
TEST_F(SearchWindowTest, NewTextWithFromCurrentChosenGoesOn)
{
    auto& w = open<frmSearchLAB>();
    type(w, "knee");
    w.btn_Click(0);
    type(w, "total");
    EXPECT_TRUE(w.Option1(0)->isChecked());
    EXPECT_EQ(w.btn(0)->text(), "Find");
    platform::setOptionValue(w.Option1(1), true);
    w.btn_Click(0);
    EXPECT_EQ(sentMode(search::Lab), "00*10");
    EXPECT_EQ(current(search::Lab), "A0002");
}

TEST_F(SearchWindowTest, EmptyTextWithHistoryOnlySaysSo)
{
    addHistory("knee");
    auto& w = open<frmSearchJCD>();
    goTo(search::Jcd, "A0003");
    seam.expectMsgBox(kBlank, vbOKOnly);
    w.btn_Click(0);
    EXPECT_EQ(history(), QStringList{"knee"});
    EXPECT_EQ(w.btn(0)->text(), "Find");
    EXPECT_FALSE(w.btn(4)->isEnabled());
    EXPECT_TRUE(w.Option1(0)->isChecked());
    EXPECT_EQ(current(search::Jcd), "A0003");
    EXPECT_TRUE(sentMode(search::Jcd).isEmpty());
    seam.expectMsgBox(kBlank, vbOKOnly);
    w.btn_Click(4);
}

TEST_F(SearchWindowTest, EmptyTextWithEmptyHistoryRunsAsAReset)
{
    auto& w = open<frmSearchASC>();
    goTo(search::Asc, "A0003");
    w.btn_Click(0);
    EXPECT_TRUE(seam.messages().isEmpty());
    EXPECT_EQ(w.btn(0)->text(), "Find Next");
    EXPECT_TRUE(w.Option1(1)->isChecked());
    EXPECT_TRUE(w.btn(4)->isEnabled());
    EXPECT_EQ(current(search::Asc), "A0003");
    EXPECT_TRUE(history().isEmpty());
}

TEST_F(SearchWindowTest, HistoryGainsOnlyTextsOtherThanTheNewest)
{
    addHistory("older");
    addHistory("newest");
    auto& w = open<frmSearchDRG>();
    EXPECT_EQ(listOf(w.Combo1), (QStringList{"newest", "older"}));
    type(w, "newest");
    seam.answerMsgBox(vbOK);  // in no table
    w.btn_Click(0);
    EXPECT_EQ(history(), (QStringList{"older", "newest"}));
    w.Combo1->setCurrentIndex(1);  // the user picks "older"
    EXPECT_EQ(w.btn(0)->text(), "Find");
    seam.answerMsgBox(vbOK);  // "older" is in no table
    w.btn_Click(0);
    EXPECT_EQ(history(), (QStringList{"older", "newest", "older"}));
    EXPECT_EQ(listOf(w.Combo1), (QStringList{"older", "newest", "older"}));
    EXPECT_EQ(w.Combo1->currentText(), "older");
    // Every twin shows the same history.
    auto& other = open<frmSearch>();
    EXPECT_EQ(listOf(other.Combo1), listOf(w.Combo1));
}

TEST_F(SearchWindowTest, UntickingExcludeEmptiesItsText)
{
    auto& w = open<frmSearch>();
    EXPECT_FALSE(w.Text2->isEnabled());
    w.Check1->click();
    ASSERT_TRUE(w.Text2->isEnabled());
    w.Text2->setText("arthro");
    type(w, "knee");
    w.btn_Click(0);
    EXPECT_EQ(current(search::Kelva), "A0002");
    w.Check1->click();
    EXPECT_TRUE(w.Text2->text().isEmpty());
    EXPECT_FALSE(w.Text2->isEnabled());
}

TEST_F(SearchWindowTest, ToolbarOpenerGivesAFreshWindowOfTheView)
{
    platform::setListIndex(main->cmboCurrentView, 3);
    main->ShowFindWindow(true);
    auto* w = static_cast<SearchWindow*>(forms().loadedByName("frmSearchLAB"));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->txt(1)->text(), "NO REPLACE");
    EXPECT_FALSE(w->txt(1)->isVisible());
    EXPECT_EQ(w->Caption(), "KELVA Morvex Find a Code");
    type(*w, "knee");
    w->btn_Click(0);
    ASSERT_EQ(w->btn(0)->text(), "Find Next");
    main->ShowFindWindow(true);
    auto* again = static_cast<SearchWindow*>(forms().loadedByName("frmSearchLAB"));
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, w);
    EXPECT_EQ(again->btn(0)->text(), "Find");
    EXPECT_TRUE(again->Option1(0)->isChecked());
    EXPECT_FALSE(again->btn(4)->isEnabled());
    EXPECT_TRUE(again->Combo1->currentText().isEmpty());
}

TEST_F(SearchWindowTest, EditOpenerShowsThePhysicianWindowModallyInAnyView)
{
    platform::setListIndex(main->cmboCurrentView, 3);
    seam.onModal<frmSearch>([this](frmSearch& w) {
        EXPECT_EQ(w.txt(1)->text(), "NO REPLACE");
        // Typed and entered in the box's own line, as a person does: a text in no table says so the first time.
        QLineEdit* line = w.Combo1->lineEdit();
        QTest::keyClicks(line, "zzzz");
        QTest::keyClick(line, Qt::Key_Return);
        seam.expectMsgBox("Finished searching the records; Item not found", vbOKOnly);
        QTest::keyClick(w.btn(0), Qt::Key_Return);
        line->selectAll();
        QTest::keyClicks(line, "total knee");
        QTest::keyClick(line, Qt::Key_Return);
        QTest::keyClick(w.btn(0), Qt::Key_Return);
        w.btn_Click(3);
    });
    main->ShowFindWindow(false);
    EXPECT_EQ(current(search::Kelva), "A0002");
    EXPECT_EQ(forms().loadedByName("frmSearch"), nullptr);
}

// One case per window, through the controls' signals: Enter in the search box only moves on to Find, Enter
// there finds and then finds the next, Esc closes.
class SearchWindowSignals : public SearchWindowTest, public ::testing::WithParamInterface<int> {};

TEST_P(SearchWindowSignals, KeysAndButtonsReachTheEngine)
{
    const SearchFamily& row = kSearchFamilies[GetParam()];
    const search::Family f = row.engine;
    platform::setListIndex(main->cmboCurrentView, views::viewOf(f));
    main->ShowFindWindow(true);
    auto* w = static_cast<SearchWindow*>(forms().loadedByName(row.window));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->ScaleWidth(), row.clientWidthTwips);
    EXPECT_EQ(w->lbl(0)->objectName(), QString::fromLatin1(row.labelName));
    EXPECT_EQ(w->Option2(2)->text(), QString::fromLatin1(row.option2[2]));
    platform::SetFocus(w->Combo1);
    QTest::keyClicks(w->Combo1, "knee");
    EXPECT_EQ(w->Combo1->currentText(), "knee");
    const QString before = current(f);
    const QStringList historyBefore = history();
    QTest::keyClick(w->Combo1, Qt::Key_Return);
    EXPECT_EQ(w->ActiveControl(), w->btn(0));
    EXPECT_EQ(sentMode(f), "") << "Enter in the search box started a search";
    EXPECT_EQ(current(f), before);
    EXPECT_EQ(w->btn(0)->text(), "Find");
    EXPECT_EQ(history(), historyBefore);
    QTest::keyClick(w->btn(0), Qt::Key_Return);
    EXPECT_EQ(sentMode(f), "00*00");
    EXPECT_EQ(current(f), f == search::Drg ? "1" : "A0001");
    EXPECT_EQ(w->btn(0)->text(), "Find Next");
    if (f == search::Drg)
        seam.answerMsgBox(vbNo);  // its one knee found: the other tables are offered
    QTest::keyClick(w->btn(0), Qt::Key_Return);
    EXPECT_EQ(sentMode(f), "00*10");
    // A text in no table: Enter (the keypad's too) in the box says nothing yet; Enter on Find says so.
    platform::SetFocus(w->Combo1);
    w->Combo1->lineEdit()->selectAll();
    QTest::keyClicks(w->Combo1->lineEdit(), "zzzz");
    QTest::keyClick(w->Combo1->lineEdit(), Qt::Key_Enter);
    EXPECT_EQ(w->ActiveControl(), w->btn(0));
    EXPECT_EQ(sentMode(f), "00*10");
    seam.expectMsgBox("Finished searching the records; Item not found", vbOKOnly);
    QTest::keyClick(w->btn(0), Qt::Key_Enter);
    EXPECT_EQ(sentMode(f), "00*00");
    w->Check1->click();
    EXPECT_TRUE(w->Text2->isEnabled());
    QTest::keyClick(w->Combo1, Qt::Key_Escape);
    EXPECT_EQ(forms().loadedByName(row.window), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Twins, SearchWindowSignals, ::testing::Range(0, 6));

// One case per window, by keys: with a history entry that begins with the typed text, the box keeps the typed text
// and Find searches for it; the history opened and closed with Esc picks nothing, so Find Next goes on.
class SearchWindowHistory : public SearchWindowTest, public ::testing::WithParamInterface<int> {};

TEST_P(SearchWindowHistory, FindSearchesTheTypedTextAndEscOnTheHistoryKeepsFindNext)
{
    const SearchFamily& row = kSearchFamilies[GetParam()];
    const search::Family f = row.engine;
    const bool drg = f == search::Drg;
    // The longer text of the history is found further down than the typed one.
    const QString typed = drg ? "2" : "A00";
    addHistory(drg ? "21" : "A0021");
    platform::setListIndex(main->cmboCurrentView, views::viewOf(f));
    main->ShowFindWindow(true);
    auto* w = static_cast<SearchWindow*>(forms().loadedByName(row.window));
    ASSERT_NE(w, nullptr);
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    platform::SetFocus(w->Combo1);
    QTest::keyClicks(w->Combo1, typed);
    EXPECT_EQ(w->Combo1->currentText(), typed);
    QTest::keyClick(w->Combo1, Qt::Key_Return);
    QTest::keyClick(w->btn(0), Qt::Key_Return);
    EXPECT_EQ(g().FindMemory[f].LastSearchText, typed);
    EXPECT_EQ(current(f), QString(drg ? "2" : "A0001"));
    EXPECT_EQ(w->Combo1->currentText(), typed);
    ASSERT_EQ(w->btn(0)->text(), "Find Next");

    // The typed text heads the history now.
    platform::SetFocus(w->Combo1);
    QTest::keyClick(w->Combo1, Qt::Key_F4);
    ASSERT_TRUE(w->Combo1->view()->isVisible());
    QTest::keyClick(w->Combo1->view(), Qt::Key_Escape);
    EXPECT_FALSE(w->Combo1->view()->isVisible());
    ASSERT_EQ(forms().loadedByName(row.window), w);
    EXPECT_EQ(w->Combo1->currentText(), typed);
    EXPECT_EQ(w->btn(0)->text(), QString("Find Next"));
    EXPECT_TRUE(w->Option1(1)->isChecked());
    QTest::keyClick(w->btn(0), Qt::Key_Return);
    EXPECT_EQ(sentMode(f), QString("00*10"));
    EXPECT_EQ(current(f), QString(drg ? "21" : "A0002"));
    w->btn_Click(3);
}

// One case per window, by keys and by mouse: a pick in the history is a new search, also of the entry the box shows
// already: "From Top" and "Find" come back, and the next Find starts from the top.
TEST_P(SearchWindowHistory, APickOfTheEntryShownStartsFromTheTopAgain)
{
    const SearchFamily& row = kSearchFamilies[GetParam()];
    const search::Family f = row.engine;
    const bool drg = f == search::Drg;
    const QString newest = drg ? "2" : "A00";
    const QString first = drg ? "2" : "A0001";
    addHistory(newest);
    platform::setListIndex(main->cmboCurrentView, views::viewOf(f));
    main->ShowFindWindow(true);
    auto* w = static_cast<SearchWindow*>(forms().loadedByName(row.window));
    ASSERT_NE(w, nullptr);
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    // A click in the open list right after it opened counts, as a click after the clerk's pause does.
    const int doubleClick = QApplication::doubleClickInterval();
    QApplication::setDoubleClickInterval(0);
    const auto restore = qScopeGuard([doubleClick] { QApplication::setDoubleClickInterval(doubleClick); });
    QComboBox* box = w->Combo1;
    const auto pickNewest = [&](bool byMouse) {
        platform::SetFocus(box);
        QAbstractItemView* view = box->view();
        if (byMouse) {
            QStyleOptionComboBox option;
            option.initFrom(box);
            option.editable = true;
            option.subControls = QStyle::SC_All;
            const QRect arrow =
                box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, box);
            QTest::mouseClick(box, Qt::LeftButton, {}, arrow.center());
            ASSERT_TRUE(view->isVisible());
            QTest::qWait(1);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                              view->visualRect(view->model()->index(0, 0)).center());
        } else {
            QTest::keyClick(box, Qt::Key_F4);
            ASSERT_TRUE(view->isVisible());
            QTest::keyClick(view, Qt::Key_Home);
            QTest::keyClick(view, Qt::Key_Return);
        }
        settle();
        ASSERT_FALSE(view->isVisible());
        EXPECT_EQ(box->currentText(), newest);
        EXPECT_EQ(w->btn(0)->text(), "Find");
        EXPECT_TRUE(w->Option1(0)->isChecked());
    };
    for (const bool byMouse : {false, true}) {
        SCOPED_TRACE(byMouse ? "by mouse" : "by keys");
        pickNewest(byMouse);
        QTest::keyClick(w->btn(0), Qt::Key_Return);
        EXPECT_EQ(sentMode(f), "00*00");
        EXPECT_EQ(current(f), first);
        ASSERT_EQ(w->btn(0)->text(), "Find Next");
        ASSERT_TRUE(w->Option1(1)->isChecked());
        // The same entry again.
        pickNewest(byMouse);
        QTest::keyClick(w->btn(0), Qt::Key_Return);
        EXPECT_EQ(sentMode(f), "00*00");
        EXPECT_EQ(current(f), first);
    }
    EXPECT_EQ(history(), QStringList{newest});
    w->btn_Click(3);
}

INSTANTIATE_TEST_SUITE_P(Twins, SearchWindowHistory, ::testing::Range(0, 6));

}  // namespace
