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
    void iconAnswersAsOneHoldingEverySize_data();
    void iconAnswersAsOneHoldingEverySize();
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

void TestIcons::iconAnswersAsOneHoldingEverySize_data()
{
    QTest::addColumn<QList<int>>("asked");
    QTest::newRow("the sizes it holds") << QList<int> { 16, 24, 32, 48 };
    QTest::newRow("the largest first") << QList<int> { 48, 32, 24, 16 };
    QTest::newRow("between its sizes") << QList<int> { 20, 40, 30, 17 };
    QTest::newRow("beyond its sizes") << QList<int> { 8, 64, 12, 96 };
}

// An icon draws its sizes when they are first asked for: whatever was asked before, each size
// and state must come out as from an icon that held every size from the start.
void TestIcons::iconAnswersAsOneHoldingEverySize()
{
    QFETCH(QList<int>, asked);
    // Themed pictures of every kind: some come out of the theme smaller than the size asked
    // (the tool bar's Disconnect, Scripts, New Routine, New Trigger and New User at 32), and an
    // icon of every size shows a larger one scaled down for them.
    for (const Icons::Picture picture : { Icons::Picture::Tables, Icons::Picture::NewTable,
             Icons::Picture::Refresh, Icons::Picture::Disconnect, Icons::Picture::ScriptEditor,
             Icons::Picture::NewRoutine, Icons::Picture::NewTrigger, Icons::Picture::NewUser }) {
        QIcon full;
        for (const int size : { 16, 24, 32, 48 })
            full.addPixmap(Icons::pixmap(picture, size));
        const QIcon lazy = Icons::icon(picture);
        const QIcon untouched = Icons::icon(picture);
        QIcon disabledFirst = Icons::icon(picture);
        for (const int size : asked)
            disabledFirst.pixmap(size, size, QIcon::Disabled);
        for (const int size : asked) {
            const QString where = QStringLiteral("picture %1, size %2").arg(int(picture)).arg(size);
            QCOMPARE(lazy.actualSize(QSize(size, size)), full.actualSize(QSize(size, size)));
            const QImage normal = lazy.pixmap(size, size).toImage();
            QVERIFY2(normal == full.pixmap(size, size).toImage(), qPrintable(where));
            QVERIFY2(lazy.pixmap(size, size, QIcon::Selected).toImage()
                    == full.pixmap(size, size, QIcon::Selected).toImage(),
                qPrintable(where));
            QVERIFY2(disabledFirst.pixmap(size, size).toImage() == normal, qPrintable(where));
            // The faded picture is the same whichever sizes were drawn before it.
            const QImage disabled = lazy.pixmap(size, size, QIcon::Disabled).toImage();
            QVERIFY2(disabled != normal, qPrintable(where));
            QVERIFY2(disabled == disabledFirst.pixmap(size, size, QIcon::Disabled).toImage(),
                qPrintable(where));
            QVERIFY2(disabled == untouched.pixmap(size, size, QIcon::Disabled).toImage(),
                qPrintable(where));
        }
        // It lists the sizes it draws, before drawing them: a themed picture that comes out
        // smaller than its size is listed at its size, where the full icon lists what it got.
        for (const QSize &size : lazy.availableSizes())
            QVERIFY(!lazy.pixmap(size).isNull());
        QVERIFY(lazy.availableSizes().size() >= full.availableSizes().size());
        QVERIFY(!untouched.isNull());
    }
}

QTEST_MAIN(TestIcons)
#include "tst_icons.moc"
