#include "core/Icons.h"

#include <QImage>
#include <QtTest>

namespace {

int visiblePixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 64 ? 1 : 0;
    }
    return count;
}

} // namespace

// Our own pictures, which stand in wherever the desktop's icon theme is missing (as in the
// tests and a bare desktop): each shows something, and no two commands look alike.
class TestIcons : public QObject
{
    Q_OBJECT

private slots:
    void drawnPicturesAreVisibleAndDistinct_data();
    void drawnPicturesAreVisibleAndDistinct();
    void everySizeHasAPicture();
    void disabledPicturesLookDisabled();
    void enabledPicturesShowColour_data();
    void enabledPicturesShowColour();
};

void TestIcons::drawnPicturesAreVisibleAndDistinct_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("compact tool bar") << 16;
    QTest::newRow("large tool bar") << 32;
}

void TestIcons::drawnPicturesAreVisibleAndDistinct()
{
    QFETCH(int, size);
    QList<QImage> seen;
    for (const Icons::Picture picture : Icons::allPictures()) {
        const QImage image = Icons::drawnPixmap(picture, size).toImage();
        QCOMPARE(image.size(), QSize(size, size));
        // A real picture, not a speck.
        QVERIFY2(
            visiblePixels(image) > size * size / 10, qPrintable(QString::number(int(picture))));
        for (qsizetype other = 0; other < seen.size(); ++other)
            QVERIFY2(seen.at(other) != image,
                qPrintable(QStringLiteral("%1 looks like %2")
                               .arg(int(picture))
                               .arg(int(Icons::allPictures().at(other)))));
        seen << image;
    }
}

void TestIcons::everySizeHasAPicture()
{
    for (const Icons::Picture picture : Icons::allPictures()) {
        const QIcon icon = Icons::icon(picture);
        for (const int size : { 16, 24, 32 })
            QVERIFY(!icon.pixmap(size, size).isNull());
    }
}

// A disabled tool button shows only its picture in the compact tool bar: the picture alone
// must tell it is disabled, faint and without colour.
void TestIcons::disabledPicturesLookDisabled()
{
    for (const Icons::Picture picture : Icons::allPictures()) {
        const QIcon icon = Icons::icon(picture);
        for (const int size : { 16, 24 }) {
            const QImage normal = icon.pixmap(size, size, QIcon::Normal).toImage();
            const QImage disabled = icon.pixmap(size, size, QIcon::Disabled).toImage();
            qint64 normalAlpha = 0;
            qint64 disabledAlpha = 0;
            for (int y = 0; y < size; ++y) {
                for (int x = 0; x < size; ++x) {
                    normalAlpha += qAlpha(normal.pixel(x, y));
                    const QColor shown = disabled.pixelColor(x, y);
                    disabledAlpha += shown.alpha();
                    QVERIFY(shown.alpha() == 0 || shown.hsvSaturation() < 16);
                }
            }
            QVERIFY2(disabledAlpha * 2 < normalAlpha, qPrintable(QString::number(int(picture))));
        }
    }
}

void TestIcons::enabledPicturesShowColour_data()
{
    QTest::addColumn<Icons::Picture>("picture");
    QTest::newRow("refresh") << Icons::Picture::Refresh;
    QTest::newRow("clear filter") << Icons::Picture::ClearFilter;
}

// Beside a disabled picture (faint and grey) an enabled one must not look the same: these
// stand on buttons that are often enabled and alone, where grey reads as disabled.
void TestIcons::enabledPicturesShowColour()
{
    QFETCH(Icons::Picture, picture);
    const QIcon icon = Icons::icon(picture);
    for (const int size : { 16, 24 }) {
        const QImage normal = icon.pixmap(size, size, QIcon::Normal).toImage();
        int coloured = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const QColor shown = normal.pixelColor(x, y);
                coloured += shown.alpha() > 128 && shown.hsvSaturation() > 96 ? 1 : 0;
            }
        }
        QVERIFY2(coloured >= size, qPrintable(QString::number(coloured)));
    }
}

QTEST_MAIN(TestIcons)
#include "tst_icons.moc"
