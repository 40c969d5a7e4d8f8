#pragma once

#include <QString>

namespace platform {

// What a long run (an export, import, backup, restore, update or fee run) tells whoever watches it: how
// many steps there are, how many are done, and what it is doing now. The runs below the windows take one of
// these; the progress window implements it, and a run with nobody watching gets NoProgress.
class Progress {
public:
    virtual ~Progress() = default;
    virtual void setMaximum(double max) = 0;
    virtual double maximum() const = 0;
    virtual void setValue(double value) = 0;
    virtual double value() const = 0;
    // The step the run is in now; a failure message names it.
    virtual void setStepText(const QString& text) = 0;
    // The run has started its work: a watcher that shows itself does so now.
    virtual void reveal() {}
};

// Takes every report and shows nothing.
class NoProgress final : public Progress {
public:
    void setMaximum(double max) override { max_ = max; }
    double maximum() const override { return max_; }
    void setValue(double value) override { value_ = value; }
    double value() const override { return value_; }
    void setStepText(const QString&) override {}

private:
    double max_ = 0;
    double value_ = 0;
};

}  // namespace platform
