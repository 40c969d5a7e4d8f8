/*
 * A fixed-size dialog that offers the six code families as radio buttons. OK switches the main
 * window's current view to the chosen family and searches g().PendingSearchText there; Cancel only
 * closes the dialog.
 */
#include "search/frmCodeTable.h"

#include "app/globals.h"
#include "main/frmMain.h"
#include "platform/controls/twips.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/controls.h"
#include "search/findengine.h"

KELVA_FORM_NAME(frmCodeTable)

using platform::newControl;

frmCodeTable::frmCodeTable()
{
    setObjectName(QStringLiteral("frmCodeTable"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    platform::useDesignFont(this);
    setFixedSize(platform::tw(3135), platform::tw(3030));
    setCaption(QStringLiteral("Select Table"));
    const char* captions[] = {"KELVA", "DMEPOS", "LAB Fees", "J Codes", "ASC Codes", "DRG Codes"};
    // The options are stacked 360 twips apart from 180, in the order of search::Family, which
    // btn_Click relies on when it converts an index to a family.
    for (int i = 0; i < 6; ++i)
        Option1.add(i, newControl<QRadioButton>(this, QStringLiteral("Option1_%1").arg(i), 480, 180 + i * 360, 2175,
                                                300, QString::fromLatin1(captions[i])));
    btn.add(1, newControl<QPushButton>(this, "btn_1", 240, 2460, 1215, 405, QStringLiteral("OK")));
    btn.add(0, newControl<QPushButton>(this, "btn_0", 1680, 2460, 1215, 405, QStringLiteral("Cancel")));
    // Tab order runs Cancel, OK, then the options from top to bottom.
    QWidget::setTabOrder(btn(0), btn(1));
    QWidget::setTabOrder(btn(1), Option1(0));
    for (int i = 0; i < 5; ++i)
        QWidget::setTabOrder(Option1(i), Option1(i + 1));
    btn(0)->setFocus();
    platform::onClick(btn, [this](int Index) { btn_Click(Index); });
}

void frmCodeTable::btn_Click(int Index)
{
    if (Index == 0) {
        // Clearing the flag lets the next miss offer the other tables again.
        g().SkipOtherTables = 0;
        Unload();
        return;
    }
    // The flag keeps only the repeated find from offering the other tables again; the user's next find that
    // misses says so, as every miss does.
    g().SkipOtherTables = -1;
    // Only the first checked option counts. With none checked, nothing is searched and the dialog
    // just closes.
    for (int i = 0; i < 6; ++i) {
        if (!Option1(i)->isChecked())
            continue;
        const auto family = search::Family(i);
        frmMain& main = forms().get<frmMain>();
        platform::setListIndex(main.cmboCurrentView, views::viewOf(family));
        // Mode "00*00" searches code and descriptions for the text anywhere in a field, from the
        // first record for a new text, with no exclusion.
        search::FindCode(family, g().PendingSearchText, QStringLiteral("00*00"), 0, 0, QString());
        break;
    }
    // Cleared here as well, in case the find ended without a miss, since only a miss clears the
    // flag inside FindCode.
    g().SkipOtherTables = 0;
    Unload();
}
