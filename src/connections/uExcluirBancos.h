#pragma once

#include <QDialog>
#include <QPointer>
#include <QStringList>

class QLabel;
class QListWidget;
class QPushButton;

// Drops the databases the user ticks, in one script run by `ProcessadorScript` on `Conexao`.
// Accepted: every ticked database was dropped.
class TfExcluirBancos : public QDialog
{
    Q_OBJECT

public:
    explicit TfExcluirBancos(QWidget *parent = nullptr);

    void FormCreate();
    void FormShow() { }
    void BitBtn1Click();
    void BitBtn2Click();

    // The databases dropped by this dialog's runs so far, a failed run's earlier ones
    // included.
    QStringList droppedDatabases() const { return m_dropped; }

    QLabel *Label1 = nullptr;
    QListWidget *CheckListBox1 = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QPushButton *BitBtn2 = nullptr;

private:
    QStringList m_dropped;
};

// The dialog while it is open; null otherwise.
extern QPointer<TfExcluirBancos> fExcluirBancos;
