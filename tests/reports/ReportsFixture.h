#pragma once

#include "support/StartedProgram.h"
#include "reports/frmReportz.h"

#include <QListWidget>
#include <QStringList>

// Amounts ending in a half cent, as the grid shows them: "#,##0.00" (grouped) and "#0.00" (plain) round the
// value's decimal digits half away from zero, while the double itself may lie just below the half.
struct HalfCent {
    double value;
    const char* grouped;
    const char* plain;
    const char* stored;
};
inline const HalfCent kHalfCents[] = {
    {54.065, "54.07", "54.07", "54.065"},
    {134.915, "134.92", "134.92", "134.915"},
    {2.675, "2.68", "2.68", "2.675"},
    {1.005, "1.01", "1.01", "1.005"},
    {999999.995, "1,000,000.00", "1000000.00", "999999.995"},
    {-54.065, "-54.07", "-54.07", "-54.065"},
    {-2.675, "-2.68", "-2.68", "-2.675"},
    {-0.005, "-0.01", "-0.01", "-0.005"},
};

// The started program on its first session "Sample", with the report windows opened as their callers do.
class ReportsFixture : public StartedProgram {
protected:
    explicit ReportsFixture(testsupport::SampleSize size = testsupport::SampleSize::Small) : StartedProgram(size) {}
    void SetUp() override
    {
        StartedProgram::SetUp();
        startMain();
        settleStarted();
    }

    void setParms(const QString& assignments, const std::vector<dao::Variant>& params = {})
    {
        db().Execute(QStringLiteral("UPDATE PARMS_CL SET %1").arg(assignments), params);
        main->Data2.Refresh();
    }
    static QStringList texts(const QListWidget* list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
    // The builder in custom mode, loaded and activated (its callers show it at once).
    frmReportz& openCustom()
    {
        frmReportz& w = load<frmReportz>();
        w.Form_Activate();
        return w;
    }
    // Selects the available entries with these texts, in the order given.
    static void selectAvailable(frmReportz& w, const QStringList& which)
    {
        for (const QString& t : which)
            w.lst(0)->findItems(t, Qt::MatchExactly).front()->setSelected(true);
    }
    static void selectChosen(frmReportz& w, const QString& text)
    {
        w.lst(1)->setCurrentItem(w.lst(1)->findItems(text, Qt::MatchExactly).front());
    }
    // The chosen list and its numbers, side by side.
    static QStringList chosenNumbers(const frmReportz& w) { return texts(w.lst(3)); }
};
