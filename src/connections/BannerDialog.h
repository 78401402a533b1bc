#pragma once

class QDialog;
class QLabel;
class QVBoxLayout;

// The frame the connection dialogs share: the tall banner picture on the left (a label named
// `bannerName`, sized for the data module's banner) and, beside it, the body the dialog fills,
// which is returned.
QVBoxLayout *bannerDialogBody(QDialog *dialog, QLabel *&banner, const char *bannerName);

// The dialogs' header title: bold, 1.4 times the normal size.
void setBannerTitleFont(QLabel *title);
