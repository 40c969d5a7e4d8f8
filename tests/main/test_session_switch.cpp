#include "support/StartedProgram.h"

#include "support/MemoryShortage.h"

#include "db/feequery.h"
#include "db/schema.h"
#include "db/sessions.h"
#include "main/frmPlimView.h"
#include "platform/controls/BusyCursor.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/controls.h"
#include "reports/frmAnal.h"
#include "schedules/FamilyScheduleWindows.h"
#include "schedules/frmSchedules.h"
#include "export/zuzizavoz/FeeScheduleWizard.h"
#include "main/CurrentSessionWindow.h"
#include "sessions/frmDropSession.h"
#include "sessions/frmGridSet.h"
#include "sessions/frmKelva.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QMap>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <functional>

namespace {

using enum testsupport::View;

// The started program on the sample data with two sessions of different localities: "Sample" in Manhattan
// (current) and "Coast" in Los Angeles, the grid on 99213.
class SessionSwitchTest : public StartedProgram {
protected:
    void SetUp() override
    {
        StartedProgram::SetUp();
        first = withFirstSession();
        dao::Database d = db();
        d.Execute("UPDATE SESSIONS SET CURUSEADJ = -1");
        dao::Recordset la = d.OpenRecordset(
            "SELECT CARRIER, LOCCODE, WORK, PRACT, MALP FROM LOCATION WHERE STATE = 'CALIFORNIA' AND "
            "\"DESC\" = 'LOS ANGELES'");
        ASSERT_FALSE(la.EOF());
        laCarrier = la["CARRIER"].Value().toString();
        laLoc = la["LOCCODE"].Value().toString();
        db::NewSession coast;
        coast.name = "Coast";
        coast.number = 2;
        coast.values = {{"CURWORKGPCI", la["WORK"].Value()},
                        {"CURPRACGPCI", la["PRACT"].Value()},
                        {"CURMALPGPCI", la["MALP"].Value()},
                        {"GEOLOC", "CALIFORNIA - LOS ANGELES"},
                        {"CURUSEADJ", -1},
                        {"S2NAME", "Contract"}};
        la.Close();
        db::createSession(d, coast);
        d.Execute("UPDATE PARMS_CL SET SESCOUNT = 3");
        d.Execute("UPDATE DATA0002 SET S2 = 77.25 WHERE CODEMOD = '99213'");

        main = &start();
        ASSERT_FALSE(programEnded());
        goTo("99213");
        settleStarted();
    }

    void goTo(const QString& codemod) { goToCode(*main, codemod); }
    void choose(const QString& text)
    {
        const int i = main->Combo1->findText(text);
        ASSERT_GE(i, 0) << qPrintable(text);
        platform::setListIndex(main->Combo1, i);
    }
    double fee() { return main->Data1.Recordset().Fields(db::feecol::NPart).Value().toDouble(); }
    QString code() { return main->Data1.Recordset()["CODEMOD"].Value().toString(); }
    QString sessionRow() { return main->Data3.Recordset()["Session"].Value().toString(); }

    QString laCarrier, laLoc;
};

TEST_F(SessionSwitchTest, SwitchingChangesTheAmountsOfTheSameCodeAndTheCarrierAndLocality)
{
    const double manhattan = fee();
    EXPECT_EQ(main->mnuFileExport(0)->text(), "KELVA Session: Sample");

    choose("Coast");
    EXPECT_EQ(parms("CURSES").toString(), "Coast");
    EXPECT_EQ(sessionRow(), "Coast");
    EXPECT_EQ(g().CurSesName, "Coast");
    EXPECT_EQ(g().CurSesTab, "DATA0002");
    EXPECT_EQ(main->Combo1->currentText(), "Coast");
    EXPECT_EQ(main->mnuFileExport(0)->text(), "KELVA Session: Coast");
    EXPECT_EQ(parms("CARRIER").toString(), laCarrier);
    EXPECT_EQ(parms("Loc").toString(), laLoc);
    EXPECT_EQ(main->Data1.Recordset().source().contains("DATA0002"), true);
    goTo("99213");
    const double losAngeles = fee();
    EXPECT_GT(manhattan, 0);
    EXPECT_GT(losAngeles, 0);
    EXPECT_NE(losAngeles, manhattan);
    EXPECT_EQ(main->plimlist->itemText(7), "Contract");

    choose("Sample");
    EXPECT_EQ(parms("CURSES").toString(), "Sample");
    EXPECT_EQ(parms("CARRIER").toString(), first.carrier);
    EXPECT_EQ(parms("Loc").toString(), first.loc);
    goTo("99213");
    EXPECT_DOUBLE_EQ(fee(), manhattan);
    EXPECT_EQ(platform::busyCount(), 0);
    EXPECT_TRUE(seam.messages().isEmpty()) << qPrintable(seam.messages().join(" | "));
}

TEST_F(SessionSwitchTest, ASessionShowingASchedulePutsItsKindAndFeeOnThePanel)
{
    db().Execute("UPDATE SESSIONS SET PLIMCOL = 45 WHERE Session = 'Coast'");
    main->Data3.Refresh();
    main->Data3.Recordset().FindFirst("Session = 'Sample'");
    choose("Coast");
    EXPECT_EQ(main->plimlist->currentIndex(), 7);
    EXPECT_EQ(main->plimlist->currentText(), "Contract");
    EXPECT_EQ(main->Text1(1)->text(), frmPlimView::FeeText(main->Data1.Recordset().Fields(45).Value()));
    goTo("99213");
    EXPECT_EQ(main->Data1.Recordset().Fields(45).Value().toDouble(), 77.25);
}

TEST_F(SessionSwitchTest, ChoosingTheCurrentSessionQueriesNothingAndSetsTheLocalityAgain)
{
    auto& parmsRow = main->Data2.Recordset();
    parmsRow.Edit();
    parmsRow["CARRIER"] = dao::Variant("99999");
    parmsRow["Loc"] = dao::Variant("77");
    parmsRow.Update();
    main->mnuFileExport(0)->setText("Export Session");
    // A value changed behind the grid's back shows only after a re-query.
    const dao::Variant s1 = main->Data1.Recordset().Fields(db::feecol::S1).Value();
    db().Execute("UPDATE DATA0001 SET S1 = 4321 WHERE CODEMOD = '99213'");

    choose("Sample");
    EXPECT_EQ(main->mnuFileExport(0)->text(), "KELVA Session: Sample");
    EXPECT_EQ(parms("CARRIER").toString(), first.carrier);
    EXPECT_EQ(parms("Loc").toString(), first.loc);
    EXPECT_EQ(code(), "99213");
    EXPECT_EQ(main->Data1.Recordset().Fields(db::feecol::S1).Value(), s1) << "no re-query of the grid";
}

TEST_F(SessionSwitchTest, MakeNewSessionOpensItsWindowAndGoesBackToTheCurrentSession)
{
    choose("< - Make New Session - >");
    EXPECT_EQ(main->Combo1->currentText(), "Sample");
    EXPECT_EQ(parms("CURSES").toString(), "Sample");
    EXPECT_EQ(sessionRow(), "Sample");
    EXPECT_EQ(main->mnuFileExport(0)->text(), "KELVA Session: Sample");
    // The new-session window opens beside the main window.
    EXPECT_EQ(platform::forms().loaded().size(), 2u);
    EXPECT_NE(platform::forms().loadedByName("frmNewSession"), nullptr);
    EXPECT_EQ(platform::busyCount(), 0);
}

TEST_F(SessionSwitchTest, ANameWithoutARowReadsTheListAgainAndStaysOnTheCurrentSession)
{
    platform::addItem(main->Combo1, "Ghost");
    choose("Ghost");
    EXPECT_EQ(parms("CURSES").toString(), "Sample");
    EXPECT_EQ(sessionRow(), "Sample");
    EXPECT_EQ(main->Combo1->currentText(), "Sample");
    EXPECT_EQ(main->Combo1->findText("Ghost"), -1);
    EXPECT_GE(main->Combo1->findText("Coast"), 0);
    EXPECT_EQ(g().CurSesTab, "DATA0001");
    EXPECT_EQ(main->mnuFileExport(0)->text(), "KELVA Session: Sample");
    EXPECT_TRUE(seam.messages().isEmpty());
}

TEST_F(SessionSwitchTest, ASessionThatCannotBeShownIsReportedAndTheCurrentOneStays)
{
    db().Execute("DROP TABLE DATA0002");
    const double manhattan = fee();
    seam.answerMsgBox(vbOK);
    choose("Coast");
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_TRUE(seam.messages()[0].contains("DATA0002")) << qPrintable(seam.messages()[0]);
    EXPECT_FALSE(programEnded());
    EXPECT_EQ(parms("CURSES").toString(), "Sample");
    EXPECT_EQ(sessionRow(), "Sample");
    EXPECT_EQ(g().CurSesTab, "DATA0001");
    EXPECT_EQ(main->Combo1->currentText(), "Sample");
    goTo("99213");
    EXPECT_DOUBLE_EQ(fee(), manhattan);
    EXPECT_EQ(platform::busyCount(), 0);
}

// A pick in the session list with too little memory, met at each small allocation of the pick in turn (from the
// reading of the session rows again to the grid's re-query and the locality): the failure is told, the program
// goes on (never the unhandled error that ends it), and one session is current wholly, the one picked or the
// one that was, the list showing it and the cursor down.
TEST_F(SessionSwitchTest, APickWithTooLittleMemoryIsToldAndLeavesOneSessionCurrentWithoutEndingTheProgram)
{
    SKIP_WHERE_NO_ADDRESS_SPACE_LIMIT_HOLDS();
    const int coast = main->Combo1->findText("Coast");
    ASSERT_GE(coast, 0);
    const QString through = "Coast";
    const ShortageSweep sweep = sweepShortage(
        [&] {
            seam.declineEveryMsgBox();
            platform::setListIndex(main->Combo1, coast);
        },
        [&] {
            QStringList said;
            const QString stored = parms("CURSES").toString();
            const QStringList shown = {sessionRow(), g().CurSesName, main->Combo1->currentText()};
            said << (shown == QStringList{stored, stored, stored} ? stored : stored + " beside " + shown.join(", "));
            said << seam.messages();
            if (platform::busyCount() != 0)
                said << "cursor busy";
            return said.join(" | ");
        },
        through, rlim_t(64) << 20, 64 << 10);
    ASSERT_TRUE(sweep.through) << describe(sweep);
    // Told once by the step that failed, and once more by the lookup of the locality, where that failed too.
    const QRegularExpression told("^(Coast|Sample)( \\| Out of memory){1,2}$");
    bool stayed = false;
    for (auto it = sweep.rooms.cbegin(); it != sweep.rooms.cend(); ++it) {
        EXPECT_TRUE(it.key() == through || told.match(it.key()).hasMatch()) << describe(sweep);
        stayed = stayed || it.key().startsWith("Sample | Out of memory");
    }
    EXPECT_TRUE(stayed) << describe(sweep);
}

// The windows that stay open beside the main window and name the current session: where each is opened, its
// label and its list of the session's schedule names (the display settings show them as texts), and its run.
struct SessionWindow {
    const char* name;
    testsupport::View openedIn;
    QLabel* (*label)(platform::Form&);
    QString (*secondScheduleName)(platform::Form&);
    // Chooses S4 (or its name) as the run's target and runs, answering the completion message.
    std::function<void(platform::Form&, ScriptedSeam&)> run;
};

const QString kChanged = "User defined schedules have been changed";

SessionWindow familyManager(const char* name, testsupport::View view)
{
    return {name, view, [](platform::Form& f) { return static_cast<FamilyScheduleWindow&>(f).Label2; },
            [](platform::Form& f) { return static_cast<FamilyScheduleWindow&>(f).Combo2->itemText(1); },
            [](platform::Form& f, ScriptedSeam& seam) {
                auto& w = static_cast<FamilyScheduleWindow&>(f);
                ASSERT_EQ(w.Combo2->currentIndex(), 3) << "the chosen schedule stays chosen";
                platform::setListIndex(w.Combo1, 0);
                seam.expectMsgBox(kChanged, vbOKOnly);
                w.btn_Click(0);
            }};
}

const SessionWindow kSessionWindows[] = {
    {"frmSchedules", Kelva, [](platform::Form& f) { return static_cast<frmSchedules&>(f).Label2; },
     [](platform::Form& f) { return static_cast<frmSchedules&>(f).Combo2->itemText(1); },
     [](platform::Form& f, ScriptedSeam& seam) {
         auto& w = static_cast<frmSchedules&>(f);
         ASSERT_EQ(w.Combo2->currentIndex(), 3) << "the chosen schedule stays chosen";
         EXPECT_EQ(w.Combo1->itemText(8), "Total Adjusted Non-Facility RVU (CALIFORNIA - LOS ANGELES)");
         platform::setListIndex(w.Combo1, 10);
         seam.expectMsgBox("User defined schedules have been copied", vbOKOnly);
         w.btn_Click(0);
     }},
    familyManager("frmSchedulesDME", Dmepos),
    familyManager("frmSchedulesLAB", LabFees),
    familyManager("frmSchedulesJCD", JCodes),
    familyManager("frmSchedulesASC", AscCodes),
    familyManager("frmSchedulesDRG", DrgCodes),
    {"frmGridSet", Kelva, [](platform::Form& f) { return static_cast<frmGridSet&>(f).Label1; },
     [](platform::Form& f) { return static_cast<frmGridSet&>(f).SText(1)->text(); },
     [](platform::Form& f, ScriptedSeam&) {
         auto& w = static_cast<frmGridSet&>(f);
         platform::setText(w.SText(3), "Fourth");
         w.cmdApply_Click();
     }},
};

// A window left open while the session list makes another session current names that session, with that
// session's names of its schedules, and its run writes that session alone.
TEST_F(SessionSwitchTest, EveryOpenWindowNamingTheSessionFollowsTheSwitchAndWritesIt)
{
    const QString sampleNames = db().scalar(
                                        "SELECT S1NAME || S2NAME || S3NAME || S4NAME || S5NAME FROM SESSIONS "
                                        "WHERE Session = 'Sample'")
                                    .toString();
    for (const SessionWindow& c : kSessionWindows) {
        SCOPED_TRACE(c.name);
        db().Execute("UPDATE DATA0001 SET S4 = NULL");
        db().Execute("UPDATE DATA0002 SET S4 = NULL");
        StartedProgram::choose(c.openedIn);
        const bool manager = QString(c.name).startsWith("frmSchedules");
        main->Toolbar1_ButtonClick(main->Toolbar1Buttons(manager ? 6 : 1));
        platform::Form* w = platform::forms().loadedByName(c.name);
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(c.label(*w)->text(), "Sample");
        if (manager)
            platform::setListIndex(w->findChild<QComboBox*>("Combo2"), 3);

        StartedProgram::choose(Kelva);
        choose("Coast");
        ASSERT_EQ(g().CurSesTab, "DATA0002");
        EXPECT_EQ(c.label(*w)->text(), "Coast");
        EXPECT_EQ(c.secondScheduleName(*w), "Contract");
        c.run(*w, seam);
        seam.verifyNothingLeft();

        if (manager) {
            EXPECT_GT(db().scalar("SELECT COUNT(*) FROM DATA0002 WHERE S4 IS NOT NULL").toLongLong(), 0);
            EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM DATA0001 WHERE S4 IS NOT NULL").toLongLong(), 0);
        } else {
            EXPECT_EQ(db().scalar("SELECT S2NAME || S4NAME FROM SESSIONS WHERE Session = 'Coast'").toString(),
                      "ContractFourth");
        }
        EXPECT_EQ(db().scalar("SELECT S1NAME || S2NAME || S3NAME || S4NAME || S5NAME FROM SESSIONS "
                              "WHERE Session = 'Sample'")
                      .toString(),
                  sampleNames);
        closeOtherWindows();
        choose("Sample");
    }
}

// The utilization window left open names the session switched to, with its names of the schedules, and shows
// that session's codes under the schedule chosen before.
TEST_F(SessionSwitchTest, TheOpenAnalysisFollowsTheSwitch)
{
    db().Execute("UPDATE DATA0001 SET S2 = NULL");
    main->Toolbar1_ButtonClick(main->Toolbar1Buttons(7));
    auto* w = platform::forms().loadedOrNull<frmAnal>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Label1(50)->text(), "Sample");
    platform::setListIndex(w->Combo1(0), 1);
    EXPECT_EQ(w->Data1.Recordset().RecordCount(), 0);

    choose("Coast");
    EXPECT_EQ(w->Label1(50)->text(), "Coast");
    EXPECT_EQ(w->Combo1(0)->currentIndex(), 1);
    EXPECT_EQ(w->Combo1(0)->currentText(), "Contract (S2)");
    dao::Recordset& rs = w->Data1.Recordset();
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs["CPT"].Value().toString(), "99213");
    EXPECT_DOUBLE_EQ(rs["SES"].Value().toDouble(), 77.25);
    EXPECT_TRUE(seam.messages().isEmpty()) << qPrintable(seam.messages().join(" | "));
}

// ---- Every window beside the main window across a switch.

// The fee-file wizards name the schedules of the session switched to, keep the option chosen, and write that
// session's schedule.
TEST_F(SessionSwitchTest, TheFeeFileWizardsNameAndWriteTheSessionSwitchedTo)
{
    db().Execute("UPDATE SESSIONS SET S2NAME = 'Sample contract' WHERE Session = 'Sample'");
    db().Execute("UPDATE DATA0001 SET S2 = 12.5 WHERE CODEMOD = '99213'");
    QTemporaryDir out;
    for (const char* name : {"frmExportWLT", "frmExportELIG"}) {
        SCOPED_TRACE(name);
        auto* w = static_cast<FeeScheduleWizard*>(platform::forms().getByName(name));
        ASSERT_NE(w, nullptr);
        w->Show();
        ASSERT_EQ(w->Option1(1)->text(), "Sample contract");
        platform::setOptionValue(w->Option1(1), true);

        choose("Coast");
        EXPECT_EQ(w->Option1(1)->text(), "Contract");
        EXPECT_TRUE(w->Option1(1)->isChecked());
        if (QString(name) == "frmExportWLT") {
            seam.answerFileDialog(out.filePath("coast.txt"));
            seam.expectMsgBox("File exported successfully", vbOKOnly);
            w->Command1(1)->click();
            QFile file(out.filePath("coast.txt"));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray text = file.readAll();
            EXPECT_TRUE(text.contains("99213    7725     000\r\n")) << text.toStdString();
        }
        seam.verifyNothingLeft();
        closeOtherWindows();
        choose("Sample");
    }
}

// KELVA Settings left open shows the session switched to, drops what was typed for the other one, and its
// Apply writes the session now current, which the main window then shows whichever way it comes back to it.
TEST_F(SessionSwitchTest, KelvaSettingsFollowsTheSwitchAndItsApplyIsNotLost)
{
    const dao::Variant sampleCf = db().scalar("SELECT CURCONVF FROM SESSIONS WHERE Session = 'Sample'");
    const dao::Variant coastCf = db().scalar("SELECT CURCONVF FROM SESSIONS WHERE Session = 'Coast'");
    main->Toolbar1_ButtonClick(main->Toolbar1Buttons(2));
    auto* w = platform::forms().loadedOrNull<frmKelva>();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->dspSession->text(), "Sample");
    platform::setText(w->kelvacf, "99");  // typed for Sample and never applied

    choose("Coast");
    EXPECT_EQ(w->dspSession->text(), "Coast");
    EXPECT_EQ(w->Text1->text(), "CALIFORNIA - LOS ANGELES");
    EXPECT_EQ(w->kelvacf->text(), main->kelvacf->text());
    EXPECT_EQ(w->Text2(0)->text(), main->Text2(0)->text());
    platform::setText(w->kelvacf, "40");
    w->Command1_Click(1);
    EXPECT_FALSE(platform::forms().isLoaded<frmKelva>());
    EXPECT_EQ(db().scalar("SELECT CURCONVF FROM SESSIONS WHERE Session = 'Coast'").toDouble(), 40);
    EXPECT_EQ(db().scalar("SELECT CURCONVF FROM SESSIONS WHERE Session = 'Sample'"), sampleCf);
    EXPECT_NE(coastCf.toDouble(), 40);

    choose("Sample");
    EXPECT_EQ(g().BaseConvFactor, sampleCf.toDouble());
    choose("Coast");
    EXPECT_EQ(g().BaseConvFactor, 40);
    EXPECT_EQ(main->kelvacf->text(), "40");
    main->Toolbar1_ButtonClick(main->Toolbar1Buttons(2));
    w = platform::forms().loadedOrNull<frmKelva>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->kelvacf->text(), "40");
    w->Command1_Click(1);
    EXPECT_EQ(db().scalar("SELECT CURCONVF FROM SESSIONS WHERE Session = 'Coast'").toDouble(), 40);
    EXPECT_TRUE(seam.messages().isEmpty()) << qPrintable(seam.messages().join(" | "));
}

// A session row written past the main window's rows (another connection) is what the switch shows.
TEST_F(SessionSwitchTest, TheSwitchShowsTheSessionRowAsStored)
{
    db().Execute("UPDATE SESSIONS SET CURCONVF = 41.5 WHERE Session = 'Coast'");
    choose("Coast");
    EXPECT_EQ(g().BaseConvFactor, 41.5);
    EXPECT_EQ(main->kelvacf->text(), "41.5");
}

// Delete / Rename Session left open offers the sessions that are not current after the switch, and deletes
// the one chosen there.
TEST_F(SessionSwitchTest, DeleteRenameSessionFollowsTheSwitch)
{
    auto& w = platform::forms().get<frmDropSession>();
    w.Show();
    auto entries = [](QComboBox* box) {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    };
    ASSERT_EQ(entries(w.Combo1), QStringList{"Coast"});
    choose("Coast");
    EXPECT_EQ(entries(w.Combo1), QStringList{"Sample"});
    EXPECT_EQ(entries(w.Combo2), QStringList{"Sample"});
    EXPECT_EQ(w.Combo1->currentIndex(), -1);

    w.Command1_Click(1);
    platform::setListIndex(w.Combo1, 0);
    seam.answerMsgBox(vbOK);
    w.Command1_Click(2);
    dao::Database d = db();
    EXPECT_EQ(db::sessionNames(d), QStringList({"Default", "Coast"}));
    EXPECT_FALSE(db().hasTable("DATA0001"));
    EXPECT_EQ(parms("CURSES").toString(), "Coast");
    EXPECT_EQ(sessionRow(), "Coast");
    EXPECT_EQ(main->Combo1->findText("Sample"), -1);
}

// The texts a window shows: captions, labels, boxes, buttons and tabs (`shown`), and the entries of its lists.
struct WindowTexts {
    QStringList shown, entries;
};
WindowTexts textsOf(QWidget& window)
{
    WindowTexts out{{window.windowTitle()}, {}};
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (auto* l = qobject_cast<QLabel*>(w))
            out.shown << l->text();
        else if (auto* b = qobject_cast<QAbstractButton*>(w))
            out.shown << b->text();
        else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            if (!qobject_cast<QComboBox*>(e->parentWidget()))
                out.shown << e->text();
        } else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
            out.shown << p->toPlainText();
        else if (auto* t = qobject_cast<QTextEdit*>(w))
            out.shown << t->toPlainText();
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            out.shown << g->title();
        else if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                out.shown << tabs->tabText(i);
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            out.entries << c->currentText();
            for (int i = 0; i < c->count(); ++i)
                out.entries << c->itemText(i);
        } else if (auto* list = qobject_cast<QListWidget*>(w)) {
            for (int i = 0; i < list->count(); ++i)
                out.entries << list->item(i)->text();
        }
    }
    return out;
}

// Whether a window shows Sample's data: Sample's own names of its columns anywhere, its name shown as the session
// the window is about (a list of sessions may offer it among the others), or Sample's own values: its conversion
// factor and the amounts of its schedules.
bool showsSample(const WindowTexts& t)
{
    static const QRegularExpression name("\\bSample\\b");
    static const QRegularExpression values("36\\.1111|4,?321\\.09");
    const QString shown = t.shown.join('\n'), entries = t.entries.join('\n');
    return shown.contains("Smpl") || shown.contains(name) || entries.contains("Smpl") || shown.contains(values) ||
           entries.contains(values);
}

// Every window of the program, opened beside the main window on "Sample" (whose names of its columns, its
// conversion factor and its schedule amounts are all marked) in the view it is opened from, either follows the
// switch to "Coast" or is closed by it: none still shows Sample's data. Every window that is told of the switch
// changes with it, and one that named Sample names Coast afterwards.
TEST_F(SessionSwitchTest, NoWindowLeftOpenShowsTheSessionSwitchedFrom)
{
    db().Execute(
        "UPDATE SESSIONS SET S1NAME = 'Smpl S1', S2NAME = 'Smpl S2', S3NAME = 'Smpl S3', S4NAME = "
        "'Smpl S4', S5NAME = 'Smpl S5', F1NAME = 'Smpl F1', F2NAME = 'Smpl F2', F3NAME = 'Smpl F3', "
        "F4NAME = 'Smpl F4', F5NAME = 'Smpl F5', OPTName = 'Smpl user', CURCONVF = 36.1111 WHERE Session = "
        "'Sample'");
    db().Execute("UPDATE DATA0001 SET S1 = 4321.09, S2 = 4321.09, S3 = 4321.09, S4 = 4321.09, S5 = 4321.09");
    main->Data3.Recordset().Reread();
    main->LoadSessionSettings();
    seam.declineEveryMsgBox();
    auto viewOf = [](const QString& name) {
        for (const SessionWindow& w : kSessionWindows)
            if (name == QLatin1String(w.name))
                return w.openedIn;
        return Kelva;
    };

    const QStringList names = platform::FormRegistry::names();
    ASSERT_GT(names.size(), 40);
    for (const QString& name : names) {
        if (name == "frmMain")
            continue;
        SCOPED_TRACE(name.toStdString());
        closeOtherWindows();
        StartedProgram::choose(Kelva);
        choose("Sample");
        main->ViewAllRecs();
        goTo("99213");
        StartedProgram::choose(viewOf(name));
        QPointer<platform::Form> w;
        try {
            w = platform::forms().getByName(name);
            if (w && w->isLoaded())
                w->Show();
        } catch (const ScriptedSeam::ScriptFailure& f) {
            ADD_FAILURE() << qPrintable(name) << " asked what the test did not answer: " << qPrintable(f.what);
            continue;
        }
        if (!w || !w->isLoaded() || programEnded()) {
            ADD_FAILURE() << qPrintable(name) << " could not be shown beside the main window";
            resetProgramEnded();
            continue;
        }
        const WindowTexts before = textsOf(*w);
        StartedProgram::choose(Kelva);
        choose("Coast");
        if (!w || !w->isLoaded())
            continue;
        const WindowTexts after = textsOf(*w);
        const QString texts = (after.shown + after.entries).join('\n');
        EXPECT_FALSE(showsSample(after)) << qPrintable(name) << ":\n" << qPrintable(texts);
        if (dynamic_cast<CurrentSessionWindow*>(w.data())) {
            EXPECT_NE(before.shown + before.entries, after.shown + after.entries)
                << qPrintable(name) << " shows the same before and after the switch";
            if (showsSample(before)) {
                EXPECT_TRUE(texts.contains("Coast") || texts.contains("Contract")) << qPrintable(name) << ":\n"
                                                                                   << qPrintable(texts);
            }
        }
    }
    closeOtherWindows();
}

struct LocalityCase {
    const char* name;
    const char* geoloc;
    double workDelta;  // added to the session's work GPCI
    bool found;
};

class LocalityLookupTest : public SessionSwitchTest, public ::testing::WithParamInterface<LocalityCase> {};

TEST_P(LocalityLookupTest, TheSessionsOwnLocalityOrNone)
{
    const LocalityCase& c = GetParam();
    db().Execute("UPDATE SESSIONS SET GEOLOC = ?, CURWORKGPCI = CURWORKGPCI + ? WHERE Session = 'Coast'",
                 {QString::fromUtf8(c.geoloc), c.workDelta});
    main->Data3.Refresh();
    main->Data3.Recordset().FindFirst("Session = 'Sample'");
    choose("Coast");
    if (c.found) {
        EXPECT_EQ(parms("CARRIER").toString(), laCarrier);
        EXPECT_EQ(parms("Loc").toString(), laLoc);
    } else {
        EXPECT_TRUE(parms("CARRIER").isNull());
        EXPECT_TRUE(parms("Loc").isNull());
    }
}

INSTANTIATE_TEST_SUITE_P(Localities, LocalityLookupTest,
                         ::testing::Values(LocalityCase{"StateAndDescription", "CALIFORNIA - LOS ANGELES", 0, true},
                                           LocalityCase{"DescriptionWithoutDash", "LOS ANGELES", 0, true},
                                           LocalityCase{"WithinThreeDecimals", "CALIFORNIA - LOS ANGELES", 0.0002,
                                                        true},
                                           LocalityCase{"GpciTypedByHand", "CALIFORNIA - LOS ANGELES", 0.01, false},
                                           LocalityCase{"QuoteInDescription", "CALIFORNIA - LOS \"ANGELES", 0, false},
                                           LocalityCase{"NoLocality", "", 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SessionSwitchTest, SwitchingWhileTaggedCodesAreShownShowsTheNewSessionsTaggedCodes)
{
    db().Execute("UPDATE DATA0002 SET Tag = '+' WHERE CODEMOD IN ('71010', '99213')");
    db().Execute("UPDATE DATA0001 SET Tag = '+' WHERE CODEMOD = '99214'");
    main->ViewTagRecs();
    main->setViewTaggedCaption("View All");
    ASSERT_EQ(main->Data1.Recordset().RecordCount(), 1);
    choose("Coast");
    EXPECT_EQ(main->Data1.Recordset().RecordCount(), 2);
    EXPECT_EQ(main->plimscroll->Max(), 1);
}

}  // namespace

namespace {

// One way the clerk reaches the code box: what happens after the start, up to the code entered.
class CodeBoxStateTest;
struct CodeBoxState {
    const char* name;
    void (CodeBoxStateTest::*reach)();
    bool boxHasFocus;  // the box has the focus when the state is reached: the clerk types at once
};

// The program as a real start leaves it: the main window shown and active, the focus where the start put it.
// The clerk enters a code the way it is done at the desk, keys and clicks going to the focused control.
class CodeBoxStateTest : public SessionSwitchTest, public ::testing::WithParamInterface<CodeBoxState> {
public:
    void SetUp() override
    {
        SessionSwitchTest::SetUp();
        main->activateWindow();
        settle();
        ASSERT_TRUE(main->isActiveWindow());
    }
    void click(QWidget* w)
    {
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
        settle();
    }
    void typeAtFocus(const QString& keys)
    {
        for (QChar c : keys)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        settle();
    }
    void pressAtFocus(Qt::Key key)
    {
        QTest::keyClick(QApplication::focusWidget(), key);
        settle();
    }
    // Clicks the code box, types the code and presses Enter; the grid and the box end on it.
    void enterCode(const QString& code, bool clickFirst = true)
    {
        if (clickFirst)
            click(main->Text1(0));
        ASSERT_EQ(QApplication::focusWidget(), main->Text1(0));
        typeAtFocus(code);
        EXPECT_EQ(main->Text1(0)->text(), code + " ");
        pressAtFocus(Qt::Key_Return);
        EXPECT_EQ(this->code(), code);
        EXPECT_EQ(main->Text1(0)->text(), code + " ");
    }
    // In the session list, the way a clerk picks the other session with the keys.
    void switchTo(const QString& session)
    {
        click(main->Combo1);
        const int from = main->Combo1->currentIndex(), to = main->Combo1->findText(session);
        for (int i = from; i != to; i += to > from ? 1 : -1)
            pressAtFocus(to > from ? Qt::Key_Down : Qt::Key_Up);
        pressAtFocus(Qt::Key_Return);
        ASSERT_EQ(sessionRow(), session);
    }

    // The window manager gives the activation back to the main window once the window above it closes.
    void backToTheMainWindow()
    {
        main->activateWindow();
        settle();
    }

    void startedOnly() {}

    void afterTheFirstSwitch() { switchTo("Coast"); }

    void afterALaterSwitch()
    {
        switchTo("Coast");
        enterCode("99214");
        switchTo("Sample");
    }

    void afterAnApply()
    {
        enterCode("99215");
        click(main->Text1(0));
        click(main->Toolbar1->widgetForAction(main->Toolbar1Buttons(2)));
        auto* w = platform::forms().loadedOrNull<frmKelva>();
        ASSERT_NE(w, nullptr);
        click(w->Command1(1));
        ASSERT_FALSE(platform::forms().isLoaded<frmKelva>());
        backToTheMainWindow();
    }

    void afterAWindowBesideCloses()
    {
        click(main->Toolbar1->widgetForAction(main->Toolbar1Buttons(1)));
        auto* w = platform::forms().loadedOrNull<frmGridSet>();
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->isVisible());
        click(w->cmdCancel);
        ASSERT_FALSE(platform::forms().isLoaded<frmGridSet>());
        backToTheMainWindow();
    }
};

TEST_P(CodeBoxStateTest, TheCodeEnteredLands)
{
    (this->*GetParam().reach)();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(main->isActiveWindow());
    enterCode("99212", !GetParam().boxHasFocus);
    // The next code entered the same way lands too.
    enterCode("71010");
    EXPECT_TRUE(seam.messages().isEmpty()) << qPrintable(seam.messages().join(" | "));
}

INSTANTIATE_TEST_SUITE_P(
    States, CodeBoxStateTest,
    ::testing::Values(CodeBoxState{"JustStarted", &CodeBoxStateTest::startedOnly, false},
                      CodeBoxState{"AfterTheFirstSwitch", &CodeBoxStateTest::afterTheFirstSwitch, false},
                      CodeBoxState{"AfterALaterSwitch", &CodeBoxStateTest::afterALaterSwitch, false},
                      CodeBoxState{"AfterAnApply", &CodeBoxStateTest::afterAnApply, true},
                      CodeBoxState{"AfterAWindowBesideCloses", &CodeBoxStateTest::afterAWindowBesideCloses, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A window that closes, on its own unload, the window it opened (loaded after it).
class FollowedWindow : public platform::Form, public CurrentSessionWindow {
public:
    void Session_Change() override { ++told; }
    int told = 0;
};
class OpeningWindow : public platform::Form, public ClosedBySessionSwitch {
public:
    void Form_Unload(int&) override { platform::forms().unloadIfLoaded<FollowedWindow>(); }
};

TEST_F(SessionSwitchTest, AWindowClosedByAnEarlierOnesUnloadIsNotTold)
{
    load<OpeningWindow>();
    // Unloaded windows are deleted once the event loop runs again: the switch still holds both.
    QPointer<FollowedWindow> followed = &load<FollowedWindow>();
    choose("Coast");
    EXPECT_FALSE(platform::forms().isLoaded<OpeningWindow>());
    EXPECT_FALSE(platform::forms().isLoaded<FollowedWindow>());
    ASSERT_TRUE(followed);
    EXPECT_EQ(followed->told, 0);
    EXPECT_EQ(sessionRow(), "Coast");
}

}  // namespace

namespace {

// The fee box after every kind of switch: the fee of the row now current in the session now current, empty
// where the list shown has no row.
TEST_F(SessionSwitchTest, TheFeeBoxFollowsEverySwitchOrIsEmptyWithoutARow)
{
    db().Execute("UPDATE DATA0001 SET TAG = '+' WHERE CODEMOD = '99213'");
    db().Execute("UPDATE DATA0002 SET TAG = NULL");
    main->Data1.Refresh();
    goTo("99213");
    auto feeOfRow = [this] {
        if (!main->Data1.hasCurrentRecord())
            return QString();
        return frmPlimView::FeeText(main->Data1.Recordset().Fields(main->FeeKindColumn()).Value());
    };
    auto tagged = [this] { main->Toolbar1Buttons(3)->trigger(); };

    tagged();  // "View Tagged": the Manhattan session's one tagged code
    ASSERT_EQ(main->ViewTaggedCaption(), "View All");
    ASSERT_TRUE(main->Data1.hasCurrentRecord());
    const QString manhattan = main->Text1(1)->text();
    EXPECT_EQ(manhattan, feeOfRow());
    EXPECT_NE(manhattan, "$");

    // Los Angeles has no tagged code: no row, no fee.
    seam.expectMsgBox("There are no tagged codes.", vbOKOnly);
    choose("Coast");
    ASSERT_EQ(g().CurSesTab, "DATA0002");
    EXPECT_FALSE(main->Data1.hasCurrentRecord());
    EXPECT_EQ(main->Text1(1)->text(), "");

    // Back to all codes of Los Angeles, through every view and back, back to Manhattan.
    main->Toolbar1Buttons(3)->trigger();
    EXPECT_EQ(main->Text1(1)->text(), feeOfRow());
    for (const views::ViewRow& view : views::kViews) {
        SCOPED_TRACE(view.caption);
        StartedProgram::choose(int(&view - views::kViews.data()));
        if (view.feeField) {
            platform::DataControl& data = main->*view.data;
            EXPECT_EQ(main->Text1(1)->text(), data.hasCurrentRecord()
                                                  ? frmPlimView::FeeText(data.Recordset()[view.feeField].Value())
                                                  : QString());
        } else {
            EXPECT_EQ(main->Text1(1)->text(), feeOfRow());
        }
    }
    StartedProgram::choose(Kelva);
    choose("Sample");
    EXPECT_EQ(main->Text1(1)->text(), feeOfRow());
    EXPECT_EQ(seam.messages().size(), 1) << qPrintable(seam.messages().join(" | "));
}

}  // namespace
