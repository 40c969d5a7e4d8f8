/*
 * Runs every copy, calculate, clear and swap operation of the schedule window, for schedules and
 * for frequencies, and checks the message each run shows and the column values it leaves. runCases
 * resets a small three-row table and reopens the window for each case, applies the case's
 * settings, clicks Run, then checks either the expected columns or that no row changed. A separate
 * test copies each Medicare amount into S1 over the full sample and compares it row by row with
 * the grid. The last test checks which refused runs set the main window's setchk text.
 */
#include "schedules/SchedulesFixture.h"

#include "db/sessions.h"
#include "platform/controls/BusyCursor.h"
#include "platform/dao/jetfunctions.h"
#include "platform/forms/FormRegistry.h"

#include <QSignalBlocker>
#include <cmath>
#include <functional>

namespace {

using platform::setText;

// These texts are matched exactly by expectMsgBox, so each must equal the window's message
// character for character.
const QString kCopied = "User defined schedules have been copied";
const QString kChanged = "User defined schedules have been changed";
const QString kSwitched = "User defined schedules have been switched";
const QString kSame = "The source and destination fields can not be the same.  Please correct and try again.";
const QString kOnlyClear =
    "The destinatation field can only be 'All Schedules (S1-S5)' if the option is to 'Clear (Zero Out)' ";
const QString kOnlyClearFreq =
    "The destinatation field can only be 'All Frequencies(F1-F5)' if the option is to Clear (Zero Out) ";
const QString kPercentBlank =
    "The percentage increase/decrease box can not be blank.  If you enter a 0 (zero "
    "percent) you will copy the source to the destination.";
const QString kBothSelected = "The source and destination fields must both be selected.  Please correct.";
// Flags expected on messages whose title is "Update": an OK button, the information icon, and
// 4096.
constexpr int kUpdateFlags = vbOKOnly | vbInformation | 4096;

double r4(double v)
{
    return jet::round(v, 4);
}

// An auto-exclusive radio button cannot be unchecked directly, so each one has the flag lifted
// while it is cleared. Signals are blocked so no click handler reacts and re-lays the window.
void uncheckAll(frmSchedules& w)
{
    for (auto [i, o] : w.opt) {
        const QSignalBlocker block(o);
        o->setAutoExclusive(false);
        o->setChecked(false);
        o->setAutoExclusive(true);
    }
}

// Uses the full sample so the grid test below has more than 16000 rows to compare.
class ScheduleRunTest : public SchedulesFixture {
public:
    ScheduleRunTest() : SchedulesFixture(testsupport::SampleSize::Full) {}
    // One operation on the small table: the window as set, Run, and the message it shows (empty: none).
    struct Case {
        const char* name;
        std::function<void(frmSchedules&)> set;
        QString message;
        bool update = false;  // the message has the title "Update"
        // Expectations on the table after the Run; nullptr: the table is unchanged.
        std::function<void(ScheduleRunTest&)> check = nullptr;
    };

    // Each case starts from a fresh small table and a newly opened window, so no choice or value
    // carries over from the case before. setchk is set to "0" and the rows are read before the
    // settings are applied. An expected message is queued before Run, with the Update flags and
    // title when the case says so. The window must still be loaded after Run.
    void runCases(const std::vector<Case>& cases)
    {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            smallTable();
            platform::forms().unloadIfLoaded<frmSchedules>();
            settle();
            frmSchedules& w = open();
            setText(main->setchk, "0");
            const QStringList before = rows();
            c.set(w);
            if (!c.message.isEmpty()) {
                const int flags = c.update ? kUpdateFlags : vbOKOnly;
                seam.expectMsgBox(c.message, flags, vbOK, c.update ? std::optional<QString>("Update") : std::nullopt);
            }
            w.btn_Click(0);
            seam.verifyNothingLeft();
            EXPECT_EQ(platform::busyCount(), 0);
            EXPECT_TRUE(platform::forms().isLoaded<frmSchedules>());
            if (c.check) {
                c.check(*this);
            } else {
                EXPECT_EQ(rows(), before);
            }
        }
    }

    // The values the small table starts with, A0001 (tagged), B0002, C0003 (tagged).
    static double s(int k, int row) { return std::array<double, 3>{10, 20, 30.5}[row] * k + 0.123456; }
    // Frequency start values: f(2, 1) = 20 + 2 - 1 = 21 and f(1, 2) = 30.5.
    static double f(int k, int row) { return std::array<double, 3>{10, 20, 30.5}[row] + k - 1; }
    // Requires exactly three rows in table order and compares each within 1e-9.
    void expectColumn(const QString& column, const std::array<double, 3>& expected)
    {
        const std::vector<double> got = numbers(column);
        ASSERT_EQ(got.size(), 3u);
        for (int r = 0; r < 3; ++r)
            EXPECT_NEAR(got[r], expected[r], 1e-9) << qPrintable(column) << " row " << r;
    }
    // With taggedOnly, row 1 (B0002, untagged) must keep its starting value s(k, 1), while rows 0
    // and 2 take the expected value.
    void expectSchedule(int k, std::function<double(int row)> value, bool taggedOnly = false)
    {
        std::array<double, 3> e{};
        for (int r = 0; r < 3; ++r)
            e[r] = (taggedOnly && r == 1) ? s(k, r) : value(r);
        expectColumn(QString("S%1").arg(k), e);
    }
    // Same rule as expectSchedule: with taggedOnly, row 1 keeps f(k, 1).
    void expectFrequency(int k, std::function<double(int row)> value, bool taggedOnly = false)
    {
        std::array<double, 3> e{};
        for (int r = 0; r < 3; ++r)
            e[r] = (taggedOnly && r == 1) ? f(k, r) : value(r);
        expectColumn(QString("Freq%1").arg(k), e);
    }
    // The option is clicked first because clicking an option re-lays the lists (option 0 clears
    // the source choice), which would undo a choice made before it. An index of -1 leaves that
    // list unselected. Empty percent and cf leave the boxes empty.
    static auto choices(int option, int source, int destination, bool tagged = false, QString percent = {},
                        QString cf = {})
    {
        return [=](frmSchedules& w) {
            w.opt(option)->click();
            choose(w.Combo1, source);
            choose(w.Combo2, destination);
            platform::setCheckValue(w.chk, tagged ? 1 : 0);
            setText(w.Text1, percent);
            setText(w.Text3, cf);
        };
    }
    // The tab is switched first because switching checks option 11, which would otherwise replace
    // the option chosen here.
    static auto frequencyChoices(int option, int source, int destination, bool tagged = false, QString percent = {})
    {
        return [=](frmSchedules& w) {
            w.SSTab1->setCurrentIndex(1);
            w.opt(option)->click();
            choose(w.Combo3, source);
            choose(w.Combo4, destination);
            platform::setCheckValue(w.Check1, tagged ? 1 : 0);
            setText(w.Text2, percent);
        };
    }
};

// Adds two codes with known RVUs, ZWORK with calcflag 1 and ZZERO with calcflag 0, at GPCIs of 1
// and a factor of 37.3374, then copies each of the first six sources into S1. For each copy, every
// grid row's S1 must equal that source's column, ZWORK must equal its worked amount and ZZERO must
// be 0.
TEST_F(ScheduleRunTest, CopyOfEachMedicareAmountWritesWhatTheGridShows)
{
    // The worked code of the fee formulas, at GPCIs 1 and 37.3374; a code whose calcflag is 0 besides.
    dao::Database d = db();
    d.Execute(
        "UPDATE SESSIONS SET CURWORKGPCI = 1, CURPRACGPCI = 1, CURMALPGPCI = 1, CURCONVF = 37.3374, "
        "CURCONVA = 0 WHERE Session = 'Sample'");
    db::insertRow(d, "DATA0001",
                  {{"CODEMOD", "ZWORK"},
                   {"CPT", "ZWORK"},
                   {"WORKZ", 1.5},
                   {"NF98WORK", 1.2},
                   {"F98WORK", 0.8},
                   {"MRVU", 0.1},
                   {"calcflag", 1}});
    db::insertRow(d, "DATA0001",
                  {{"CODEMOD", "ZZERO"},
                   {"CPT", "ZZERO"},
                   {"WORKZ", 1.5},
                   {"NF98WORK", 1.2},
                   {"F98WORK", 0.8},
                   {"MRVU", 0.1},
                   {"calcflag", 0}});
    // The data control is refreshed, the session re-found and its settings reloaded before the
    // window opens, so the new GPCIs and rows reach the grid the copy reads.
    main->Data3.Refresh();
    main->Data3.Recordset().FindFirst("Session = 'Sample'");
    main->LoadSessionSettings();
    main->ViewAllRecs();
    // One worked amount for ZWORK per source, in the order of sources 0 to 5.
    const double worked[6] = {104.54, 99.31, 114.21, 89.61, 85.13, 97.90};

    frmSchedules& w = open();
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        w.opt(0)->click();
        choose(w.Combo1, k);
        choose(w.Combo2, 0);
        seam.expectMsgBox(kCopied, vbOKOnly);
        w.btn_Click(0);
        dao::Recordset& grid = main->Data1.Recordset();
        ASSERT_GT(grid.rowCount(), 16000);
        // Counts rows whose S1 differs from the amount the grid shows for source k; any count
        // above 0 fails.
        int differing = 0;
        for (int r = 0; r < grid.rowCount(); ++r) {
            const double shown = grid.cell(r, db::feecol::NPart + k).toDouble();
            if (grid.cell(r, db::feecol::S1).toDouble() != shown)
                ++differing;
            const QString code = grid.cell(r, db::feecol::CodeMod).toString();
            if (code == "ZWORK") {
                EXPECT_DOUBLE_EQ(grid.cell(r, db::feecol::S1).toDouble(), worked[k]);
            } else if (code == "ZZERO") {
                EXPECT_EQ(grid.cell(r, db::feecol::S1).toDouble(), 0);
            }
        }
        EXPECT_EQ(differing, 0);
        // Every S1 value stored in the table must be a real or integer, never text or null.
        EXPECT_EQ(d.scalar("SELECT COUNT(*) FROM DATA0001 WHERE typeof(S1) NOT IN ('real', 'integer')").toLongLong(),
                  0);
    }
    // After the successful copies, setchk reads "2".
    EXPECT_EQ(main->setchk->text(), "2");
}

TEST_F(ScheduleRunTest, ScheduleOperations)
{
    // The GPCIs come from the loaded session; the work GPCI must differ from 1 so that the source
    // 8 case, 1.5 * wg + 1.3 * pg + 0.1 * mg, proves the GPCIs were applied.
    const double wg = g().WorkGpci, pg = g().PracGpci, mg = g().MalpGpci;
    ASSERT_NE(wg, 1.0);
    runCases({
        {"copy S2 into S1", choices(0, 19, 0), kCopied, false,
         [](ScheduleRunTest& t) { t.expectSchedule(1, [](int r) { return r4(s(2, r)); }); }},
        {"copy S2 into S1, tagged", choices(0, 19, 0, true), kCopied, false,
         [](ScheduleRunTest& t) {
             // Calculating 10 % takes row 0 from 20.123456 * 1.1 = 22.1358016 to 22.1358, and -100
             // % gives 0.
             t.expectSchedule(
                 1, [](int r) { return r4(s(2, r)); }, true);
         }},
        {"copy S1 into S1", choices(0, 18, 0), kSame},
        {"copy without a source", choices(0, -1, 0),
         "The fees and/or schedule selections cannot be blank..  Please correct and try again."},
        {"copy into all schedules", choices(0, 19, 5), kOnlyClear},
        {"copy of source 8", choices(0, 8, 2), kCopied, false,
         [=](ScheduleRunTest& t) { t.expectSchedule(3, [=](int) { return r4(1.5 * wg + 1.3 * pg + 0.1 * mg); }); }},
        {"calculate 10 %", choices(2, 19, 0, false, "10"), kChanged, false,
         [](ScheduleRunTest& t) { t.expectSchedule(1, [](int r) { return r4(s(2, r) * 1.1); }); }},
        {"calculate 10 %, tagged", choices(2, 19, 0, true, "10"), kChanged, false,
         [](ScheduleRunTest& t) {
             t.expectSchedule(
                 1, [](int r) { return r4(s(2, r) * 1.1); }, true);
         }},
        {"calculate 0 %", choices(2, 19, 0, false, "0"), kChanged, false,
         [](ScheduleRunTest& t) { t.expectSchedule(1, [](int r) { return r4(s(2, r)); }); }},
        {"calculate -100 %", choices(2, 19, 0, false, "-100"), kChanged, false,
         [](ScheduleRunTest& t) { t.expectSchedule(1, [](int) { return 0.0; }); }},
        {"calculate S1 into S1", choices(2, 18, 0, false, "10"), kChanged, false,
         [](ScheduleRunTest& t) { t.expectSchedule(1, [](int r) { return r4(s(1, r) * 1.1); }); }},
        {"calculate with the base factor",
         [](frmSchedules& w) {
             // A factor equal to the main window's kelvacf leaves the copy unchanged and twice it
             // doubles the values, so the factor scales relative to that base.
             choices(2, 19, 0)(w);
             setText(w.Text3, forms().get<frmMain>().kelvacf->text());
         },
         kChanged, false, [](ScheduleRunTest& t) { t.expectSchedule(1, [](int r) { return r4(s(2, r)); }); }},
        {"calculate with twice the base factor",
         [](frmSchedules& w) {
             choices(2, 19, 0)(w);
             setText(w.Text3, QString::number(2 * forms().get<frmMain>().kelvacf->text().toDouble(), 'f', 4));
         },
         kChanged, false, [](ScheduleRunTest& t) { t.expectSchedule(1, [](int r) { return r4(s(2, r) * 2); }); }},
        {"calculate without a percentage", choices(2, 19, 0), kPercentBlank},
        {"calculate without a destination", choices(2, 19, -1, false, "10"), kBothSelected},
        {"calculate into all schedules", choices(2, 19, 5, false, "10"), kOnlyClear},
        {"calculate with a factor that is no number", choices(2, 19, 0, false, {}, "abc"), "Entry is not numeric"},
        {"clear S3", choices(1, -1, 2), "User defined schedule has been cleared", true,
         [](ScheduleRunTest& t) { t.expectSchedule(3, [](int) { return 0.0; }); }},
        {"clear all schedules, tagged", choices(1, -1, 5, true), "User defined schedule has been cleared", true,
         [](ScheduleRunTest& t) {
             for (int k = 1; k <= 5; ++k)
                 t.expectSchedule(
                     k, [](int) { return 0.0; }, true);
         }},
        {"clear all schedules", choices(1, -1, 5), "User defined schedule has been cleared", true,
         [](ScheduleRunTest& t) {
             for (int k = 1; k <= 5; ++k)
                 t.expectSchedule(k, [](int) { return 0.0; });
         }},
        {"clear without a schedule", choices(1, -1, -1),
         "The schedule selection cannot be blank.  Please correct and try again."},
        {"swap S2 and S4", choices(3, 1, 3), kSwitched, false,
         [](ScheduleRunTest& t) {
             // Swapped values are exchanged as stored, without rounding.
             t.expectSchedule(2, [](int r) { return s(4, r); });
             t.expectSchedule(4, [](int r) { return s(2, r); });
         }},
        {"swap S2 and S4, tagged", choices(3, 1, 3, true), kSwitched, false,
         [](ScheduleRunTest& t) {
             t.expectSchedule(
                 2, [](int r) { return s(4, r); }, true);
             t.expectSchedule(
                 4, [](int r) { return s(2, r); }, true);
         }},
        {"swap S2 and S2", choices(3, 1, 1), kSame},
        {"swap into all schedules", choices(3, 1, 5), kOnlyClear},
        {"swap without a source", choices(3, -1, 1),
         "The fees and/or schedule selections cannot be blank.  Please correct and try again."},
    });
}

TEST_F(ScheduleRunTest, FrequencyOperations)
{
    // Frequency copy, calculate and clear all show their messages under the Update title.
    runCases({
        {"copy Freq2 into Freq3", frequencyChoices(11, 1, 2), "User defined frequencies have been copied", true,
         [](ScheduleRunTest& t) { t.expectFrequency(3, [](int r) { return f(2, r); }); }},
        {"copy Freq1 into Freq1", frequencyChoices(11, 0, 0), kSame},
        {"copy without a source", frequencyChoices(11, -1, 0),
         "The frequuencies and/or schedule selections cannot be blank..  Please correct and try again."},
        {"copy into all frequencies", frequencyChoices(11, 0, 5), kOnlyClearFreq},
        {"calculate Freq1 in place, 0 %", frequencyChoices(6, 0, 0, false, "0"),
         "User defined frequencies have been changed", true,
         [](ScheduleRunTest& t) { t.expectFrequency(1, [](int r) { return f(1, r); }); }},
        {"calculate Freq1 in place, 50 %", frequencyChoices(6, 0, 0, false, "50"),
         "User defined frequencies have been changed", true,
         [](ScheduleRunTest& t) { t.expectFrequency(1, [](int r) { return jet::round(f(1, r) * 1.5, 2); }); }},
        {"calculate Freq1 in place, -100 %, tagged", frequencyChoices(6, 0, 0, true, "-100"),
         "User defined frequencies have been changed", true,
         [](ScheduleRunTest& t) {
             // A 50 % calculation rounds to two decimals, e.g. 30.5 * 1.5 = 45.75 in row 2; -100 %
             // with tagged set zeroes rows 0 and 2 only.
             t.expectFrequency(
                 1, [](int) { return 0.0; }, true);
         }},
        {"calculate without a percentage", frequencyChoices(6, 0, 1), kPercentBlank},
        {"calculate without a destination", frequencyChoices(6, 0, -1, false, "5"), kBothSelected},
        {"calculate into all frequencies", frequencyChoices(6, 0, 5, false, "5"), kOnlyClearFreq},
        {"clear all frequencies, tagged", frequencyChoices(8, -1, 5, true),
         "User defined frequencies have been cleared", true,
         [](ScheduleRunTest& t) {
             for (int k = 1; k <= 5; ++k)
                 t.expectFrequency(
                     k, [](int) { return 0.0; }, true);
             // Clearing all frequencies leaves the schedule columns as they started.
             t.expectSchedule(1, [](int r) { return s(1, r); });
         }},
        {"clear Freq2", frequencyChoices(8, -1, 1), "User defined frequencies have been cleared", true,
         [](ScheduleRunTest& t) { t.expectFrequency(2, [](int) { return 0.0; }); }},
        {"clear without a frequency", frequencyChoices(8, -1, -1),
         "The frequency selection cannot be blank.  Please correct and try again."},
        {"swap Freq4 and Freq5, tagged", frequencyChoices(10, 3, 4, true),
         "User defined frequencies have been switched", true,
         [](ScheduleRunTest& t) {
             t.expectFrequency(
                 4, [](int r) { return f(5, r); }, true);
             t.expectFrequency(
                 5, [](int r) { return f(4, r); }, true);
         }},
        {"swap Freq4 and Freq4", frequencyChoices(10, 3, 3), kSame},
        {"swap without a source", frequencyChoices(10, -1, 3),
         "The frequency and/or schedule selections cannot be blank.  Please correct and try again."},
        {"swap into all frequencies", frequencyChoices(10, 0, 5), kOnlyClearFreq},
        {"a typed source is no choice",
         [](frmSchedules& w) {
             frequencyChoices(11, 1, 2)(w);
             // Typing a name into the source list, instead of choosing an entry, is reported as no
             // source chosen.
             w.Combo3->setEditText("Freq9");
         },
         "The frequuencies and/or schedule selections cannot be blank..  Please correct and try again."},
    });
}

// Checks the setchk text after each refused run: refused copies and calculations set "2", while a
// refused clear or swap, and a Run with no option checked, leave "0". Unlike runCases, one window
// stays open across all cases.
TEST_F(ScheduleRunTest, ReloadIsAskedWhereEachBlockAsksIt)
{
    smallTable();
    frmSchedules& w = open();
    const struct {
        const char* name;
        std::function<void(frmSchedules&)> set;
        const char* setchk;
    } cases[] = {
        {"refused copy", choices(0, -1, 0), "2"},
        {"refused calculate", choices(2, 19, 0), "2"},
        {"refused clear", choices(1, -1, -1), "0"},
        {"refused swap", choices(3, 1, 1), "0"},
        {"no option",
         [](frmSchedules& w) {
             w.opt(0)->click();
             uncheckAll(w);
         },
         "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setText(main->setchk, "0");
        c.set(w);
        // Every case but "no option" raises one refusal message; it is answered with OK without
        // checking its text.
        if (std::string(c.name) != "no option")
            seam.answerMsgBox(vbOK);
        w.btn_Click(0);
        seam.verifyNothingLeft();
        EXPECT_EQ(main->setchk->text(), c.setchk);
    }
}

}  // namespace
