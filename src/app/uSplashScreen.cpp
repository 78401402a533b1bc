#include "uSplashScreen.h"

#include "core/uDados.h"
#include "version.h"

#include "platform/db/Connection.h"
#include "platform/db/ServerWait.h"
#include "platform/db/Query.h"
#include "platform/db/SqlText.h"
#include "platform/ui/LongStep.h"
#include "core/ApplicationTitle.h"

#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <stdexcept>

QPointer<TfSplashScreen> fSplashScreen;

namespace {

// The design picture, shown when "master.db" cannot give the opening picture.
QPixmap designPicture(QSize size)
{
    QPixmap picture(size);
    picture.fill(QColor(0xee, 0xf2, 0xff));
    return picture;
}

} // namespace

TfSplashScreen::TfSplashScreen(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("fSplashScreen"));
    // A splash-screen window is borderless and the window manager keeps it out of the
    // task bar.
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    setFixedSize(560, 400);
    setWindowTitle(QStringLiteral("Vexa Admin"));

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(rect());
    Image1->setPixmap(designPicture(size()));

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont small = Label1->font();
    small.setBold(true);
    small.setPointSizeF(small.pointSizeF() * 0.85);
    Label1->setFont(small);
    Label1->setStyleSheet(QStringLiteral("color: #475569;"));
    Label1->setGeometry(56, 262, 448, 20);

    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setStyleSheet(QStringLiteral("color: red;"));
    Label2->setGeometry(0, 352, width(), 24);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    // The splash stays up its designed second and no longer: a coarse timer may fire up to
    // 5 % late, which the main window would then wait for.
    Timer1->setTimerType(Qt::PreciseTimer);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &TfSplashScreen::Timer1Timer);

    dbMaster = std::make_unique<LocalFileConnection>();
    tbImagens = std::make_unique<Query>(*dbMaster);
    tbImagens->setObjectName(QStringLiteral("tbImagens"));
    tbImagens->setReadOnly(true);

    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    FormCreate();
}

TfSplashScreen::~TfSplashScreen() = default;

void setStartupTitle()
{
    setApplicationTitle(QStringLiteral("Vexa Admin"));
    setApplicationTitle(QStringLiteral("Vexa Admin for MariaDB"));
    setApplicationTitle(applicationTitle() + QStringLiteral(" [Linux]"));
}

void TfSplashScreen::FormCreate()
{
    setWindowTitle(applicationTitle());
    Label1->setText(QStringLiteral("Version ") + programVersionText());
    Label2->setText(QStringLiteral("Starting loading. Wait ..."));

    m_partMy = QStringLiteral("MY");
    m_partWin = QStringLiteral("WIN");

    // Read-only: a missing picture database must not be created empty beside the program.
    dbMaster->setDatabase(programFolder() + QStringLiteral("master.db"));
    dbMaster->setProperties({ QStringLiteral("create=false") });

    // The pictures are decoration: whatever fails here leaves the design picture.
    try {
        waitForServer(*dbMaster, [](Session &session) { session.connect(); });
        openPicture(QStringLiteral("A") + m_partMy + m_partWin);
        Image1->setPixmap(currentPicture());
        m_openingPictureRead = true;
    } catch (...) {
    }
}

void TfSplashScreen::FormShow()
{
    Timer1->start();
}

void TfSplashScreen::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TfSplashScreen::Timer1Timer()
{
    Timer1->stop();
    dm = std::make_unique<Tdm>();
    dm->DataModuleCreate();

    Label2->setText(QStringLiteral("Checking settings ..."));
    repaintNow();

    // Pictures before a failing one stay in place; the failing one and those after it keep
    // their design pictures.
    // The opening picture and the banner are shown only by windows opened later: they are
    // kept as read and decoded when shown, once known to decode.
    const struct
    {
        QString name;
        PictureList *target;
        bool keptAsRead;
    } pictures[] = {
        { QStringLiteral("A") + m_partMy + m_partWin, &dm->imgAbertura, true },
        { QStringLiteral("B") + m_partMy + m_partWin, &dm->imgVbanner, true },
        { QStringLiteral("C") + m_partMy + m_partWin, &dm->imgLogo, false },
        { QStringLiteral("E") + m_partMy, &dm->imgFundo, false },
    };
    try {
        bool first = true;
        for (const auto &picture : pictures) {
            // The first row is still open from the window's creation, and decoded already
            // when this window shows it.
            const bool known = first && m_openingPictureRead;
            if (!first)
                openPicture(picture.name);
            first = false;
            if (!picture.keptAsRead) {
                picture.target->replace(0, currentPicture());
                continue;
            }
            if (!known)
                currentPicture();
            picture.target->replaceMade(0, [data = tbImagens->value(0).toByteArray()] {
                QPixmap shown;
                shown.loadFromData(data);
                return shown;
            });
        }
    } catch (...) {
    }
    try {
        tbImagens->close();
        dbMaster->disconnect();
    } catch (...) {
    }

    accept();
}

void TfSplashScreen::openPicture(const QString &name)
{
    tbImagens->close();
    tbImagens->setSql(QStringLiteral("select imagem from imagens where nome = ")
        + quoteLiteral(name, QStringLiteral("sqlite")));
    tbImagens->open();
}

QPixmap TfSplashScreen::currentPicture() const
{
    if (!tbImagens->isActive() || tbImagens->isEmpty())
        throw std::runtime_error("no picture");
    QPixmap picture;
    if (!picture.loadFromData(tbImagens->value(0).toByteArray()))
        throw std::runtime_error("unreadable picture");
    return picture;
}
