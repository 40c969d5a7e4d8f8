/*
 * Prepares and shows frmCodeTable's "Select Table" choices: each family whose code is missing from
 * FoundInTables (compared case-insensitively) is disabled, then the caller's own choice. The
 * dialog is then shown modally. Choices are only ever disabled here, so one disabled before stays
 * disabled.
 */
#include "search/othertablechoice.h"

#include "app/globals.h"
#include "platform/forms/FormRegistry.h"
#include "search/findfamilies.h"
#include "search/frmCodeTable.h"

void EnableFoundTables()
{
    frmCodeTable& t = forms().get<frmCodeTable>();
    for (int i = 0; i < search::FamilyCount; ++i)
        if (!g().FoundInTables.contains(QString::fromLatin1(search::familyCode(search::Family(i))),
                                        Qt::CaseInsensitive))
            t.Option1(i)->setEnabled(false);
}

void ChooseOtherTable(int own)
{
    frmCodeTable& t = forms().get<frmCodeTable>();
    EnableFoundTables();
    t.Option1(own)->setEnabled(false);
    t.Show(vbModal);
}
