/*
 * Lays out and runs the Find a Code window of one family. The constructor places the controls in
 * twips from the family's row and puts the replace controls out of sight to the right. Find and
 * Previous first add a new text to the history table SHIST and reload the list. They then rebuild
 * the mode string from the options and hand it, with the text and the exclusion, to the family's
 * find engine. Editing the text or changing an option resets the engine, so the next call starts a
 * fresh search.
 */
#include "search/SearchWindows.h"

#include "app/globals.h"
#include "main/frmMain.h"
#include "main/frmPlimView.h"
#include "platform/controls/BusyCursor.h"
#include "platform/controls/colours.h"
#include "platform/controls/twips.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/controls.h"
#include "platform/seam/Seam.h"
#include "platform/forms/guarded.h"

#include <QKeyEvent>

KELVA_FORM_NAME(frmSearch)
KELVA_FORM_NAME(frmSearchDME)
KELVA_FORM_NAME(frmSearchLAB)
KELVA_FORM_NAME(frmSearchJCD)
KELVA_FORM_NAME(frmSearchASC)
KELVA_FORM_NAME(frmSearchDRG)

using platform::newControl;
using platform::SetBusyCursor;

namespace {

// Check1 takes this colour while unticked, and the button-text colour while ticked.
constexpr qint32 kAppWorkspace = qint32(0x8000000Cu);
constexpr int kClientHeight = 3195;
const QString kNoReplace = QStringLiteral("NO REPLACE");

}  // namespace

SearchWindow::SearchWindow(const SearchFamily& family) : family_(family)
{
    // Every width in the window derives from the family's width: the list, the exclusion box, the
    // three buttons and Frame2.
    const int width = family.clientWidthTwips;
    setObjectName(QString::fromLatin1(family.window));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    platform::useDesignFont(this);
    setFixedSize(platform::tw(width), platform::tw(kClientHeight));
    setCaption(QStringLiteral("KELVA Morvex Find a Code"));

    lbl.add(0, newControl<QLabel>(this, QString::fromLatin1(family.labelName), 120, 120, 3000, 255,
                                  QStringLiteral("Enter Keyword or Code:")));
    Combo1 = newControl<QComboBox>(this, "Combo1", 120, 390, width - 240, 315);
    platform::makeDropDown(Combo1);
    Check1 = newControl<QCheckBox>(this, "Check1", 120, 840, 1335, 285, QStringLiteral("And Exclude:"));
    Text2 = newControl<QLineEdit>(this, "Text2", 1500, 810, width - 1620, 315);

    // The buttons are three equal ones with four 120-twip margins and gaps. At width 5235 each is
    // (5235-480)/3 = 1585 wide, at lefts 120, 1825 and 3530, ending 120 twips short of the right
    // edge.
    const int buttonWidth = (width - 480) / 3;
    // The slots 0, 4 and 3 are the indices btn_Click dispatches on; slots 1 and 2 belong to the
    // hidden buttons.
    const std::pair<int, const char*> row[] = {{0, "Find"}, {4, "&Previous"}, {3, "&Close"}};
    for (int k = 0; k < 3; ++k)
        btn.add(row[k].first,
                newControl<QPushButton>(this, QStringLiteral("btn_%1").arg(row[k].first), 120 + k * (buttonWidth + 120),
                                        1290, buttonWidth, 375, QString::fromLatin1(row[k].second)));

    Frame1 = newControl<QGroupBox>(this, "Frame1", 120, 1830, 1575, 1245, QStringLiteral("Options"));
    Option1.add(0, newControl<QRadioButton>(Frame1, "Option1_0", 150, 330, 1335, 285, QStringLiteral("From Top")));
    Option1.add(1, newControl<QRadioButton>(Frame1, "Option1_1", 150, 720, 1335, 285, QStringLiteral("From Current")));
    Frame2 =
        newControl<QGroupBox>(this, "Frame2", 1815, 1830, width - 1935, 1245, QStringLiteral("Fields to be searched"));
    for (int i = 0; i < 3; ++i)
        Option2.add(
            i, newControl<QRadioButton>(Frame2, QStringLiteral("Option2_%1").arg(i), 150, 270 + i * 315, width - 2175,
                                        285, QString::fromLatin1(family.option2[std::size_t(i)])));

    // Never shown: they lie to the right of the client area and stay hidden.
    const int off = width + 240;
    cmb = newControl<QComboBox>(this, "cmb", off, 120, 1500, 315);
    const char* chkCaptions[] = {"&Match Case", "Match &Whole Field", "&Only search the current column"};
    for (int i = 0; i < 3; ++i)
        chk.add(i, newControl<QCheckBox>(this, QStringLiteral("chk_%1").arg(i), off, 480 + i * 330, 2400, 285,
                                         QString::fromLatin1(chkCaptions[i])));
    for (int i = 0; i < 2; ++i)
        txt.add(i, newControl<QLineEdit>(this, QStringLiteral("txt_%1").arg(i), off, 1500 + i * 360, 1500, 315));
    // Only the families with hasReplaceLabels get lbl(1) and lbl(2), which is why Form_Activate
    // checks lbl.contains(1).
    if (family.hasReplaceLabels) {
        lbl.add(1, newControl<QLabel>(this, "lbl_1", off, 2250, 1000, 255, QStringLiteral("Replace:")));
        lbl.add(2, newControl<QLabel>(this, "lbl_2", off, 2550, 1000, 255, QStringLiteral("Direction:")));
    }
    btn.add(1, newControl<QPushButton>(this, "btn_1", off, 2850, 1200, 375, QStringLiteral("&Replace")));
    btn.add(2, newControl<QPushButton>(this, "btn_2", off + 1320, 2850, 1200, 375, QStringLiteral("&Tag All")));
    for (QWidget* w : std::initializer_list<QWidget*>{cmb, chk(0), chk(1), chk(2), txt(0), txt(1), btn(1), btn(2)})
        w->hide();
    // lbl(0), the search caption, is the only label left visible.
    for (auto [i, l] : lbl)
        if (i > 0)
            l->hide();

    // Wiring comes last, since it connects to every control made above.
    wire();
}

void SearchWindow::wire()
{
    platform::onChange(Combo1, [this] { Combo1_Change(); });
    platform::onClick(Combo1, [this] { Combo1_Click(); });
    platform::onKeyPress(Combo1, [this](int& KeyAscii) { Combo1_KeyPress(KeyAscii); });
    platform::onClick(Check1, [this] { Check1_Click(); });
    platform::onClick(btn, [this](int Index) { btn_Click(Index); });
    // Enter presses the button that has the focus, as it did on the old platform.
    for (int i : {0, 4, 3})
        platform::onKeyPress(btn(i), [this, i](int& KeyAscii) {
            // Setting KeyAscii to 0 consumes the Enter before the click, so the key itself goes no
            // further.
            if (KeyAscii == 13) {
                KeyAscii = 0;
                btn(i)->click();
            }
        });
    platform::onClick(cmb, [this] { cmb_Click(); });
    for (auto [i, c] : chk)
        platform::onClick(c, [this, i = i] { chk_Click(i); });
    for (auto [i, t] : txt)
        platform::onChange(t, [this, i = i] { txt_Change(i); });
}

platform::DBGrid* SearchWindow::familyGrid() const
{
    // The grid is found through the family's engine: the engine gives a view, and that view's row
    // holds a pointer to the grid member of the main window.
    return forms().get<frmMain>().*views::row(views::viewOf(family_.engine)).grid;
}

void SearchWindow::ResetEngine()
{
    search::ResetFindCode(family_.engine);
}

void SearchWindow::Form_Load()
{
    // Opening a search unloads the plim view window and clears its active flag.
    forms().unloadIfLoaded<frmPlimView>();
    g().PlimViewActive = 0;
    Data1.setDatabase(g().MainDb);
    Data1.setRecordSource(QStringLiteral("SHIST"));

    platform::clearList(cmb);
    const char* directions[] = {"All", "Next", "Previous"};
    for (int i = 0; i < 3; ++i)
        platform::addItem(cmb, QString::fromLatin1(directions[i]), i);
    platform::setListIndex(cmb, 0);

    // The starting state: a new search from the top, the caption Find, Previous disabled until a
    // Find succeeds, and no exclusion.
    ResetEngine();
    platform::setOptionValue(Option1(0), true);
    btn(0)->setText(QStringLiteral("Find"));
    btn(4)->setEnabled(false);
    platform::setOptionValue(Option2(0), true);
    Text2->setEnabled(false);
    platform::setForeColor(Check1, kAppWorkspace);
    LoadSearchHistory();
    // A nonzero value makes Form_Activate do its setup once, on the first activation after a load.
    intFirstActivate = -1;
}

void SearchWindow::Form_Activate()
{
    if (!intFirstActivate)
        return;
    intFirstActivate = 0;
    BuildSearchMode();
    // The replace controls are hidden only when txt(1) holds the NO REPLACE marker.
    if (txt(1)->text() == kNoReplace) {
        setCaption(QStringLiteral("KELVA Morvex Find a Code"));
        txt(1)->hide();
        if (lbl.contains(1))
            lbl(1)->hide();
        btn(1)->hide();
    }
    platform::resumeNext([this] { platform::SetFocus(Combo1); });
}

void SearchWindow::BuildSearchMode()
{
    strModePrefix.clear();
    // The mode is built from the match-case flag, the whole-field flag, the fields choice and the
    // direction. With both boxes unticked, code only and direction Next, it is "0011", and
    // CallEngine sends "00110".
    strModePrefix += platform::checkValue(chk(0)) == 1 ? QLatin1Char('1') : QLatin1Char('0');
    strModePrefix += platform::checkValue(chk(1)) == 1 ? QLatin1Char('1') : QLatin1Char('0');
    // Tag All is disabled on every rebuild.
    btn(2)->setEnabled(false);
    const QChar fields = Option2(1)->isChecked()   ? QLatin1Char('1')
                         : Option2(2)->isChecked() ? QLatin1Char('2')
                                                   : QLatin1Char('*');
    strModePrefix += fields;
    const int column = fields == QLatin1Char('1')   ? family_.codeColumn
                       : fields == QLatin1Char('2') ? family_.descColumn
                                                    : -1;
    // A column of -1 leaves the grid's current column unchanged.
    if (column >= 0)
        platform::resumeNext([&] { familyGrid()->setCol(column); });
    // From Top forces direction 0 for this one build. intNewSearch is then cleared, so later
    // builds read the direction from cmb.
    if (Option1(0)->isChecked())
        intNewSearch = -1;
    if (intNewSearch) {
        strModePrefix += QLatin1Char('0');
        intNewSearch = 0;
    } else {
        // With no entry chosen in cmb, the direction is 0.
        const int i = platform::listIndex(cmb);
        strModePrefix += QString::number(i < 0 ? 0 : platform::itemData(cmb, i));
    }
    // The engine is reset after every rebuild, so the next call runs with the new mode.
    ResetEngine();
}

void SearchWindow::LoadSearchHistory()
{
    QStringList entries;
    try {
        // Rows in the order they were added, newest first.
        dao::Recordset rs = Data1.Database().OpenRecordset(QStringLiteral("SELECT HISTTEXT FROM SHIST ORDER BY rowid"));
        if (!rs.EOF()) {
            // Walking from the last row back to the first reverses the rowid order, so the latest
            // insert becomes item 0.
            rs.MoveLast();
            while (!rs.BOF()) {
                entries << rs["HISTTEXT"].Value().toString();
                rs.MovePrevious();
            }
        }
        rs.Close();
    } catch (...) {
        // After an error the list is still filled, with the rows read before the failure, possibly
        // none.
        const dao::Error e = dao::trapped();
        seam().MsgBox(e.description, vbOKOnly);
    }
    // The typed text stays; writing back the text the box holds raises nothing.
    const QString typed = Combo1->currentText();
    platform::fillList(Combo1, entries);
    const QSignalBlocker block(Combo1);
    // No entry is chosen, so item 0 cannot replace the text put back after.
    Combo1->setCurrentIndex(-1);
    Combo1->setEditText(typed);
}

bool SearchWindow::RememberText()
{
    try {
        const QString text = Combo1->currentText();
        const QString newest = Combo1->count() > 0 ? Combo1->itemText(0) : QString();
        // Only a match with item 0 is skipped. A text equal to an older entry is inserted again
        // and becomes the newest. With an empty history an empty text equals the empty newest and
        // returns here without the blank message.
        if (text == newest)
            return true;
        if (text.isEmpty()) {
            // The cursor is cleared before the message, since PreviousPressed shows the busy
            // cursor while this runs.
            SetBusyCursor(0);
            seam().MsgBox(QStringLiteral("Search field can not be blank"), vbOKOnly);
            return false;
        }
        Data1.Database().Execute(QStringLiteral("INSERT INTO SHIST (HISTTEXT) VALUES (?)"), {text});
    } catch (...) {
        const dao::Error e = dao::trapped();
        // The search still runs; the history simply lacks the text.
        seam().MsgBox(e.description, vbOKOnly);
        return true;
    }
    // Reloading puts the new text at item 0, so pressing again with the same text inserts nothing.
    LoadSearchHistory();
    return true;
}

void SearchWindow::CallEngine()
{
    // The engine gets the text, the mode with a final '0', -1 when the exclusion box is enabled,
    // -1 when the exclusion text is empty, and the exclusion text itself.
    search::FindCode(family_.engine, Combo1->currentText(), strModePrefix + QLatin1Char('0'),
                     Text2->isEnabled() ? -1 : 0, Text2->text().isEmpty() ? -1 : 0, Text2->text());
}

void SearchWindow::btn_Click(int Index)
{
    // The text is stored on every press, Close included.
    g().PendingSearchText = Combo1->currentText();
    switch (Index) {
    case 0:
        FindPressed();
        break;
    case 4:
        PreviousPressed();
        break;
    case 3:
        ClosePressed();
        break;
    default:
        break;
    }
}

void SearchWindow::FindPressed()
{
    if (!RememberText())
        return;
    // Find searches Next (1). While From Top is checked, BuildSearchMode still uses 0 for this
    // press.
    platform::setListIndex(cmb, 1);
    BuildSearchMode();
    CallEngine();
    // A switch to another table has unloaded the window.
    if (!isLoaded() || isUnloading())
        return;
    // After a Find the window switches to From Current, so Find Next and Previous continue from
    // the grid's position.
    platform::setOptionValue(Option1(1), true);
    btn(0)->setText(QStringLiteral("Find Next"));
    btn(4)->setEnabled(true);
}

void SearchWindow::PreviousPressed()
{
    // The busy cursor stays up while the history is written and is cleared just before the engine
    // call.
    SetBusyCursor(11);
    if (!RememberText())
        return;
    platform::setListIndex(cmb, 2);
    BuildSearchMode();
    SetBusyCursor(0);
    CallEngine();
}

void SearchWindow::ClosePressed()
{
    // The busy cursor lasts until the window has been hidden, the main window updated and the
    // window unloaded.
    platform::BusyCursor busy;
    Hide();
    forms().get<frmMain>().update();
    Unload();
}

void SearchWindow::Combo1_Change()
{
    // Any edit of the text makes the next press a new search from the top and restores the caption
    // Find.
    intNewSearch = -1;
    platform::setOptionValue(Option1(0), true);
    btn(0)->setText(QStringLiteral("Find"));
}

void SearchWindow::Combo1_Click()
{
    Combo1_Change();
}

void SearchWindow::Combo1_KeyPress(int& KeyAscii)
{
    // Enter only moves on to Find: a second Enter there presses it.
    if (KeyAscii == 13) {
        KeyAscii = 0;
        platform::SetFocus(btn(0));
    }
}

void SearchWindow::Check1_Click()
{
    // Unticking clears and disables the exclusion box, so CallEngine then passes 0 and the empty
    // flag -1.
    if (platform::checkValue(Check1) == 1) {
        platform::setForeColor(Check1, platform::vbButtonText);
        Text2->setEnabled(true);
    } else {
        platform::setForeColor(Check1, kAppWorkspace);
        Text2->clear();
        Text2->setEnabled(false);
    }
}

void SearchWindow::cmb_Click()
{
    // Changing the direction rebuilds the mode at once, which also resets the engine.
    BuildSearchMode();
}

void SearchWindow::cmb_Change()
{
    BuildSearchMode();
}

void SearchWindow::chk_Click(int)
{
    BuildSearchMode();
}

void SearchWindow::txt_Change(int)
{
    // The replace boxes do not enter the mode, so a change there only resets the engine.
    ResetEngine();
}

// Close is the window's cancel button: Esc anywhere in the window presses it.
void SearchWindow::keyPressEvent(QKeyEvent* event)
{
    platform::fromToolkit([&] {
        if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
            btn(3)->click();
            return;
        }
        // Other keys, and Esc with a modifier held, go on to the base Form's handling.
        platform::Form::keyPressEvent(event);
    });
}
