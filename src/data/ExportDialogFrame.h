#pragma once

class QDialog;
class QLabel;
class QVBoxLayout;

// The frame both export windows share: the data module's tall banner on the left, beside it
// a bold header label and the body the window fills, which is returned.
QVBoxLayout *exportDialogBody(QDialog *dialog, QLabel *&banner, QLabel *&header);
