/*
 * Edit window for one code: a code box, a description box, seven percentile boxes P40 to P95 at
 * indices 2 to 8, a hint frame, Update and Cancel. The change and key-press handlers clear a code
 * or percentile box holding non-numeric text, and Enter moves the focus along a fixed order.
 * Update pads the code to five digits and writes only the description to Procoden; Cancel writes
 * "1" into the main window's work box. The hidden LoadStat box picks, at activation, which box
 * gets the focus.
 */
#include "search/frmUpdateCode.h"

#include "app/globals.h"
#include "main/frmMain.h"
#include "platform/controls/twips.h"
#include "platform/dao/Variant.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/controls.h"
#include "platform/seam/Seam.h"

using platform::tw;

namespace {

const QString kNotNumeric = QStringLiteral("User Percentiles must be numeric.");
const QString kUpdateDescription = QStringLiteral("UPDATE Procoden SET [DESC] = ? WHERE Code = ?");
// The percentile boxes and labels use indices 2 to 8, seven in all, one for each entry of
// kPercentiles.
constexpr int kFirstPercentile = 2;
constexpr int kLastPercentile = 8;

bool isPercentile(int index)
{
    return index >= kFirstPercentile && index <= kLastPercentile;
}

bool numeric(const QString& text)
{
    return dao::Variant(text).isNumeric();
}

}  // namespace

frmUpdateCode::frmUpdateCode()
{
    setObjectName(QStringLiteral("frmUpdateCode"));
    setCaption(QStringLiteral("Edit Code"));
    platform::useDesignFont(this);
    setFixedSize(tw(6030), tw(4065));

    // Made in tab order: code, description, the percentiles, then the buttons.
    lbl.add(0, platform::newControl<QLabel>(this, "lbl_0", 240, 255, 1095, 255, QStringLiteral("Code:")));
    txt.add(0, platform::newControl<QLineEdit>(this, "txt_0", 1380, 210, 1095, 315));
    lbl.add(1, platform::newControl<QLabel>(this, "lbl_1", 240, 690, 1095, 255, QStringLiteral("Description:")));
    txt.add(1, platform::newControl<QLineEdit>(this, "txt_1", 1380, 645, 4410, 315));
    static const char* const kPercentiles[] = {"P40", "P50", "P60", "P70", "P80", "P90", "P95"};
    for (int i = kFirstPercentile; i <= kLastPercentile; ++i) {
        // Each percentile column sits 795 twips right of the last: index 8 gives 240 + 6 * 795 =
        // 5010, and its 735-wide box ends at 5745, inside the 6030-twip window.
        const int left = 240 + (i - kFirstPercentile) * 795;
        lbl.add(i, platform::newControl<QLabel>(this, QStringLiteral("lbl_%1").arg(i), left, 1170, 735, 255,
                                                QString::fromLatin1(kPercentiles[i - kFirstPercentile])));
        txt.add(i, platform::newControl<QLineEdit>(this, QStringLiteral("txt_%1").arg(i), left, 1440, 735, 315));
    }
    // The code and percentile boxes take at most five characters; the description box has no
    // limit.
    for (auto [i, box] : txt)
        if (i == 0 || isPercentile(i))
            box->setMaxLength(5);
    for (int i = kFirstPercentile; i <= kLastPercentile; ++i)
        lbl(i)->setAlignment(Qt::AlignHCenter);

    Frame1 = platform::newFrame(this, QStringLiteral("Hint"), 240, 2010, 5550, 975);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Label1 = platform::newLabel(Frame1, QStringLiteral("User schedules can be updated from the main browser screen."),
                                120, 315, 5310, 495);
    Label1->setWordWrap(true);

    btn.add(1, platform::newControl<QPushButton>(this, "btn_1", 2520, 3315, 1575, 495, QStringLiteral("&Update")));
    btn.add(0, platform::newControl<QPushButton>(this, "btn_0", 4215, 3315, 1575, 495, QStringLiteral("&Cancel")));
    // The hidden box's text, read as a number in Form_Activate, chooses the box to focus.
    LoadStat = platform::newControl<QLineEdit>(this, "LoadStat", 0, 3315, 495, 315);
    LoadStat->hide();
    wire();
}

void frmUpdateCode::wire()
{
    for (auto [i, box] : txt) {
        platform::onChange(box, [this, i = i] { txt_Change(i); });
        platform::onKeyPress(box, [this, i = i](int& KeyAscii) { txt_KeyPress(i, KeyAscii); });
    }
    platform::onClick(btn, [this](int Index) { btn_Click(Index); });
}

void frmUpdateCode::Form_Activate()
{
    // Text that is not numeric counts as 0. n = 3 focuses txt(2), the P40 box; a value of 1 or
    // less, or an index with no box, leaves the focus where it is.
    const qint64 n = dao::Variant(LoadStat->text()).isNumeric() ? dao::CLng(dao::Variant(LoadStat->text())) : 0;
    if (n > 1 && txt.contains(int(n - 1)))
        platform::SetFocus(txt(int(n - 1)));
}

void frmUpdateCode::txt_Change(int Index)
{
    const QString text = txt(Index)->text();
    // Text over five characters is left as it stands.
    if (text.size() > 5)
        return;
    // The code box is emptied silently when not numeric, while a percentile box is emptied with a
    // message; an empty percentile box is left alone.
    if (Index == 0) {
        if (!numeric(text))
            platform::setText(txt(0), QString());
    } else if (isPercentile(Index) && !text.isEmpty() && !numeric(text)) {
        platform::setText(txt(Index), QString());
        seam().MsgBox(kNotNumeric, vbOKOnly);
    }
}

void frmUpdateCode::txt_KeyPress(int Index, int& KeyAscii)
{
    // Enter is swallowed. The code box goes to the description, the description to Update,
    // percentiles 2 to 7 to the next percentile, and P95 (index 8) back to the description.
    if (KeyAscii == 13) {
        KeyAscii = 0;
        if (Index == 0)
            platform::SetFocus(txt(1));
        else if (Index == 1)
            platform::SetFocus(btn(1));
        else if (Index < kLastPercentile)
            platform::SetFocus(txt(Index + 1));
        else
            platform::SetFocus(txt(1));
        return;
    }
    // Editing keys (Backspace and the like) are no typed characters: they never empty the box.
    if (!isPercentile(Index) || KeyAscii < 32 || txt(Index)->text().isEmpty())
        return;
    // Only the typed character is tested, so a non-digit typed into a percentile box that already
    // holds text empties the whole box.
    if (!numeric(QString(QChar(KeyAscii)))) {
        platform::setText(txt(Index), QString());
        seam().MsgBox(kNotNumeric, vbOKOnly);
    }
}

void frmUpdateCode::btn_Click(int Index)
{
    if (Index == 0) {
        // The main window is told through its work box before this window unloads.
        platform::setText(forms().get<frmMain>().work, QStringLiteral("1"));
        Unload();
    } else if (Index == 1) {
        SaveCode();
    }
}

void frmUpdateCode::SaveCode()
{
    try {
        // Left-pads the code with zeros to five characters: "42" becomes "0000042", then its right
        // five, "00042". The padded text is written back into the box before the update reads it.
        platform::setText(txt(0), (QStringLiteral("00000") + txt(0)->text()).right(5));
        QString description = txt(1)->text();
        // Apostrophes in the description are stored as backticks; both values go in as bound
        // parameters.
        description.replace(QLatin1Char('\''), QLatin1Char('`'));
        g().MainDb.Execute(kUpdateDescription, {description, txt(0)->text()});
    } catch (...) {
        // On failure the message is shown and the window is not unloaded.
        const dao::Error e = dao::trapped();
        // Nothing was stored: the window stays open with what was typed.
        seam().MsgBox(e.description, vbOKOnly);
        return;
    }
    Unload();
}

KELVA_FORM_NAME(frmUpdateCode)
