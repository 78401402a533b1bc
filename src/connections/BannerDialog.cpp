/*
 * Builds the frame shared by the connection dialogs: a fixed-size banner label on the left and,
 * beside it, a padded vertical body that takes all the spare width. addBannerHeader puts the bold,
 * enlarged title and the subtitle at the top of that body, so bannerDialogBody must run first and
 * hand it its layout.
 */
#include "BannerDialog.h"

#include "core/uDados.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

QVBoxLayout *bannerDialogBody(QDialog *dialog, QLabel *&banner, const char *bannerName)
{
    auto *top = new QHBoxLayout(dialog);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    banner = new QLabel(dialog);
    banner->setObjectName(QString::fromLatin1(bannerName));
    // Without the data module (dm null), the banner falls back to 160 by 340.
    banner->setFixedSize(dm ? dm->imgVbanner.size() : QSize(160, 340));
    banner->setScaledContents(true);
    banner->setAlignment(Qt::AlignTop);
    top->addWidget(banner, 0, Qt::AlignTop);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(12, 10, 12, 10);
    top->addLayout(body, 1);
    return body;
}

void setBannerTitleFont(QLabel *title)
{
    QFont font = title->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.4);
    title->setFont(font);
}

void addBannerHeader(QDialog *dialog, QVBoxLayout *body, QLabel *&title, const char *titleName,
    QLabel *&subtitle, const char *subtitleName, const QString &titleText,
    const QString &subtitleText)
{
    title = named(new QLabel(titleText, dialog), titleName);
    setBannerTitleFont(title);
    subtitle = named(new QLabel(subtitleText, dialog), subtitleName);
    body->addWidget(title);
    body->addWidget(subtitle);
    body->addSpacing(6);
}
