/*
 * Checks how GridMemoFieldGetText shows a byte-array cell. Valid UTF-8 with only tabs and line
 * breaks as control characters shows as text, with "\r\n" turned into two spaces. Anything else
 * shows as "0x" followed by upper-case hex. Values longer than the shown prefix end with an
 * ellipsis.
 */
#include "core/GridCells.h"

#include <QtTest>

class TestDataTabCells : public QObject
{
    Q_OBJECT

private slots:
    void binaryCellsShowTextOrHex_data();
    void binaryCellsShowTextOrHex();
};

void TestDataTabCells::binaryCellsShowTextOrHex_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");

    const QString ellipsis(QChar(0x2026));
    const QString eAcute(QChar(0x00E9));

    QTest::newRow("utf-8 text with tabs and line breaks")
        << QByteArray("caf\xC3\xA9\tone\r\ntwo")
        << (QStringLiteral("caf") + eAcute + QStringLiteral("\tone  two"));
    // The grid reads only a prefix, which here ends inside a two-byte character: that
    // character is left out, not taken for binary data.
    QTest::newRow("long text cut inside a character")
        << (QByteArray("a") + QByteArray("\xC3\xA9").repeated(2100))
        << (QStringLiteral("a") + eAcute.repeated(maxCellTextLength - 1) + ellipsis);
    QTest::newRow("invalid utf-8") << QByteArray("abc\xFF") << QStringLiteral("0x616263FF");
    QTest::newRow("control character") << QByteArray("a\x01", 2) << QStringLiteral("0x6101");
    // Of the 48 bytes, 32 are shown: 8 header bytes and 24 "x" as "78", then the ellipsis.
    QTest::newRow("picture header, longer than the hex prefix")
        << (QByteArray("\x89PNG\r\n\x1A\n", 8) + QByteArray(40, 'x'))
        << (QStringLiteral("0x89504E470D0A1A0A") + QStringLiteral("78").repeated(24) + ellipsis);
}

void TestDataTabCells::binaryCellsShowTextOrHex()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    QCOMPARE(GridMemoFieldGetText(QVariant(bytes)), shown);
}

QTEST_GUILESS_MAIN(TestDataTabCells)
#include "tst_grid_cells.moc"
