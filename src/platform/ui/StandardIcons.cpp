#include "StandardIcons.h"

#include <QApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace {

// Asks the style for its picture when the icon is first painted, measured or read, and
// answers from that icon from then on. The style decodes every size of a picture's files when
// asked, and most controls that show these pictures sit on pages a session may never open.
class DeferredStandardIcon : public QIconEngine
{
public:
    DeferredStandardIcon(QStyle *style, QStyle::StandardPixmap picture, const QWidget *widget)
        : m_style(style)
        , m_picture(picture)
        , m_widget(widget)
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, 1.0, mode, state);
    }
    QPixmap scaledPixmap(
        const QSize &size, QIcon::Mode mode, QIcon::State state, qreal /*scale*/) override
    {
        return pixmap(size, mode, state);
    }
    void addPixmap(const QPixmap &pixmap, QIcon::Mode mode, QIcon::State state) override
    {
        icon();
        m_icon->addPixmap(pixmap, mode, state);
    }
    void addFile(
        const QString &fileName, const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        icon();
        m_icon->addFile(fileName, size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    QString iconName() override { return icon().name(); }
    bool isNull() override { return icon().isNull(); }
    QIconEngine *clone() const override { return new DeferredStandardIcon(*this); }

private:
    DeferredStandardIcon(const DeferredStandardIcon &other) = default;

    const QIcon &icon()
    {
        if (!m_icon) {
            // A style replaced since gives the same pictures through the one in force.
            QStyle *style = m_style ? m_style.data()
                : m_widget          ? m_widget->style()
                                    : QApplication::style();
            m_icon = style->standardIcon(m_picture, nullptr, m_widget);
        }
        return *m_icon;
    }

    QPointer<QStyle> m_style;
    QStyle::StandardPixmap m_picture;
    QPointer<const QWidget> m_widget; // the control that first asked
    std::optional<QIcon> m_icon;
};

struct SharedIcon
{
    QPointer<QStyle> style;
    QIcon icon;
};

} // namespace

QIcon sharedStandardIcon(const QWidget *widget, QStyle::StandardPixmap picture)
{
    // Only the user interface's thread makes controls.
    static QHash<quint64, SharedIcon> shared;
    QStyle *style = widget->style();
    // Some pictures point the other way right to left.
    const quint64 key = (quint64(widget->layoutDirection()) << 32) | quint32(picture);
    SharedIcon &entry = shared[key];
    if (entry.style != style) {
        entry.style = style;
        entry.icon = QIcon(new DeferredStandardIcon(style, picture, widget));
    }
    return entry.icon;
}
