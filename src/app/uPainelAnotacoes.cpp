/*
 * Builds the notes panel as its own always-on-top window, filled edge to edge by a plain text memo
 * on a pale yellow background.
 */
#include "uPainelAnotacoes.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

// QPointer turns null once the panel is deleted, which WA_DeleteOnClose makes happen when it is
// closed.
QPointer<TfPainelAnotacoes> fPainelAnotacoes;

TfPainelAnotacoes::TfPainelAnotacoes(QWidget *parent)
    : QWidget(parent,
        Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowSystemMenuHint
            | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("fPainelAnotacoes"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(320, 240);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QPalette palette = Memo1->palette();
    palette.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0xC4));
    // Black text keeps the memo readable on the fixed light background, whatever text colour the
    // style's palette would give.
    palette.setColor(QPalette::Text, Qt::black);
    Memo1->setPalette(palette);
    layout->addWidget(Memo1);
}

TfPainelAnotacoes::~TfPainelAnotacoes() = default;
