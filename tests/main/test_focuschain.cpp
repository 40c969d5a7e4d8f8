#include "EveryWindowFixture.h"
#include "support/FocusLook.h"

#include "platform/controls/DBGrid.h"
#include "platform/controls/ScrollBar.h"
#include "platform/forms/FormRegistry.h"
#include "main/frmMain.h"
#include "reports/frmReportz.h"
#include "sessions/frmGridSet.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QRadioButton>
#include <QTest>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <optional>

namespace {

using enum testsupport::View;

// Tab and Shift+Tab as the clerk presses them, in every window of the program.
class FocusChainTest : public EveryWindowFixture {
protected:
    static void press(bool back)
    {
        QWidget* focused = QApplication::focusWidget();
        QTest::keyClick(focused, back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
    }

    static QString nameOf(const QWidget* c)
    {
        if (!c)
            return QStringLiteral("(none)");
        return QStringLiteral("%1 %2").arg(c->metaObject()->className(), c->objectName());
    }
};

// Whether the clerk sees any of the control: shown, and not wholly under an opaque part of its window.
bool seenByClerk(const QWidget& c)
{
    return c.isVisible() && !c.visibleRegion().isEmpty();
}

// Whether two options choose among each other: one exclusive button group, else the options of one panel.
bool chooseTogether(const QRadioButton& a, const QRadioButton& b)
{
    if (a.group() || b.group())
        return a.group() == b.group() && a.group()->exclusive();
    return a.autoExclusive() && b.autoExclusive() && a.parentWidget() == b.parentWidget();
}

// The options that choose among each other with the option, itself included.
QList<QRadioButton*> optionsWith(const QRadioButton& option)
{
    QList<QRadioButton*> all;
    if (option.group()) {
        for (QAbstractButton* b : option.group()->buttons())
            if (auto* o = qobject_cast<QRadioButton*>(b))
                all << o;
    } else {
        all = option.parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
    }
    QList<QRadioButton*> together;
    for (QRadioButton* o : all)
        if (o == &option || chooseTogether(option, *o))
            together << o;
    return together;
}

// Every stop Tab must reach in the window, each as the controls that may stand for it: a control shown and seen,
// enabled, taking Tab, not a part of a list or grid; an option group's chosen option, or any one of its options
// while none is chosen.
QList<QList<QWidget*>> tabStopsOf(platform::Form& w)
{
    QList<QList<QWidget*>> found;
    for (QWidget* c : w.findChildren<QWidget*>()) {
        QWidget* taker = c;
        while (taker->focusProxy())
            taker = taker->focusProxy();
        // An option takes Tab by its group's choice, whatever Qt keeps in its focus policy.
        auto* option = qobject_cast<QRadioButton*>(c);
        const bool tab = option ? c->focusPolicy() != Qt::NoFocus : (c->focusPolicy() & Qt::TabFocus) != 0;
        if (c->window() != &w || taker != c || !tab || !c->isEnabled() || !seenByClerk(*c))
            continue;
        bool inView = false;
        for (QWidget* p = c->parentWidget(); p && p != &w; p = p->parentWidget())
            inView = inView || qobject_cast<QAbstractItemView*>(p);
        if (inView)
            continue;
        if (!option || option->isChecked()) {
            found << QList<QWidget*>{c};
            continue;
        }
        QList<QWidget*> group{c};
        bool chosen = false;
        for (QRadioButton* o : optionsWith(*option)) {
            if (o == option || !o->isEnabled() || !seenByClerk(*o))
                continue;
            chosen = chosen || o->isChecked();
            group << o;
        }
        if (!chosen)
            found << group;
    }
    return found;
}

// Each widget that gets the focus, and whether the clerk could see it as it did.
class FocusArrivals : public QObject {
public:
    FocusArrivals() { qApp->installEventFilter(this); }
    QList<QPointer<QWidget>> reached;
    QStringList unseen;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::FocusIn && o->isWidgetType()) {
            auto* c = static_cast<QWidget*>(o);
            reached << c;
            if (!seenByClerk(*c))
                unseen << QStringLiteral("%1 %2").arg(c->metaObject()->className(), c->objectName());
        }
        return false;
    }
};

// Tab and Shift+Tab from the window's first focus: each walk comes back to where it began, having stopped on each
// control once, the two the same way round; no control the clerk cannot see takes the focus on the way; every
// control the clerk can use is reached; an option group is entered on its chosen option.
struct ChainResult {
    int stops = 0;
};

// The window active again where a command made its native window again (switching whether it stays on top), which
// leaves the offscreen platform with no active window: the activation goes to the main window and back.
bool activeAgain(platform::Form& w)
{
    const auto active = [](QWidget* window) {
        window->activateWindow();
        return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }, 1000);
    };
    platform::Form* main = platform::forms().mainForm();
    return QApplication::activeWindow() == &w || active(&w) || (main && main != &w && active(main) && active(&w));
}

void walkTheChain(platform::Form& w, const std::function<QString(const QWidget*)>& nameOf, ChainResult& result)
{
    // From where a first Tab leaves the focus: a control given the focus with its window may hand it on only once
    // Tab reaches it.
    ASSERT_TRUE(QApplication::focusWidget());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(activeAgain(w));
    QPointer<QWidget> start = QApplication::focusWidget();
    ASSERT_TRUE(start) << "no focus in the window";
    ASSERT_EQ(start->window(), &w);
    constexpr int kMost = 150;
    std::map<bool, QList<QPointer<QWidget>>> paths;
    QList<QPointer<QWidget>> reached;
    for (const bool back : {false, true}) {
        SCOPED_TRACE(back ? "Shift+Tab" : "Tab");
        ASSERT_EQ(QApplication::focusWidget(), start.data());
        FocusArrivals arrivals;
        QList<QPointer<QWidget>>& path = paths[back];
        path << start;
        for (int i = 0; i < kMost; ++i) {
            QWidget* focused = QApplication::focusWidget();
            ASSERT_TRUE(focused) << "the focus went nowhere from " << qPrintable(nameOf(path.back()));
            QTest::keyClick(focused, back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
            ASSERT_TRUE(activeAgain(w));
            QWidget* now = QApplication::focusWidget();
            if (now == start)
                break;
            ASSERT_TRUE(now && now->window() == &w) << "the focus left the window from " << qPrintable(nameOf(focused));
            ASSERT_FALSE(path.contains(now))
                << qPrintable(nameOf(now)) << " again, after " << qPrintable(nameOf(focused)) << ": a loop";
            if (auto* option = qobject_cast<QRadioButton*>(now); option && !option->isChecked()) {
                for (QRadioButton* o : optionsWith(*option))
                    EXPECT_FALSE(o->isChecked() && o->isEnabled() && seenByClerk(*o))
                        << "entered " << qPrintable(nameOf(option)) << ", not the chosen " << qPrintable(nameOf(o));
            }
            path << now;
        }
        ASSERT_EQ(QApplication::focusWidget(), start.data()) << "never back at " << qPrintable(nameOf(start));
        EXPECT_EQ(arrivals.unseen, QStringList()) << "took the focus unseen";
        if (!back)
            reached = arrivals.reached;
    }
    QList<QPointer<QWidget>> reversed{paths[true].front()};
    for (qsizetype i = paths[true].size() - 1; i >= 1; --i)
        reversed << paths[true][i];
    QStringList forward, backward;
    for (const auto& c : paths[false])
        forward << nameOf(c);
    for (const auto& c : reversed)
        backward << nameOf(c);
    EXPECT_EQ(forward, backward) << "Shift+Tab is not Tab's way back";
    // Each control the clerk can use got the focus on the way round (a control that hands the focus on as it gets it
    // got it all the same).
    for (const QList<QWidget*>& stop : tabStopsOf(w)) {
        bool got = false;
        for (QWidget* c : stop)
            for (const QPointer<QWidget>& r : reached)
                got = got || (r && (r == c || c->isAncestorOf(r)));
        EXPECT_TRUE(got || stop.contains(start.data())) << qPrintable(nameOf(stop.front())) << " never reached by Tab";
    }
    result.stops += static_cast<int>(paths[false].size());
}

TEST_F(FocusChainTest, TabAndShiftTabWalkEveryWindowsControlsOnceEachTheSameWayRound)
{
    ChainResult result;
    const int windows = forEveryWindow(
        [&](platform::Form& w) {
            // The quick view looks up the code box's code as the box is left, and a code not found sends the focus back
            // to its scroll bar: its own procedure, not the chain's.
            if (w.objectName() != QLatin1String("frmPlimView"))
                walkTheChain(w, nameOf, result);
        },
        true);
    EXPECT_GT(windows, 40);
    EXPECT_GT(result.stops, 300);
}

// The report builder as a preselected report opens it (Reports > a report), its frame over the list of fields: the
// range boxes reached in turn both ways, nothing under the frame.
TEST_F(FocusChainTest, APreselectedReportsBuilderWalksOnlyWhatItShows)
{
    ChainResult result;
    bool walked = false;
    seam.onModal<frmReportz>([&](frmReportz& r) {
        ASSERT_TRUE(r.Frame3->isVisible());
        ASSERT_TRUE(makeActive(r));
        walkTheChain(r, nameOf, result);
        walked = true;
        r.Unload();
    });
    main->mnuReports(6)->trigger();
    EXPECT_TRUE(walked);
}

// Tab and Shift+Tab leave every grid of every window for the window's next and previous control, an edit being
// taken into its row as a move to another row takes it; the arrows, Home/End and Page Up/Down walk the cells.
TEST_F(FocusChainTest, TabLeavesEveryGridOfEveryWindowAndTheKeysWalkItsCells)
{
    int grids = 0, edits = 0;
    const auto checkGrids = [&](platform::Form& w) {
        for (const QPointer<platform::DBGrid> grid : w.findChildren<platform::DBGrid*>()) {
            if (!grid || !seenByClerk(*grid) || !grid->isEnabled() || grid->model()->rowCount() < 3 ||
                grid->ColumnCount() < 2)
                continue;
            SCOPED_TRACE(grid->objectName().toStdString());
            ++grids;
            const auto inGrid = [&grid] {
                QWidget* f = QApplication::focusWidget();
                return f && (f == grid || grid->isAncestorOf(f));
            };
            for (const bool back : {false, true}) {
                platform::SetFocus(grid);
                ASSERT_TRUE(grid && inGrid());
                press(back);
                EXPECT_FALSE(inGrid()) << (back ? "Shift+Tab" : "Tab") << " stayed in the grid";
                EXPECT_EQ(QApplication::focusWidget() ? QApplication::focusWidget()->window() : nullptr, &w);
            }
            // The cell keys.
            platform::SetFocus(grid);
            int shown = 0;
            while (shown < grid->ColumnCount() - 1 && grid->isColumnHidden(shown))
                ++shown;
            grid->setCurrentIndex(grid->model()->index(1, shown));
            const auto at = [&grid] { return std::pair{grid->currentRow(), grid->Col()}; };
            const auto key = [&](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
                QTest::keyClick(QApplication::focusWidget(), k, m);
                return at();
            };
            const int row = grid->currentRow();
            EXPECT_EQ(key(Qt::Key_Down).first, row + 1);
            EXPECT_EQ(key(Qt::Key_Up).first, row);
            const int paged = key(Qt::Key_PageDown).first;
            EXPECT_GT(paged, row) << "Page Down";
            EXPECT_LT(key(Qt::Key_PageUp).first, paged) << "Page Up";
            const int first = key(Qt::Key_Home).second;
            const int last = key(Qt::Key_End).second;
            if (first != last) {
                EXPECT_LT(first, last);
                EXPECT_LT(key(Qt::Key_Left).second, last) << "Left";
                EXPECT_EQ(key(Qt::Key_Right).second, last) << "Right";
            }

            // An edit left by Tab is kept as one left by a move to another row: the same typed value, in two rows.
            int editable = -1;
            for (int c = 0; c < grid->ColumnCount() && editable < 0; ++c)
                if (!grid->isColumnHidden(c) && (grid->model()->index(0, c).flags() & Qt::ItemIsEditable))
                    editable = c;
            if (editable < 0 || !grid->AllowUpdate())
                continue;
            const auto typeIn = [&](int r, Qt::Key leave) {
                platform::SetFocus(grid);
                grid->setCurrentIndex(grid->model()->index(r, editable));
                QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("8"));
                if (!grid || !grid->isEditing())
                    return false;
                QTest::keyClick(QApplication::focusWidget(), leave);
                QApplication::processEvents();
                return grid && !grid->isEditing();
            };
            if (!typeIn(0, Qt::Key_Down))
                continue;
            const QString byMove = grid->storedValue(0, editable).toString();
            const QString before = grid->storedValue(1, editable).toString();
            ASSERT_TRUE(typeIn(1, Qt::Key_Tab)) << "the edit stayed open";
            EXPECT_FALSE(inGrid()) << "Tab out of an edit stayed in the grid";
            EXPECT_EQ(grid->storedValue(1, editable).toString(), byMove) << "was " << qPrintable(before);
            if (before != byMove)
                ++edits;
        }
    };
    const int windows = forEveryWindow(
        [&](platform::Form& w) {
            if (&w != main)
                return checkGrids(w);
            // The main window's grid of each view.
            for (int view = 0; view < views::kViewCount; ++view) {
                SCOPED_TRACE(view);
                choose(view);
                ASSERT_TRUE(makeActive(w));
                checkGrids(w);
            }
        },
        true);
    EXPECT_GT(windows, 40);
    EXPECT_GE(grids, 6);
    EXPECT_GE(edits, 1);
}

// Every Tab stop of every window draws that it has the focus, whatever kind of control it is: a scroll bar, a list
// with no entry chosen and a grid among them.
TEST_F(FocusChainTest, EveryTabStopOfEveryWindowDrawsItsFocus)
{
    QStringList undrawn;
    int stops = 0, scrollBars = 0, listsWithoutEntry = 0;
    const int windows = forEveryWindow(
        [&](platform::Form& w) {
            ASSERT_TRUE(QApplication::focusWidget());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            ASSERT_TRUE(activeAgain(w));
            // Counted as Tab reaches them, before the walk moves on.
            QObject counter;
            QObject::connect(qApp, &QApplication::focusChanged, &counter, [&](QWidget*, QWidget* now) {
                scrollBars += qobject_cast<platform::ScrollBar*>(now) ? 1 : 0;
                auto* list = qobject_cast<QAbstractItemView*>(now);
                listsWithoutEntry += list && !list->currentIndex().isValid() ? 1 : 0;
            });
            for (const testsupport::FocusLook& look :
                 testsupport::focusLooksAlongTab([&w] { return activeAgain(w); })) {
                ++stops;
                if (!look.drawn)
                    undrawn << w.objectName() + ": " + look.control;
            }
        },
        true);
    EXPECT_EQ(undrawn, QStringList()) << "drew no focus";
    EXPECT_GT(windows, 40);
    EXPECT_GT(stops, 300);
    EXPECT_GE(scrollBars, 3);
    EXPECT_GE(listsWithoutEntry, 1);
}

// Whether the control that has the focus draws its focus mark now: its look now against its look once Tab has taken
// the focus on. Nothing where the focus stays on it (its procedure sends it back) or the window cannot be made active.
std::optional<bool> drawsItsFocusNow(platform::Form& w, QString& control)
{
    const QPointer<QWidget> focused = QApplication::focusWidget();
    if (!focused || focused->window() != &w)
        return std::nullopt;
    control = QStringLiteral("%1 %2").arg(focused->metaObject()->className(), focused->objectName());
    const QImage now = focused->grab().toImage();
    QTest::keyClick(focused, Qt::Key_Tab);
    if (!activeAgain(w) || !focused || QApplication::focusWidget() == focused)
        return std::nullopt;
    return testsupport::drawsFocusMark(now, focused->grab().toImage());
}

// Every window shows where its focus is from the moment it opens, before any key is pressed: the control that has
// the focus as the window is shown draws its focus mark, whatever kind of control it is.
TEST_F(FocusChainTest, EveryWindowShowsItsFocusAsItOpens)
{
    QStringList undrawn, notLooked;
    std::set<QString> kinds;
    const int windows = forEveryWindow(
        [&](platform::Form& w) {
            QString control;
            const std::optional<bool> drawn = drawsItsFocusNow(w, control);
            if (!drawn) {
                notLooked << w.objectName() + ": " + control;
                return;
            }
            kinds.insert(control.section(' ', 0, 0));
            if (!*drawn)
                undrawn << w.objectName() + ": " + control;
        },
        true);
    EXPECT_EQ(undrawn, QStringList()) << "drew no focus as the window opened";
    EXPECT_GT(windows, 40);
    EXPECT_LE(notLooked.size(), 3) << qPrintable(notLooked.join(", "));
    // Among them the kinds whose focus the style draws only after a key has moved it.
    for (const char* kind : {"QCheckBox", "QTabBar", "QPushButton", "QListWidget"})
        EXPECT_TRUE(kinds.count(QLatin1String(kind))) << kind << " among the first controls";
}

// A window opened from the menu shows its focus at once, whether the clerk opened it by its keys or with the mouse.
TEST_F(FocusChainTest, AWindowOpenedByKeysOrByTheMouseShowsItsFocusAtOnce)
{
    frmMain& f = *main;
    auto* bar = f.findChild<QMenuBar*>();
    ASSERT_TRUE(bar);
    QAction* settings = f.mnumain(2);
    QAction* gridSettings = f.mnuSettings(0);
    for (const bool byKeys : {true, false}) {
        SCOPED_TRACE(byKeys ? "Alt+S, Enter" : "clicks");
        ASSERT_TRUE(makeActive(f));
        std::optional<bool> drawn;
        QString control;
        seam.onModal<frmGridSet>([&](frmGridSet& w) {
            ASSERT_TRUE(makeActive(w));
            drawn = drawsItsFocusNow(w, control);
            w.Hide();
        });
        if (byKeys) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
            ASSERT_EQ(QApplication::activePopupWidget(), settings->menu());
            QTest::keyClick(settings->menu(), Qt::Key_Return);
        } else {
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(settings).center());
            ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == settings->menu(); }));
            QTest::mouseClick(settings->menu(), Qt::LeftButton, {},
                              settings->menu()->actionGeometry(gridSettings).center());
        }
        ASSERT_TRUE(drawn.has_value()) << "the window did not open, or its focus could not be looked at";
        EXPECT_TRUE(*drawn) << qPrintable(control) << " drew no focus";
    }
}

// Every list of every window that has the focus shows it on its current entry, as a desktop list does, an entry
// chosen or not: the mark is drawn on the entry's row, whatever its highlight.
TEST_F(FocusChainTest, EveryListShowsItsFocusOnItsCurrentEntry)
{
    QStringList undrawn;
    int lists = 0, chosen = 0, listBoxes = 0;
    const int windows = forEveryWindow(
        [&](platform::Form& w) {
            for (const QPointer<QAbstractItemView> view : w.findChildren<QAbstractItemView*>()) {
                if (!view || !seenByClerk(*view) || !view->isEnabled() || !(view->focusPolicy() & Qt::TabFocus) ||
                    !view->model() || view->model()->rowCount(view->rootIndex()) == 0)
                    continue;
                platform::SetFocus(view);
                if (!view || QApplication::focusWidget() != view)
                    continue;
                // As the clerk chooses: the arrows choose the first entry where none is chosen.
                if (!view->currentIndex().isValid())
                    QTest::keyClick(view, Qt::Key_Down);
                if (!view || QApplication::focusWidget() != view || !view->currentIndex().isValid() ||
                    testsupport::currentEntryBand(*view).isEmpty())
                    continue;
                ++lists;
                chosen += view->selectionModel()->isSelected(view->currentIndex()) ? 1 : 0;
                listBoxes += qobject_cast<QListWidget*>(view) ? 1 : 0;
                const QRect band = testsupport::currentEntryBand(*view);
                const QImage focused = view->viewport()->grab().toImage().copy(band);
                QTest::keyClick(view, Qt::Key_Tab);
                if (!activeAgain(w) || !view || QApplication::focusWidget() == view)
                    continue;
                if (!testsupport::drawsFocusMark(focused, view->viewport()->grab().toImage().copy(band)))
                    undrawn << w.objectName() + ": " + nameOf(view);
            }
        },
        true);
    EXPECT_EQ(undrawn, QStringList()) << "drew no focus on the current entry";
    EXPECT_GT(windows, 40);
    EXPECT_GE(lists, 4);
    EXPECT_GE(chosen, 3);
    EXPECT_GE(listBoxes, 2) << "the report builder's lists";
}

}  // namespace
