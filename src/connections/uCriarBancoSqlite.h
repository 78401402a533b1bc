#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The SQLite create-database wizard: it asks for the path and name of the new database file.
// "Criar" only closes it (accepted); no file is made and nothing is registered.
class TfCriarBancoSqlite : public QDialog
{
    Q_OBJECT

public:
    explicit TfCriarBancoSqlite(QWidget *parent = nullptr);

    void FormCreate();
    void FormShow();

    QLabel *Image3 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label13 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label10 = nullptr;
    QLineEdit *FileNameEdit1 = nullptr;
    QPushButton *btProcurar = nullptr;
    QCheckBox *CheckBox1 = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QPushButton *BitBtn2 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildWindow();

    bool m_shown = false;
};
