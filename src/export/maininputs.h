#pragma once

#include "export/codetables/codetableexport.h"
#include "export/rules/exportquery.h"

// What the exports read of the main window, read once where an export starts and handed to the run.

namespace codetables {
// The main window's boxes and parameter row now.
Inputs currentInputs(bool tagged);
}  // namespace codetables

namespace exportquery {
// The current session as the main window holds it: its table and factors, the view, carrier and locality.
Source current(bool tagged);
}  // namespace exportquery

namespace exportinputs {
// The main window is loaded and shows "KELVA OPPS".
bool mainShowsOpps();
}  // namespace exportinputs
