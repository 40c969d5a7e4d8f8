/*
 * Helpers shared by the physician and family fee managers: a label placed in twips, a session's
 * five schedule names read column by column, and a rename of a list's entries in place that keeps
 * the chosen entry and any typed text.
 */
#include "schedules/schedulecommon.h"

#include "db/sessions.h"
#include "platform/controls/twips.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>

namespace schedules {

QLabel* label(QWidget* parent, const QString& name, const QString& text, int left, int top, int width, int height)
{
    auto* l = platform::newControl<QLabel>(parent, name, left, top, width, height, text);
    // The default height is 255 twips, one line, so only a label asked for more than 300 twips is
    // taken as several lines and wraps.
    if (height > 300)
        l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return l;
}

QStringList scheduleNames(const db::SessionRow& session)
{
    QStringList names;
    for (int k = 0; k < 5; ++k)
        names << session.value(db::SessionRow::scheduleName(k)).toString();
    return names;
}

void renameEntries(QComboBox* box, const QStringList& texts)
{
    const int chosen = box->currentIndex();
    const QString shown = box->currentText();
    // Text typed into an editable box differs from the chosen entry's text, or no entry is chosen.
    // Renaming the chosen entry can replace that text, so it is put back afterwards. The blocker
    // keeps the renames from reaching change handlers.
    const bool typed = box->isEditable() && (chosen < 0 || box->itemText(chosen) != shown);
    const QSignalBlocker block(box);
    for (int i = 0; i < box->count() && i < texts.size(); ++i)
        box->setItemText(i, texts[i]);
    if (typed)
        box->setEditText(shown);
}

}  // namespace schedules
