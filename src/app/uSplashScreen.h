#pragma once

#include <QDialog>
#include <QPointer>

#include <memory>

class LocalFileConnection;
class Query;
class QLabel;
class QTimer;
class QShowEvent;

// The start-up's application title: "Vexa Admin", then "Vexa Admin for MariaDB", then that
// followed by " [Linux]".
void setStartupTitle();

// The opening window: shows the opening picture and the version while its one-shot timer
// creates the data module and hands the branding pictures from "master.db" to it.
class TfSplashScreen : public QDialog
{
    Q_OBJECT

public:
    explicit TfSplashScreen(QWidget *parent = nullptr);
    ~TfSplashScreen() override;

    void FormCreate();
    void FormShow();
    void Timer1Timer();

    QLabel *Image1 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    std::unique_ptr<LocalFileConnection> dbMaster;
    std::unique_ptr<Query> tbImagens;
    QTimer *Timer1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Points tbImagens at the picture of that name and opens it.
    void openPicture(const QString &name);
    // The picture in the open row of tbImagens; throws when there is none or it cannot be
    // read.
    QPixmap currentPicture() const;

    QString m_partMy;
    QString m_partWin;
    // Whether the opening picture was read and decoded for this window.
    bool m_openingPictureRead = false;
};

extern QPointer<TfSplashScreen> fSplashScreen;
