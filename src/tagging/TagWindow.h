#pragma once

#include "tagging/TagCriteriaWindow.h"
#include "tagging/tagfamily.h"

#include <vector>

// The design of the five family tagging windows: a description search and a code range, each with an
// exclusion, a counted preview and "Yes" tagging by the previewed criterion.
// Tabs 0 "Description Contains" and 1 "Code Range"; Option1 0 "&Short Description Contains", 1 "&Code Range";
// Check1 and Text2 0 and 1; Label1 "through" ("to"); Label3 and Label4 are JCDel3 and JCDel4 in the J-code
// window.
class TagWindow : public TagCriteriaWindow {
    Q_OBJECT
public:
    void Form_Load() override;
    void Form_Activate() override;
    void SSTab1_Click(int PreviousTab) override;
    void Option1_Click(int Index) override;

    const TagFamily& family() const { return family_; }
    // The criterion "Yes" tags by: the last search's that found codes; empty while none.
    const tagging::Criterion& criterion() const { return criterion_; }
    qint64 matches() const { return n_; }

protected:
    explicit TagWindow(db::Family family);
    ~TagWindow() override;
    void RunCommand(int Index) override;
    std::vector<int> LockedOptions() const override { return {0, 1}; }
    std::vector<int> LockedSearches() const override { return {0, 5}; }

private:
    QString statement(const char* text) const;  // %T: the session's code table
    void SearchDescription();
    void SearchCodeRange();
    void ShowPreview(int Index, const QString& source, const tagging::Criterion& c, bool remember);
    void TagCodes();
    void ClearAllTags();
    void RepaintFamilyGrid();

    const db::Family familyId_;
    const TagFamily& family_;
    const db::FamilyRow& codes_;  // the family's key and description columns
    bool firstActivation = false;
    tagging::Criterion criterion_;
    qint64 n_ = 0;
};

class frmTagDME final : public TagWindow {
    Q_OBJECT
public:
    frmTagDME() : TagWindow(db::Dme) {}
};
class frmTagLAB final : public TagWindow {
    Q_OBJECT
public:
    frmTagLAB() : TagWindow(db::Lab) {}
};
class frmTagJCD final : public TagWindow {
    Q_OBJECT
public:
    frmTagJCD() : TagWindow(db::Jcd), JCDel3(Label3), JCDel4(Label4) {}
    QLabel* JCDel3;  // this window's names of the count line and the question
    QLabel* JCDel4;
};
class frmTagASC final : public TagWindow {
    Q_OBJECT
public:
    frmTagASC() : TagWindow(db::Asc) {}
};
class frmTagDRG final : public TagWindow {
    Q_OBJECT
public:
    frmTagDRG() : TagWindow(db::Drg) {}
};
