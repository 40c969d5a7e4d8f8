#pragma once

// The "Select Table" dialog a find offers after it reached the end of its own table.

// Loads frmCodeTable and disables every choice whose family is not in FoundInTables.
void EnableFoundTables();

// The "Select Table" dialog offered by a find of the family whose choice is own (disabled there), shown
// modally; returns once it has closed by either of its buttons.
void ChooseOtherTable(int own);
