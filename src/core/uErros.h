#pragma once

#include <QDialog>
#include <QPointer>

class QLabel;
class QPushButton;

// The window of an unexpected failure: the message, a button to go on and one to end the
// program. The error handler fills its texts and shows it modally.
class TfErros : public QDialog
{
    Q_OBJECT

public:
    explicit TfErros(QWidget *parent = nullptr);

    QLabel *Image2 = nullptr; // the picture at the left
    QLabel *Label1 = nullptr; // headline
    QLabel *Label2 = nullptr; // the message
    QPushButton *BitBtn1 = nullptr; // go on
    QPushButton *BitBtn2 = nullptr; // end the program; hidden until the handler shows it

    void FormCreate();
    void BitBtn1Click();
    void BitBtn2Click();
};

// The error window shown last (each failure opens its own).
extern QPointer<TfErros> fErros;
