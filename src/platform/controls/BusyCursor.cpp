/*
 * Keeps the nested busy cursor in one file-wide count: each hourglass request raises it, each
 * default request lowers it, and the pointer goes back to default only when the count reaches
 * zero.
 */
#include "platform/controls/BusyCursor.h"

#include "platform/forms/guarded.h"
#include "platform/seam/Seam.h"

namespace platform {

namespace {
int count = 0;
}

int busyCount() noexcept
{
    return count;
}

void SetBusyCursor(int mode)
{
    if (mode == vbHourglass) {
        ++count;
        seam().SetMousePointer(vbHourglass);
    } else if (mode == vbDefault) {
        if (count > 0)
            --count;
        if (count == 0)
            seam().SetMousePointer(vbDefault);
    } else {
        seam().SetMousePointer(mode);
    }
}

BusyCursor::~BusyCursor()
{
    cleanUp([] { SetBusyCursor(0); });
}

}  // namespace platform
