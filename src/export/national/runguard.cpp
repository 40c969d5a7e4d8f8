/*
 * A file-level flag, held by the first Guard made while it is clear and cleared when that Guard
 * dies.
 */
#include "export/national/runguard.h"

namespace nationalrun {

namespace {
bool running = false;
}

bool active()
{
    return running;
}

Guard::Guard() noexcept
{
    if (!running)
        running = held_ = true;
}

Guard::~Guard()
{
    if (held_)
        running = false;
}

}  // namespace nationalrun
