#pragma once

#include <QByteArray>
#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>

class QKeyEvent;
class QLabel;
class QPushButton;
class QTimer;

// What the version server says for this build: the latest version and its download address,
// each empty when the reply has no line for it.
struct VersionReply
{
    QString version;
    QString link;
};

// The key suffix of this build in the version reply: edition, platform and word size, in
// lower case ("mylin64" for the 64-bit Linux build).
QString versionKeySuffix();

// Reads "versao_" + suffix and "link_" + suffix from a reply body of key=value lines, with the
// language files' lookup rules (keys matched without regard to case, the first line wins).
VersionReply readVersionReply(const QByteArray &body, const QString &suffix);

// The download address a reply's link stands for: only an absolute http or https address is
// one; anything else (a file, a script, a relative path) gives the empty address.
QUrl downloadAddressOf(const QString &link);

// The address that answers the version question: the setting "endereco_versao" of
// "opcoes_gerais", or the product's own HTTPS address when that is empty.
QUrl versionCheckAddress();

// The new-version window: asks the version server once, after it has been shown, and offers
// the download when the server names another version than the running one.
class TfNewVersion : public QDialog
{
    Q_OBJECT

public:
    explicit TfNewVersion(QWidget *parent = nullptr);
    ~TfNewVersion() override;

    // How long the check waits for the version server at most.
    static void setRequestTimeLimit(std::chrono::milliseconds limit);

    void FormCreate();
    void FormShow();
    // The check; runs once.
    void Timer1Timer();
    // Opens the download address in the desktop's browser; the window stays.
    void BitBtn1Click();
    void BitBtn2Click();
    // Escape closes the window; true when the key was taken.
    bool FormKeyDown(QKeyEvent *event);

    QUrl downloadAddress() const { return m_downloadAddress; }

    int Tag = 0;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QPushButton *BitBtn2 = nullptr;
    QTimer *Timer1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void check();
    void showState(const QString &text, const QColor &colour);

    QString m_edition;
    QString m_platform;
    QString m_wordSize;
    QUrl m_downloadAddress;
};

extern QPointer<TfNewVersion> fNewVersion;
