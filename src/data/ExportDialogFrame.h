#pragma once

class QDialog;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The frame both export windows share: the data module's tall banner on the left, beside it
// a bold header label and the body the window fills, which is returned.
QVBoxLayout *exportDialogBody(QDialog *dialog, QLabel *&banner, QLabel *&header);

// The windows' "&Ok" (the default) and Cancel buttons at the foot of the body; Cancel rejects
// the window, what OK does is the window's own.
void addExportDialogButtons(
    QDialog *dialog, QVBoxLayout *body, QPushButton *&ok, QPushButton *&cancel);
