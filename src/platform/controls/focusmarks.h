#pragma once

namespace platform {

// Every control that has the focus shows it, as desktop controls do, also where Qt's style draws no focus: a
// scroll bar and an area of pages are framed, and a list with no entry chosen frames the entry the arrows choose
// first, choosing none. Installed once for the whole program (windows made later included); the windows' base and
// the seam turn it on.
void markEveryFocus();

}  // namespace platform
