#include "support/StartedProgram.h"

#include "app/frmSplash.h"
#include "main/frmPlimView.h"
#include "db/schema.h"
#include "platform/controls/numberfit.h"
#include "platform/controls/twips.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/controls.h"
#include "platform/seam/QtSeam.h"
#include "sessions/frmSLocation.h"
#include "support/ReadableTexts.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolTip>

// Every caption, label and column heading of a window shows whole at the window's designed size.
// With KELVA_SHOTS set, each case also leaves a picture of its window there.
namespace {

using testsupport::clippedTexts;
using testsupport::cutCells;
using testsupport::cutEntries;
using testsupport::cutTexts;

class ReadableTextsTest : public StartedProgram {
protected:
    void showAt(platform::Form& w, const QString& shot)
    {
        w.Show();
        QApplication::processEvents();
        testsupport::saveShot(&w, shot);
    }
};

TEST_F(ReadableTextsTest, AgreementWindowShowsItsTextsWholeAndTheFileLinesAsTheyAre)
{
    frmSplash& w = load<frmSplash>();
    showAt(w, QStringLiteral("agreement"));
    EXPECT_EQ(cutTexts(&w), QStringList());

    // The box holds the file's lines as the file breaks them: one paragraph a line, none run together.
    QFile file(folder.file(QStringLiteral("kvdis.txt")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"));
    ASSERT_GT(lines.size(), 3);
    const QTextDocument* doc = w.txt->document();
    for (int i = 0; i + 1 < lines.size(); ++i) {
        const QTextBlock block = doc->findBlockByNumber(i);
        EXPECT_EQ(block.text(), lines[i]) << i;
        EXPECT_EQ(block.layout()->lineCount(), 1) << "line " << i << " is broken again: " << qPrintable(lines[i]);
    }
    EXPECT_FALSE(w.txt->toPlainText().contains(QLatin1Char('\r')));
}

TEST_F(ReadableTextsTest, LocalityWindowShowsItsHeadingsAndLocalitiesWhole)
{
    g().MainDb = db();
    frmSLocation& w = load<frmSLocation>();
    showAt(w, QStringLiteral("locality"));
    EXPECT_EQ(cutTexts(&w), QStringList());
    // Every state, locality, county list and code shows whole: the county column takes the widest list of
    // the rows shown, never less than its designed width, whichever list the grid holds.
    for (const QString state : {"", "NEW JERSEY", "ALABAMA", "CALIFORNIA"}) {
        if (!state.isEmpty())
            platform::setListIndex(w.cmb, w.cmb->findText(state));
        ASSERT_GT(w.DBGrid1->model()->rowCount(), 0) << qPrintable(state);
        EXPECT_EQ(cutCells(w.DBGrid1), QStringList()) << qPrintable(state);
        EXPECT_GE(w.DBGrid1->Columns(frmSLocation::colCounty).Width(), frmSLocation::kCountyWidth);
    }
    // A state whose lists are short keeps the designed width; there, and for the lists of California, every
    // column is in sight without scrolling.
    platform::setListIndex(w.cmb, w.cmb->findText("ALABAMA"));
    EXPECT_EQ(w.DBGrid1->Columns(frmSLocation::colCounty).Width(), frmSLocation::kCountyWidth);
    for (const QString state : {"ALABAMA", "CALIFORNIA"}) {
        platform::setListIndex(w.cmb, w.cmb->findText(state));
        QApplication::processEvents();
        EXPECT_EQ(w.DBGrid1->horizontalScrollBar()->maximum(), 0) << qPrintable(state);
    }
    testsupport::saveShot(&w, QStringLiteral("locality-california"));
    platform::setListIndex(w.cmb, w.cmb->findText("NEW JERSEY"));
    QApplication::processEvents();
    testsupport::saveShot(&w, QStringLiteral("locality-newjersey"));
}

TEST_F(ReadableTextsTest, MainWindowShowsItsTextsWhole)
{
    frmMain& w = startMain();
    settleStarted();
    QApplication::processEvents();
    testsupport::saveShot(&w, QStringLiteral("main"));
    EXPECT_EQ(cutTexts(&w), QStringList());

    // Laid out again on a whole 1024 x 768 screen.
    w.resize(1024, 740);
    QApplication::processEvents();
    testsupport::saveShot(&w, QStringLiteral("main-1024"));
    EXPECT_EQ(cutTexts(&w), QStringList());
}

// The quick view at its designed size: its title fits the title bar and its texts show whole.
TEST_F(ReadableTextsTest, QuickViewShowsItsTitleAndTextsWhole)
{
    frmMain& w = startMain();
    settleStarted();
    w.show();
    seam.expectMsgBox(QStringLiteral("The main KELVA Morvex display will now be minimized.  To reopen it click on the "
                                     "active KELVA Morvex item on your task bar."),
                      vbOKOnly);
    w.Command2_Click();
    auto* view = platform::forms().loadedOrNull<frmPlimView>();
    ASSERT_NE(view, nullptr);
    QApplication::processEvents();
    testsupport::saveShot(view, QStringLiteral("quickview"));
    EXPECT_GE(view->width(), platform::titleBarWidth(view->Caption()));
    EXPECT_EQ(view->height(), platform::tw(1440));
    EXPECT_EQ(cutTexts(view), QStringList());
    EXPECT_EQ(clippedTexts(view), QStringList());
    EXPECT_EQ(cutEntries(view->plimlist), QStringList());
    // With the focus in the code box its "Locate Code" button shows: it and the "Code" caption both whole.
    view->Text1_GotFocus(0);
    ASSERT_TRUE(view->Command1->isVisibleTo(view));
    testsupport::saveShot(view, QStringLiteral("quickview-code"));
    EXPECT_EQ(cutTexts(view), QStringList());
    EXPECT_EQ(clippedTexts(view), QStringList());
    // The controls at the right keep their designed distance from the right edge.
    EXPECT_EQ(view->width() - view->Command3->geometry().right() - 1, platform::tw(3015 - 2910));
    EXPECT_EQ(view->width() - view->plimlist->geometry().right() - 1, platform::tw(3015 - 2925));
}

// Every box that shows an amount shows it whole, or as marks that say it does not fit with the whole amount
// as its tooltip; never a part of it, which would read as another amount.
TEST_F(ReadableTextsTest, WideAmountsShowWholeOrAsMarks)
{
    frmMain& w = startMain();
    settleStarted();
    w.showNormal();
    w.resize(792, 554);
    QApplication::processEvents();
    db().Execute("UPDATE DATA0001 SET Opps_Cap_Ind = 'YC' WHERE CODEMOD = '99213'");
    db().Execute("UPDATE SESSIONS SET PLIMCOL = 44 WHERE Session = 'Sample'");
    auto expectWholeOrMarks = [](QWidget* box) {
        EXPECT_EQ(testsupport::amountShownWrongly(box), QString()) << qPrintable(box->objectName());
    };
    for (const char* amount : {"123456789.125", "1000000.00"}) {
        SCOPED_TRACE(amount);
        const dao::Variant value(QString::fromLatin1(amount).toDouble());
        db().Execute("UPDATE DATA0001 SET S1 = ? WHERE CODEMOD = '99213'", {value});
        db().Execute("UPDATE SESSIONS SET CURCONVF = ? WHERE Session = 'Sample'", {value});
        dao::Database file = db();
        file.Execute("DELETE FROM DATAOPPSVIEW WHERE CODEMOD = '99213'");
        db::insertRow(file, "DATAOPPSVIEW",
                      {{"CODEMOD", "99213"},
                       {"CPT", "99213"},
                       {"MOD", ""},
                       {"NFTTOTAL", value},
                       {"FTTOTAL", value},
                       {"carrier", first.carrier},
                       {"locality", first.loc}});
        w.Data3.Refresh();
        w.Data3.Recordset().FindFirst("Session = 'Sample'");
        w.LoadSessionSettings();
        w.RefreshGrid();
        goToCode(w, "99213");
        QApplication::processEvents();
        testsupport::saveShot(&w, QStringLiteral("amounts-main-%1").arg(QLatin1String(amount)));
        ASSERT_TRUE(w.Text1(1)->text().startsWith(QStringLiteral("$") + QLatin1String(amount).left(7)));
        ASSERT_TRUE(w.lblData(19)->text().startsWith(QLatin1String(amount).left(7)));
        for (QWidget* box : std::initializer_list<QWidget*>{w.Text1(1), w.kelvacf, w.lblData(19), w.lblData(20)})
            expectWholeOrMarks(box);

        seam.expectMsgBox(QStringLiteral("The main KELVA Morvex display will now be minimized.  To reopen it click on "
                                         "the active KELVA Morvex item on your task bar."),
                          vbOKOnly);
        w.Command2_Click();
        auto* view = platform::forms().loadedOrNull<frmPlimView>();
        ASSERT_NE(view, nullptr);
        QApplication::processEvents();
        testsupport::saveShot(view, QStringLiteral("amounts-quickview-%1").arg(QLatin1String(amount)));
        EXPECT_EQ(view->Text1(1)->text(), w.Text1(1)->text());
        expectWholeOrMarks(view->Text1(1));
        platform::forms().Unload(*view);
        w.showNormal();
        QApplication::processEvents();
    }
}

// Every view at the smallest size the window keeps, at a common screen and at a wide one: every text whole,
// none under the edge of the frame that holds it or under another control.
class ViewSizeTest : public ReadableTextsTest, public ::testing::WithParamInterface<QSize> {};

TEST_P(ViewSizeTest, EveryViewShowsItsTextsWhole)
{
    frmMain& w = startMain();
    settleStarted();
    w.showNormal();
    w.resize(GetParam());
    QApplication::processEvents();
    const char* names[] = {"kelva", "opps", "dmepos", "lab", "jcodes", "asc", "drg"};
    for (int view = testsupport::Kelva; view <= testsupport::DrgCodes; ++view) {
        SCOPED_TRACE(names[view]);
        choose(view);
        QApplication::processEvents();
        testsupport::saveShot(&w, QStringLiteral("view-%1-%2x%3")
                                      .arg(QLatin1String(names[view]))
                                      .arg(GetParam().width())
                                      .arg(GetParam().height()));
        EXPECT_EQ(cutTexts(&w), QStringList());
        EXPECT_EQ(clippedTexts(&w), QStringList());
        // Every entry of the fee-kind list and of the state list shows whole once chosen, the state list in
        // the window's font.
        EXPECT_EQ(cutEntries(w.plimlist), QStringList());
        if (w.Combo3->isVisibleTo(&w)) {
            EXPECT_EQ(cutEntries(w.Combo3), QStringList());
            EXPECT_EQ(w.Combo3->font(), w.cmboCurrentView->font());
            EXPECT_EQ(w.Combo3->lineEdit()->font(), w.cmboCurrentView->font());
            EXPECT_EQ(w.Combo3->view()->font(), w.cmboCurrentView->view()->font());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ViewSizeTest, ::testing::Values(QSize(792, 554), QSize(1280, 984), QSize(1920, 1040)), [](const auto& info) {
        return QStringLiteral("W%1x%2").arg(info.param.width()).arg(info.param.height()).toStdString();
    });

}  // namespace
