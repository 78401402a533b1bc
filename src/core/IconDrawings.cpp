/*
 * Paints the program's small pictures with a QPainter in a 16-by-16 space: drawPicture picks a
 * drawing by its Picture value and builds it from the shared palette and the shape helpers here.
 * The helpers set the pen, brush or font they need and leave them on the painter, so the
 * hand-drawn parts of a case set their own first, and shapes drawn later cover earlier ones.
 * Coordinates go through the painter's current transform, so the caller chooses the size and place
 * of the picture.
 */
#include "IconDrawings.h"

#include <QPainter>
#include <QPainterPath>

#include <array>
#include <cmath>
#include <numbers>

namespace Icons {

namespace {

// The shared palette: the helpers and the cases take their pens and brushes from these, besides a
// light blue written inline where a glass, sky or funnel is filled.
const QColor ink(0x3d, 0x38, 0x46);
const QColor paper(0xfa, 0xfa, 0xfa);
const QColor blue(0x35, 0x84, 0xe4);
const QColor darkBlue(0x1a, 0x5f, 0xb4);
const QColor green(0x2e, 0xc2, 0x7e);
const QColor darkGreen(0x26, 0xa2, 0x69);
const QColor red(0xe0, 0x1b, 0x24);
const QColor yellow(0xf6, 0xd3, 0x2d);
const QColor orange(0xe5, 0xa5, 0x0a);
const QColor grey(0x9a, 0x99, 0x96);
const QColor lightGrey(0xde, 0xdd, 0xda);
const QColor brown(0x98, 0x6a, 0x44);

// Rounded caps and joins, so a stroke's ends reach half its width past the given points and short
// strokes at this size end softly.
QPen line(const QColor &colour, qreal width = 1.0)
{
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A sheet of paper with a folded corner.
void page(QPainter &p, const QRectF &box = QRectF(3, 1.5, 10, 13))
{
    // The fold is 35% of the width: the default box, 10 wide, gives 3.5, so the cut runs from
    // (9.5, 1.5) to (13, 5).
    const qreal fold = box.width() * 0.35;
    QPainterPath sheet;
    sheet.moveTo(box.topLeft());
    sheet.lineTo(box.right() - fold, box.top());
    sheet.lineTo(box.right(), box.top() + fold);
    sheet.lineTo(box.bottomRight());
    sheet.lineTo(box.bottomLeft());
    sheet.closeSubpath();
    p.setPen(line(ink, 0.8));
    p.setBrush(paper);
    p.drawPath(sheet);
    // These two strokes draw the crease as an L inside the cut corner; with the default box, (9.5,
    // 1.5) to (9.5, 5) to (13, 5).
    p.drawLine(
        QPointF(box.right() - fold, box.top()), QPointF(box.right() - fold, box.top() + fold));
    p.drawLine(
        QPointF(box.right() - fold, box.top() + fold), QPointF(box.right(), box.top() + fold));
}

// Lines of text from top to bottom, left-aligned unless a right edge is given.
void textLines(QPainter &p, qreal left, qreal top, qreal right, int count, qreal gap = 2.5,
    const QColor &colour = grey)
{
    // Every odd line ends 1.5 short of the right edge, giving a ragged margin; textLines(p, 5, 6,
    // 11, 4) draws at y 6, 8.5, 11 and 13.5, ending at x 11, 9.5, 11 and 9.5. A count of 0 draws
    // nothing but still sets the pen.
    p.setPen(line(colour, 1.0));
    for (int i = 0; i < count; ++i)
        p.drawLine(QPointF(left, top + i * gap), QPointF(right - (i % 2) * 1.5, top + i * gap));
}

// A yellow pencil, its five corners from the upper end round to the tip.
void pencil(QPainter &p, const std::array<QPointF, 5> &outline)
{
    // The outline is drawn as one closed polygon, so the caller's five points set the pencil's
    // angle and place; the edge is the orange darkened by 1.3.
    p.setPen(line(orange.darker(130), 0.8));
    p.setBrush(yellow);
    p.drawPolygon(outline.data(), int(outline.size()));
}

// A diskette: a blue rounded body, a paper label over the upper 38% inset by a fifth of the width
// on each side, and an ink shutter near the bottom. For the box (2, 2, 12, 12) the label spans x
// 4.4 to 11.6 and y 2.8 to 7.36, the shutter x 5.6 to 10.4 and y 9.8 to 13.4.
void floppy(QPainter &p, const QRectF &box)
{
    p.setPen(line(darkBlue, 0.8));
    p.setBrush(blue);
    p.drawRoundedRect(box, 1, 1);
    // Label and shutter have no outline; the pen is left at NoPen when the helper returns.
    p.setPen(Qt::NoPen);
    p.setBrush(paper);
    const qreal w = box.width();
    p.drawRect(QRectF(box.left() + w * 0.2, box.top() + 0.8, w * 0.6, box.height() * 0.38));
    p.setBrush(ink);
    p.drawRect(QRectF(
        box.left() + w * 0.3, box.bottom() - box.height() * 0.35, w * 0.4, box.height() * 0.3));
}

// The handle is drawn before the lens so the glass covers its inner end. It runs along the
// diagonal from 0.7 to 1.9 radii: for Find, centre (6.5, 6.5) and radius 4.2, from (9.44, 9.44) to
// (14.48, 14.48).
void magnifier(QPainter &p, const QPointF &centre, qreal radius)
{
    p.setPen(line(ink, 1.6));
    p.drawLine(
        centre + QPointF(radius * 0.7, radius * 0.7), centre + QPointF(radius * 1.9, radius * 1.9));
    p.setPen(line(ink, 1.1));
    p.setBrush(QColor(0x99, 0xc1, 0xf1));
    p.drawEllipse(centre, radius, radius);
}

void arrow(QPainter &p, QPointF from, QPointF to, const QColor &colour, qreal width = 1.4)
{
    p.setPen(line(colour, width));
    p.drawLine(from, to);
    // The unit direction comes from dividing by the length, so from and to must differ.
    const QPointF direction = (to - from) / std::hypot(to.x() - from.x(), to.y() - from.y());
    const QPointF normal(-direction.y(), direction.x());
    // The head's two strokes reach 2.5 back along the shaft and 2 to each side: from (12.5, 2.5)
    // to (12.5, 13.5) the direction is (0, 1), the normal (-1, 0), and the head ends at (10.5, 11)
    // and (14.5, 11).
    const QPointF back = to - direction * 2.5;
    p.drawLine(to, back + normal * 2.0);
    p.drawLine(to, back - normal * 2.0);
}

// A curved arrow: counter-clockwise for undo, clockwise for redo.
void turnArrow(QPainter &p, bool back)
{
    // The mirror maps x to 16 - x on top of the current transform, so redo reuses the undo drawing
    // turned the other way: the head's tip at (1.5, 6.5) lands at (14.5, 6.5).
    if (!back)
        p.setTransform(QTransform(-1, 0, 0, 1, 16, 0), true);
    p.setPen(line(darkBlue, 1.6));
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    path.moveTo(4, 6.5);
    path.lineTo(10, 6.5);
    path.cubicTo(14.5, 6.5, 14.5, 13.5, 10, 13.5);
    path.lineTo(7, 13.5);
    p.drawPath(path);
    p.setBrush(darkBlue);
    p.setPen(line(darkBlue, 0.8));
    // The head's tip points left, its base closing over the start of the curve at (4, 6.5).
    const QPointF head[] = { { 1.5, 6.5 }, { 5.5, 3.0 }, { 5.5, 10.0 } };
    p.drawPolygon(head, 3);
}

void letters(QPainter &p, const QString &text, const QColor &colour)
{
    QFont font = p.font();
    // Two or more characters get 8 pixels so they fit across the square, a single one 12. The bold
    // font stays on the painter.
    font.setPixelSize(text.size() > 1 ? 8 : 12);
    font.setBold(true);
    p.setFont(font);
    p.setPen(colour);
    // Centred in the whole 16-by-16 square, whatever the caller drew before.
    p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, text);
}

// A bust: a circle of radius 2.4 times the scale, and below it a body whose top is one cubic curve
// with both control points at shoulder height, closed by a straight bottom edge. For User, at (8,
// 4.5) and scale 1, the shoulders are at y 7.7 and the body runs from (3.5, 13.2) to (12.5, 13.2).
void head(QPainter &p, const QPointF &at, qreal scale, const QColor &colour)
{
    p.setPen(line(colour.darker(130), 0.7));
    p.setBrush(colour);
    p.drawEllipse(at, 2.4 * scale, 2.4 * scale);
    QPainterPath body;
    const QPointF shoulders = at + QPointF(0, 3.2 * scale);
    body.moveTo(shoulders + QPointF(-4.5 * scale, 5.5 * scale));
    body.cubicTo(shoulders + QPointF(-4.5 * scale, 0), shoulders + QPointF(4.5 * scale, 0),
        shoulders + QPointF(4.5 * scale, 5.5 * scale));
    body.closeSubpath();
    p.drawPath(body);
}

void gear(QPainter &p, const QColor &colour)
{
    p.setPen(line(colour.darker(140), 0.8));
    p.setBrush(colour);
    QPainterPath teeth;
    // Eight teeth of radius 1.5, one every 45 degrees at 5.6 from the centre (8, 8), overlapping
    // the rim of a disc of radius 5.
    for (int i = 0; i < 8; ++i) {
        const qreal angle = i * std::numbers::pi / 4;
        const QPointF c(8 + std::cos(angle) * 5.6, 8 + std::sin(angle) * 5.6);
        teeth.addEllipse(c, 1.5, 1.5);
    }
    teeth.addEllipse(QPointF(8, 8), 5, 5);
    // simplified merges the overlapping circles into one outline, so the edge is stroked only
    // round the whole gear and no overlap is left unfilled; the paper hub is then drawn on top.
    p.drawPath(teeth.simplified());
    p.setBrush(paper);
    p.drawEllipse(QPointF(8, 8), 2, 2);
}

// A table: a header band 3 high in the given colour, one row line at y 9 and column lines at x 6
// and 10.5.
void grid(QPainter &p, const QColor &header)
{
    p.setPen(line(ink, 0.8));
    p.setBrush(paper);
    p.drawRect(QRectF(1.5, 2.5, 13, 11));
    p.setBrush(header);
    p.drawRect(QRectF(1.5, 2.5, 13, 3));
    p.drawLine(QPointF(1.5, 9), QPointF(14.5, 9));
    p.drawLine(QPointF(6, 2.5), QPointF(6, 13.5));
    p.drawLine(QPointF(10.5, 2.5), QPointF(10.5, 13.5));
}

// A key: a ring, a diagonal shaft with one tooth, and a paper hole set toward the ring's upper
// left.
void key(QPainter &p, const QColor &colour)
{
    p.setPen(line(colour.darker(150), 1.0));
    p.setBrush(colour);
    p.drawEllipse(QPointF(5, 6), 3.2, 3.2);
    p.setPen(line(colour.darker(150), 1.8));
    p.drawLine(QPointF(7.5, 8.5), QPointF(13.5, 14.5));
    p.drawLine(QPointF(11.5, 12.5), QPointF(13, 11));
    p.setBrush(paper);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(4.3, 5.3), 1, 1);
}

void bubble(QPainter &p, const QRectF &box, const QColor &colour)
{
    p.setPen(line(colour.darker(140), 0.8));
    p.setBrush(colour);
    QPainterPath path;
    // The rounded box and the tail triangle below its left end are united into one path, so the
    // outline runs round both without a seam; the tail's tip hangs 3 below the box.
    path.addRoundedRect(box, 2, 2);
    QPainterPath tail;
    tail.moveTo(box.left() + 2.5, box.bottom() - 0.5);
    tail.lineTo(box.left() + 2, box.bottom() + 3);
    tail.lineTo(box.left() + 6, box.bottom() - 0.5);
    p.drawPath(path.united(tail));
}

// A bin: a can tapering from 9 wide at the top to 7 at the bottom, a lid, its handle and two ribs.
void trash(QPainter &p)
{
    p.setPen(line(ink, 0.8));
    p.setBrush(lightGrey);
    QPainterPath can;
    can.moveTo(3.5, 4.5);
    can.lineTo(4.5, 14.5);
    can.lineTo(11.5, 14.5);
    can.lineTo(12.5, 4.5);
    can.closeSubpath();
    p.drawPath(can);
    p.drawRect(QRectF(2.5, 3, 11, 1.5));
    p.drawRect(QRectF(6.5, 1.5, 3, 1.5));
    p.drawLine(QPointF(6.5, 6.5), QPointF(6.8, 12.5));
    p.drawLine(QPointF(9.5, 6.5), QPointF(9.2, 12.5));
}

void server(QPainter &p)
{
    p.setPen(line(ink, 0.8));
    p.setBrush(lightGrey);
    // Three stacked units, each 4 high, at tops 1.5, 6 and 10.5, leaving a gap of 0.5 between
    // them, each with a green light near its right end.
    for (const qreal top : { 1.5, 6.0, 10.5 }) {
        p.setBrush(lightGrey);
        p.drawRoundedRect(QRectF(2.5, top, 11, 4), 1, 1);
        p.setBrush(green);
        p.drawEllipse(QPointF(11, top + 2), 0.9, 0.9);
    }
}

} // namespace

void drawPicture(Picture picture, QPainter &p)
{
    // Pictures sharing a case share the drawing and differ only by the checks inside it; a value
    // with no case draws nothing.
    switch (picture) {
    case Picture::Connections:
        server(p);
        break;
    case Picture::Disconnect:
        // Two plug halves with their leads, apart, crossed by a red slash.
        p.setPen(line(ink, 1.6));
        p.drawLine(QPointF(1.5, 8), QPointF(5.5, 8));
        p.drawLine(QPointF(10.5, 8), QPointF(14.5, 8));
        p.setBrush(grey);
        p.setPen(line(ink, 0.8));
        p.drawRoundedRect(QRectF(4.5, 5, 3, 6), 1, 1);
        p.drawRoundedRect(QRectF(8.5, 5, 3, 6), 1, 1);
        p.setPen(line(red, 1.4));
        p.drawLine(QPointF(6, 2), QPointF(10, 14));
        break;
    case Picture::ScriptEditor:
    case Picture::Definition:
        page(p);
        textLines(p, 5, 6, 11, 4);
        // The script editor adds a pencil lying over the page's lines.
        if (picture == Picture::ScriptEditor) {
            pencil(p, { { { 14.5, 6 }, { 15.5, 7 }, { 9, 13.5 }, { 7.5, 14 }, { 8, 12.5 } } });
        }
        break;
    case Picture::NewDatabase:
        break; // the engine's drum, drawn by the caller
    case Picture::NewTable:
    case Picture::Tables:
        grid(p, blue);
        break;
    case Picture::NewView:
    case Picture::Views:
        grid(p, green);
        // An eye over the green table: a paper oval with an ink pupil.
        p.setPen(line(ink, 0.9));
        p.setBrush(paper);
        p.drawEllipse(QRectF(5, 7.5, 6, 4));
        p.setBrush(ink);
        p.drawEllipse(QPointF(8, 9.5), 1.1, 1.1);
        break;
    case Picture::NewRoutine:
    case Picture::Routines:
        gear(p, grey);
        break;
    case Picture::NewTrigger:
    case Picture::Triggers: {
        p.setPen(line(orange.darker(140), 0.8));
        p.setBrush(yellow);
        // A lightning bolt of six points from its upper right down to its tip.
        const QPointF bolt[]
            = { { 9.5, 1 }, { 3.5, 9 }, { 7.5, 9 }, { 6, 15 }, { 12.5, 6.5 }, { 8.5, 6.5 } };
        p.drawPolygon(bolt, 6);
        break;
    }
    case Picture::NewEvent:
    case Picture::Events:
        // A calendar: a red header band, then two rows of three grey day squares at x 4, 7 and 10
        // and y 8 and 11.
        p.setPen(line(ink, 0.8));
        p.setBrush(paper);
        p.drawRoundedRect(QRectF(2, 3, 12, 11.5), 1, 1);
        p.setBrush(red);
        p.drawRect(QRectF(2, 3, 12, 3));
        p.setPen(Qt::NoPen);
        p.setBrush(grey);
        for (int row = 0; row < 2; ++row) {
            for (int column = 0; column < 3; ++column)
                p.drawRect(QRectF(4 + column * 3, 8 + row * 3, 2, 2));
        }
        break;
    case Picture::NewUser:
    case Picture::User:
        head(p, QPointF(8, 4.5), 1.0, blue);
        // The plus for a new user is centred at (12.75, 12.5), each arm 4.5 long, overlapping the
        // bust's right side.
        if (picture == Picture::NewUser) {
            p.setPen(line(darkGreen, 1.8));
            p.drawLine(QPointF(10.5, 12.5), QPointF(15, 12.5));
            p.drawLine(QPointF(12.75, 10.25), QPointF(12.75, 14.75));
        }
        break;
    case Picture::Users:
        // The smaller grey bust is drawn first so the blue one in front covers it.
        head(p, QPointF(10.5, 4), 0.8, grey);
        head(p, QPointF(6, 5.5), 0.95, blue);
        break;
    case Picture::PrimaryKey:
        key(p, yellow);
        break;
    case Picture::ForeignKey:
        p.setBrush(Qt::NoBrush);
        p.setPen(line(ink, 1.4));
        // Two chain links: rounded outlines overlapping between x 7 and 9, the second blue.
        p.drawRoundedRect(QRectF(1.5, 5.5, 7.5, 5), 2.5, 2.5);
        p.setPen(line(blue, 1.4));
        p.drawRoundedRect(QRectF(7, 5.5, 7.5, 5), 2.5, 2.5);
        break;
    case Picture::Columns:
        p.setPen(line(ink, 0.8));
        for (int column = 0; column < 3; ++column) {
            // Three columns 4 wide at x 1.5, 6 and 10.5, the middle one blue.
            p.setBrush(column == 1 ? blue : paper);
            p.drawRect(QRectF(1.5 + column * 4.5, 2, 4, 12));
        }
        break;
    case Picture::Index:
    case Picture::UniqueIndex:
        textLines(p, 2, 3.5, 9, 4, 3, ink);
        if (picture == Picture::Index) {
            arrow(p, QPointF(12.5, 2.5), QPointF(12.5, 13.5), darkBlue);
        } else {
            p.setPen(line(orange.darker(130), 0.7));
            p.setBrush(yellow);
            QPolygonF star;
            // Ten points alternating between radius 3.8 and 1.6, one every 36 degrees from
            // straight up, round (12, 8.5); the first is (12, 4.7).
            for (int i = 0; i < 10; ++i) {
                const qreal radius = i % 2 == 0 ? 3.8 : 1.6;
                const qreal angle = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
                star << QPointF(12 + std::cos(angle) * radius, 8.5 + std::sin(angle) * radius);
            }
            p.drawPolygon(star);
        }
        break;
    case Picture::Refresh: {
        p.setPen(line(darkGreen, 1.6));
        p.setBrush(Qt::NoBrush);
        // Qt takes arc angles in sixteenths of a degree: the arc starts at 60 degrees and sweeps
        // 270 counter-clockwise, leaving a gap on the right from 330 round to 60, and the head
        // sits at the 60-degree end, near (10.75, 3.24).
        p.drawArc(QRectF(2.5, 2.5, 11, 11), 60 * 16, 270 * 16);
        p.setBrush(darkGreen);
        p.setPen(line(darkGreen, 0.8));
        const QPointF head[] = { { 9, 1 }, { 13.5, 2.5 }, { 10.5, 6 } };
        p.drawPolygon(head, 3);
        break;
    }
    case Picture::Validator:
        // A check mark of two strokes.
        p.setPen(line(darkGreen, 2.2));
        p.drawLine(QPointF(2.5, 8.5), QPointF(6.5, 12.5));
        p.drawLine(QPointF(6.5, 12.5), QPointF(13.5, 3.5));
        break;
    case Picture::WebSite:
        p.setPen(line(darkBlue, 0.9));
        p.setBrush(QColor(0x99, 0xc1, 0xf1));
        // A globe: a blue disc, one meridian as a narrow ellipse, and the equator.
        p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(8, 8), 2.8, 6.5);
        p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
        break;
    case Picture::Forum:
        bubble(p, QRectF(1, 1.5, 10, 7), QColor(0x99, 0xc1, 0xf1));
        bubble(p, QRectF(5, 6.5, 10, 6), lightGrey);
        break;
    case Picture::Manual:
        p.setPen(line(darkBlue, 0.8));
        p.setBrush(blue);
        // A book: a blue cover with a paper page edge along its foot and a question mark.
        p.drawRoundedRect(QRectF(3, 1.5, 10, 13), 1, 1);
        p.setBrush(paper);
        p.drawRect(QRectF(4.5, 12, 8.5, 2.5));
        letters(p, QStringLiteral("?"), paper);
        break;
    case Picture::Exit:
        p.setPen(line(ink, 0.8));
        // A door with a red arrow leaving it to the right.
        p.setBrush(brown);
        p.drawRect(QRectF(2, 1.5, 7, 13));
        arrow(p, QPointF(7, 8), QPointF(14.5, 8), red, 1.8);
        break;
    case Picture::Options:
        // Three slider lines with their knobs at different places.
        p.setPen(line(ink, 1.2));
        for (const qreal y : { 3.5, 8.0, 12.5 })
            p.drawLine(QPointF(1.5, y), QPointF(14.5, y));
        p.setPen(line(darkBlue, 0.8));
        p.setBrush(blue);
        p.drawEllipse(QPointF(5, 3.5), 1.8, 1.8);
        p.drawEllipse(QPointF(11, 8), 1.8, 1.8);
        p.drawEllipse(QPointF(7, 12.5), 1.8, 1.8);
        break;
    case Picture::About:
        p.setPen(line(darkBlue, 0.8));
        p.setBrush(blue);
        p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
        letters(p, QStringLiteral("i"), paper);
        break;
    case Picture::Undo:
        turnArrow(p, true);
        break;
    case Picture::Redo:
        turnArrow(p, false);
        break;
    case Picture::NewFile:
        page(p);
        break;
    case Picture::OpenFile:
        p.setPen(line(orange.darker(130), 0.8));
        p.setBrush(orange);
        // A folder: an orange back and a yellow front flap slanting open.
        p.drawRoundedRect(QRectF(1.5, 3, 13, 10.5), 1, 1);
        p.setBrush(yellow);
        {
            const QPointF flap[] = { { 1.5, 13.5 }, { 4, 6.5 }, { 15, 6.5 }, { 12.5, 13.5 } };
            p.drawPolygon(flap, 4);
        }
        break;
    case Picture::Save:
        floppy(p, QRectF(2, 2, 12, 12));
        break;
    case Picture::SaveAs:
        // The diskette is made smaller and moved up and left to leave the lower right for the
        // pencil.
        floppy(p, QRectF(1.5, 1.5, 11, 11));
        pencil(p, { { { 14, 8 }, { 15.5, 9.5 }, { 10, 15 }, { 8, 15.5 }, { 8.5, 13.5 } } });
        break;
    case Picture::SaveAll:
        // The back diskette is drawn first so the front one covers it.
        floppy(p, QRectF(5, 1, 10, 10));
        floppy(p, QRectF(1, 5, 10, 10));
        break;
    case Picture::PrintPreview:
        // A page moved left with a magnifier over its right half.
        page(p, QRectF(1.5, 1.5, 10, 13));
        textLines(p, 3.5, 6, 8, 3);
        magnifier(p, QPointF(10, 9.5), 2.8);
        break;
    case Picture::Print:
        // A printer: paper going in, a grey body, paper coming out and a green light.
        p.setPen(line(ink, 0.8));
        p.setBrush(paper);
        p.drawRect(QRectF(4, 1.5, 8, 5));
        p.setBrush(grey);
        p.drawRoundedRect(QRectF(1.5, 6, 13, 6), 1, 1);
        p.setBrush(paper);
        p.drawRect(QRectF(4, 10, 8, 4.5));
        p.setBrush(green);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(12.5, 8), 0.8, 0.8);
        break;
    case Picture::Close:
        p.setPen(line(red.darker(130), 0.8));
        p.setBrush(red);
        p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
        p.setPen(line(paper, 1.8));
        p.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5));
        p.drawLine(QPointF(10.5, 5.5), QPointF(5.5, 10.5));
        break;
    case Picture::BottomPanel:
        p.setPen(line(ink, 0.8));
        p.setBrush(paper);
        p.drawRect(QRectF(1.5, 2, 13, 12));
        p.setBrush(blue);
        p.drawRect(QRectF(1.5, 9.5, 13, 4.5));
        break;
    case Picture::Cut:
        p.setPen(line(ink, 1.2));
        p.drawLine(QPointF(4.5, 1.5), QPointF(10.5, 11));
        p.drawLine(QPointF(11.5, 1.5), QPointF(5.5, 11));
        p.setBrush(Qt::NoBrush);
        p.setPen(line(red, 1.3));
        p.drawEllipse(QPointF(4.5, 12.5), 2.2, 2.2);
        p.drawEllipse(QPointF(11.5, 12.5), 2.2, 2.2);
        break;
    case Picture::Copy:
        // The second page is drawn later, so it lies over the first.
        page(p, QRectF(1.5, 1, 8.5, 10.5));
        page(p, QRectF(6, 4.5, 8.5, 10.5));
        break;
    case Picture::Paste:
        // A clipboard with its grey clip and a page on it.
        p.setPen(line(brown.darker(130), 0.8));
        p.setBrush(brown);
        p.drawRoundedRect(QRectF(2, 2.5, 10, 12.5), 1, 1);
        p.setBrush(grey);
        p.drawRoundedRect(QRectF(4.5, 1, 5, 3), 1, 1);
        page(p, QRectF(7, 6, 7.5, 9));
        break;
    case Picture::DeleteAll:
        trash(p);
        break;
    case Picture::Indent:
    case Picture::Unindent:
        // Lines on the right; in the left margin the arrow points right for indent and left for
        // unindent.
        textLines(p, 7.5, 3, 14.5, 4, 3.2, ink);
        if (picture == Picture::Indent)
            arrow(p, QPointF(1.5, 7.8), QPointF(6, 7.8), darkBlue);
        else
            arrow(p, QPointF(6, 7.8), QPointF(1.5, 7.8), darkBlue);
        break;
    case Picture::WrapLines: {
        // One full line, then a hook that runs right, curves down and comes back, ending in an
        // arrow pointing left.
        textLines(p, 1.5, 3, 14.5, 1, 3, ink);
        p.setPen(line(darkBlue, 1.3));
        p.setBrush(Qt::NoBrush);
        QPainterPath hook;
        hook.moveTo(1.5, 7);
        hook.lineTo(11.5, 7);
        hook.cubicTo(15, 7, 15, 12, 11.5, 12);
        hook.lineTo(6, 12);
        p.drawPath(hook);
        arrow(p, QPointF(8, 12), QPointF(5, 12), darkBlue, 1.3);
        break;
    }
    case Picture::UpperCase:
        letters(p, QStringLiteral("AB"), ink);
        break;
    case Picture::LowerCase:
        letters(p, QStringLiteral("ab"), ink);
        break;
    case Picture::ToggleCase:
        letters(p, QStringLiteral("Aa"), ink);
        break;
    case Picture::Find:
        magnifier(p, QPointF(6.5, 6.5), 4.2);
        break;
    case Picture::Replace:
        magnifier(p, QPointF(5.5, 5.5), 3.5);
        // Two arrows in opposite directions under the magnifier.
        arrow(p, QPointF(9, 14), QPointF(15, 14), darkGreen, 1.3);
        arrow(p, QPointF(15, 10.5), QPointF(11, 10.5), darkGreen, 1.0);
        break;
    case Picture::Comment:
        bubble(p, QRectF(1.5, 2, 13, 9), lightGrey);
        // A bubble holding two slanted strokes.
        p.setPen(line(darkGreen, 1.1));
        p.drawLine(QPointF(5, 9), QPointF(7, 4));
        p.drawLine(QPointF(8, 9), QPointF(10, 4));
        break;
    case Picture::SelectAll:
        // A dashed pen with square ends, not the rounded one of line(), round a half-transparent
        // blue area with three lines in it.
        p.setPen(QPen(darkBlue, 1.0, Qt::DashLine));
        p.setBrush(QColor(0x99, 0xc1, 0xf1, 120));
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        textLines(p, 4, 5, 12, 3, 3, ink);
        break;
    case Picture::ClearFilter: {
        p.setPen(line(ink, 0.8));
        p.setBrush(QColor(0x99, 0xc1, 0xf1));
        // A funnel with a red cross beside its stem.
        const QPointF funnel[]
            = { { 1.5, 2 }, { 12.5, 2 }, { 8.5, 7.5 }, { 8.5, 13 }, { 5.5, 14.5 }, { 5.5, 7.5 } };
        p.drawPolygon(funnel, 6);
        p.setPen(line(red, 1.6));
        p.drawLine(QPointF(10.5, 9.5), QPointF(14.5, 13.5));
        p.drawLine(QPointF(14.5, 9.5), QPointF(10.5, 13.5));
        break;
    }
    case Picture::PicturePanel: {
        p.setPen(line(ink, 0.8));
        p.setBrush(QColor(0x99, 0xc1, 0xf1));
        p.drawRect(QRectF(1.5, 2.5, 13, 11));
        p.setPen(line(darkGreen, 0.6));
        p.setBrush(green);
        // A picture: sky, green hills of five points and a yellow sun.
        const QPointF hills[] = { { 2, 13 }, { 6, 7.5 }, { 9, 11 }, { 11, 9 }, { 14, 13 } };
        p.drawPolygon(hills, 5);
        p.setPen(Qt::NoPen);
        p.setBrush(yellow);
        p.drawEllipse(QPointF(11, 5.5), 1.6, 1.6);
        break;
    }
    case Picture::MemoPanel:
        p.setPen(line(ink, 0.8));
        p.setBrush(paper);
        p.drawRect(QRectF(1.5, 2.5, 13, 11));
        // A paper box holding four close lines.
        textLines(p, 3.5, 5, 12.5, 4, 2.2, ink);
        break;
    case Picture::SortAscending:
    case Picture::SortDescending: {
        const bool up = picture == Picture::SortAscending;
        p.setPen(line(ink, 1.3));
        for (int i = 0; i < 4; ++i) {
            const qreal y = 3 + i * 3.3;
            // Four bars at y 3, 6.3, 9.6 and 12.9; ascending grows them from 2.5 to 8.5 going
            // down, descending shrinks them from 8.5 to 2.5, and the arrow on the right points up
            // or down alike.
            const qreal length = up ? 2.5 + i * 2 : 8.5 - i * 2;
            p.drawLine(QPointF(1.5, y), QPointF(1.5 + length, y));
        }
        if (up)
            arrow(p, QPointF(13, 14), QPointF(13, 2), darkBlue);
        else
            arrow(p, QPointF(13, 2), QPointF(13, 14), darkBlue);
        break;
    }
    case Picture::InsertRow:
        // A thick green plus.
        p.setPen(line(darkGreen, 2.4));
        p.drawLine(QPointF(8, 2.5), QPointF(8, 13.5));
        p.drawLine(QPointF(2.5, 8), QPointF(13.5, 8));
        break;
    case Picture::EditRow: {
        p.setPen(line(ink, 0.8));
        p.setBrush(paper);
        p.drawRect(QRectF(1.5, 8.5, 13, 5));
        // A row with a pencil writing on its left end.
        pencil(p, { { { 12.5, 1 }, { 14.5, 3 }, { 7, 10.5 }, { 4.5, 11.5 }, { 5, 9 } } });
        break;
    }
    case Picture::CancelEdit:
        p.setPen(line(red.darker(130), 0.8));
        p.setBrush(red);
        {
            QPolygonF stop;
            for (int i = 0; i < 8; ++i) {
                // Eight corners of radius 6.8 starting at 22.5 degrees, so the stop sign's flat
                // edges face up, down and to the sides; a paper bar crosses it.
                const qreal angle = std::numbers::pi / 8 + i * std::numbers::pi / 4;
                stop << QPointF(8 + std::cos(angle) * 6.8, 8 + std::sin(angle) * 6.8);
            }
            p.drawPolygon(stop);
        }
        p.setPen(line(paper, 1.6));
        p.drawLine(QPointF(5.5, 8), QPointF(10.5, 8));
        break;
    case Picture::Menu:
        // Three bars across the middle of the square.
        p.setPen(line(ink, 1.8));
        for (const qreal y : { 4.0, 8.0, 12.0 })
            p.drawLine(QPointF(3, y), QPointF(13, y));
        break;
    }
}

} // namespace Icons
