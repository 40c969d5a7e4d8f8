/*
 * Maps report item numbers to their list texts and back, and holds the thirteen fixed layouts. The
 * text table is indexed by item number. The text report reuses these texts as the query's column
 * aliases, so a text, its alias and the lookup that reads it change together. reportItemNumber is
 * the linear inverse of reportItemText.
 */
#include "reports/reportitems.h"

namespace reports {

namespace {

// Entry i is the text of item i, so this order is the item numbering the column table and the
// layouts use.
const char* const kItemTexts[kReportItems] = {
    "Code",
    "Description",
    "Non Facility Participating Fee",
    "Non Facility Non Participating Fee",
    "Non Facility Limiting Fee",
    "Facility Participating Fee",
    "Facility Non Participating Fee",
    "Facility Limiting Fee",
    "Total Non Facility KELVA Units",
    "Total Facility KELVA Units",
    "Work RVU",
    "Global Fee Period",
    "User Schedule 1",
    "User Schedule 2",
    "User Schedule 3",
    "User Schedule 4",
    "User Schedule 5",
    "Frequency1",
    "Frequency2",
    "Frequency3",
    "Frequency4",
    "Frequency5",
    "USRDF",
};

}  // namespace

QString reportItemText(int item)
{
    // An out-of-range number, such as the -1 from a failed reportItemNumber, gives an empty text
    // instead of reading past the table.
    if (item < 0 || item >= kReportItems)
        return QString();
    return QString::fromLatin1(kItemTexts[item]);
}

int reportItemNumber(const QString& text)
{
    // Exact, case-sensitive comparison; the texts are all distinct, so at most one matches.
    for (int i = 0; i < kReportItems; ++i)
        if (text == QLatin1String(kItemTexts[i]))
            return i;
    return -1;
}

const std::vector<PreselectedLayout>& preselectedLayouts()
{
    // Built once, on the first call. Every layout starts with item 0. The captions name Mod, which
    // has no item of its own, because the code column prints CPT and MOD joined. Layouts 1 to 6
    // add the description, a unit total (8 or 9) and one fee (2 to 7); layouts 8 to 13 drop the
    // description.
    static const std::vector<PreselectedLayout> layouts = {
        {1, " 1.Code, Mod, Description, Total Non Facility KELVA Units, Non Facility Participating Fee", {0, 1, 8, 2}},
        {2,
         " 2.Code, Mod, Description, Total Non Facility KELVA Units, Non Facility Non Participating Fee",
         {0, 1, 8, 3}},
        {3, " 3.Code, Mod, Description, Total Non Facility KELVA Units, Non Facility Limiting Fee", {0, 1, 8, 4}},
        {4, " 4.Code, Mod, Description, Total Facility KELVA Units, Facility Participating Fee", {0, 1, 9, 5}},
        {5, " 5.Code, Mod, Description, Total Facility KELVA Units, Facility Non Participating Fee", {0, 1, 9, 6}},
        {6, " 6.Code, Mod, Description, Total Facility KELVA Units, Facility Limiting Fee", {0, 1, 9, 7}},
        {7, " 7.Code, Mod, User Schedules S1, S2, S3, S4, and S5", {0, 12, 13, 14, 15, 16}},
        {8, " 8.Code, Mod, Total Non Facility KELVA Units, Non Facility Participating Fee", {0, 8, 2}},
        {9, " 9.Code, Mod, Total Non Facility KELVA Units, Non Facility Non-Participating Fee", {0, 8, 3}},
        {10, "10.Code, Mod, Total Non Facility KELVA Units, Non Facility Limiting Fee", {0, 8, 4}},
        {11, "11.Code, Mod, Total Facility KELVA Units, Facility Participating Fee", {0, 9, 5}},
        {12, "12.Code, Mod, Total Facility KELVA Units, Facility Non-Participating Fee", {0, 9, 6}},
        {13, "13.Code, Mod, Total Facility KELVA Units, Facility Limiting Fee", {0, 9, 7}},
    };
    return layouts;
}

}  // namespace reports
