#pragma once

#include <vector>

namespace reports {

// The report builder opened fresh and shown modally. Preselected: the frame names layout n and the chosen
// list is the given items (the first, the code, is not read); custom: the last custom report.
void openPreselectedReport(int layoutNumber, const std::vector<int>& items);
void openCustomReport();

}  // namespace reports
