// What the focus tests count as a drawn focus: a mark the clerk sees, not any pixel that changed.
#include "support/FocusLook.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <functional>

namespace {

TEST(FocusLookTest, AFocusMarkIsALineRoundSomethingOrACaretNotAnyChange)
{
    // Colours of the look: window ground, highlight fill, plain frame and the frame recoloured for
    // focus.
    const QColor kWindow(0xef, 0xef, 0xef), kHighlight(0x30, 0x8c, 0xc6), kFrame(0xaa, 0xaa, 0xaa),
        kFocusFrame(0x26, 0x70, 0x9e);
    // A look of a small list: a frame round white entries, drawn over by `draw`.
    const auto look = [&](const std::function<void(QPainter&)>& draw) {
        // Each call paints a fresh image, so a case's two looks differ only by what their own draw
        // adds.
        QImage image(120, 60, QImage::Format_RGB32);
        image.fill(kWindow);
        QPainter p(&image);
        p.fillRect(QRect(4, 4, 112, 52), Qt::white);
        p.setPen(kFrame);
        p.drawRect(QRect(4, 4, 111, 51));
        draw(p);
        return image;
    };
    const auto nothing = [](QPainter&) {};
    // chosen(row) fills a 16-pixel band from y = 5 + row*16; row 1, say, covers y 21 to 36, which
    // the dotted sides and the faint line below trace.
    const auto chosen = [kHighlight](int row) {
        return [row, kHighlight](QPainter& p) { p.fillRect(QRect(5, 5 + row * 16, 110, 16), kHighlight); };
    };
    struct Case {
        const char* name;
        std::function<void(QPainter&)> with, without;
        bool mark;
    };
    // Each case is drawn twice over the same list, with and without, and mark says whether that
    // difference must count as a drawn focus.
    const Case cases[] = {
        {"a dotted rectangle round an entry",
         [&](QPainter& p) {
             chosen(1)(p);
             p.setPen(Qt::NoPen);
             p.setBrush(QBrush(QColor(0xcf, 0x73, 0x39), Qt::Dense4Pattern));
             // Four one-pixel strips at y 21 and 36, x 5 and 114 ring the row-1 band; the
             // Dense4Pattern brush leaves them dotted.
             for (const QRect& side :
                  {QRect(5, 21, 110, 1), QRect(5, 36, 110, 1), QRect(5, 21, 1, 16), QRect(114, 21, 1, 16)})
                 p.drawRect(side);
         },
         chosen(1), true},
        {"a frame taking the focus's colour",
         [&](QPainter& p) {
             p.setPen(kFocusFrame);
             p.drawRect(QRect(4, 4, 111, 51));
         },
         nothing, true},
        {"a frame taking the focus's colour, its text chosen up to it",
         [&](QPainter& p) {
             // The highlight reaches to within three pixels of the frame on its top, left and
             // bottom, so the recoloured frame is judged beside chosen text.
             p.fillRect(QRect(7, 7, 50, 48), kHighlight);
             p.setPen(kFocusFrame);
             p.drawRect(QRect(4, 4, 111, 51));
         },
         nothing, true},
        {"a caret", [](QPainter& p) { p.fillRect(QRect(30, 8, 1, 14), Qt::black); }, nothing, true},
        {"the highlight moving to another entry", chosen(1), chosen(0), false},
        {"a shade laid over the chosen entry, with a faint line round it",
         [&](QPainter& p) {
             chosen(1)(p);
             // Alpha 80 on the line and 30 on the shade keep both faint, and this case expects no
             // mark.
             p.setPen(QColor(0x1f, 0x5d, 0x84, 80));
             p.setBrush(QColor(0x26, 0x70, 0x9e, 30));
             p.drawRect(QRect(5, 21, 109, 15));
         },
         chosen(1), false},
        {"an entry chosen", chosen(2), nothing, false},
        {"nothing", nothing, nothing, false},
    };
    // The case's name goes with any failure, to tell which look was misjudged.
    for (const Case& c : cases)
        EXPECT_EQ(testsupport::drawsFocusMark(look(c.with), look(c.without)), c.mark) << c.name;
}

}  // namespace
