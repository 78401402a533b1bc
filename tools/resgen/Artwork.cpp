/*
 * Paints the program's branding pictures with QPainter into transparent ARGB images and returns
 * them under resource names. A shared palette and helpers for the canvas, painter hints, the mark,
 * glows, hexagons and the wordmark are used by four picture functions. Each picture function
 * paints back to front at fixed pixel coordinates on its own canvas, so a later call covers an
 * earlier one. drawBrandingPictures is the only function visible outside and returns the four
 * pictures in a fixed order.
 */
#include "Artwork.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace {

const QColor navy(0x0f, 0x17, 0x2a);
const QColor slate(0x47, 0x55, 0x69);
const QColor indigo(0x4f, 0x46, 0xe5);
const QColor teal(0x06, 0xb6, 0xd4);
const QColor mist(0xee, 0xf2, 0xff);

// The colour is taken by value, so the palette constants passed in are left unchanged.
QColor withAlpha(QColor colour, int alpha)
{
    colour.setAlpha(alpha);
    return colour;
}

QFont brandFont(qreal pixelSize, QFont::Weight weight)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    // setPixelSize takes an int, so fractional sizes are rounded (19.5 becomes 20). Pixel sizes
    // and no hinting keep glyph shapes independent of the screen's resolution and grid fitting.
    font.setPixelSize(qRound(pixelSize));
    font.setWeight(weight);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QImage canvas(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so the fill is what makes unpainted areas such as the
    // logo's ground see-through.
    image.fill(Qt::transparent);
    return image;
}

void setUpPainter(QPainter &painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
}

// The mark: a rounded square in the brand gradient carrying a "V" whose right arm is a
// shade lighter, which reads as a fold.
void drawMark(QPainter &painter, const QRectF &box, bool outlined = false)
{
    // Only the width is read, so the box is expected to be square.
    const qreal size = box.width();
    // save/translate/restore keeps the offset and pens from reaching the caller's painter.
    painter.save();
    painter.translate(box.topLeft());

    QPainterPath tile;
    // The corner radius is 24% of the side, about 23 px for the 96 px mark.
    tile.addRoundedRect(QRectF(0, 0, size, size), size * 0.24, size * 0.24);
    // The outlined form is a translucent white tile with a white border, for a mark placed on a
    // coloured ground such as the vertical banner.
    if (outlined) {
        painter.fillPath(tile, withAlpha(Qt::white, 46));
        painter.setPen(QPen(withAlpha(Qt::white, 150), size * 0.025));
        painter.drawPath(tile);
    } else {
        QLinearGradient fill(0, 0, size, size);
        fill.setColorAt(0, teal);
        fill.setColorAt(1, indigo);
        painter.fillPath(tile, fill);
        // A soft highlight on the upper half gives the tile some depth.
        QLinearGradient shine(0, 0, 0, size);
        shine.setColorAt(0, withAlpha(Qt::white, 60));
        shine.setColorAt(0.55, withAlpha(Qt::white, 0));
        painter.fillPath(tile, shine);
    }

    // Everything scales with the side. For 96 px the stroke is 13.44 px and the arms run from
    // (25.92, 27.84) down to (48, 70.08) and up to (70.08, 27.84).
    const qreal stroke = size * 0.14;
    QPen arm(Qt::white, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    const QPointF left(size * 0.27, size * 0.29);
    const QPointF bottom(size * 0.5, size * 0.73);
    const QPointF right(size * 0.73, size * 0.29);
    painter.setPen(arm);
    painter.drawLine(left, bottom);
    // The second arm is drawn at alpha 175, so it comes out lighter than the first.
    arm.setColor(withAlpha(Qt::white, 175));
    painter.setPen(arm);
    painter.drawLine(bottom, right);
    painter.restore();
}

void drawSoftCircle(QPainter &painter, QPointF centre, qreal radius, QColor colour, int alpha)
{
    QRadialGradient glow(centre, radius);
    glow.setColorAt(0, withAlpha(colour, alpha));
    glow.setColorAt(1, withAlpha(colour, 0));
    // The pen is cleared but the glow brush stays set, which is why callers reset the brush before
    // drawing outlines.
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawEllipse(centre, radius, radius);
}

QPolygonF hexagon(QPointF centre, qreal radius)
{
    QPolygonF points;
    for (int i = 0; i < 6; ++i) {
        // Starting at 30° and stepping 60° puts vertices at 90° and 270°, so with y pointing down
        // the hexagon has points at top and bottom. radius is the centre-to-vertex distance.
        const qreal angle = M_PI / 3 * i + M_PI / 6;
        points << centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
    }
    return points;
}

// "Vexa" in bold and "Admin" in the accent colour, on one baseline.
qreal drawWordmark(
    QPainter &painter, QPointF baseline, qreal pixelSize, QColor first, QColor second)
{
    const QFont bold = brandFont(pixelSize, QFont::Bold);
    const QFont light = brandFont(pixelSize, QFont::Normal);
    const QString vexa = QStringLiteral("Vexa");
    const QString admin = QStringLiteral(" Admin");
    painter.setFont(bold);
    painter.setPen(first);
    painter.drawText(baseline, vexa);
    // "Admin" starts where "Vexa" ends in the bold font. Its leading blank supplies the gap
    // between the words.
    const qreal x = baseline.x() + QFontMetricsF(bold).horizontalAdvance(vexa);
    painter.setFont(light);
    painter.setPen(second);
    painter.drawText(QPointF(x, baseline.y()), admin);
    // Returns the full width drawn, measured from the baseline's x.
    return x + QFontMetricsF(light).horizontalAdvance(admin) - baseline.x();
}

// The opening picture of the splash window and the About box. The lower band stays plain:
// the version and progress lines are drawn over it.
QImage drawOpening()
{
    QImage image = canvas(560, 400);
    QPainter painter(&image);
    setUpPainter(painter);

    QLinearGradient background(0, 0, 0, 400);
    background.setColorAt(0, Qt::white);
    background.setColorAt(1, mist);
    painter.fillRect(image.rect(), background);

    // Both glows are centred near or beyond the right edge (590 > 560), so only parts of them fall
    // on the canvas.
    drawSoftCircle(painter, QPointF(500, 10), 250, indigo, 55);
    drawSoftCircle(painter, QPointF(590, 300), 170, teal, 50);
    painter.setPen(QPen(withAlpha(indigo, 30), 1.2));
    painter.setBrush(Qt::NoBrush);
    // Four concentric outlines with radii 40, 66, 92 and 118.
    for (int i = 0; i < 4; ++i)
        painter.drawPolygon(hexagon(QPointF(470, 120), 40 + i * 26));

    drawMark(painter, QRectF(56, 104, 96, 96));
    drawWordmark(painter, QPointF(174, 158), 42, navy, indigo);
    painter.setFont(brandFont(19, QFont::Normal));
    painter.setPen(slate);
    painter.drawText(QPointF(177, 190), QStringLiteral("for MariaDB"));

    // The rule spans x 56 to 504, leaving the same 56 px margin on both sides, and fades from teal
    // to transparent.
    QLinearGradient rule(56, 0, 504, 0);
    rule.setColorAt(0, teal);
    rule.setColorAt(1, withAlpha(indigo, 0));
    painter.fillRect(QRectF(56, 240, 448, 3), rule);
    return image;
}

// The narrow banner on the left of several dialogs.
QImage drawVerticalBanner()
{
    QImage image = canvas(160, 340);
    QPainter painter(&image);
    setUpPainter(painter);

    QLinearGradient background(0, 0, 160, 340);
    background.setColorAt(0, indigo);
    background.setColorAt(1, teal);
    painter.fillRect(image.rect(), background);

    drawSoftCircle(painter, QPointF(150, 20), 120, Qt::white, 40);
    drawSoftCircle(painter, QPointF(0, 330), 140, navy, 50);
    painter.setPen(QPen(withAlpha(Qt::white, 35), 1.2));
    painter.setBrush(Qt::NoBrush);
    // Three outlines with radii 30, 52 and 74 in the lower right corner.
    for (int i = 0; i < 3; ++i)
        painter.drawPolygon(hexagon(QPointF(120, 290), 30 + i * 22));

    drawMark(painter, QRectF(44, 40, 72, 72), true);
    painter.setPen(Qt::white);
    painter.setFont(brandFont(27, QFont::Bold));
    // The text rect spans the full 160 px width, so AlignCenter centres each word horizontally.
    painter.drawText(QRectF(0, 132, 160, 36), Qt::AlignCenter, QStringLiteral("Vexa"));
    painter.setPen(withAlpha(Qt::white, 215));
    painter.setFont(brandFont(19, QFont::Normal));
    painter.drawText(QRectF(0, 166, 160, 28), Qt::AlignCenter, QStringLiteral("Admin"));
    painter.fillRect(QRectF(62, 206, 36, 2), withAlpha(Qt::white, 150));
    return image;
}

// The logo of the start page, on a transparent ground.
QImage drawLogo()
{
    QImage image = canvas(225, 109);
    QPainter painter(&image);
    setUpPainter(painter);

    // A 75 px mark at y 17 leaves 17 px above and below in the 109 px height.
    drawMark(painter, QRectF(6, 17, 75, 75));
    painter.setFont(brandFont(35, QFont::Bold));
    painter.setPen(navy);
    painter.drawText(QPointF(94, 56), QStringLiteral("Vexa"));
    painter.setFont(brandFont(24, QFont::Normal));
    painter.setPen(indigo);
    painter.drawText(QPointF(95, 86), QStringLiteral("Admin"));
    return image;
}

// The start page's top banner: calm on the left where the page's text sits, geometric on
// the right.
QImage drawStartPageBackground()
{
    QImage image = canvas(743, 120);
    QPainter painter(&image);
    setUpPainter(painter);

    QLinearGradient background(0, 0, 743, 0);
    background.setColorAt(0, Qt::white);
    background.setColorAt(0.45, mist);
    background.setColorAt(1, QColor(0xe0, 0xf2, 0xfe));
    painter.fillRect(image.rect(), background);

    drawSoftCircle(painter, QPointF(690, 20), 150, indigo, 45);
    drawSoftCircle(painter, QPointF(560, 130), 120, teal, 45);

    painter.setPen(Qt::NoPen);
    // Each cell is one filled hexagon with its own colour and opacity, drawn in table order, so
    // later cells cover earlier ones where they overlap.
    const struct
    {
        QPointF centre;
        qreal radius;
        QColor colour;
        int alpha;
    } cells[] = {
        { { 640, 60 }, 34, indigo, 40 },
        { { 700, 95 }, 24, teal, 55 },
        { { 590, 30 }, 20, teal, 40 },
        { { 705, 30 }, 16, indigo, 60 },
        { { 540, 85 }, 14, indigo, 30 },
        { { 655, 112 }, 12, teal, 45 },
    };
    for (const auto &cell : cells) {
        painter.setBrush(withAlpha(cell.colour, cell.alpha));
        painter.drawPolygon(hexagon(cell.centre, cell.radius));
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(withAlpha(indigo, 45), 1.2));
    // An outline of radius 52 rings the largest cell (centre 640, 60, radius 34).
    painter.drawPolygon(hexagon(QPointF(640, 60), 52));

    QLinearGradient rule(0, 0, 743, 0);
    rule.setColorAt(0, withAlpha(teal, 0));
    rule.setColorAt(1, withAlpha(indigo, 160));
    // The 2 px rule fills the bottom two rows of the 120 px height.
    painter.fillRect(QRectF(0, 118, 743, 2), rule);
    return image;
}

} // namespace

// The resource names are fixed and paired with pictures in this order: opening, banner, logo,
// start page.
std::vector<NamedPicture> drawBrandingPictures()
{
    std::vector<NamedPicture> pictures;
    pictures.push_back({ QStringLiteral("AMYWIN"), drawOpening() });
    pictures.push_back({ QStringLiteral("BMYWIN"), drawVerticalBanner() });
    pictures.push_back({ QStringLiteral("CMYWIN"), drawLogo() });
    pictures.push_back({ QStringLiteral("EMY"), drawStartPageBackground() });
    return pictures;
}
