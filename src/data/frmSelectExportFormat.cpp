/*
 * A modal dialog that lists every export format as a radio button in one exclusive group. Each
 * button's id is the format's enum value, so GetSelected turns the checked id back into an
 * ExportFormat. The buttons are created once, either by SetSelected or on the first show. The
 * first show checks the first format only when it did the filling.
 */
#include "frmSelectExportFormat.h"

#include "ExportDialogFrame.h"
#include "core/LanguageTexts.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TSelectExportFormatForm::TSelectExportFormatForm(QWidget *parent)
    : QDialog(parent)
{
    FormCreate();
}

void TSelectExportFormatForm::FormCreate()
{
    setObjectName(QStringLiteral("frmSelectExportFormat"));
    // A fixed-size dialog frame.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);
    QVBoxLayout *body = exportDialogBody(this, Image3, Label9);
    Label17 = new QLabel(this);
    Label17->setObjectName(QStringLiteral("Label17"));
    body->addWidget(Label17);
    RGFormats = new QGroupBox(this);
    RGFormats->setObjectName(QStringLiteral("RGFormats"));
    // The layout belongs to the group box; fillFormats reaches it through RGFormats->layout().
    new QVBoxLayout(RGFormats);
    m_buttons = new QButtonGroup(this);
    body->addWidget(RGFormats, 1);

    addExportDialogButtons(this, body, BOK, BCancel);
    // OK only accepts; the caller reads the choice afterwards with GetSelected.
    connect(BOK, &QPushButton::clicked, this, &QDialog::accept);

    setWindowTitle(textOf(u"exp_sel_titulo"));
    Label9->setText(textOf(u"exp_sel_titulo"));
    RGFormats->setTitle(textOf(u"exp_sel_formatos"));
    Label17->setText(textOf(u"exp_sel_formatos"));
}

void TSelectExportFormatForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TSelectExportFormatForm::FormShow()
{
    // When SetSelected has already filled the list, its choice, including no choice, is kept, and
    // showing again never resets it.
    if (!m_buttons->buttons().isEmpty())
        return;
    fillFormats();
    if (!m_buttons->buttons().isEmpty())
        m_buttons->buttons().first()->setChecked(true);
}

void TSelectExportFormatForm::fillFormats()
{
    for (const ExportFormatInfo &info : exportFormats()) {
        auto *item = new QRadioButton(textOf(QLatin1StringView(info.descriptionKey)), RGFormats);
        item->setObjectName(QLatin1StringView(info.descriptionKey));
        RGFormats->layout()->addWidget(item);
        // The format's value is the button id, so the checked button maps straight back to its
        // format.
        m_buttons->addButton(item, int(info.format));
    }
}

std::optional<ExportFormat> TSelectExportFormatForm::GetSelected() const
{
    const int id = m_buttons->checkedId();
    // QButtonGroup reports -1 when no button is checked.
    if (id < 0)
        return std::nullopt;
    return ExportFormat(id);
}

void TSelectExportFormatForm::SetSelected(std::optional<ExportFormat> format)
{
    if (m_buttons->buttons().isEmpty())
        fillFormats();
    if (!format) {
        // An exclusive group will not let its checked button be unchecked, so exclusivity is
        // turned off while every button is cleared.
        m_buttons->setExclusive(false);
        for (QAbstractButton *button : m_buttons->buttons())
            button->setChecked(false);
        m_buttons->setExclusive(true);
        return;
    }
    // A format with no button leaves the current choice as it is.
    if (QAbstractButton *button = m_buttons->button(int(*format)))
        button->setChecked(true);
}
