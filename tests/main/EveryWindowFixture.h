#pragma once

#include "support/StartedProgram.h"

#include "platform/forms/FormRegistry.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <functional>
#include <utility>

// Every window of the program, each opened beside the started main window in the view it is opened from; the
// window list is the program's own (the registry's), so a window added later is in it.
class EveryWindowFixture : public StartedProgram {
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
        using enum testsupport::View;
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

    // Makes the window the active one, as the clerk's click on it does.
    static bool makeActive(platform::Form& w)
    {
        const auto active = [](QWidget* window) {
            window->activateWindow();
            return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }, 1000);
        };
        return QApplication::activeWindow() == &w || active(&w);
    }

    // Runs check on every window shown (and made active, where asked); returns how many windows it ran on.
    int forEveryWindow(const std::function<void(platform::Form&)>& check, bool active = false)
    {
        int checked = 0;
        for (const QString& name : platform::FormRegistry::names()) {
            SCOPED_TRACE(name.toStdString());
            closeOtherWindows();
            choose(viewOf(name));
            try {
                QPointer<platform::Form> w = platform::forms().getByName(name);
                if (w && w->isLoaded() && w != main)
                    w->Show();
                QApplication::processEvents();
                if (!w || !w->isLoaded() || programEnded()) {
                    ADD_FAILURE() << qPrintable(name) << " could not be shown beside the main window";
                    resetProgramEnded();
                    continue;
                }
                if (active && !makeActive(*w)) {
                    ADD_FAILURE() << "not active";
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
};
