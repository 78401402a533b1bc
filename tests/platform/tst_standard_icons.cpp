#include "platform/ui/StandardIcons.h"

#include <QApplication>
#include <QImage>
#include <QStyleFactory>
#include <QWidget>
#include <QtTest>

// The style's pictures shared among controls are asked of the style when first shown: they
// must show what the style itself gives the control, whenever that is.
class TestStandardIcons : public QObject
{
    Q_OBJECT

private slots:
    void sharedIconShowsTheStylesPicture_data();
    void sharedIconShowsTheStylesPicture();
    void sharedIconOutlivesAReplacedStyle();
};

namespace {

QImage shown(const QIcon &icon, int size, QIcon::Mode mode)
{
    return icon.pixmap(size, size, mode).toImage();
}

} // namespace

void TestStandardIcons::sharedIconShowsTheStylesPicture_data()
{
    QTest::addColumn<QStyle::StandardPixmap>("picture");
    QTest::addColumn<Qt::LayoutDirection>("side");
    QTest::newRow("reload") << QStyle::SP_BrowserReload << Qt::LeftToRight;
    QTest::newRow("save") << QStyle::SP_DialogSaveButton << Qt::LeftToRight;
    QTest::newRow("back, left to right") << QStyle::SP_ArrowBack << Qt::LeftToRight;
    QTest::newRow("back, right to left") << QStyle::SP_ArrowBack << Qt::RightToLeft;
}

void TestStandardIcons::sharedIconShowsTheStylesPicture()
{
    QFETCH(QStyle::StandardPixmap, picture);
    QFETCH(Qt::LayoutDirection, side);
    QWidget control;
    control.setLayoutDirection(side);
    const QIcon shared = sharedStandardIcon(&control, picture);
    const QIcon own = control.style()->standardIcon(picture, nullptr, &control);
    QVERIFY(!shared.isNull());
    for (const int size : { 16, 22, 32 }) {
        for (const QIcon::Mode mode : { QIcon::Normal, QIcon::Disabled }) {
            QCOMPARE(shared.actualSize(QSize(size, size), mode),
                own.actualSize(QSize(size, size), mode));
            QVERIFY2(shown(shared, size, mode) == shown(own, size, mode),
                qPrintable(QStringLiteral("size %1, mode %2").arg(size).arg(int(mode))));
        }
    }
    // Another control on the same side shares it.
    QWidget other;
    other.setLayoutDirection(side);
    QCOMPARE(sharedStandardIcon(&other, picture).cacheKey(), shared.cacheKey());
}

// The main window replaces the style after its pages are built; an icon of the style before
// is first shown after that.
void TestStandardIcons::sharedIconOutlivesAReplacedStyle()
{
    auto control = std::make_unique<QWidget>();
    const QIcon shared = sharedStandardIcon(control.get(), QStyle::SP_DialogOpenButton);
    control.reset();
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QWidget later;
    const QIcon own = later.style()->standardIcon(QStyle::SP_DialogOpenButton, nullptr, &later);
    QVERIFY(!shared.isNull());
    QVERIFY(shown(shared, 16, QIcon::Normal) == shown(own, 16, QIcon::Normal));
    // Controls made under the new style share a new icon of it.
    QVERIFY(
        sharedStandardIcon(&later, QStyle::SP_DialogOpenButton).cacheKey() != shared.cacheKey());
}

QTEST_MAIN(TestStandardIcons)
#include "tst_standard_icons.moc"
