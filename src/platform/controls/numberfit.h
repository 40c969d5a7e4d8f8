#pragma once

#include <QString>

class QLabel;
class QLineEdit;
class QWidget;

namespace platform {

// A text that reads as a number: an amount with "$" or separators, a sign or brackets, a percentage. Cut at a
// box's edge it would read as another number.
bool readsAsNumber(const QString& text);
// The marks that stand for a number too wide for `width` pixels: as many whole "#" as fit, each `markWidth` wide.
QString numberMarks(int width, int markWidth);

// A box or a label that shows a number shows it whole or, when it is too wide, as marks that say it does not
// fit, never a part of it; the whole number is the control's tooltip then. Texts that are no number show as
// the control shows them.
void showNumberWholeOrMarks(QLineEdit* box);
void showNumberWholeOrMarks(QLabel* label);
// The rule for every text box of the program's windows, installed as each box is first shown (boxes made
// later included): a window cannot miss it. A combo box's or spin box's own box and a grid's cell editor
// keep their own display. The windows' base turns it on.
void showEveryNumberBoxWholeOrMarks();
// What a control shows now: its text, or the marks when the rule above holds for it.
QString shownNumberText(const QWidget* control);

}  // namespace platform
