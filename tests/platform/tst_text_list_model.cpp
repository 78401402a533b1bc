/*
 * Checks TextListModel as the model of a QComboBox. The same steps run on a box keeping its own
 * model and on a box using TextListModel, and after each step both must show the same entries,
 * pictures and current index. A second test checks that setTexts replaces every entry and clears
 * every picture, from three entries through 30000 down to none. shownEntries turns a box into one
 * comparable string, and picture supplies a non-null icon for setItemIcon.
 */
#include "platform/ui/TextListModel.h"

#include <QComboBox>
#include <QPixmap>
#include <QStandardItemModel>
#include <QtTest>

#include <functional>

namespace {

// What a combo box shows: each entry's text, with "*" after it when the entry has a picture,
// then the current entry.
QString shownEntries(const QComboBox &box)
{
    QStringList entries;
    for (int i = 0; i < box.count(); ++i)
        entries << box.itemText(i) + (box.itemIcon(i).isNull() ? QString() : QStringLiteral("*"));
    // For entries a, b with a picture, and c, with the second current, this gives "a|b*|c @1".
    return entries.join(u'|') + QStringLiteral(" @%1").arg(box.currentIndex());
}

QIcon picture()
{
    // A 16x16 pixmap filled with a color, so the icon made from it is not null.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::blue);
    return QIcon(pixmap);
}

} // namespace

// The text list as a combo box's model: the box's own operations give what they give on the
// box's own model, and a whole new list replaces every entry and picture.
class TestTextListModel : public QObject
{
    Q_OBJECT

private slots:
    void comboBoxOperationsMatchTheBoxsOwnModel_data();
    void comboBoxOperationsMatchTheBoxsOwnModel();
    void newListReplacesEveryEntryAndPicture();
};

using Step = std::function<void(QComboBox &)>;
// Registered so a list of steps can be a column of test data.
Q_DECLARE_METATYPE(Step)

void TestTextListModel::comboBoxOperationsMatchTheBoxsOwnModel_data()
{
    QTest::addColumn<QList<Step>>("steps");

    // Most rows start by filling four entries and putting a picture on the second, so later steps
    // show whether that picture moves with its entry.
    const Step fill = [](QComboBox &box) { box.addItems({ "a", "b", "c", "d" }); };
    const Step markSecond = [](QComboBox &box) { box.setItemIcon(1, picture()); };
    QTest::newRow("picture on one entry") << QList<Step> { fill, markSecond };
    // An insert at 0 and two more at 2 move the pictured entry from index 1 to 4 in the box's own
    // model, which the text model must match.
    QTest::newRow("insert before a picture moves it along")
        << QList<Step> { fill, markSecond, [](QComboBox &box) { box.insertItem(0, "z"); },
               [](QComboBox &box) {
                   box.insertItems(2, { "y", "x" });
               } };
    QTest::newRow("remove before a picture moves it back")
        << QList<Step> { fill, markSecond, [](QComboBox &box) { box.removeItem(0); } };
    QTest::newRow("removing the pictured entry")
        << QList<Step> { fill, markSecond, [](QComboBox &box) { box.removeItem(1); } };
    QTest::newRow("renamed entry keeps its picture")
        << QList<Step> { fill, markSecond, [](QComboBox &box) { box.setItemText(1, "B"); } };
    // Clearing must drop the picture and the current index too, so the refill shows no picture.
    QTest::newRow("cleared, then filled again") << QList<Step> { fill, markSecond,
        [](QComboBox &box) { box.setCurrentIndex(3); }, [](QComboBox &box) { box.clear(); }, fill };
    QTest::newRow("current entry, then one added") << QList<Step> { fill,
        [](QComboBox &box) { box.setCurrentIndex(2); }, [](QComboBox &box) { box.addItem("e"); } };
    QTest::newRow("found by its text")
        << QList<Step> { fill, [](QComboBox &box) { box.setCurrentIndex(box.findText("c")); } };
}

void TestTextListModel::comboBoxOperationsMatchTheBoxsOwnModel()
{
    QFETCH(QList<Step>, steps);
    QComboBox own;
    QComboBox texts;
    texts.setModel(new TextListModel(&texts));
    // Confirms the box really uses the new model and not a standard item model like a box's
    // default.
    QVERIFY(!qobject_cast<QStandardItemModel *>(texts.model()));
    for (qsizetype i = 0; i < steps.size(); ++i) {
        steps[i](own);
        steps[i](texts);
        // On failure, the message names the step number and the two strings that differed.
        QVERIFY2(shownEntries(texts) == shownEntries(own),
            qPrintable(QStringLiteral("after step %1: %2, the box's own model: %3")
                           .arg(i + 1)
                           .arg(shownEntries(texts), shownEntries(own))));
    }
}

void TestTextListModel::newListReplacesEveryEntryAndPicture()
{
    QComboBox box;
    auto *model = new TextListModel(&box);
    box.setModel(model);
    model->setTexts({ "a", "b", "c" });
    box.setItemIcon(0, picture());
    box.setItemIcon(2, picture());
    // The text before the first space drops the " @index" part.
    QCOMPARE(shownEntries(box).section(u' ', 0, 0), QStringLiteral("a*|b|c*"));

    QStringList many;
    for (int i = 0; i < 30000; ++i)
        many << QStringLiteral("t%1").arg(i);
    model->setTexts(many);
    // No entry is made current before the count and per-entry checks.
    box.setCurrentIndex(-1);
    QCOMPARE(box.count(), 30000);
    for (int i = 0; i < box.count(); ++i) {
        QCOMPARE(box.itemText(i), many.at(i));
        QVERIFY(box.itemIcon(i).isNull());
    }
    // The last of the 30000 entries is found at its own index.
    QCOMPARE(box.findText(QStringLiteral("t29999"), Qt::MatchExactly), 29999);
    box.setCurrentIndex(box.findText(QStringLiteral("t12345"), Qt::MatchExactly));
    box.setItemIcon(box.currentIndex(), picture());
    QCOMPARE(box.currentText(), QStringLiteral("t12345"));
    // The picture lands only on the chosen entry, not on its neighbor.
    QVERIFY(!box.itemIcon(12345).isNull());
    QVERIFY(box.itemIcon(12344).isNull());

    // An empty list leaves the box with no entries and no current entry.
    model->setTexts({});
    QCOMPARE(box.count(), 0);
    QCOMPARE(box.currentIndex(), -1);
}

QTEST_MAIN(TestTextListModel)
#include "tst_text_list_model.moc"
