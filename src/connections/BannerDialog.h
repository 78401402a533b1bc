#pragma once

#include <QString>

class QDialog;
class QLabel;
class QVBoxLayout;

// The frame the connection dialogs share: the tall banner picture on the left (a label named
// `bannerName`, sized for the data module's banner) and, beside it, the body the dialog fills,
// which is returned.
QVBoxLayout *bannerDialogBody(QDialog *dialog, QLabel *&banner, const char *bannerName);

// The dialogs' header title: bold, 1.4 times the normal size.
void setBannerTitleFont(QLabel *title);

// The header the wizards put at the top of that body: the title (in the title font) over the
// subtitle, two labels made here with these object names and texts.
void addBannerHeader(QDialog *dialog, QVBoxLayout *body, QLabel *&title, const char *titleName,
    QLabel *&subtitle, const char *subtitleName, const QString &titleText = {},
    const QString &subtitleText = {});

// The widget with its object name set, for building a dialog's components by name.
template<typename Widget> Widget *named(Widget *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}
