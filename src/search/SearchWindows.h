/*
 * Declares six Find a Code windows, each a SearchWindow fixed to one family's entry of
 * kSearchFamilies. The J-code, ASC and DRG windows also keep the window's lbl(0) as Label1.
 */
#pragma once

#include "search/SearchWindow.h"

class frmSearch final : public SearchWindow {
    Q_OBJECT
public:
    frmSearch() : SearchWindow(kSearchFamilies[db::Kelva]) {}
};
class frmSearchDME final : public SearchWindow {
    Q_OBJECT
public:
    frmSearchDME() : SearchWindow(kSearchFamilies[db::Dme]) {}
};
class frmSearchLAB final : public SearchWindow {
    Q_OBJECT
public:
    frmSearchLAB() : SearchWindow(kSearchFamilies[db::Lab]) {}
};
class frmSearchJCD final : public SearchWindow {
    Q_OBJECT
public:
    // Label1 is read only after SearchWindow's constructor has run, because base classes are built
    // before members.
    frmSearchJCD() : SearchWindow(kSearchFamilies[db::Jcd]), Label1(lbl(0)) {}
    QLabel* Label1;  // this window's name of the search label
};
class frmSearchASC final : public SearchWindow {
    Q_OBJECT
public:
    frmSearchASC() : SearchWindow(kSearchFamilies[db::Asc]), Label1(lbl(0)) {}
    QLabel* Label1;
};
class frmSearchDRG final : public SearchWindow {
    Q_OBJECT
public:
    frmSearchDRG() : SearchWindow(kSearchFamilies[db::Drg]), Label1(lbl(0)) {}
    QLabel* Label1;
};
