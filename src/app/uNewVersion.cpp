/*
 * Asks a version service whether this build has a newer release and shows the outcome in a small
 * dialog. The build is named by a lower-case suffix of edition, platform and word size, and the
 * reply body is read as key=value lines for the version and link under that suffix. The check runs
 * once: showEvent calls FormShow, which starts a one-millisecond timer while Tag is 0, and
 * Timer1Timer sets Tag and runs check() after the window is on screen. check() waits up to the
 * request time limit, sets the state line, and enables the download button only for a web address.
 */
#include "uNewVersion.h"

#include "FixedDialog.h"
#include "core/ApplicationTitle.h"
#include "core/OpenDocument.h"

#include "version.h"

#include "core/LanguageTexts.h"
#include "core/uDados.h"

#include "platform/os/HttpGet.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QSysInfo>
#include <QTimer>
#include <QVBoxLayout>

QPointer<TfNewVersion> fNewVersion;

namespace {

// The product's version service. Kept in the settings so that it can be moved; this is where
// it answers unless the setting says otherwise.
const QString defaultVersionAddress
    = QStringLiteral("https://vexaadmin.org/9c41e07b5d2a8f3361b0c4e7a95d18f2063bc7ae");
const QString versionAddressKey = QStringLiteral("endereco_versao");

// Long enough for a slow network, short enough that the window does not seem to hang.
std::chrono::milliseconds requestTimeLimit { 15000 };

// The edition of this program, and the platform this build runs on, as the version service
// names them.
const QString editionCode = QStringLiteral("MY");
const QString platformCode = QStringLiteral("LIN");

// Returns 64 or 32 from the pointer width of this build; any other width gives an empty code, so
// the suffix is then only edition and platform (mylin).
QString wordSizeCode()
{
    if (QSysInfo::WordSize == 64)
        return QStringLiteral("64");
    if (QSysInfo::WordSize == 32)
        return QStringLiteral("32");
    return {};
}

const QColor navy(0x00, 0x00, 0x80);
const QColor red(0xFF, 0x00, 0x00);
const QColor blue(0x00, 0x00, 0xFF);
const QColor green(0x00, 0x80, 0x00);

// Colours a label through its palette's WindowText role, the role a QLabel draws its text with.
void setTextColour(QLabel *label, const QColor &colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

} // namespace

QString versionKeySuffix()
{
    // For a 64-bit build: MY + LIN + 64 gives MYLIN64, lowered to mylin64.
    return (editionCode + platformCode + wordSizeCode()).toLower();
}

VersionReply readVersionReply(const QByteArray &body, const QString &suffix)
{
    // A key with no line gives an empty string, which check() takes as no answer for this build.
    LanguageTexts lines;
    lines.setText(QString::fromUtf8(body));
    return { lines.value(QString(u"versao_"_qs + suffix)),
        lines.value(QString(u"link_"_qs + suffix)) };
}

QUrl downloadAddressOf(const QString &link)
{
    // The link is trimmed, and StrictMode rejects malformed text rather than correcting it; an
    // address that isWebAddress refuses becomes the empty QUrl.
    const QUrl address(link.trimmed(), QUrl::StrictMode);
    return isWebAddress(address) ? address : QUrl();
}

QUrl versionCheckAddress()
{
    QString address;
    // Without the data module, when the group cannot be selected, or when the setting is blank
    // after trimming, the built-in address is used.
    if (dm && dm->SelecionaGrupoConfig(QStringLiteral("opcoes_gerais")))
        address = dm->LeConfig(versionAddressKey, false).trimmed();
    return QUrl(address.isEmpty() ? defaultVersionAddress : address);
}

TfNewVersion::TfNewVersion(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("fNewVersion"));
    setWindowFlags(fixedDialogFlags);

    auto *layout = new QVBoxLayout(this);
    // Makes one word-wrapped label at least 440 pixels wide, names it, stacks it in the layout and
    // stores it in the given member.
    const auto label = [this, layout](QLabel *&member, const char *name) {
        member = new QLabel(this);
        member->setObjectName(QString::fromLatin1(name));
        member->setWordWrap(true);
        member->setMinimumWidth(440);
        layout->addWidget(member);
    };
    label(Label1, "Label1");
    QFont heading = Label1->font();
    heading.setBold(true);
    Label1->setFont(heading);
    setTextColour(Label1, navy);
    label(Label2, "Label2");
    label(Label3, "Label3");
    setTextColour(Label3, red);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    BitBtn1 = new QPushButton(this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setEnabled(false);
    BitBtn1->setAutoDefault(false);
    buttons->addWidget(BitBtn1);
    BitBtn2 = new QPushButton(this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setAutoDefault(false);
    buttons->addWidget(BitBtn2);
    layout->addLayout(buttons);
    connect(BitBtn1, &QPushButton::clicked, this, &TfNewVersion::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TfNewVersion::BitBtn2Click);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // A one-off delay: FormShow starts the timer and Timer1Timer stops it at once, so the check
    // runs from the event loop after the show event has finished.
    Timer1->setInterval(1);
    connect(Timer1, &QTimer::timeout, this, &TfNewVersion::Timer1Timer);

    FormCreate();
    // The window keeps to its contents' size as the state text changes.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    adjustSize();
    // Centres the window on the primary screen's free area; with no screen the window keeps its
    // position.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TfNewVersion::~TfNewVersion() = default;

void TfNewVersion::setRequestTimeLimit(std::chrono::milliseconds limit)
{
    requestTimeLimit = limit;
}

void TfNewVersion::FormCreate()
{
    setWindowTitle(textOf("dnver_titulo"));
    Label1->setText(textOf("dnver_1") + applicationTitle());
    Label2->setText(textOf("dnver_2") + u' ' + programVersionText());
    Label3->setText(textOf("dnver_3"));
    BitBtn1->setText(textOf("dnver_4"));
    BitBtn2->setText(textOf("dnver_5"));
}

void TfNewVersion::FormShow()
{
    // Tag is 0 only before the first check, so later show events start nothing.
    if (Tag == 0)
        Timer1->start();
}

void TfNewVersion::Timer1Timer()
{
    Timer1->stop();
    // Set before the check, so a later show cannot start a second check, even when this one
    // throws; any exception closes the window.
    Tag = 1;
    try {
        check();
    } catch (...) {
        close();
    }
}

void TfNewVersion::check()
{
    m_edition = editionCode;
    m_platform = platformCode;
    m_wordSize = wordSizeCode();
    m_downloadAddress.clear();
    // The state text must be on screen before the wait starts.
    Label3->repaint();

    const HttpResult answer = httpGet(versionCheckAddress(), requestTimeLimit);
    if (!answer.completed) {
        showState(textOf("dnver_11"), red);
        return;
    }
    const VersionReply reply
        = readVersionReply(answer.body, (m_edition + m_platform + m_wordSize).toLower());
    if (reply.version.isEmpty()) {
        Label3->setText(textOf("dnver_10"));
        return;
    }
    // Exact text comparison: any other version text, older or newer, is announced as new.
    if (reply.version == programVersionText()) {
        showState(textOf("dnver_6"), blue);
        return;
    }
    Label1->setText(textOf("dnver_7") + u' ' + applicationTitle() + u' ' + textOf("dnver_8"));
    QFont announcement = Label3->font();
    announcement.setBold(true);
    announcement.setPointSize(12);
    Label3->setFont(announcement);
    showState(textOf("dnver_9") + u' ' + reply.version, green);
    // A link the server gives is opened only when it is a web address: never a file, a
    // program or a script on this computer.
    m_downloadAddress = downloadAddressOf(reply.link);
    BitBtn1->setEnabled(!m_downloadAddress.isEmpty());
}

void TfNewVersion::showState(const QString &text, const QColor &colour)
{
    setTextColour(Label3, colour);
    Label3->setText(text);
}

void TfNewVersion::BitBtn1Click()
{
    if (!m_downloadAddress.isEmpty())
        openDocument(m_downloadAddress);
}

void TfNewVersion::BitBtn2Click()
{
    close();
}

bool TfNewVersion::FormKeyDown(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Escape)
        return false;
    close();
    return true;
}

void TfNewVersion::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TfNewVersion::keyPressEvent(QKeyEvent *event)
{
    if (!FormKeyDown(event))
        QDialog::keyPressEvent(event);
}
