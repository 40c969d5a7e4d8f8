#pragma once

namespace platform {

// Every control that has the focus shows it, as desktop controls do, from the moment its window opens and however
// the window was opened, also where Qt's style draws no focus or one too faint to see: a scroll bar and an area of
// pages are framed, a list frames its current entry (over its highlight when it is chosen), and a list with no
// entry chosen frames the entry the arrows choose first, choosing none. Installed once for the whole program
// (windows made later, dialogs and message boxes included); the windows' base and the seam turn it on.
void markEveryFocus();

}  // namespace platform
