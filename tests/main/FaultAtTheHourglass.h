#pragma once

#include "support/ScriptedSeam.h"

#include "platform/seam/Seam.h"

#include <stdexcept>

// A scripted seam whose busy cursor fails once armed: the next hourglass raised throws a fault of the program
// (no failure of the data layer), as a step that meets one deep in its work would. Installed in place of the
// test's seam while it lives; `armAfterTheClock` arms it at the next reading of the clock instead.
class FaultAtTheHourglass : public ScriptedSeam {
public:
    explicit FaultAtTheHourglass(const QDateTime& now) : previous_(platform::setSeam(this)) { setNow(now); }
    ~FaultAtTheHourglass() override { platform::setSeam(previous_); }
    FaultAtTheHourglass(const FaultAtTheHourglass&) = delete;
    FaultAtTheHourglass& operator=(const FaultAtTheHourglass&) = delete;

    void arm() { armed_ = true; }
    void armAfterTheClock() { armAtClock_ = true; }
    bool struck() const { return struck_; }

    QDateTime Now() override
    {
        if (armAtClock_)
            armed_ = true;
        return ScriptedSeam::Now();
    }
    void SetMousePointer(int pointer) override
    {
        if (pointer == vbHourglass && armed_) {
            armed_ = armAtClock_ = false;
            struck_ = true;
            throw std::out_of_range("vector::at");
        }
        ScriptedSeam::SetMousePointer(pointer);
    }

private:
    platform::Seam* previous_;
    bool armed_ = false;
    bool armAtClock_ = false;
    bool struck_ = false;
};
