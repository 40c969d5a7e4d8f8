/*
 * Runs the Schedule Manager window, whose two tabs change the current session's user defined
 * schedules S1–S5 and frequencies Freq1–Freq5 in the session's code table. Choosing an action
 * option (opt_Click) lays out the controls and fills the source list. Run (btn_Click) tests the
 * checked options in turn and calls the matching method. That method checks the combo choices and
 * typed values, builds one UPDATE and hands it to Execute, which runs it under a busy cursor,
 * refreshes the main grid and shows a message or the trapped error. In the main window's KelvaOpps
 * view, schedule statements join DATAOPPSVIEW on the main window's carrier and locality.
 * sourcesBuilt_ and sourcesForOpps_ record which view the source list was built for, so
 * Form_Activate and Session_Change can rebuild or rename it.
 */
#include "schedules/frmSchedules.h"

#include "app/globals.h"
#include "db/feeformulas.h"
#include "db/sessions.h"
#include "db/sqltext.h"
#include "main/frmMain.h"
#include "main/frmPlimView.h"
#include "platform/controls/BusyCursor.h"
#include "platform/controls/twips.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/controls.h"
#include "platform/seam/Seam.h"
#include "schedules/schedulecommon.h"
#include "schedules/schedulesql.h"

#include <QFont>
#include <QSignalBlocker>

using platform::listIndex;
using platform::place;

using schedules::kBlankSelection;
using schedules::kBothSelected;
using schedules::kNotTheSame;
using schedules::kPercentageBlank;
using schedules::kPercentageKeyMessage;
using schedules::label;

namespace {

// OR'd into the message box flags, with vbInformation, for the "Update" message in Execute.
constexpr int vbSystemModal = 4096;
// Help topic passed with morvex.chm in btnHelp_Click.
constexpr int kHelpContext = 580;
// Chosen position that ClearSchedules and ClearFrequencies take as the appended All entry and
// answer by zeroing all five columns. In Combo4 it always lands at 5, after the five frequency
// names.
constexpr int kAllSchedules = 5;

// Appended to Combo2. Copy, Calculate and Swap refuse it by comparing text, because only Clear can
// act on all columns.
const QString kAllSchedulesEntry = QStringLiteral("All Schedules (S1-S5)");
// Appended to Combo4 but not Combo3, so only a destination can name all frequencies.
const QString kAllFrequenciesEntry = QStringLiteral("All Frequencies(F1-F5)");
const QString kDestinationCaption = QStringLiteral("Destination: KELVA Table S1 - S5");
// Shown under the tag box on both tabs.
const QString kTagNote = QStringLiteral(
    "If \"Use Tagged Codes Only\" is selected, the   action (i.e. copy) will apply to only tagged codes.  All "
    "other codes will remain unaffected.");
// Shown as lbl(4) or lbl(7), in place of the percentage controls, only while a Clear option is
// chosen.
const QString kClearWarning = QStringLiteral(
    "Please select the schedule to be cleared.  Note that there is no \"undo\" to this operation.  Current "
    "information for this schedule will be cleared!");
const QString kPercentageCaption = QStringLiteral("Percentage increase / decrease of Source to Destination:");
// Shared by Text3_LostFocus and CalculateFactor for a conversion factor that is not a number.
const QString kNotNumeric = QStringLiteral("Entry is not numeric");
const QString kOnlyClearTakesAllSchedules = QStringLiteral(
    "The destinatation field can only be 'All Schedules (S1-S5)' if the option is to 'Clear (Zero Out)' ");
const QString kOnlyClearTakesAllFrequencies = QStringLiteral(
    "The destinatation field can only be 'All Frequencies(F1-F5)' if the option is to Clear (Zero Out) ");

// Starts with WHERE, so it is only appended to statements that have no WHERE of their own. Empty
// when untagged, so every row of the table changes.
QString tagFilter(bool tagged)
{
    return tagged ? QStringLiteral(" WHERE TAG ='+'") : QString();
}

// Turns a 0-based list position into a column name, e.g. column("S", 0) gives "S1" and
// column("Freq", 4) gives "Freq5".
QString column(const char* prefix, int position)
{
    return QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(position + 1);
}

// A drop-down combo's position: none when the text typed is not the entry shown.
int comboPosition(const QComboBox* box)
{
    const int i = box->currentIndex();
    // For example, entry 2 chosen and its text then edited gives -1, so the run refuses instead of
    // using the stale position.
    if (i < 0 || box->itemText(i) != box->currentText())
        return -1;
    return i;
}

// An auto-exclusive Qt radio button cannot be unchecked while exclusivity is on, so it is lifted
// for the call. The blocker keeps the toggle from reaching the click handlers.
void uncheck(QRadioButton* option)
{
    const QSignalBlocker block(option);
    option->setAutoExclusive(false);
    option->setChecked(false);
    option->setAutoExclusive(true);
}

}  // namespace

// ---- Window.

frmSchedules::frmSchedules()
{
    setObjectName(QStringLiteral("frmSchedules"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    platform::useDesignFont(this);
    // The window cannot be resized; all geometry below is given in the units that tw converts.
    setFixedSize(platform::tw(9000), platform::tw(6420));

    // Tab 0 holds the schedules and tab 1 the frequencies; SSTab1_Click and opt_Click rely on
    // these indices.
    SSTab1 = platform::newControl<QTabWidget>(this, QStringLiteral("SSTab1"), 120, 120, 8760, 5280);
    SchedulesPage = new QWidget;
    FrequenciesPage = new QWidget;
    SSTab1->addTab(SchedulesPage, QStringLiteral("   User Defined Schedules S1 - S5   "));
    SSTab1->addTab(FrequenciesPage, QStringLiteral("   User Defined Frequencies Freq1 - Freq5   "));
    makeSchedulesPage();
    makeFrequenciesPage();

    FrameSession = platform::newControl<QGroupBox>(this, QStringLiteral("FrameSession"), 120, 5520, 5400, 780,
                                                   QStringLiteral("Applying to Session :"));
    Label2 = label(FrameSession, QStringLiteral("Label2"), QString(), 240, 360, 4920, 300);
    Label2->setFont(QFont(QStringLiteral("Arial"), 9));
    // btn(0) is Run and btn(1) is Cancel; btn_Click switches on the index.
    btn.add(0, platform::newControl<QPushButton>(this, QStringLiteral("btn_0"), 5880, 5760, 1380, 420,
                                                 QStringLiteral("Run")));
    btn.add(1, platform::newControl<QPushButton>(this, QStringLiteral("btn_1"), 7380, 5760, 1380, 420,
                                                 QStringLiteral("Cancel")));
    Data1.setConnect(QStringLiteral("Access 2000;"));
    // Handlers are connected only after every control they touch exists.
    wire();
}

void frmSchedules::makeSchedulesPage()
{
    QWidget* page = SchedulesPage;
    auto* action = platform::newControl<QGroupBox>(page, QStringLiteral("FrameAction"), 120, 120, 2760, 2520,
                                                   QStringLiteral("Action"));
    // The order fixes the indices that opt_Click and btn_Click switch on: 0 Copy, 1 Clear, 2
    // Calculate, 3 Swap, 4 Import, 5 Export.
    const char* captions[] = {"Copy", "Clear (Zero Out)", "Calculate", "Swap", "Import", "Export"};
    for (int i = 0; i < 6; ++i)
        opt.add(i, platform::newControl<QRadioButton>(action, QStringLiteral("opt_%1").arg(i), 240, 320 + i * 345, 2400,
                                                      285, QString::fromUtf8(captions[i])));

    auto* tagged = platform::newControl<QGroupBox>(page, QStringLiteral("FrameTagged"), 120, 2760, 2760, 2040,
                                                   QStringLiteral("Tagged Codes"));
    chk = platform::newControl<QCheckBox>(tagged, QStringLiteral("chk"), 240, 300, 2400, 285,
                                          QStringLiteral("Use Tagged Codes Only"));
    label(tagged, QStringLiteral("Note1"), kTagNote, 240, 660, 2400, 1260);

    auto* fields = platform::newControl<QGroupBox>(page, QStringLiteral("FrameFields"), 3000, 120, 5520, 4680,
                                                   QStringLiteral("Source and Destination Fields"));
    lbl.add(0, label(fields, QStringLiteral("lbl_0"), QStringLiteral("Source:"), 240, 300, 5040));
    Combo1 = platform::newControl<QComboBox>(fields, QStringLiteral("Combo1"), 240, 570, 5040, 330);
    lbl.add(1, label(fields, QStringLiteral("lbl_1"), kDestinationCaption, 240, 1020, 5040));
    Combo2 = platform::newControl<QComboBox>(fields, QStringLiteral("Combo2"), 240, 1290, 5040, 330);

    // Holds the percentage (Text1) and the conversion factor (Text3), shown only for Calculate. It
    // sits where lbl(4), the clear warning, sits, and only one of the two is visible at a time.
    FrameFactor = platform::newControl<QWidget>(fields, QStringLiteral("FrameFactor"), 240, 1800, 5040, 1560);
    lbl.add(2, label(FrameFactor, QStringLiteral("lbl_2"), kPercentageCaption, 0, 0, 3840, 450));
    Text1 = platform::newControl<QLineEdit>(FrameFactor, QStringLiteral("Text1"), 3960, 60, 720, 330);
    lbl.add(3, label(FrameFactor, QStringLiteral("lbl_3"), QStringLiteral("%"), 4740, 100, 240));
    lbl.add(9, label(FrameFactor, QStringLiteral("lbl_9"), QStringLiteral("OR"), 0, 660, 600));
    lbl.add(10, label(FrameFactor, QStringLiteral("lbl_10"), QStringLiteral("User Defined Conversion Factor"), 0, 1140,
                      2820));
    lbl.add(11, label(FrameFactor, QStringLiteral("lbl_11"), QStringLiteral("$"), 2880, 1140, 180));
    Text3 = platform::newControl<QLineEdit>(FrameFactor, QStringLiteral("Text3"), 3060, 1100, 1200, 330);
    // Eight characters at most for the conversion factor.
    Text3->setMaxLength(8);

    // Same place as FrameFactor; opt_Click shows it only for Clear.
    lbl.add(4, label(fields, QStringLiteral("lbl_4"), kClearWarning, 240, 1800, 5040, 1000));
    btnHelp = platform::newControl<QPushButton>(fields, QStringLiteral("btnHelp"), 4080, 4080, 1200, 390,
                                                QStringLiteral("Help"));
}

void frmSchedules::makeFrequenciesPage()
{
    QWidget* page = FrequenciesPage;
    auto* action = platform::newControl<QGroupBox>(page, QStringLiteral("FrameAction2"), 120, 120, 2760, 2520,
                                                   QStringLiteral("Action"));
    // A different order from the schedules tab, giving indices 6 Calculate, 7 Export, 8 Clear, 9
    // Import, 10 Swap, 11 Copy.
    const char* captions[] = {"Calculate", "Export", "Clear (Zero Out)", "Import", "Swap", "Copy"};
    for (int i = 0; i < 6; ++i)
        opt.add(6 + i, platform::newControl<QRadioButton>(action, QStringLiteral("opt_%1").arg(6 + i), 240,
                                                          320 + i * 345, 2400, 285, QString::fromUtf8(captions[i])));

    auto* tagged = platform::newControl<QGroupBox>(page, QStringLiteral("FrameTagged2"), 120, 2760, 2760, 2040,
                                                   QStringLiteral("Tagged Codes"));
    Check1 = platform::newControl<QCheckBox>(tagged, QStringLiteral("Check1"), 240, 300, 2400, 285,
                                             QStringLiteral("Use Tagged Codes Only"));
    label(tagged, QStringLiteral("Note2"), kTagNote, 240, 660, 2400, 1260);

    auto* fields = platform::newControl<QGroupBox>(page, QStringLiteral("FrameFields2"), 3000, 120, 5520, 4680,
                                                   QStringLiteral("Source and Destination Fields"));
    Label4 = label(fields, QStringLiteral("Label4"), QStringLiteral("Source:  Freq1 - Freq5"), 240, 300, 5040);
    Combo3 = platform::newControl<QComboBox>(fields, QStringLiteral("Combo3"), 240, 570, 5040, 330);
    Label5 = label(fields, QStringLiteral("Label5"), QStringLiteral("Destination: Freq1 - Freq5"), 240, 1020, 5040);
    // Placed over Label5; Clear shows this caption in its stead over Combo4.
    Label8 = label(fields, QStringLiteral("Label8"), QStringLiteral("Field to Clear"), 240, 1020, 5040);
    Combo4 = platform::newControl<QComboBox>(fields, QStringLiteral("Combo4"), 240, 1290, 5040, 330);
    for (QComboBox* box : {Combo3, Combo4})
        platform::makeDropDown(box);
    // The percentage row and the clear warning (lbl(7)) share one place; opt_Click shows one or
    // neither.
    lbl.add(5, label(fields, QStringLiteral("lbl_5"), kPercentageCaption, 240, 1800, 3840, 450));
    Text2 = platform::newControl<QLineEdit>(fields, QStringLiteral("Text2"), 4200, 1860, 720, 330);
    lbl.add(6, label(fields, QStringLiteral("lbl_6"), QStringLiteral("%"), 4980, 1900, 240));
    lbl.add(7, label(fields, QStringLiteral("lbl_7"), kClearWarning, 240, 1800, 5040, 1000));
    // As Copy lays it out.
    for (QWidget* w : std::initializer_list<QWidget*>{Label8, lbl(5), Text2, lbl(6), lbl(7)})
        w->hide();
}

void frmSchedules::wire()
{
    using namespace platform;
    // Every option of both tabs reaches opt_Click with its index.
    onClick(opt, [this](int Index) { opt_Click(Index); });
    // currentChanged reports only the new tab, so the old one is kept in currentTab_ and
    // SSTab1_Click learns which tab was left.
    connect(SSTab1, &QTabWidget::currentChanged, this, [this](int tab) {
        const int previous = currentTab_;
        currentTab_ = tab;
        guarded([this, previous] { SSTab1_Click(previous); });
    });
    // These four handlers keep Text1 and Text3 mutually exclusive, so CalculateFactor sees at most
    // one of them filled.
    onGotFocus(Text1, [this] { Text1_GotFocus(); });
    onKeyPress(Text1, [this](int& KeyAscii) { Text1_KeyPress(KeyAscii); });
    onGotFocus(Text3, [this] { Text3_GotFocus(); });
    onKeyPress(Text3, [this](int& KeyAscii) { Text3_KeyPress(KeyAscii); });
    onLostFocus(Text3, [this] { Text3_LostFocus(); });
    onClick(btn, [this](int Index) { btn_Click(Index); });
    onClick(btnHelp, [this] { btnHelp_Click(); });
}

frmMain& frmSchedules::main() const
{
    return forms().get<frmMain>();
}

bool frmSchedules::oppsView() const
{
    // Decides both the source lists and the form of the schedule statements.
    return main().showsView(views::KelvaOpps);
}

QStringList frmSchedules::scheduleNames() const
{
    return schedules::scheduleNames(main().CurrentSession());
}

// A frequency without a name of its own is named by its column.
QStringList frmSchedules::frequencyNames() const
{
    // For example, a session with no name for its third frequency lists it as "Freq3".
    const db::SessionRow session = main().CurrentSession();
    QStringList names;
    for (int k = 0; k < 5; ++k) {
        const dao::Variant name = session.value(db::SessionRow::frequencyName(k));
        names << (name.isNull() ? column("Freq", k) : name.toString());
    }
    return names;
}

QStringList frmSchedules::sourceList(int action, bool opps) const
{
    // Swap (action 3) offers only the schedule names, because it exchanges two S columns;
    // SwapSchedules refuses any position from 5 up.
    if (action == 3)
        return scheduleNames();
    // The locality is read from the main window's Label4 at the moment of the call.
    return sourceEntries(opps, main().Label4->text(), scheduleNames());
}

QStringList frmSchedules::sourceEntries(bool opps, const QString& locality, const QStringList& scheduleNames)
{
    // Only two fees are offered in the KelvaOpps view and no schedules, so a Copy or Calculate
    // there can only start from a fee.
    if (opps)
        return {QStringLiteral("Non Facility Participating Fee"), QStringLiteral("Facility Participating Fee")};
    // For example, locality "01" gives "Work RVU Adjusted (01)".
    const QString at = QStringLiteral("(") + locality + QStringLiteral(")");
    QStringList e = {QStringLiteral("Non Facility Participating Fee"),
                     QStringLiteral("Non Facility Non Participating Fee"),
                     QStringLiteral("Non Facility Limiting Fee"),
                     QStringLiteral("Facility Participating Fee"),
                     QStringLiteral("Facility Non Participating Fee"),
                     QStringLiteral("Facility Limiting Fee"),
                     QStringLiteral("Total Non-Facility RVU"),
                     QStringLiteral("Total Facility RVU"),
                     QStringLiteral("Total Adjusted Non-Facility RVU (") + locality + QStringLiteral(")"),
                     QStringLiteral("Total Adjusted Facility RVU (") + locality + QStringLiteral(")"),
                     QStringLiteral("Work RVU (National)"),
                     QStringLiteral("Practice Non Facility RVU (National)"),
                     QStringLiteral("Practice Facility RVU (National)"),
                     QStringLiteral("Malpractice RVU (National)"),
                     QStringLiteral("Work RVU Adjusted ") + at,
                     QStringLiteral("Practice Non Facility RVU Adjusted ") + at,
                     QStringLiteral("Practice Facility RVU Adjusted ") + at,
                     QStringLiteral("Malpractice RVU Adjusted ") + at};
    // The schedules follow the 18 fee and RVU entries, so physician Copy and Calculate can also
    // start from a schedule. Positions must line up with the sources list that btn_Click builds.
    e << scheduleNames;
    return e;
}

// ---- Opening.

void frmSchedules::Form_Load()
{
    // Shown first, then the limit view window is unloaded and its active flag reset.
    Show();
    forms().unloadIfLoaded<frmPlimView>();
    g().PlimViewActive = 0;
    setCaption(g().AppTitle + QStringLiteral(" Schedule Manager"));
    frmMain& m = main();
    const bool opps = oppsView();
    // In this view Swap, Import and Export are disabled and the frequencies tab cannot be reached.
    if (opps) {
        for (int i : {3, 4, 5})
            opt(i)->setEnabled(false);
        SSTab1->setTabEnabled(1, false);
    }
    platform::setText(Label2, m.CurrentSession().get(db::SessionRow::Session));

    // Combo3 is filled before the All entry is appended to the same list for Combo4, so only the
    // destination list carries it. Both frequency lists stay empty in the KelvaOpps view.
    QStringList frequencies = frequencyNames();
    if (!opps)
        platform::fillList(Combo3, frequencies);
    platform::fillList(Combo2, scheduleNames() << kAllSchedulesEntry);
    if (!opps)
        platform::fillList(Combo4, frequencies << kAllFrequenciesEntry);
    // Both lists open with no choice, and the blocker keeps that reset from reaching any handler.
    for (QComboBox* box : {Combo3, Combo4}) {
        const QSignalBlocker block(box);
        box->setCurrentIndex(-1);
    }
    platform::setOptionValue(opt(0), true);
}

void frmSchedules::Form_Activate()
{
    // A list built for the other physician view would name sources its Run cannot read.
    if (!sourcesBuilt_ || sourcesForOpps_ == oppsView())
        return;
    // Re-running opt_Click for the checked option rebuilds the source list for the current view,
    // which also empties its choice.
    for (auto [i, o] : opt)
        if (o->isChecked()) {
            opt_Click(i);
            return;
        }
}

void frmSchedules::Session_Change()
{
    // The lists keep their entries and choices; only the session's names of them change.
    platform::setText(Label2, main().CurrentSession().get(db::SessionRow::Session));
    schedules::renameEntries(Combo2, scheduleNames() << kAllSchedulesEntry);
    schedules::renameEntries(Combo3, frequencyNames());
    schedules::renameEntries(Combo4, frequencyNames() << kAllFrequenciesEntry);
    // Combo1 is filled only for options 0–3. It is renamed for the view it was built for
    // (sourcesForOpps_), so the names keep matching the entries it holds.
    for (int i = 0; i <= 3; ++i)
        if (opt(i)->isChecked())
            schedules::renameEntries(Combo1, sourceList(i, sourcesForOpps_));
}

// ---- Actions and tabs.

void frmSchedules::clearOptions(int from, int to)
{
    // Inclusive range; clicks do not fire.
    for (int i = from; i <= to; ++i)
        uncheck(opt(i));
}

void frmSchedules::opt_Click(int Index)
{
    const bool opps = oppsView();
    // Recorded for Form_Activate and Session_Change.
    sourcesBuilt_ = true;
    sourcesForOpps_ = opps;

    // Resets to the Copy layout: factor controls and clear warning hidden, source shown.
    for (QWidget* w : std::initializer_list<QWidget*>{lbl(2), Text1, lbl(3), lbl(9), lbl(10), lbl(11), Text3, lbl(4)})
        w->hide();
    FrameFactor->hide();
    Combo1->show();
    lbl(0)->show();
    platform::setText(lbl(1), kDestinationCaption);
    // Options on the other tab are cleared, so one option at most stays checked across both tabs.
    // btn_Click would otherwise run every checked action.
    if (SSTab1->currentIndex() == 1)
        clearOptions(0, 5);
    else
        clearOptions(6, 11);
    // Emptied for every option but filled only for the schedule actions 0–3; for Clear it is
    // filled and then hidden.
    platform::clearList(Combo1);
    if (Index <= 3)
        platform::fillList(Combo1, sourceList(Index, opps));

    switch (Index) {
    // Clear needs no source, only the schedule to zero.
    case 1:
        Combo1->hide();
        lbl(0)->hide();
        lbl(4)->show();
        platform::setText(lbl(1), QStringLiteral("Schedule To Clear:"));
        break;
    case 2:
        FrameFactor->show();
        for (QWidget* w : std::initializer_list<QWidget*>{lbl(2), Text1, lbl(3), lbl(9), lbl(10), lbl(11), Text3})
            w->show();
        break;
    // Import and Export only show where to find them and then fall back to Copy on the same tab.
    case 4:
    case 5:
        seam().MsgBox(QStringLiteral("Importing and Exporting of user defined Fee Schedules are available under file "
                                     "on the menu bar."),
                      vbOKOnly);
        platform::setOptionValue(opt(0), true);
        break;
    // Calculate shows the frequency source, destination and percentage but not the clear warning.
    case 6:
        for (QWidget* w : std::initializer_list<QWidget*>{Label8, lbl(7)})
            w->hide();
        for (QWidget* w : std::initializer_list<QWidget*>{Label4, Combo3, Label5, Combo4, lbl(5), Text2, lbl(6)})
            w->show();
        break;
    // Export (7) and Import (9) fall back to frequency Copy (11).
    case 7:
    case 9:
        seam().MsgBox(QStringLiteral("Importing and Exporting of user defined Frequencies are available under file on "
                                     "the menu bar."),
                      vbOKOnly);
        platform::setOptionValue(opt(11), true);
        break;
    // Clear keeps only Combo4, under the "Field to Clear" caption, with the warning.
    case 8:
        for (QWidget* w : std::initializer_list<QWidget*>{Label4, Combo3, Label5, lbl(5), Text2, lbl(6)})
            w->hide();
        for (QWidget* w : std::initializer_list<QWidget*>{Combo4, Label8, lbl(7)})
            w->show();
        break;
    // Swap and Copy need a source and a destination but no percentage.
    case 10:
    case 11:
        for (QWidget* w : std::initializer_list<QWidget*>{Label8, lbl(5), Text2, lbl(6), lbl(7)})
            w->hide();
        for (QWidget* w : std::initializer_list<QWidget*>{Label4, Combo3, Label5, Combo4})
            w->show();
        break;
    default:
        break;
    }
}

void frmSchedules::SSTab1_Click(int PreviousTab)
{
    // Leaving the frequencies tab clears its options and chooses schedule Copy; leaving the
    // schedules tab chooses frequency Copy (11).
    if (PreviousTab == 1) {
        clearOptions(6, 11);
        platform::setOptionValue(opt(0), true);
    } else {
        clearOptions(0, 5);
        platform::setOptionValue(opt(11), true);
    }
}

// ---- Percentage and conversion factor.

void frmSchedules::Text1_GotFocus()
{
    // Entering one factor field empties the other; CalculateFactor takes Text3 when it is filled,
    // else Text1.
    platform::setText(Text3, QString());
}

void frmSchedules::Text3_GotFocus()
{
    platform::setText(Text1, QString());
}

void frmSchedules::Text1_KeyPress(int& KeyAscii)
{
    platform::setText(Text3, QString());
    // Keys that percentageKey accepts pass through unchanged.
    if (schedules::percentageKey(KeyAscii))
        return;
    // Enter is swallowed and moves focus to Run; any other refused key is swallowed after the
    // message.
    if (KeyAscii == 13) {
        KeyAscii = 0;
        platform::SetFocus(btn(0));
        return;
    }
    seam().MsgBox(kPercentageKeyMessage, vbOKOnly);
    KeyAscii = 0;
}

void frmSchedules::Text3_KeyPress(int&)
{
    platform::setText(Text1, QString());
}

void frmSchedules::Text3_LostFocus()
{
    const QString text = Text3->text();
    // An empty or non-numeric factor only draws a message; the text stays and focus moves on.
    if (text.trimmed().isEmpty() || !dao::Variant(text).isNumeric()) {
        seam().MsgBox(kNotNumeric, vbOKOnly);
        return;
    }
    // Counts digits after the point, e.g. "12.34567" gives 8 − 2 − 1 = 5 > 4 and draws the
    // message. The text is kept.
    const int point = text.indexOf(QLatin1Char('.'));
    if (point >= 0 && text.size() - point - 1 > 4)
        seam().MsgBox(QStringLiteral("Cannot exceed 4 numbers behind the decimal"), vbOKOnly);
}

// ---- Buttons.

void frmSchedules::btn_Click(int Index)
{
    if (Index == 1) {
        Hide();
        main().update();
        Unload();
        // Closing raises nothing: this takes down an hourglass left standing while the window was open (the
        // count never goes below 0).
        platform::SetBusyCursor(0);
        return;
    }
    // Positions in this list match Combo1's entries, and Copy and Calculate index it with Combo1's
    // position. The physician list is derived from the session's factors.
    const QStringList sources =
        oppsView() ? schedulesql::oppsSources() : schedulesql::physicianSources(sessionFactors());
    // Each option is tested in turn and a refused run stops the rest. CopyFrequencies is last, so
    // its result is not needed.
    const auto set = [this](int i) { return opt(i)->isChecked(); };
    if (set(0) && !CopySchedules(sources))
        return;
    if (set(1) && !ClearSchedules())
        return;
    if (set(2) && !CalculateSchedules(sources))
        return;
    if (set(3) && !SwapSchedules())
        return;
    if (set(6) && !CalculateFrequencies())
        return;
    if (set(8) && !ClearFrequencies())
        return;
    if (set(10) && !SwapFrequencies())
        return;
    if (set(11))
        CopyFrequencies();
}

void frmSchedules::btnHelp_Click()
{
    seam().HtmlHelp(programPath(QStringLiteral("morvex.chm")), kHelpContext);
}

// OnceBusy requests the reload before the statement and AfterStatement after it. With
// lowerBeforeMessage, the busy cursor scope ends before the message. Otherwise the message shows
// inside it, as a system-modal "Update" box when done.update is set. Returns true on success and
// false after showing the trapped error's description.
bool frmSchedules::Execute(const Statement& s, const Done& done)
{
    // Every step is trapped, the statement's and those after it: a failure is told and the program goes on.
    try {
        frmMain& m = main();
        {
            platform::BusyCursor busy;
            if (done.reload == Reload::OnceBusy)
                m.RequestReload(2);
            g().MainDb.Execute(s.sql, s.params);
            if (done.reload == Reload::AfterStatement)
                m.RequestReload(2);
            m.RefreshMainGridData();
            m.Recolumnize();
            if (!done.lowerBeforeMessage) {
                if (done.update)
                    seam().MsgBox(done.message, vbOKOnly | vbInformation | vbSystemModal, QStringLiteral("Update"));
                else
                    seam().MsgBox(done.message, vbOKOnly);
                return true;
            }
        }
        seam().MsgBox(done.message, vbOKOnly);
        return true;
    } catch (...) {
        const dao::Error e = dao::trapped();
        seam().MsgBox(e.description, vbOKOnly);
        return false;
    }
}

// ---- Schedules.

namespace {

// The session's table as SESTAB names it at the moment of the statement.
QString sessionTableName(frmMain& m)
{
    // Read afresh for each statement, so a session change between runs is followed.
    return m.CurrentSession().get(db::SessionRow::SESTAB).trimmed();
}

QString sessionTable(frmMain& m)
{
    // Quoted for use as an identifier in the SQL text.
    return dao::quoteIdentifier(sessionTableName(m));
}

}  // namespace

bool frmSchedules::CopySchedules(const QStringList& sources)
{
    frmMain& m = main();
    // The reload request is made before any check, so it stands even when the run is refused
    // below.
    m.RequestReload(2);
    if (Combo2->currentText() == kAllSchedulesEntry) {
        seam().MsgBox(kOnlyClearTakesAllSchedules, vbOKOnly);
        return false;
    }
    const int source = listIndex(Combo1);
    const int destination = listIndex(Combo2);
    // A position past the end of sources is refused as blank, e.g. any third entry against the two
    // KelvaOpps sources.
    if (source < 0 || destination < 0 || source >= sources.size()) {
        seam().MsgBox(kBlankSelection, vbOKOnly);
        return false;
    }
    const QString d = column("S", destination);
    // Refused when the source is the destination column itself, e.g. S2 copied onto S2.
    if (d == sources[source]) {
        seam().MsgBox(kNotTheSame, vbOKOnly);
        return false;
    }
    const QString t = sessionTable(m);
    const bool tagged = platform::checkValue(chk) == 1;
    Statement s;
    if (oppsView()) {
        const db::ParmsRow parms = m.Parms();
        // Copies the view's tag with the value, written with at most four decimals. Carrier and
        // locality are bound from the main window's parameters, and the tag filter tests the
        // view's TAG rather than the table's.
        s.sql = QStringLiteral(
                    "UPDATE %1 SET TAG = DATAOPPSVIEW.TAG, %2 = format(%3,'#0.####') FROM DATAOPPSVIEW "
                    "WHERE DATAOPPSVIEW.CODEMOD = %1.CODEMOD%4 AND DATAOPPSVIEW.carrier = ? "
                    "AND DATAOPPSVIEW.locality = ?")
                    .arg(t, d, sources[source], tagged ? QStringLiteral(" AND DATAOPPSVIEW.TAG ='+'") : QString());
        s.params = {parms.value(db::ParmsRow::CARRIER), parms.value(db::ParmsRow::Loc)};
    } else {
        // The physician form is built by schedulesql from the unquoted table name.
        s.sql = schedulesql::copySchedule(sessionTableName(m), d, sources[source], tagged);
    }
    return Execute(s, {QStringLiteral("User defined schedules have been copied")});
}

bool frmSchedules::ClearSchedules()
{
    frmMain& m = main();
    const int destination = listIndex(Combo2);
    // Clear needs no source; only the destination is checked.
    if (destination < 0) {
        seam().MsgBox(QStringLiteral("The schedule selection cannot be blank.  Please correct and try again."),
                      vbOKOnly);
        return false;
    }
    // Position 5 zeroes all five schedules in one statement; any other position zeroes its one
    // column.
    const QString set = destination == kAllSchedules ? QStringLiteral("S1 = 0, S2 = 0, S3 = 0, S4 = 0, S5 = 0")
                                                     : column("S", destination) + QStringLiteral(" = 0");
    Statement s{QStringLiteral("UPDATE %1 SET %2").arg(sessionTable(m), set) +
                tagFilter(platform::checkValue(chk) == 1)};
    Done done{QStringLiteral("User defined schedule has been cleared"), true};
    // Reload is requested only after the statement has run.
    done.reload = Reload::AfterStatement;
    return Execute(s, done);
}

bool frmSchedules::CalculateFactor(double& factor)
{
    const QString cf = Text3->text();
    if (cf.isEmpty()) {
        // No conversion factor typed: the percentage becomes a multiplier, e.g. "10" gives (10 +
        // 100) / 100 = 1.1 and "-5" gives 0.95.
        factor = (dao::Variant(Text1->text()).toDouble() + 100) / 100;
        return true;
    }
    if (!dao::Variant(cf).isNumeric()) {
        seam().MsgBox(kNotNumeric, vbOKOnly);
        return false;
    }
    const double c = dao::Variant(cf).toDouble();
    // The session's conversion factor is read from the main window's kelvacf box; 0 is refused
    // before it divides.
    const double b = dao::Variant(main().kelvacf->text()).toDouble();
    if (b == 0) {
        seam().MsgBox(QStringLiteral("The session's conversion factor is 0."), vbOKOnly);
        return false;
    }
    // Works out to c / b, e.g. c = 40 and b = 32 give ((8 / 32) × 100 + 100) / 100 = 1.25.
    factor = (((c - b) / b) * 100 + 100) / 100;
    return true;
}

bool frmSchedules::CalculateSchedules(const QStringList& sources)
{
    frmMain& m = main();
    m.RequestReload(2);
    // With no conversion factor typed, the percentage must be numeric before anything else is
    // checked.
    if (Text3->text().isEmpty() && !dao::Variant(Text1->text()).isNumeric()) {
        seam().MsgBox(kPercentageBlank, vbOKOnly);
        return false;
    }
    const int source = listIndex(Combo1);
    const int destination = listIndex(Combo2);
    if (source < 0 || destination < 0 || source >= sources.size()) {
        seam().MsgBox(kBothSelected, vbOKOnly);
        return false;
    }
    // The All entry is tested by text only after both positions have passed.
    if (Combo2->currentText() == kAllSchedulesEntry) {
        seam().MsgBox(kOnlyClearTakesAllSchedules, vbOKOnly);
        return false;
    }
    double factor = 1;
    if (!CalculateFactor(factor))
        return false;
    const QString t = sessionTable(m);
    const QString d = column("S", destination);
    // Written into the SQL as number text, not bound as a parameter.
    const QString f = db::sqlNumber(factor);
    const bool tagged = platform::checkValue(chk) == 1;
    Statement s;
    if (oppsView()) {
        const db::ParmsRow parms = m.Parms();
        s.sql = QStringLiteral(
                    "UPDATE %1 SET %2 = format(( %3 ) * %4,'#0.####') FROM DATAOPPSVIEW "
                    "WHERE DATAOPPSVIEW.CODEMOD = %1.CODEMOD%5 AND DATAOPPSVIEW.carrier = ? "
                    "AND DATAOPPSVIEW.locality = ?")
                    .arg(t, d, sources[source], f, tagged ? QStringLiteral(" AND DATAOPPSVIEW.TAG ='+'") : QString());
        s.params = {parms.value(db::ParmsRow::CARRIER), parms.value(db::ParmsRow::Loc)};
    } else {
        // The source expression is parenthesized so the factor multiplies all of it; the result
        // keeps at most four decimals.
        s.sql = QStringLiteral("UPDATE %1 SET %2 = format((%3) * %4,'#0.####')").arg(t, d, sources[source], f) +
                tagFilter(tagged);
    }
    Done done{QStringLiteral("User defined schedules have been changed")};
    // The busy cursor is gone before the confirmation shows.
    done.lowerBeforeMessage = true;
    return Execute(s, done);
}

bool frmSchedules::SwapSchedules()
{
    frmMain& m = main();
    if (Combo2->currentText() == kAllSchedulesEntry) {
        seam().MsgBox(kOnlyClearTakesAllSchedules, vbOKOnly);
        return false;
    }
    const int a = listIndex(Combo1);
    const int b = listIndex(Combo2);
    // Combo1 holds only schedule names for Swap, so positions from 5 up are refused with the
    // blanks.
    if (a < 0 || b < 0 || a >= 5) {
        seam().MsgBox(QStringLiteral("The fees and/or schedule selections cannot be blank.  Please correct and try "
                                     "again."),
                      vbOKOnly);
        return false;
    }
    if (a == b) {
        seam().MsgBox(kNotTheSame, vbOKOnly);
        return false;
    }
    const QString sa = column("S", a);
    const QString sb = column("S", b);
    Statement s{QStringLiteral("UPDATE %1 SET %2 = %3, %3 = %2").arg(sessionTable(m), sb, sa) +
                tagFilter(platform::checkValue(chk) == 1)};
    Done done{QStringLiteral("User defined schedules have been switched")};
    done.lowerBeforeMessage = true;
    // Reload is requested once, inside the busy scope, before the statement runs.
    done.reload = Reload::OnceBusy;
    return Execute(s, done);
}

// ---- Frequencies.

bool frmSchedules::CalculateFrequencies()
{
    frmMain& m = main();
    m.RequestReload(2);
    // The percentage must be numeric; unlike the schedules tab, no conversion factor is offered.
    if (!dao::Variant(Text2->text()).isNumeric()) {
        seam().MsgBox(kPercentageBlank, vbOKOnly);
        return false;
    }
    // Typed text that differs from the chosen entry counts as no choice.
    const int source = comboPosition(Combo3);
    const int destination = comboPosition(Combo4);
    if (source < 0 || destination < 0) {
        seam().MsgBox(kBothSelected, vbOKOnly);
        return false;
    }
    if (Combo4->currentText() == kAllFrequenciesEntry) {
        seam().MsgBox(kOnlyClearTakesAllFrequencies, vbOKOnly);
        return false;
    }
    // For example, "25" gives 1.25; frequencies keep two decimals.
    const double factor = (dao::Variant(Text2->text()).toDouble() + 100) / 100;
    Statement s{QStringLiteral("UPDATE %1 SET %2 = format((%3) * %4,'#0.00')")
                    .arg(sessionTable(m), column("Freq", destination), column("Freq", source), db::sqlNumber(factor)) +
                tagFilter(platform::checkValue(Check1) == 1)};
    return Execute(s, {QStringLiteral("User defined frequencies have been changed"), true});
}

bool frmSchedules::ClearFrequencies()
{
    frmMain& m = main();
    // Combo4 holds the five frequency names then All, so position 5 zeroes all five columns.
    const int destination = comboPosition(Combo4);
    if (destination < 0) {
        seam().MsgBox(QStringLiteral("The frequency selection cannot be blank.  Please correct and try again."),
                      vbOKOnly);
        return false;
    }
    const QString set = destination == kAllSchedules
                            ? QStringLiteral("Freq1 = 0, Freq2 = 0, Freq3 = 0, Freq4 = 0, Freq5 = 0")
                            : column("Freq", destination) + QStringLiteral(" = 0");
    Statement s{QStringLiteral("UPDATE %1 SET %2").arg(sessionTable(m), set) +
                tagFilter(platform::checkValue(Check1) == 1)};
    Done done{QStringLiteral("User defined frequencies have been cleared"), true};
    done.reload = Reload::AfterStatement;
    return Execute(s, done);
}

bool frmSchedules::SwapFrequencies()
{
    frmMain& m = main();
    // The All entry is refused before positions are read.
    if (Combo4->currentText() == kAllFrequenciesEntry) {
        seam().MsgBox(kOnlyClearTakesAllFrequencies, vbOKOnly);
        return false;
    }
    const int a = comboPosition(Combo3);
    const int b = comboPosition(Combo4);
    if (a < 0 || b < 0) {
        seam().MsgBox(QStringLiteral("The frequency and/or schedule selections cannot be blank.  Please correct and "
                                     "try again."),
                      vbOKOnly);
        return false;
    }
    if (a == b) {
        seam().MsgBox(kNotTheSame, vbOKOnly);
        return false;
    }
    const QString fa = column("Freq", a);
    const QString fb = column("Freq", b);
    Statement s{QStringLiteral("UPDATE %1 SET %2 = %3, %3 = %2").arg(sessionTable(m), fb, fa) +
                tagFilter(platform::checkValue(Check1) == 1)};
    Done done{QStringLiteral("User defined frequencies have been switched"), true};
    done.reload = Reload::OnceBusy;
    return Execute(s, done);
}

bool frmSchedules::CopyFrequencies()
{
    frmMain& m = main();
    m.RequestReload(2);
    if (Combo4->currentText() == kAllFrequenciesEntry) {
        seam().MsgBox(kOnlyClearTakesAllFrequencies, vbOKOnly);
        return false;
    }
    const int source = comboPosition(Combo3);
    const int destination = comboPosition(Combo4);
    if (source < 0 || destination < 0) {
        seam().MsgBox(QStringLiteral("The frequuencies and/or schedule selections cannot be blank..  Please correct "
                                     "and try again."),
                      vbOKOnly);
        return false;
    }
    // Copying a frequency onto itself is refused.
    if (source == destination) {
        seam().MsgBox(kNotTheSame, vbOKOnly);
        return false;
    }
    // The copied value is written with two decimals.
    Statement s{QStringLiteral("UPDATE %1 SET %2 = format(%3,'#0.00')")
                    .arg(sessionTable(m), column("Freq", destination), column("Freq", source)) +
                tagFilter(platform::checkValue(Check1) == 1)};
    return Execute(s, {QStringLiteral("User defined frequencies have been copied"), true});
}

KELVA_FORM_NAME(frmSchedules)
