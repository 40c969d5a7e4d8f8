#pragma once

#include <QString>
#include <QStringList>

class QComboBox;
class QWidget;
namespace platform {
class DBGrid;
}

// Whether a person can read a window's texts at its current size.
namespace testsupport {

// The texts of the window's shown controls that do not show whole: labels (one line, or wrapped in their
// height), buttons, check boxes, option buttons, frame titles and grid headings (wrapped over the grid's
// heading lines) and the entry a combo box shows. Each as "<object name>: <text>".
QStringList cutTexts(QWidget* window);

// The texts of the window's shown labels, buttons, check boxes, option buttons and frame titles that lie partly
// outside a frame or panel that holds them, or under a control placed over them: whole in their own box, but
// not whole on the screen (a text wholly out of sight is not counted). Each as "<object name>: <text>".
QStringList clippedTexts(QWidget* window);

// The entries of a closed list that would not show whole in its field beside the arrow when chosen.
QStringList cutEntries(const QComboBox* list);

// The cells of a grid's rows (all of them, shown or scrolled away) whose text does not fit its column;
// only the given columns when some are given.
QStringList cutCells(platform::DBGrid* grid, const QList<int>& columns = {});

// What is wrong with how a box or a label shows its amount: empty when it shows the amount whole (it fits) or as
// marks ("###") with the whole amount as its tooltip; otherwise what it shows instead.
QString amountShownWrongly(QWidget* box);

// Saves the window as <folder>/<name>.png when KELVA_SHOTS names a folder (a look as a user would take it).
void saveShot(QWidget* window, const QString& name);

}  // namespace testsupport
