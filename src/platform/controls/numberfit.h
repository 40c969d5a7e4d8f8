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
// What a control shows now: its text, or the marks when the rule above holds for it.
QString shownNumberText(const QWidget* control);

}  // namespace platform
