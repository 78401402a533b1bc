#include "Icons.h"

#include "core/IconDrawings.h"
#include "core/uDados.h"

#include <QDir>
#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace Icons {

namespace {

const QString themeName = QStringLiteral("Adwaita");

struct PictureSource
{
    Picture picture;
    const char *themeName;
    // New-object pictures are their object's picture with a small "add" sign on top.
    bool addSign;
};

constexpr PictureSource sources[] = {
    { Picture::Connections, "network-server", false },
    { Picture::Disconnect, "network-offline", false },
    { Picture::ScriptEditor, "accessories-text-editor", false },
    { Picture::NewDatabase, nullptr, true },
    { Picture::NewTable, "x-office-spreadsheet", true },
    { Picture::NewView, "x-office-presentation", true },
    { Picture::NewRoutine, "system-run", true },
    { Picture::NewTrigger, "media-playback-start", true },
    { Picture::NewEvent, "x-office-calendar", true },
    { Picture::NewUser, "contact-new", false },
    { Picture::Tables, "x-office-spreadsheet", false },
    { Picture::Views, "x-office-presentation", false },
    { Picture::Routines, "system-run", false },
    { Picture::Triggers, "media-playback-start", false },
    { Picture::Events, "x-office-calendar", false },
    { Picture::Users, "system-users", false },
    { Picture::PrimaryKey, "dialog-password", false },
    { Picture::ForeignKey, "insert-link", false },
    { Picture::Definition, "text-x-script", false },
    { Picture::Columns, "text-x-generic", false },
    { Picture::Index, "view-sort-ascending", false },
    { Picture::UniqueIndex, "starred", false },
    // The theme's arrows are grey, like a disabled picture: ours is green.
    { Picture::Refresh, nullptr, false },
    { Picture::Validator, "emblem-default", false },
    { Picture::User, "avatar-default", false },
    { Picture::WebSite, "web-browser", false },
    { Picture::Forum, "help-faq", false },
    { Picture::Manual, "help-browser", false },
    { Picture::Exit, "application-exit", false },
    { Picture::Options, "preferences-system", false },
    { Picture::About, "help-about", false },
    { Picture::Undo, "edit-undo", false },
    { Picture::Redo, "edit-redo", false },
    { Picture::NewFile, "document-new", false },
    { Picture::OpenFile, "document-open", false },
    { Picture::Save, "document-save", false },
    { Picture::SaveAs, "document-save-as", false },
    { Picture::SaveAll, nullptr, false },
    { Picture::PrintPreview, "document-print-preview", false },
    { Picture::Print, "document-print", false },
    { Picture::Close, "window-close", false },
    { Picture::BottomPanel, nullptr, false },
    { Picture::Cut, "edit-cut", false },
    { Picture::Copy, "edit-copy", false },
    { Picture::Paste, "edit-paste", false },
    { Picture::DeleteAll, "edit-delete", false },
    { Picture::Indent, "format-indent-more", false },
    { Picture::Unindent, "format-indent-less", false },
    { Picture::WrapLines, "format-justify-fill", false },
    { Picture::UpperCase, nullptr, false },
    { Picture::LowerCase, nullptr, false },
    { Picture::ToggleCase, nullptr, false },
    { Picture::Find, "edit-find", false },
    { Picture::Replace, "edit-find-replace", false },
    { Picture::Comment, nullptr, false },
    { Picture::SelectAll, "edit-select-all", false },
    { Picture::Menu, "open-menu", false },
    // The theme's eraser is pale grey: an enabled button would look disabled.
    { Picture::ClearFilter, nullptr, false },
    { Picture::PicturePanel, "image-x-generic", false },
    { Picture::MemoPanel, "x-office-document", false },
    { Picture::SortAscending, "view-sort-ascending", false },
    { Picture::SortDescending, "view-sort-descending", false },
    { Picture::InsertRow, "list-add", false },
    { Picture::EditRow, nullptr, false },
    { Picture::CancelEdit, "process-stop", false },
};

const PictureSource &sourceOf(Picture picture)
{
    for (const PictureSource &source : sources) {
        if (source.picture == picture)
            return source;
    }
    return sources[0];
}

const QColor mariaDbColour(0x00, 0x75, 0x8f);
const QColor engineColours[] = { mariaDbColour, QColor(0x33, 0x67, 0x91), QColor(0xf2, 0x6b, 0x21),
    QColor(0x0f, 0x80, 0xcc) };
const QColor unknownEngineColour(0x94, 0xa3, 0xb8);

QPixmap drawn(Picture picture, int size)
{
    if (picture == Picture::NewDatabase)
        return enginePicture(mariaDbColour, size);
    QPixmap result(size, size);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(size / 16.0, size / 16.0);
    drawPicture(picture, painter);
    return result;
}

// The theme's picture, else our own.
QPixmap themedPixmap(Picture picture, const char *name, int size)
{
    installTheme();
    const QIcon themed = name ? QIcon::fromTheme(QString::fromLatin1(name)) : QIcon();
    if (themed.isNull())
        return drawn(picture, size);
    return themed.pixmap(size, size);
}

// A green "add" badge in the lower right quarter.
void drawAddSign(QPixmap &base)
{
    const int size = base.width();
    QPainter painter(&base);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal badge = size * 0.55;
    const QRectF circle(size - badge, size - badge, badge - 0.5, badge - 0.5);
    painter.setPen(QPen(Qt::white, qMax(1.0, size / 24.0)));
    painter.setBrush(QColor(0x2e, 0xc2, 0x7e));
    painter.drawEllipse(circle);
    painter.setPen(QPen(Qt::white, qMax(1.5, size / 10.0), Qt::SolidLine, Qt::RoundCap));
    const QPointF centre = circle.center();
    const qreal arm = badge * 0.26;
    painter.drawLine(centre - QPointF(arm, 0), centre + QPointF(arm, 0));
    painter.drawLine(centre - QPointF(0, arm), centre + QPointF(0, arm));
}

// A disabled command's picture: grey and faint.
QPixmap faded(const QPixmap &source)
{
    QImage image = source.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *pixels = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int grey = 96 + qGray(pixels[x]) / 2;
            pixels[x] = qRgba(grey, grey, grey, qAlpha(pixels[x]) * 2 / 5);
        }
    }
    return QPixmap::fromImage(image);
}

// An icon whose pictures are drawn when a size of it is first asked for, as it is painted or
// measured, and kept from then on. Most of the program's icons stand on pages, menus and
// buttons that a session may never show: drawn up front, at every size and faded for the
// disabled state, they were a good part of the start-up's time and of its memory.
//
// It answers as an icon holding every size, normal and faded, would: the pictures it draws
// are put in an inner icon that picks among them, and before each question the size that
// icon would pick from the full set (the smallest at least as large as asked, else the
// largest) is put in place.
class LazyIconEngine : public QIconEngine
{
public:
    using Render = std::function<QPixmap(int size)>;

    LazyIconEngine(QList<int> sizes, Render render)
        : m_sizes(std::move(sizes))
        , m_render(std::move(render))
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const QPaintDevice *device = painter->device();
        const qreal ratio = device ? device->devicePixelRatio() : qApp->devicePixelRatio();
        ensure(rect.size() * ratio, mode);
        m_icon.paint(painter, rect, Qt::AlignCenter, mode, state);
    }

    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        ensure(size, mode);
        return m_icon.actualSize(size, mode, state);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        ensure(size, mode);
        return m_icon.pixmap(size, 1.0, mode, state);
    }

    QPixmap scaledPixmap(
        const QSize &size, QIcon::Mode mode, QIcon::State state, qreal /*scale*/) override
    {
        return pixmap(size, mode, state);
    }

    void addPixmap(const QPixmap &pixmap, QIcon::Mode mode, QIcon::State state) override
    {
        m_icon.addPixmap(pixmap, mode, state);
    }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        QList<QSize> sizes;
        if (state == QIcon::Off && (mode == QIcon::Normal || mode == QIcon::Disabled)) {
            for (const int size : m_sizes)
                sizes << QSize(size, size);
        }
        return sizes;
    }

    bool isNull() override { return false; }

    QIconEngine *clone() const override { return new LazyIconEngine(*this); }

private:
    LazyIconEngine(const LazyIconEngine &other) = default;

    // Draws what an icon of every size would pick from for the one asked, unless drawn: the
    // nominal size at least as large as asked, and the larger ones after it until a picture
    // really is as large as asked. A themed picture can come out smaller than its nominal
    // size (the theme has no picture of that size), and an icon of every size then shows a
    // larger one scaled down rather than the small one.
    void ensure(const QSize &asked, QIcon::Mode mode)
    {
        const qint64 wanted = qint64(asked.width()) * asked.height();
        m_normal.resize(m_sizes.size());
        qsizetype first = m_sizes.size() - 1;
        for (qsizetype index = 0; index < m_sizes.size(); ++index) {
            if (qint64(m_sizes.at(index)) * m_sizes.at(index) >= wanted) {
                first = index;
                break;
            }
        }
        for (qsizetype index = first; index < m_sizes.size(); ++index) {
            QPixmap &picture = m_normal[index];
            if (picture.isNull()) {
                picture = m_render(m_sizes.at(index));
                m_icon.addPixmap(picture, QIcon::Normal);
            }
            if (mode == QIcon::Disabled && !m_faded.contains(index)) {
                m_faded << index;
                m_icon.addPixmap(faded(picture), QIcon::Disabled);
            }
            if (qint64(picture.width()) * picture.height() >= wanted)
                break;
        }
    }

    QList<int> m_sizes; // ascending
    Render m_render;
    QList<QPixmap> m_normal; // by the index of its size, null until drawn
    QList<qsizetype> m_faded; // the indexes of the sizes whose faded picture is in place
    QIcon m_icon;
};

QIcon lazyIcon(QList<int> sizes, LazyIconEngine::Render render)
{
    return QIcon(new LazyIconEngine(std::move(sizes), std::move(render)));
}

QPixmap render(Picture picture, int size)
{
    const PictureSource &source = sourceOf(picture);
    QPixmap result = picture == Picture::NewDatabase
        ? enginePicture(mariaDbColour, size)
        : themedPixmap(picture, source.themeName, size);
    if (source.addSign)
        drawAddSign(result);
    return result;
}

} // namespace

void installTheme()
{
    if (QIcon::themeName() == themeName)
        return;
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString &folder :
        { QStringLiteral("/usr/share/icons"), QStringLiteral("/usr/local/share/icons") }) {
        if (!paths.contains(folder) && QDir(folder).exists())
            paths.append(folder);
    }
    QIcon::setThemeSearchPaths(paths);
    QIcon::setThemeName(themeName);
    QIcon::setFallbackThemeName(QStringLiteral("hicolor"));
}

QIcon icon(Picture picture)
{
    // Sizes of both tool bar modes, the menus and the rows; Qt picks the nearest.
    return lazyIcon({ 16, 24, 32, 48 }, [picture](int size) { return render(picture, size); });
}

QPixmap pixmap(Picture picture, int size)
{
    return render(picture, size);
}

QPixmap drawnPixmap(Picture picture, int size)
{
    QPixmap result = drawn(picture, size);
    if (sourceOf(picture).addSign)
        drawAddSign(result);
    return result;
}

QList<Picture> allPictures()
{
    QList<Picture> pictures;
    for (const PictureSource &source : sources)
        pictures << source.picture;
    return pictures;
}

QPixmap enginePicture(QColor colour, int size)
{
    QPixmap icon(size, size);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 16.0, size / 16.0);
    painter.setPen(QPen(colour.darker(140), 1));
    painter.setBrush(colour);
    QPainterPath drum;
    drum.moveTo(2.5, 4);
    drum.lineTo(2.5, 12);
    drum.arcTo(QRectF(2.5, 10, 11, 4), 180, 180);
    drum.lineTo(13.5, 4);
    drum.closeSubpath();
    painter.drawPath(drum);
    painter.setBrush(colour.lighter(140));
    painter.drawEllipse(QRectF(2.5, 2, 11, 4));
    return icon;
}

QIcon programIcon()
{
    QIcon icon;
    for (const int size : { 16, 24, 32, 48, 64, 128 })
        icon.addPixmap(enginePicture(QColor(0x00, 0x75, 0x8f), size));
    return icon;
}

void fillTabPictures(PictureList &list)
{
    const std::pair<int, Picture> indexed[] = {
        { 1, Picture::Tables },
        { 2, Picture::Views },
        { 3, Picture::Routines },
        { 4, Picture::Triggers },
        { 5, Picture::Events },
        { 6, Picture::Users },
        { 11, Picture::PrimaryKey },
        { 12, Picture::ForeignKey },
        { 13, Picture::Definition },
        { 14, Picture::Columns },
        { 16, Picture::Index },
        { 18, Picture::UniqueIndex },
        { 20, Picture::Refresh },
        { 55, Picture::Validator },
        { 59, Picture::Index },
    };
    const int size = list.size().width();
    list.clear();
    for (int index = 0; index <= 59; ++index)
        list.add(QPixmap());
    for (const auto &[index, picture] : indexed)
        list.replace(index, pixmap(picture, size));
}

void fillStatusPictures(PictureList &list)
{
    const int size = list.size().width();
    int index = 0;
    for (const QColor &colour : engineColours)
        list.replace(index++, enginePicture(colour, size));
    list.replace(index++, pixmap(Picture::User, size));
    list.replace(index++, enginePicture(unknownEngineColour, size));
    for (const QColor &colour : engineColours)
        list.replace(index++, enginePicture(colour.lighter(130), size));
}

namespace {

// A picture drawn on a 16-unit square, at the sizes the tool bars and menus use.
QIcon drawnIcon(const std::function<void(QPainter &)> &draw)
{
    return lazyIcon({ 16, 24, 32 }, [draw](int size) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(size / 16.0, size / 16.0);
        draw(painter);
        painter.end();
        return pixmap;
    });
}

} // namespace

QIcon moveIcon(Move move)
{
    const bool forward = move == Move::Next || move == Move::Last;
    const bool toEnd = move == Move::First || move == Move::Last;
    return drawnIcon([forward, toEnd](QPainter &painter) {
        if (!forward) // drawn pointing right, mirrored for the backward moves
            painter.setTransform(QTransform(-1, 0, 0, 1, 16, 0), true);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x37, 0x47, 0x4f));
        const qreal left = toEnd ? 3.5 : 5.0;
        const QPointF points[] = { { left, 3.0 }, { left + 7.0, 8.0 }, { left, 13.0 } };
        painter.drawPolygon(points, 3);
        if (toEnd)
            painter.drawRect(QRectF(left + 7.5, 3.0, 2.0, 10.0));
    });
}

QIcon runIcon(Run run)
{
    const int triangles = run == Run::Query ? 1 : 2;
    return drawnIcon([triangles](QPainter &painter) {
        painter.setPen(
            QPen(QColor(0x1e, 0x7d, 0x32), 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(QColor(0x2e, 0xa0, 0x43));
        const qreal width = triangles == 1 ? 10.0 : 6.5;
        qreal left = triangles == 1 ? 4.0 : 1.5;
        for (int i = 0; i < triangles; ++i, left += width) {
            const QPointF points[] = { { left, 2.5 }, { left + width, 8.0 }, { left, 13.5 } };
            painter.drawPolygon(points, 3);
        }
    });
}

} // namespace Icons
