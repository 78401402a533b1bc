#pragma once

#include <QPointer>
#include <QWidget>

class QPlainTextEdit;

// A notes panel: a scratch memo that floats above the other windows. Its text is never
// stored; the panel frees itself when it is closed.
class TfPainelAnotacoes : public QWidget
{
    Q_OBJECT

public:
    explicit TfPainelAnotacoes(QWidget *parent = nullptr);
    ~TfPainelAnotacoes() override;

    QPlainTextEdit *Memo1 = nullptr;
};

// The newest notes panel; null once it is closed.
extern QPointer<TfPainelAnotacoes> fPainelAnotacoes;
