#pragma once

#include <QDialog>
#include <QPointer>

class QDialogButtonBox;
class QKeyEvent;
class QLabel;
class QTabWidget;
class QWidget;

// The About box: the program's version over its opening picture, and the terms of use and
// notices in Portuguese and English. Any click on the picture or the version closes it.
class TfAbout : public QDialog
{
    Q_OBJECT

public:
    explicit TfAbout(QWidget *parent = nullptr);
    ~TfAbout() override;

    void FormCreate();
    void BitBtn1Click();
    void Image1Click();
    // Escape closes the box; true when the key was taken.
    bool FormKeyDown(QKeyEvent *event);

    QTabWidget *PageControl1 = nullptr;
    QWidget *TabSheet1 = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *Label1 = nullptr;
    QWidget *Panel1 = nullptr;
    QDialogButtonBox *BitBtn1 = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

extern QPointer<TfAbout> fAbout;
