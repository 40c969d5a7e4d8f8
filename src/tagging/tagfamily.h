#pragma once

#include "db/families.h"

#include <vector>

// One family tagging window: what frmTagDME, frmTagLAB, frmTagJCD, frmTagASC and frmTagDRG differ in.
// Statement texts name the session's code table as %T where they need it (the ASC window). The compared key
// and description columns are the family's own (db/families.h).
struct TagFamily {
    struct Column {
        const char* caption;
        const char* field;
        int width;
    };
    const char* window;
    const char* excludeColumn;       // the exclusion's column, both tabs
    const char* loadSource;          // the preview's record source at load
    const char* descriptionPreview;  // + " WHERE " + criterion
    const char* rangePreview;        // + " WHERE " + criterion
    const char* tagStatement;        // + criterion
    const char* clearStatement;
    const char* clearWarning;
    const char* frameCaption;
    std::vector<Column> columns;
    const char* rangeWord;  // "through"; "to" in the J-code window
    bool rangeWordAlwaysEnabled;
    bool firstCodeAtActivation;   // "00000" into the first code box once, at the first activation
    bool firstCodeAtRangeChoice;  // "00000" into it at every choice of "&Code Range" (Lab)
    const char* countLabel;       // the count line's and the question's names: Label3/Label4, JCDel3/JCDel4
    const char* questionLabel;
};

// The five rows, in view order: DMEPOS, Lab, J-code, ASC, DRG.
extern const db::CodeFamilyRows<TagFamily> kTagFamilies;
