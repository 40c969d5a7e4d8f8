#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>
#include <vector>

namespace testsupport {

// A Tab stop as the clerk sees it with and without the focus.
struct FocusLook {
    QString control;  // class and name
    bool drawn;       // the control draws a focus mark with the focus that it does not draw without it
};

namespace focuslook {

// The least difference in one of red, green and blue that the clerk tells at a glance: a focus rectangle's line
// differs more from what it is drawn over, a shade laid over a highlight less.
constexpr int kSeen = 40;

inline bool seenApart(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))}) >=
           kSeen;
}

// Where two looks of a control differ to the eye, and the lines among those places.
class Difference {
public:
    Difference(const QImage& a, const QImage& b)
        : width_(std::min(a.width(), b.width())),
          height_(std::min(a.height(), b.height())),
          changed_(static_cast<size_t>(width_) * height_, 0)
    {
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                changed_[at(x, y)] = seenApart(a.pixel(x, y), b.pixel(x, y));
    }

    bool changed(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_ && changed_[at(x, y)]; }

    // The lines, each gathered into one part: what differs over a whole area (a highlight that moves, a box's
    // text chosen) is left out, what is left (lines a pixel or two wide) is gathered; pixels that touch belong
    // together, and so do two a pixel apart in a row or a column (a dotted line is one line).
    std::vector<std::vector<QPoint>> lines() const
    {
        // An area: every pixel of some 3 by 3 square changed.
        std::vector<char> area(changed_.size(), 0);
        for (int y = 1; y + 1 < height_; ++y)
            for (int x = 1; x + 1 < width_; ++x) {
                bool whole = true;
                for (int dy = -1; dy <= 1 && whole; ++dy)
                    for (int dx = -1; dx <= 1 && whole; ++dx)
                        whole = changed_[at(x + dx, y + dy)];
                if (whole)
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx)
                            area[at(x + dx, y + dy)] = 1;
            }
        std::vector<char> line(changed_.size(), 0);
        for (size_t i = 0; i < changed_.size(); ++i)
            line[i] = changed_[i] && !area[i];
        std::vector<std::vector<QPoint>> parts;
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                if (!line[at(x, y)])
                    continue;
                std::vector<QPoint> part{QPoint(x, y)};
                line[at(x, y)] = 0;
                for (size_t i = 0; i < part.size(); ++i)
                    for (int dy = -2; dy <= 2; ++dy)
                        for (int dx = -2; dx <= 2; ++dx) {
                            // Touching, or the next dot of a dotted line.
                            if (std::max(std::abs(dx), std::abs(dy)) == 2 && dx != 0 && dy != 0)
                                continue;
                            const QPoint p = part[i] + QPoint(dx, dy);
                            if (p.x() >= 0 && p.y() >= 0 && p.x() < width_ && p.y() < height_ &&
                                line[at(p.x(), p.y())]) {
                                line[at(p.x(), p.y())] = 0;
                                part.push_back(p);
                            }
                        }
                parts.push_back(std::move(part));
            }
        return parts;
    }

    // Whether a line goes round something: each side of the rectangle it spans is drawn along (dotted or whole,
    // its corners rounded; where an area that differs meets the side, that area draws it), and the line leaves
    // what it surrounds as it was, but for areas.
    bool goesRound(const std::vector<QPoint>& part) const
    {
        QRect spans;
        for (const QPoint& p : part)
            spans |= QRect(p, QSize(1, 1));
        if (spans.width() < 5 || spans.height() < 5)
            return false;
        // Along a side: each place of it, give or take one, has a pixel that differs within two of the edge.
        const auto along = [&](bool horizontal, bool far) {
            const int from = horizontal ? spans.left() : spans.top(), to = horizontal ? spans.right() : spans.bottom();
            const int edge = horizontal ? (far ? spans.bottom() : spans.top()) : (far ? spans.right() : spans.left());
            int covered = 0;
            for (int i = from; i <= to; ++i) {
                bool found = false;
                for (int d = 0; d <= 2 && !found; ++d)
                    for (int s = i - 1; s <= i + 1 && !found; ++s) {
                        const int across = far ? edge - d : edge + d;
                        found = horizontal ? changed(s, across) : changed(across, s);
                    }
                covered += found ? 1 : 0;
            }
            return covered * 4 >= (to - from + 1) * 3;
        };
        if (!along(true, false) || !along(true, true) || !along(false, false) || !along(false, true))
            return false;
        const QRect within = spans.adjusted(3, 3, -3, -3);
        if (within.isEmpty())
            return true;
        const auto inner = std::count_if(part.begin(), part.end(), [&](const QPoint& p) { return within.contains(p); });
        return inner * 4 <= within.width() * within.height();
    }

    // Whether a line is a text box's caret: upright, a pixel or two wide, of a line of text's height.
    static bool isCaret(const std::vector<QPoint>& part)
    {
        QRect spans;
        for (const QPoint& p : part)
            spans |= QRect(p, QSize(1, 1));
        return spans.width() <= 2 && spans.height() >= 8 && static_cast<int>(part.size()) >= spans.height();
    }

private:
    size_t at(int x, int y) const { return static_cast<size_t>(y) * width_ + x; }

    int width_, height_;
    std::vector<char> changed_;
};

}  // namespace focuslook

// Whether a control draws a focus mark in its look `with` the focus that its look `without` the focus lacks: a
// line round something (a focus rectangle, dotted or whole, an outline taking the focus's colour) or a text box's
// caret, differing to the eye from what was there. A highlight that moves or changes its shade is no focus mark.
inline bool drawsFocusMark(const QImage& with, const QImage& without)
{
    const focuslook::Difference difference(with.convertToFormat(QImage::Format_RGB32),
                                           without.convertToFormat(QImage::Format_RGB32));
    for (const std::vector<QPoint>& line : difference.lines())
        if (difference.goesRound(line) || focuslook::Difference::isCaret(line))
            return true;
    return false;
}

// Where a view shows its current entry: the band of its viewport that the entry's row takes.
inline QRect currentEntryBand(const QAbstractItemView& view)
{
    const QRect entry = view.visualRect(view.currentIndex());
    return QRect(0, entry.top(), view.viewport()->width(), entry.height()) & view.viewport()->rect();
}

// The rows of a table (-1: the place below them) where its window on screen shows something other than what the
// table draws now, in the part of it the clerk sees (not under another control): a focus frame or a highlight left
// behind on a row the current row has moved from.
inline std::set<int> rowsLeftOver(const QTableView& view)
{
    QWidget* window = view.window();
    QWidget* viewport = view.viewport();
    const QImage screen = window->screen()
                              ->grabWindow(window->winId())
                              .toImage()
                              .convertToFormat(QImage::Format_RGB32)
                              .copy(QRect(viewport->mapTo(window, QPoint(0, 0)), viewport->size()));
    const QImage drawn = viewport->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const auto seen = [&](int x, int y) {
        QWidget* top = window->childAt(viewport->mapTo(window, QPoint(x, y)));
        return top == viewport || viewport->isAncestorOf(top);
    };
    std::set<int> rows;
    const int width = std::min({screen.width(), drawn.width(), viewport->width()});
    const int height = std::min({screen.height(), drawn.height(), viewport->height()});
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (focuslook::seenApart(screen.pixel(x, y), drawn.pixel(x, y)) && seen(x, y))
                rows.insert(view.rowAt(y));
    return rows;
}

// Walks the Tab chain of the focus's window once round, from the control that has the focus: each control is drawn
// with the focus, then again once Tab has taken the focus on. `settled` runs after each Tab and ends the walk when it
// fails. A control the focus stays on (its procedure sends it back) is not counted.
inline QList<FocusLook> focusLooksAlongTab(const std::function<bool()>& settled = [] { return true; })
{
    QList<FocusLook> looks;
    QList<QPointer<QWidget>> reached;
    for (int i = 0; i < 150; ++i) {
        const QPointer<QWidget> now = QApplication::focusWidget();
        if (!now || reached.contains(now))
            break;
        reached << now;
        const QImage focused = now->grab().toImage();
        QTest::keyClick(now, Qt::Key_Tab);
        if (!settled() || !now)
            break;
        if (QApplication::focusWidget() == now)
            continue;
        looks << FocusLook{QStringLiteral("%1 %2").arg(now->metaObject()->className(), now->objectName()),
                           drawsFocusMark(focused, now->grab().toImage())};
    }
    return looks;
}

}  // namespace testsupport
