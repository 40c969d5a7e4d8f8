#pragma once

#include <QString>

namespace platform {

// What a long run (an export, import, backup, restore, update or fee run) tells whoever watches it: how
// many steps there are, how many are done, and what it is doing now. The runs below the windows take one of
// these (a null pointer when nobody watches); the progress window implements it.
class Progress {
public:
    virtual ~Progress() = default;
    virtual void setMaximum(double max) = 0;
    virtual double maximum() const = 0;
    virtual void setValue(double value) = 0;
    virtual double value() const = 0;
    // The step the run is in now (the run keeps it for its failure message; a watcher may show it).
    virtual void setStepText(const QString& text) = 0;
    // The run has started its work: a watcher that shows itself does so now.
    virtual void reveal() {}
};

}  // namespace platform
