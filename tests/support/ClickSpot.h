#pragma once

#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

namespace testsupport {

// Where the clerk clicks an option: on its round mark (its middle may lie past the end of a short caption,
// where a click takes no effect).
inline QPoint optionSpot(const QRadioButton* option)
{
    QStyleOptionButton style;
    style.initFrom(option);
    return option->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &style, option).center();
}

}  // namespace testsupport
