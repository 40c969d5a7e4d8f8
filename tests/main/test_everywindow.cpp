#include "support/StartedProgram.h"

#include "support/ClickSpot.h"
#include "support/ReadableTexts.h"

#include "platform/forms/FormRegistry.h"
#include "platform/forms/controls.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <functional>
#include <memory>

namespace {

using enum testsupport::View;

// Every window of the program, each opened beside the started main window in the view it is opened from; the
// window list is the program's own, so a window added later is in it.
class EveryWindowControlsTest : public StartedProgram {
protected:
    void SetUp() override
    {
        StartedProgram::SetUp();
        startShown();
        seam.declineEveryMsgBox();
        seam.closeEveryModal();
    }

    static testsupport::View viewOf(const QString& name)
    {
        const std::pair<const char*, testsupport::View> families[] = {{"frmSchedulesDME", Dmepos},
                                                                      {"frmSchedulesLAB", LabFees},
                                                                      {"frmSchedulesJCD", JCodes},
                                                                      {"frmSchedulesASC", AscCodes},
                                                                      {"frmSchedulesDRG", DrgCodes}};
        for (const auto& [window, view] : families)
            if (name == QLatin1String(window))
                return view;
        return Kelva;
    }

    // Runs check on every window shown; returns how many windows it ran on.
    int forEveryWindow(const std::function<void(platform::Form&)>& check)
    {
        const QStringList names = platform::FormRegistry::names();
        int checked = 0;
        for (const QString& name : names) {
            SCOPED_TRACE(name.toStdString());
            closeOtherWindows();
            choose(viewOf(name));
            QPointer<platform::Form> w;
            try {
                w = platform::forms().getByName(name);
                if (w && w->isLoaded() && w != main)
                    w->Show();
                QApplication::processEvents();
                if (!w || !w->isLoaded() || programEnded()) {
                    ADD_FAILURE() << qPrintable(name) << " could not be shown beside the main window";
                    resetProgramEnded();
                    continue;
                }
                check(*w);
                ++checked;
            } catch (const ScriptedSeam::ScriptFailure& f) {
                ADD_FAILURE() << qPrintable(name) << " asked what the test did not answer: " << qPrintable(f.what);
            }
        }
        closeOtherWindows();
        return checked;
    }

    template <class T>
    static QList<QPointer<T>> controlsOf(platform::Form& w)
    {
        QList<QPointer<T>> found;
        for (T* c : w.findChildren<T*>())
            if (c->window() == &w)
                found << c;
        return found;
    }
};

// Each option of every window, set on by the program or clicked by the clerk, runs its click once, whether it
// was on or not.
TEST_F(EveryWindowControlsTest, EveryOptionRunsItsClickEachTimeItIsSetOn)
{
    int options = 0;
    const int windows = forEveryWindow([&](platform::Form& w) {
        for (const QPointer<QRadioButton>& o : controlsOf<QRadioButton>(w)) {
            SCOPED_TRACE(o->objectName().toStdString() + " " + o->text().toStdString());
            ++options;
            // Each option's own count: its siblings' clicks run later in the window's check.
            const auto count = std::make_shared<int>(0);
            const int& clicks = *count;
            platform::onClick(o.data(), [count] { ++*count; });
            platform::setOptionValue(o, true);
            platform::setOptionValue(o, true);
            EXPECT_EQ(clicks, 2) << "set on twice by the program";
            if (!o || !o->isVisible() || !o->isEnabled())
                continue;
            QTest::mouseClick(o, Qt::LeftButton, {}, testsupport::optionSpot(o));
            EXPECT_EQ(clicks, 3) << "the clerk's click on it while on";
            // Another option of its group on, then the clerk's click turns this one on: one click.
            QRadioButton* other = nullptr;
            for (QRadioButton* s : o->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
                if (s != o && s->isVisible() && s->isEnabled())
                    other = s;
            if (!other)
                continue;
            platform::setOptionValue(other, true);
            if (!o || o->isChecked() || !o->isVisible() || !o->isEnabled())
                continue;
            QTest::mouseClick(o, Qt::LeftButton, {}, testsupport::optionSpot(o));
            EXPECT_EQ(clicks, 4) << "the clerk's click on it while off";
        }
    });
    EXPECT_GT(windows, 40);
    EXPECT_GT(options, 20);
}

// Return and the keypad's Enter on each button of every window press it, once. The windows' own procedures
// are taken off the buttons first: the test counts the presses, it runs no command.
TEST_F(EveryWindowControlsTest, ReturnAndEnterOnEveryButtonPressItOnce)
{
    int buttons = 0;
    const int windows = forEveryWindow([&](platform::Form& w) {
        for (const QPointer<QPushButton>& b : controlsOf<QPushButton>(w)) {
            if (!b->isVisible() || !b->isEnabled())
                continue;
            SCOPED_TRACE(b->objectName().toStdString() + " " + b->text().toStdString());
            ++buttons;
            QObject::disconnect(b, &QAbstractButton::clicked, nullptr, nullptr);
            int presses = 0;
            QObject::connect(b, &QAbstractButton::clicked, b, [&presses] { ++presses; });
            b->setFocus();
            QTest::keyClick(b, Qt::Key_Return);
            EXPECT_EQ(presses, 1) << "Return";
            ASSERT_TRUE(b);
            b->setFocus();
            QTest::keyClick(b, Qt::Key_Enter, Qt::KeypadModifier);
            EXPECT_EQ(presses, 2) << "Enter";
        }
    });
    EXPECT_GT(windows, 40);
    EXPECT_GT(buttons, 100);
}

// Every text box of every window, showing a wide amount, shows it whole or as marks with the whole amount as its
// tooltip: never a part of it, which would read as another amount.
TEST_F(EveryWindowControlsTest, EveryTextBoxShowsAWideAmountWholeOrAsMarks)
{
    int boxes = 0;
    const int windows = forEveryWindow([&](platform::Form& w) {
        for (const QString amount : {"123456789.125", "1000000.00"}) {
            for (const QPointer<QLineEdit>& box : controlsOf<QLineEdit>(w)) {
                if (!box || !box->isVisible() || qobject_cast<QComboBox*>(box->parentWidget()) ||
                    qobject_cast<QAbstractSpinBox*>(box->parentWidget()))
                    continue;
                bool inGrid = false;
                for (QObject* p = box->parent(); p; p = p->parent())
                    inGrid = inGrid || qobject_cast<QAbstractItemView*>(p);
                if (inGrid)
                    continue;
                SCOPED_TRACE(box->objectName().toStdString() + " " + amount.toStdString());
                ++boxes;
                platform::setText(box, amount);
                if (!box)
                    continue;
                // What the box shows once the clerk is elsewhere.
                box->clearFocus();
                EXPECT_EQ(testsupport::amountShownWrongly(box), QString()) << qPrintable(box->text());
            }
        }
    });
    EXPECT_GT(windows, 40);
    EXPECT_GT(boxes, 30);
}

}  // namespace
