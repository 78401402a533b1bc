/*
 * Builds the dialog for one link between two columns: four caption and value label pairs, a radio
 * group for the comparison operator, one for the join kind, and OK and Cancel. The value labels
 * are public for the caller to fill, while the checked radio buttons are read and set by index
 * through the two button groups. FormCreate puts the language texts on the title, captions, group
 * titles and Cancel button once the widgets exist.
 */
#include "QBLnkFrm.h"

#include "core/LanguageTexts.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Button ids equal the item positions, so checkedId and button() translate straight to list
// indexes. The first item starts checked, so the group reads a valid index before the user picks
// one.
QGroupBox *radioGroup(
    QWidget *parent, const char *objectName, const QStringList &items, QButtonGroup *&buttons)
{
    auto *box = new QGroupBox(parent);
    box->setObjectName(QString::fromLatin1(objectName));
    auto *layout = new QVBoxLayout(box);
    buttons = new QButtonGroup(box);
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new QRadioButton(items.at(i), box);
        button->setObjectName(QString::fromLatin1(objectName) + QString::number(i));
        buttons->addButton(button, i);
        layout->addWidget(button);
    }
    buttons->button(0)->setChecked(true);
    return box;
}

} // namespace

TOQBLinkForm::TOQBLinkForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TOQBLinkForm"));
    auto *layout = new QVBoxLayout(this);
    auto *names = new QGridLayout;
    layout->addLayout(names);
    // Pointers to the four member pointers let one loop create each value label and store it in
    // its member.
    QLabel **values[] = { &txtTable1, &txtCol1, &txtTable2, &txtCol2 };
    const char *valueNames[] = { "txtTable1", "txtCol1", "txtTable2", "txtCol2" };
    for (int i = 0; i < 4; ++i) {
        m_labels[i] = new QLabel(this);
        *values[i] = new QLabel(this);
        (*values[i])->setObjectName(QString::fromLatin1(valueNames[i]));
        QFont bold = (*values[i])->font();
        bold.setBold(true);
        (*values[i])->setFont(bold);
        names->addWidget(m_labels[i], i, 0);
        names->addWidget(*values[i], i, 1);
    }
    auto *groups = new QHBoxLayout;
    layout->addLayout(groups);
    RadioOpt = radioGroup(this, "RadioOpt", { "=", "<", ">", "<=", ">=", "<>" }, m_operators);
    RadioType
        = radioGroup(this, "RadioType", { "Inner", "Left Outer", "Right Outer", "Cross" }, m_joins);
    groups->addWidget(RadioOpt);
    groups->addWidget(RadioType);

    auto *buttons = new QDialogButtonBox(this);
    // The OK text is fixed; only Cancel gets a language text in FormCreate.
    BtnOk = buttons->addButton(QStringLiteral("&Ok"), QDialogButtonBox::AcceptRole);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnOk->setDefault(true);
    BtnCancel = buttons->addButton(QString(), QDialogButtonBox::RejectRole);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Runs last, since it writes the texts into the widgets made above.
    FormCreate();
}

void TOQBLinkForm::FormCreate()
{
    setWindowTitle(textOf("lkqb_titulo"));
    const char *labelKeys[] = { "lkqb_l1", "lkqb_l2", "lkqb_l3", "lkqb_l4" };
    for (int i = 0; i < 4; ++i)
        m_labels[i]->setText(textOf(labelKeys[i]));
    RadioOpt->setTitle(textOf("lkqb_g1"));
    RadioType->setTitle(textOf("lkqb_g2"));
    BtnCancel->setText(textOf("lkqb_b1"));
}

int TOQBLinkForm::operatorIndex() const
{
    return m_operators->checkedId();
}

// An index with no button leaves the current choice checked; setJoinIndex follows the same rule.
void TOQBLinkForm::setOperatorIndex(int index)
{
    if (auto *button = m_operators->button(index))
        button->setChecked(true);
}

int TOQBLinkForm::joinIndex() const
{
    return m_joins->checkedId();
}

void TOQBLinkForm::setJoinIndex(int index)
{
    if (auto *button = m_joins->button(index))
        button->setChecked(true);
}
