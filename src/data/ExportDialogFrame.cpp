/*
 * Builds the frame shared by export dialogs: a horizontal layout with a fixed-size banner on the
 * left and a vertical body on the right. The caller fills the returned body, then passes that same
 * body to addExportDialogButtons so the buttons land at its foot.
 */
#include "ExportDialogFrame.h"

#include "core/LanguageTexts.h"
#include "core/uDados.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

QVBoxLayout *exportDialogBody(QDialog *dialog, QLabel *&banner, QLabel *&header)
{
    auto *top = new QHBoxLayout(dialog);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    banner = new QLabel(dialog);
    banner->setObjectName(QStringLiteral("Image3"));
    // Without the data module the banner is still 160×340 but stays empty.
    banner->setFixedSize(dm ? dm->imgVbanner.size() : QSize(160, 340));
    banner->setScaledContents(true);
    if (dm)
        banner->setPixmap(dm->imgVbanner.picture(0));
    top->addWidget(banner, 0, Qt::AlignTop);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(12, 10, 12, 10);
    // Stretch 1 gives the body all the width beyond the fixed banner.
    top->addLayout(body, 1);
    header = new QLabel(dialog);
    header->setObjectName(QStringLiteral("Label9"));
    QFont font = header->font();
    font.setBold(true);
    // Scales the header up, e.g. 10 pt to 14 pt.
    font.setPointSizeF(font.pointSizeF() * 1.4);
    header->setFont(font);
    body->addWidget(header);
    return body;
}

void addExportDialogButtons(
    QDialog *dialog, QVBoxLayout *body, QPushButton *&ok, QPushButton *&cancel)
{
    auto *buttons = new QDialogButtonBox(dialog);
    // ActionRole makes the box emit no accepted signal, so the window must connect OK itself.
    ok = buttons->addButton(QStringLiteral("&Ok"), QDialogButtonBox::ActionRole);
    ok->setObjectName(QStringLiteral("BOK"));
    ok->setDefault(true);
    cancel = buttons->addButton(textOf(u"cancelar"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("BCancel"));
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    body->addWidget(buttons);
}
