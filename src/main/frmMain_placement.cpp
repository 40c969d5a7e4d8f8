#include "app/endprogram.h"
#include "app/globals.h"
#include "main/frmMain.h"
#include "platform/controls/twips.h"
#include "platform/forms/guarded.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <optional>

namespace {

struct Placement {
    QRect normal;
    bool maximised = false;
};

QString placementText(const Placement& p)
{
    return QStringLiteral("%1,%2,%3,%4,%5")
        .arg(p.normal.x())
        .arg(p.normal.y())
        .arg(p.normal.width())
        .arg(p.normal.height())
        .arg(p.maximised ? -1 : 0);
}

// A text of ours, or nothing: a place the program did not write is no place.
std::optional<Placement> readPlacement(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 5)
        return std::nullopt;
    int n[5];
    for (int i = 0; i < 5; ++i) {
        bool ok = false;
        n[i] = parts[i].trimmed().toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    if (n[2] <= 0 || n[3] <= 0 || (n[4] != 0 && n[4] != -1))
        return std::nullopt;
    return Placement{QRect(n[0], n[1], n[2], n[3]), n[4] == -1};
}

// The place on the screens there are now: on the screen it shares the most with (the first screen when it
// shares nothing with any), no larger than that screen's free area and wholly inside it.
QRect onAScreen(QRect r)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return r;
    QScreen* best = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen() : screens.first();
    qint64 bestArea = 0;
    for (QScreen* s : screens) {
        const QRect common = s->availableGeometry().intersected(r);
        const qint64 area = qint64(common.width()) * common.height();
        if (area > bestArea) {
            bestArea = area;
            best = s;
        }
    }
    const QRect free = best->availableGeometry();
    r.setSize(r.size().boundedTo(free.size()));
    r.moveLeft(std::clamp(r.left(), free.left(), free.right() - r.width() + 1));
    r.moveTop(std::clamp(r.top(), free.top(), free.bottom() - r.height() + 1));
    return r;
}

}  // namespace

void frmMain::PlaceAsLeft()
{
    std::optional<Placement> stored;
    try {
        const dao::Variant text =
            g().MainDb.scalar(QStringLiteral("SELECT %1 FROM PARMS_CL").arg(QLatin1String(kPlacementColumn)));
        if (!text.isNull())
            stored = readPlacement(text.toString());
    } catch (const dao::Error&) {  // narrow: a parameter row without the column
        // A parameter row from before the window kept its place: none is stored.
    }
    // Whatever the end of this run, its place is kept for the next.
    setAtProgramEnd([this] { StorePlacement(); });
    if (!stored) {
        setWindowState(vbMaximized);
        return;
    }
    NormalPlace = onAScreen(stored->normal);
    setGeometry(NormalPlace);
    if (stored->maximised)
        setWindowState(vbMaximized);
}

void frmMain::StorePlacement()
{
    if (!PlacementSeen || !g().MainDb.isOpen())
        return;
    Placement now;
    now.normal = NormalPlace.isValid() ? NormalPlace : normalGeometry();
    now.maximised = (windowState() & Qt::WindowMaximized) != 0;
    if (!now.normal.isValid()) {
        // Maximised all along: back to its designed size, in the middle of its screen.
        now.normal =
            QRect(QPoint(), QSize(platform::tw(12000 - kFrameWidthTwips), platform::tw(9000 - kFrameHeightTwips)));
        if (const QScreen* s = screen())
            now.normal.moveCenter(s->availableGeometry().center());
    }
    // Keeping the place is a convenience: a file that cannot take it now is not worth a message at the end.
    try {
        dao::Database db = g().MainDb;
        const QString column = QLatin1String(kPlacementColumn);
        bool present = false;
        for (const dao::FieldDef& f : db.tableDef(QStringLiteral("PARMS_CL")).fields)
            present = present || f.name.compare(column, Qt::CaseInsensitive) == 0;
        if (!present)
            db.Execute(QStringLiteral("ALTER TABLE PARMS_CL ADD COLUMN %1 TEXT(50)").arg(column));
        db.Execute(QStringLiteral("UPDATE PARMS_CL SET %1 = ?").arg(column), {dao::Variant(placementText(now))});
    } catch (...) {
    }
}

void frmMain::NotePlacement()
{
    if (!isVisible())
        return;
    PlacementSeen = true;
    if (!(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
        NormalPlace = geometry();
}

void frmMain::moveEvent(QMoveEvent* e)
{
    platform::fromToolkit([&] {
        Form::moveEvent(e);
        NotePlacement();
    });
}

void frmMain::resizeEvent(QResizeEvent* e)
{
    platform::fromToolkit([&] {
        Form::resizeEvent(e);
        NotePlacement();
    });
}

void frmMain::showEvent(QShowEvent* e)
{
    platform::fromToolkit([&] {
        Form::showEvent(e);
        NotePlacement();
    });
}
