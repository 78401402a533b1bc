#include "uErros.h"
#include "core/ApplicationTitle.h"
#include "platform/db/ServerWait.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

QPointer<TfErros> fErros;

TfErros::TfErros(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("fErros"));
    setMinimumSize(500, 134);
    setMaximumSize(700, 500);

    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setFixedSize(64, 64);
    Image2->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(64, 64));
    Image2->setAlignment(Qt::AlignCenter);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setStyleSheet(QStringLiteral("color: #b00020; font-weight: bold;"));
    Label1->setWordWrap(true);

    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setWordWrap(true);
    Label2->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    BitBtn1 = new QPushButton(this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setVisible(false);

    auto *texts = new QVBoxLayout;
    texts->addWidget(Label1);
    texts->addWidget(Label2, 1);
    auto *top = new QHBoxLayout;
    top->addWidget(Image2, 0, Qt::AlignTop);
    top->addLayout(texts, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);

    connect(BitBtn1, &QPushButton::clicked, this, &TfErros::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TfErros::BitBtn2Click);
    FormCreate();
}

void TfErros::FormCreate()
{
    setWindowTitle(applicationTitle());
}

void TfErros::BitBtn1Click()
{
    accept();
}

// Ending closes the main window (this window's owner) through its own close, which asks about
// unsaved text and cached edits: a user who keeps them keeps the program too. The close runs
// from the event loop once this box's own loop has ended and no wait for the server runs (the
// box may have been raised inside one): normally after the failed action has returned.
void TfErros::BitBtn2Click()
{
    reject();
    afterServerWaits(nullptr, [owner = QPointer<QWidget>(parentWidget())] {
        if (!owner || owner->close())
            QCoreApplication::quit();
    });
}
