/*
 * Exercises the code-tagging window through TagFixture. It covers the opening state, and how keys,
 * focus loss, tab pages and option buttons enable and fill the criteria. It also covers a
 * parameterized table of searches that each preview, count and then tag an exact set of rows, plus
 * the history, exclusion, clear-all, OPPS view and error paths. The free helpers set a page's
 * criterion and optional exclusion before a test clicks that page's search button. A preview that
 * finds rows shows button 2 and disables the tabs until it is confirmed with button 2 or declined
 * with button 7.
 */
#include "tagging/TagFixture.h"

#include "main/frmPlimView.h"
#include "platform/controls/colours.h"
#include "platform/forms/controls.h"
#include "search/findengine.h"
#include "tagging/tagcriteria.h"

#include <QAbstractItemView>
#include <QTabBar>
#include <QTest>
#include <functional>

namespace {

using platform::setText;

// Adds nothing to TagFixture; it only gives these tests their own suite name.
class TagTest : public TagFixture {};

TEST_F(TagTest, OpensOnTheDescriptionWithItsSearchDisabled)
{
    // Starts from -1, so opening is shown to set the value to 0 rather than keep it.
    g().PlimViewActive = -1;
    frmTag& w = open();
    EXPECT_EQ(w.Caption(), "KELVA Morvex Code Tagging");
    EXPECT_EQ(w.Frame1->title(), "Tagging preview for KELVA Table");
    EXPECT_EQ(g().PlimViewActive, 0);
    EXPECT_FALSE(forms().isLoaded<frmPlimView>());
    EXPECT_EQ(w.SSTab1->currentIndex(), 0);
    EXPECT_TRUE(w.Option1(0)->isChecked());
    EXPECT_EQ(w.ActiveControl(), w.Combo1);
    EXPECT_TRUE(w.Combo1->isEnabled());
    EXPECT_FALSE(w.btn(0)->isEnabled());
    EXPECT_EQ(w.Text1(0)->text(), "00000");
    EXPECT_EQ(w.Text1(1)->text(), "");
    EXPECT_TRUE(w.btn(5)->isEnabled());
    EXPECT_FALSE(w.Text1(0)->isEnabled());
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(w.SSTab1->isTabEnabled(i)) << i;
    EXPECT_FALSE(w.DBGrid1->isVisibleTo(&w));
    EXPECT_FALSE(w.btn(2)->isVisibleTo(&w));
    EXPECT_TRUE(w.pending().condition.isEmpty());
    // The status list: the statuses of data0000 without "g", then the OPPS indicators.
    QStringList statuses;
    for (int i = 0; i < w.Combo3->count(); ++i)
        statuses << w.Combo3->itemText(i);
    ASSERT_GE(statuses.size(), 3);
    EXPECT_EQ(statuses.mid(statuses.size() - 2), QStringList({"Y", "YC"}));
    for (const QString& s : statuses.mid(0, statuses.size() - 2))
        EXPECT_FALSE(s.contains('g', Qt::CaseInsensitive)) << qPrintable(s);
    EXPECT_FALSE(w.Combo3->isEnabled());
}

// A changed code range makes the next physician find start afresh rather than go on from the remembered text.
TEST_F(TagTest, ACodeRangeChangeResetsThePhysicianSearch)
{
    // Changing the high code clears the remembered text of only one find memory; the other keeps
    // "walker".
    frmTag& w = open();
    g().FindMemory[search::Kelva].LastSearchText = QStringLiteral("knee");
    g().FindMemory[search::Dme].LastSearchText = QStringLiteral("walker");
    setText(w.Text1(1), QStringLiteral("99999"));
    EXPECT_TRUE(g().FindMemory[search::Kelva].LastSearchText.isEmpty());
    EXPECT_EQ(g().FindMemory[search::Dme].LastSearchText, "walker");
}

TEST_F(TagTest, InTheOppsViewOnlyDescriptionAndCodeRangeCanBeChosen)
{
    // Only the first two of the six tabs stay enabled in this view.
    showOppsView();
    frmTag& w = open();
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(w.SSTab1->isTabEnabled(i), i < 2) << i;
}

TEST_F(TagTest, SpecialtiesListWithoutPrefixStablySortedAfterAllCodes)
{
    frmTag& w = open();
    QStringList list;
    for (int i = 0; i < w.Combo2->count(); ++i)
        list << w.Combo2->itemText(i);
    // Sorted on the first three characters shown: the two "ONC" ones keep the table's order; "X" is shorter
    // than its prefix and lists as the empty text.
    EXPECT_EQ(list, QStringList({"ALL CODES/ALL SPECIALTIES", "", "GENERAL PRACTICE", "NEPHROLOGY",
                                 "ONCOLOGY RADIATION", "ONCOLOGY", "RADIOLOGY (70000 - 79999)", "SURGEON'S CARE"}));
    EXPECT_EQ(w.Combo2->currentText(), "ALL CODES/ALL SPECIALTIES");
}

// The key and focus cases of the criteria, each from a freshly opened window.
TEST_F(TagTest, CriteriaFollowKeysFocusAndPages)
{
    // Every case opens a new window, runs its action and then its checks, and unloads and settles
    // afterward. No case sees focus or option state left by another.
    struct Case {
        const char* name;
        std::function<void(frmTag&)> act;
        std::function<void(frmTag&)> check;
    };
    const std::vector<Case> cases = {
        {"a character typed into the empty description",
         [](frmTag& w) {
             // A plain printable key in the empty description enables its search button. The text
             // is set separately after the key handler runs.
             int key = 'a';
             w.Combo1_KeyPress(key);
             w.Combo1->setEditText("a");
         },
         [](frmTag& w) { EXPECT_TRUE(w.btn(0)->isEnabled()); }},
        {"Enter in the empty description",
         [](frmTag& w) {
             // 13 is Enter; with an empty description, focus stays in the box and search stays
             // disabled.
             int key = 13;
             w.Combo1_KeyPress(key);
         },
         [](frmTag& w) {
             EXPECT_FALSE(w.btn(0)->isEnabled());
             EXPECT_EQ(w.ActiveControl(), w.Combo1);
         }},
        {"Enter after a description moves to its search",
         [](frmTag& w) {
             w.Combo1->setEditText("x");
             int key = 13;
             w.Combo1_KeyPress(key);
         },
         [](frmTag& w) { EXPECT_EQ(w.ActiveControl(), w.btn(0)); }},
        {"the last character deleted",
         [](frmTag& w) {
             w.Combo1->setEditText("a");
             // 8 is Backspace; deleting the last character still leaves the search button enabled.
             int key = 8;
             w.Combo1_KeyPress(key);
             w.Combo1->setEditText("");
         },
         [](frmTag& w) { EXPECT_TRUE(w.btn(0)->isEnabled()); }},
        {"a code box left with 7",
         [](frmTag& w) {
             w.SSTab1->setCurrentIndex(1);
             setText(w.Text1(1), "7");
             // On losing focus a code box is padded on the left with zeros to five characters: "7"
             // gives "00007", "A1" gives "000A1", and an empty box gives "00000".
             w.Text1_LostFocus(1);
         },
         [](frmTag& w) { EXPECT_EQ(w.Text1(1)->text(), "00007"); }},
        {"a code box left empty",
         [](frmTag& w) {
             setText(w.Text1(0), "");
             w.Text1_LostFocus(0);
         },
         [](frmTag& w) { EXPECT_EQ(w.Text1(0)->text(), "00000"); }},
        {"a code box left with A1",
         [](frmTag& w) {
             setText(w.Text1(0), "A1");
             w.Text1_LostFocus(0);
         },
         [](frmTag& w) { EXPECT_EQ(w.Text1(0)->text(), "000A1"); }},
        {"page 1", [](frmTag& w) { w.SSTab1->setCurrentIndex(1); },
         [](frmTag& w) {
             EXPECT_TRUE(w.Option1(1)->isChecked());
             EXPECT_TRUE(w.Text1(0)->isEnabled());
             EXPECT_TRUE(w.Text1(1)->isEnabled());
             EXPECT_FALSE(w.Combo1->isEnabled());
             EXPECT_EQ(w.ActiveControl(), w.Text1(0));
             // An enabled code box takes the window background colour; a disabled one takes the
             // button face, as the next case checks.
             EXPECT_EQ(platform::backColor(w.Text1(0)), platform::vbWindowBackground);
         }},
        {"page 1 and back",
         [](frmTag& w) {
             w.SSTab1->setCurrentIndex(1);
             w.SSTab1->setCurrentIndex(0);
         },
         [](frmTag& w) {
             EXPECT_TRUE(w.Option1(0)->isChecked());
             EXPECT_FALSE(w.Text1(0)->isEnabled());
             EXPECT_EQ(platform::backColor(w.Text1(0)), platform::vbButtonFace);
             EXPECT_EQ(w.ActiveControl(), w.Combo1);
         }},
        {"page 2", [](frmTag& w) { w.SSTab1->setCurrentIndex(2); },
         [](frmTag& w) {
             EXPECT_TRUE(w.Option1(2)->isChecked());
             EXPECT_TRUE(w.btn(6)->isEnabled());
             EXPECT_EQ(w.ActiveControl(), w.btn(6));
         }},
        {"page 2, the frequencies chosen",
         [](frmTag& w) {
             w.SSTab1->setCurrentIndex(2);
             // Options 2 and 4 are one group, so choosing the frequencies unchecks the schedules,
             // and focus stays on that page's search button.
             w.Option1(4)->setChecked(true);
         },
         [](frmTag& w) {
             EXPECT_FALSE(w.Option1(2)->isChecked());
             EXPECT_EQ(w.ActiveControl(), w.btn(6));
         }},
        {"other status chosen",
         [](frmTag& w) {
             w.SSTab1->setCurrentIndex(4);
             w.Option1(6)->setChecked(true);
         },
         [](frmTag& w) {
             EXPECT_TRUE(w.Combo3->isEnabled());
             EXPECT_FALSE(w.Option1(0)->isChecked());
         }},
        {"GAP codes chosen after other status",
         [](frmTag& w) {
             w.SSTab1->setCurrentIndex(4);
             w.Option1(6)->setChecked(true);
             // Choosing GAP codes unchecks the other-status option, and that disables the status
             // list again.
             w.Option1(5)->setChecked(true);
         },
         [](frmTag& w) { EXPECT_FALSE(w.Combo3->isEnabled()); }},
        {"an exclusion unticked and ticked again",
         [](frmTag& w) {
             // Unticking an exclusion clears its text. Ticking it again enables an empty box with
             // the normal text colour.
             w.Check1(0)->setChecked(true);
             setText(w.Text2(0), "TC");
             w.Check1(0)->setChecked(false);
             w.Check1(0)->setChecked(true);
         },
         [](frmTag& w) {
             EXPECT_TRUE(w.Text2(0)->isEnabled());
             EXPECT_EQ(w.Text2(0)->text(), "");
             EXPECT_EQ(platform::foreColor(w.Check1(0)), platform::vbButtonText);
         }},
        {"an exclusion unticked",
         [](frmTag& w) {
             w.Check1(1)->setChecked(true);
             setText(w.Text2(1), "TC");
             w.Check1(1)->setChecked(false);
         },
         [](frmTag& w) {
             EXPECT_FALSE(w.Text2(1)->isEnabled());
             EXPECT_EQ(w.Text2(1)->text(), "");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frmTag& w = open();
        c.act(w);
        c.check(w);
        w.Unload();
        settle();
    }
}

// One row of the search table. It holds the name that also becomes the test's name, the setup of
// the criterion, the button to click and the expected rows.
struct Search {
    const char* name;
    std::function<void(frmTag&)> set;  // chooses the page and the criterion; returns the search button
    int button;
    // Must be in sorted order, because the previewed rows are sorted before they are compared.
    QStringList rows;  // code + modifier, as listed
    // Picks the count-line form with two blanks; every looked-up specialty case sets it.
    bool twoBlanks = false;
};

// Makes the test framework print a parameter by its name instead of dumping the struct.
void PrintTo(const Search& s, std::ostream* os)
{
    *os << s.name;
}

void description(frmTag& w, const QString& text, const QString& exclude = {})
{
    w.Combo1->setEditText(text);
    // A default-constructed exclusion is null and leaves the box unticked. Any text that is
    // passed, even blanks, ticks it and fills it in.
    if (!exclude.isNull()) {
        w.Check1(0)->setChecked(true);
        setText(w.Text2(0), exclude);
    }
}
void codeRange(frmTag& w, const QString& low, const QString& high, const QString& exclude = {})
{
    // Tab 1 holds the code range; its exclusion uses checkbox and text box 1.
    w.SSTab1->setCurrentIndex(1);
    setText(w.Text1(0), low);
    setText(w.Text1(1), high);
    if (!exclude.isNull()) {
        w.Check1(1)->setChecked(true);
        setText(w.Text2(1), exclude);
    }
}
void page(frmTag& w, int tab, int option, const QString& exclude = {})
{
    w.SSTab1->setCurrentIndex(tab);
    // An option of -1 chooses no option button; the specialty and site-of-service searches use
    // this.
    if (option >= 0)
        w.Option1(option)->setChecked(true);
    if (!exclude.isNull()) {
        // The exclusion checkbox and text box have the same index as the tab.
        w.Check1(tab)->setChecked(true);
        setText(w.Text2(tab), exclude);
    }
}
void specialty(frmTag& w, const QString& s, const QString& exclude = {})
{
    // Tab 3 is the specialty page; the specialty is typed after the page is chosen.
    page(w, 3, -1, exclude);
    w.Combo2->setEditText(s);
}
void status(frmTag& w, const QString& s)
{
    // Chooses option 6, the other-status option, on tab 4 before typing the status; that option is
    // what enables the list.
    page(w, 4, 6);
    w.Combo3->setEditText(s);
}

// Every described code in the fixture's data, in sorted string order: "10021" < "1002126" <
// "10021TC" < "10022". It is used without rowsOf, so it must already be in that order.
const QStringList kAll = {"10021", "1002126", "10021TC", "10022", "70010", "80050", "99213", "99214"};

class TagSearchTest : public TagFixture, public ::testing::WithParamInterface<Search> {};

// No message may appear, and the count line, the visible label and the listed rows must match. An
// empty result offers nothing to tag. Otherwise confirming tags exactly those rows and re-enables
// the tabs.
TEST_P(TagSearchTest, PreviewsCountsAndTagsExactlyItsRows)
{
    const Search& s = GetParam();
    frmTag& w = open();
    s.set(w);
    w.btn_Click(s.button);
    EXPECT_TRUE(seam.messages().isEmpty()) << qPrintable(seam.messages().join(" | "));
    EXPECT_EQ(w.Label3->text(), tagging::countLine(s.rows.size(), s.twoBlanks));
    EXPECT_TRUE(w.Label3->isVisibleTo(&w));
    QStringList listed = previewRows(w);
    // The preview's row order is not checked, so both sides are compared sorted.
    listed.sort();
    EXPECT_EQ(listed, s.rows);
    if (s.rows.isEmpty()) {
        EXPECT_FALSE(w.btn(2)->isVisibleTo(&w));
        EXPECT_TRUE(w.pending().condition.isEmpty());
        return;
    }
    EXPECT_TRUE(w.btn(2)->isVisibleTo(&w));
    EXPECT_FALSE(w.SSTab1->isEnabled());
    EXPECT_FALSE(w.btn(3)->isEnabled());
    seam.expectMsgBox("Codes have been tagged", vbOKOnly);
    w.btn_Click(2);
    EXPECT_EQ(tagged(), s.rows);
    EXPECT_FALSE(w.btn(2)->isVisibleTo(&w));
    EXPECT_TRUE(w.SSTab1->isEnabled());
}

QStringList rowsOf(std::initializer_list<const char*> rows)
{
    // Sorts its rows, so the expected rows match the sorted preview no matter how they are
    // written.
    QStringList list;
    for (const char* r : rows)
        list << QString::fromLatin1(r);
    list.sort();
    return list;
}

// Test names come from Search::name, so each name must be unique and usable as an identifier.
INSTANTIATE_TEST_SUITE_P(
    Searches, TagSearchTest,
    ::testing::Values(
        Search{"Description", [](frmTag& w) { description(w, "needle"); }, 0,
               rowsOf({"10021", "1002126", "10021TC", "10022"})},
        Search{"DescriptionExcluding", [](frmTag& w) { description(w, "needle", "O'Brien"); }, 0,
               rowsOf({"10021", "1002126", "10021TC"})},
        Search{"DescriptionApostrophe", [](frmTag& w) { description(w, "Surgeon's"); }, 0,
               rowsOf({"10021", "1002126", "10021TC"})},
        Search{"DescriptionExcludingApostrophe", [](frmTag& w) { description(w, "needle", "Surgeon's"); }, 0,
               rowsOf({"10022"})},
        Search{"DescriptionOfBlanksListsEveryDescribedCode", [](frmTag& w) { description(w, "  "); }, 0, kAll},
        Search{"DescriptionLeadingBlanksKept", [](frmTag& w) { description(w, " VISIT   "); }, 0,
               rowsOf({"99213", "99214"})},
        Search{"DescriptionLeadingBlanksMatchNothingElse", [](frmTag& w) { description(w, " OFFICE"); }, 0, {}},
        Search{"CodeRange", [](frmTag& w) { codeRange(w, "10021", "10022"); }, 5,
               rowsOf({"10021", "1002126", "10021TC", "10022"})},
        Search{"CodeRangeExcluding", [](frmTag& w) { codeRange(w, "10021", "10022", "o'brien"); }, 5,
               rowsOf({"10021", "1002126", "10021TC"})},
        Search{"CodeRangeEqualCodes", [](frmTag& w) { codeRange(w, "00000", "00000"); }, 5, {}},
        Search{"CodeRangeExclusionOfBlanksExcludesAll", [](frmTag& w) { codeRange(w, "10021", "10022", "  "); }, 5, {}},
        Search{"Schedules", [](frmTag& w) { page(w, 2, 2); }, 6, rowsOf({"10021", "1002126", "99213"})},
        Search{"SchedulesExcluding", [](frmTag& w) { page(w, 2, 2, "office"); }, 6, rowsOf({"10021", "1002126"})},
        Search{"Frequencies", [](frmTag& w) { page(w, 2, 4); }, 6, rowsOf({"10021TC", "70010", "99214"})},
        Search{"FrequenciesExcluding", [](frmTag& w) { page(w, 2, 4, "radiologic"); }, 6, rowsOf({"10021TC", "99214"})},
        Search{"AllSpecialties", [](frmTag& w) { specialty(w, "ALL CODES/ALL SPECIALTIES"); }, 8, kAll},
        Search{"AllSpecialtiesExcluding", [](frmTag& w) { specialty(w, "ALL CODES/ALL SPECIALTIES", "Surgeon's"); }, 8,
               rowsOf({"10022", "70010", "80050", "99213", "99214"})},
        Search{"FixedSpecialty", [](frmTag& w) { specialty(w, "RADIOLOGY (70000 - 79999)"); }, 8, rowsOf({"70010"})},
        Search{"FixedSpecialtyExcluding", [](frmTag& w) { specialty(w, "SURGERY (10000 - 69999)", "o'brien"); }, 8,
               rowsOf({"10021", "1002126", "10021TC"})},
        Search{"LookedUpSpecialty", [](frmTag& w) { specialty(w, "ONCOLOGY"); }, 8, rowsOf({"80050", "99213"}), true},
        Search{"LookedUpSpecialtyExcluding", [](frmTag& w) { specialty(w, "ONCOLOGY", "office"); }, 8,
               rowsOf({"80050"}), true},
        Search{"LookedUpSpecialtyApostrophe", [](frmTag& w) { specialty(w, "SURGEON'S CARE"); }, 8, rowsOf({"10022"}),
               true},
        Search{"LookedUpSpecialtyOBrien", [](frmTag& w) { specialty(w, "O'Brien"); }, 8, rowsOf({"70010"}), true},
        Search{"LookedUpSpecialtyUnknown", [](frmTag& w) { specialty(w, "NOBODY"); }, 8, {}, true},
        Search{"GapCodes", [](frmTag& w) { page(w, 4, 5); }, 9, rowsOf({"10022", "70010"})},
        Search{"OtherStatus", [](frmTag& w) { status(w, "X"); }, 9, rowsOf({"80050"})},
        Search{"OppsIndicatorYC", [](frmTag& w) { status(w, "YC"); }, 9, rowsOf({"80050", "99213"})},
        Search{"OppsIndicatorY", [](frmTag& w) { status(w, "Y"); }, 9, rowsOf({"70010", "99214"})},
        Search{"SiteOfService", [](frmTag& w) { page(w, 5, -1); }, 10, rowsOf({"99213", "99214"})}),
    [](const ::testing::TestParamInfo<Search>& info) { return std::string(info.param.name); });

// The two-blank form puts two spaces before the count, so 2 gives "found  2 code(s)".
TEST_F(TagTest, CountLineForms)
{
    EXPECT_EQ(tagging::countLine(3), "This search found 3 code(s) which are displayed below.");
    EXPECT_EQ(tagging::countLine(2, true), "This search found  2 code(s) which are displayed below.");
}

// As text, "A0000" sorts after "99999", so the range runs backwards. It is refused before any
// statement runs, which the unchanged statement count shows, and focus returns to the low code.
TEST_F(TagTest, ACodeRangeThatRunsBackwardsIsRefusedWithoutAQuery)
{
    frmTag& w = open();
    codeRange(w, "A0000", "99999");
    const qint64 before = dao::statementCount();
    seam.expectMsgBox("First code can not be greater than second code. Please try again.", vbOKOnly);
    w.btn_Click(5);
    EXPECT_EQ(dao::statementCount(), before);
    EXPECT_FALSE(w.Label3->isVisibleTo(&w) && !w.Label3->text().isEmpty());
    EXPECT_EQ(w.ActiveControl(), w.Text1(0));
}

// Each search is declined with button 7 when it shows a preview, so the next search can run. A
// text equal to the newest entry is not added again, but the same text after another entry is.
// Blanks are kept as typed, and no tags are written.
TEST_F(TagTest, HistoryKeepsTheTextAsTypedAndSkipsOnlyTheNewest)
{
    frmTag& w = open();
    for (const char* text : {"  needle  ", "  needle  ", "exam", "  needle  "}) {
        description(w, text);
        w.btn_Click(0);
        if (w.btn(2)->isVisibleTo(&w))
            w.btn_Click(7);
    }
    EXPECT_EQ(history(), QStringList({"  needle  ", "exam", "  needle  "}));
    EXPECT_EQ(w.Combo1->itemText(0), "  needle  ");
    EXPECT_EQ(w.Combo1->itemText(1), "exam");
    EXPECT_EQ(w.Combo1->count(), 3);
    EXPECT_TRUE(tagged().isEmpty());
}

// An empty or one-blank description runs no search and records no history. The searches table has
// a two-blank case that lists every described code.
TEST_F(TagTest, ABlankDescriptionSearchesNothing)
{
    frmTag& w = open();
    for (const char* text : {"", " "}) {
        description(w, text);
        w.btn_Click(0);
        EXPECT_FALSE(w.Label3->isVisibleTo(&w) && !w.Label3->text().isEmpty()) << text;
    }
    EXPECT_TRUE(history().isEmpty());
    EXPECT_EQ(w.ActiveControl(), w.Combo1);
}

TEST_F(TagTest, SearchesWithoutTheirCriterionDoNothing)
{
    frmTag& w = open();
    // Moving to tab 1 unchecks the description option, so the description search does nothing even
    // though the box has text.
    w.SSTab1->setCurrentIndex(1);  // the description option is no longer chosen
    w.Combo1->setEditText("needle");
    w.btn_Click(0);
    w.SSTab1->setCurrentIndex(4);  // no status option chosen
    w.btn_Click(9);
    EXPECT_FALSE(w.btn(2)->isVisibleTo(&w));
    EXPECT_TRUE(w.pending().condition.isEmpty());
    EXPECT_TRUE(history().isEmpty());
}

// Declining a preview writes nothing, moves focus to button 3 and enables the criteria again. Each
// confirmed preview then adds to the tags already set: 70010 from the range, then 99213 and 99214
// from site of service.
TEST_F(TagTest, NoWritesNothingAndTagsAccumulateByTheLastPreview)
{
    frmTag& w = open();
    description(w, "office");
    w.btn_Click(0);
    w.btn_Click(7);
    EXPECT_TRUE(tagged().isEmpty());
    EXPECT_EQ(w.ActiveControl(), w.btn(3));
    EXPECT_TRUE(w.Combo1->isEnabled());
    EXPECT_TRUE(w.Text1(0)->isEnabled());
    codeRange(w, "70010", "70010");
    w.btn_Click(5);
    seam.expectMsgBox("Codes have been tagged", vbOKOnly);
    w.btn_Click(2);
    page(w, 5, -1);
    w.btn_Click(10);
    seam.expectMsgBox("Codes have been tagged", vbOKOnly);
    w.btn_Click(2);
    EXPECT_EQ(tagged(), QStringList({"70010", "99213", "99214"}));
}

// While a preview is shown, the exclusion controls are disabled. After declining, the exclusion
// box is enabled only if its checkbox is still ticked.
TEST_F(TagTest, AfterNoTheExclusionIsUsableExactlyWhenTicked)
{
    frmTag& w = open();
    description(w, "needle", "TC");
    w.btn_Click(0);
    EXPECT_FALSE(w.Text2(0)->isEnabled());
    EXPECT_FALSE(w.Check1(0)->isEnabled());
    w.btn_Click(7);
    EXPECT_TRUE(w.Check1(0)->isEnabled());
    EXPECT_TRUE(w.Text2(0)->isEnabled());
    w.Check1(0)->setChecked(false);
    w.btn_Click(0);
    w.btn_Click(7);
    EXPECT_FALSE(w.Text2(0)->isEnabled());
}

// In the OPPS view the preview counts two "office" codes. Confirming writes no tag to the
// session's table. In DATAOPPSVIEW only 99213 is tagged, on the session's carrier and locality.
TEST_F(TagTest, OppsViewPreviewsTheSessionAndTagsOnlyItsLocality)
{
    showOppsView();
    frmTag& w = open();
    description(w, "office");
    w.btn_Click(0);
    EXPECT_EQ(w.Label3->text(), tagging::countLine(2));
    seam.expectMsgBox("Codes have been tagged", vbOKOnly);
    w.btn_Click(2);
    EXPECT_TRUE(tagged().isEmpty());
    const QStringList opps = [&] {
        QStringList rows;
        dao::Recordset rs = db().OpenRecordset("SELECT CODEMOD, carrier, locality FROM DATAOPPSVIEW WHERE Tag = '+'");
        for (; !rs.EOF(); rs.MoveNext())
            rows << rs[0].Value().toString() + "/" + rs[1].Value().toString() + "/" + rs[2].Value().toString();
        return rows;
    }();
    EXPECT_EQ(opps, QStringList({"99213/" + session.carrier + "/" + session.loc}));
}

// Clear-all asks first; answering No changes nothing. CPT 10021 tagged the three rows 10021,
// 1002126 and 10021TC, and they stay. Answering Yes clears the session's table but leaves the four
// DATAOPPSVIEW tags.
TEST_F(TagTest, ClearAllTagsAsksAndClearsTheViewsTable)
{
    db().Execute(QStringLiteral("UPDATE %1 SET Tag = '+' WHERE CPT = '10021'").arg(session.table));
    db().Execute("UPDATE DATAOPPSVIEW SET Tag = '+'");
    const QString warning =
        "Warning 'Clear All Tags' will permenantly remove all tagged codes from the main screen! "
        "Yes to Continue.";
    frmTag& w = open();
    seam.expectMsgBox(warning, vbYesNo + vbExclamation, vbNo);
    w.btn_Click(4);
    EXPECT_EQ(tagged().size(), 3);
    // On No, the warning is the only message shown.
    EXPECT_EQ(seam.messages().size(), 1);

    seam.expectMsgBox(warning, vbYesNo + vbExclamation, vbYes);
    seam.expectMsgBox("All tags have been cleared.", vbOKOnly);
    w.btn_Click(4);
    EXPECT_TRUE(tagged().isEmpty());
    EXPECT_EQ(tagged("DATAOPPSVIEW").size(), 4);  // the session's table only
    w.Unload();
    settle();

    // In the OPPS view every carrier and locality is cleared, and the session table is left alone.
    db().Execute(QStringLiteral("UPDATE %1 SET Tag = '+' WHERE CPT = '99213'").arg(session.table));
    showOppsView();
    frmTag& o = open();
    seam.expectMsgBox(warning, vbYesNo + vbExclamation, vbYes);
    seam.expectMsgBox("All tags have been cleared.", vbOKOnly);
    o.btn_Click(4);
    EXPECT_TRUE(tagged("DATAOPPSVIEW").isEmpty());
    EXPECT_EQ(tagged(), QStringList({"99213"}));
}

// The trigger aborts every update of the session's table. Confirming the preview then shows the
// abort text, tags nothing, hides the confirm button and enables the tabs and button 3 again.
TEST_F(TagTest, ARefusedStatementIsShownAndTheWindowReturnsToItsCriteria)
{
    frmTag& w = open();
    description(w, "needle");
    w.btn_Click(0);
    ASSERT_TRUE(w.btn(2)->isVisibleTo(&w));
    db().Execute(
        QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON %1 BEGIN SELECT RAISE(ABORT, 'tag refused'); END")
            .arg(session.table));
    seam.expectMsgBox("tag refused", vbOKOnly);
    w.btn_Click(2);
    EXPECT_TRUE(tagged().isEmpty());
    EXPECT_FALSE(w.btn(2)->isVisibleTo(&w));
    EXPECT_TRUE(w.SSTab1->isEnabled());
    EXPECT_TRUE(w.btn(3)->isEnabled());
}

// The main grid shows only the one tagged row. Tagging more codes from this window must not
// refresh it, so the recordset and the grid still hold one row.
TEST_F(TagTest, ATaggedOnlyMainGridKeepsItsRowsUntilQueriedAgain)
{
    db().Execute(QStringLiteral("UPDATE %1 SET Tag = '+' WHERE CPT = '80050'").arg(session.table));
    main->ViewTagRecs();
    ASSERT_EQ(main->Data1.Recordset().RecordCount(), 1);
    frmTag& w = open();
    description(w, "office");
    w.btn_Click(0);
    seam.expectMsgBox("Codes have been tagged", vbOKOnly);
    w.btn_Click(2);
    EXPECT_EQ(main->Data1.Recordset().RecordCount(), 1);
    EXPECT_EQ(main->dbg->model()->rowCount(), 1);
}

// By keys: with a history entry that begins with the typed text, the description box keeps the typed text, also
// after its history was opened and closed, and the search is for it.
TEST_F(TagTest, TheDescriptionSearchIsForTheTypedText)
{
    // This history entry begins with "office", so the box would have text it could complete to
    // while keys are typed.
    db().Execute("INSERT INTO THIST (HISTTEXT) VALUES ('office visit est')");
    frmTag& w = open();
    w.Show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    ASSERT_EQ(w.ActiveControl(), w.Combo1);
    QTest::keyClicks(w.Combo1, "office");
    EXPECT_EQ(w.Combo1->currentText(), QString("office"));
    // F4 opens the history list and Escape closes it; neither may replace the typed text with the
    // entry.
    QTest::keyClick(w.Combo1, Qt::Key_F4);
    ASSERT_TRUE(w.Combo1->view()->isVisible());
    QTest::keyClick(w.Combo1->view(), Qt::Key_Escape);
    EXPECT_EQ(w.Combo1->currentText(), QString("office"));
    QTest::keyClick(w.Combo1, Qt::Key_Return);
    ASSERT_EQ(w.ActiveControl(), w.btn(0));
    QTest::mouseClick(w.btn(0), Qt::LeftButton);
    EXPECT_EQ(w.Label3->text(), tagging::countLine(2));
    QStringList listed = previewRows(w);
    listed.sort();
    EXPECT_EQ(listed, QStringList({"99213", "99214"}));
    // The search adds the typed "office" after the existing entry, not the longer text from
    // history.
    EXPECT_EQ(history(), QStringList({"office visit est", "office"}));
}

// Runs one tagging pass through real key events and clicks instead of handler calls. Ticking the
// range exclusion enables its box once tab 1 is shown, and button 3 then closes the window.
TEST_F(TagTest, GoesThroughTheSignals)
{
    frmTag& w = open();
    QTest::keyClicks(w.Combo1, "needle");
    EXPECT_EQ(w.Combo1->currentText(), "needle");
    EXPECT_TRUE(w.btn(0)->isEnabled());
    QTest::keyClick(w.Combo1, Qt::Key_Return);
    EXPECT_EQ(w.ActiveControl(), w.btn(0));
    w.btn(0)->click();
    EXPECT_EQ(w.Label3->text(), tagging::countLine(4));
    seam.expectMsgBox("Codes have been tagged", vbOKOnly);
    w.btn(2)->click();
    EXPECT_EQ(tagged().size(), 4);
    w.Check1(1)->click();
    w.SSTab1->setCurrentIndex(1);
    EXPECT_TRUE(w.Text2(1)->isEnabled());
    w.btn(3)->click();
    settle();
    EXPECT_FALSE(forms().loadedByName("frmTag"));
}

}  // namespace
