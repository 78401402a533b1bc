#pragma once

#include "CreateDatabaseDialog.h"

// The SQLite create-database wizard: it asks for the path and name of the new database file.
// "Criar" only closes it (accepted); no file is made and nothing is registered.
class TfCriarBancoSqlite : public CreateDatabaseDialog
{
    Q_OBJECT

public:
    explicit TfCriarBancoSqlite(QWidget *parent = nullptr);

    void FormCreate();
    void FormShow() override;

    QLabel *Label13 = nullptr;
    QLabel *Label10 = nullptr;
    QLineEdit *FileNameEdit1 = nullptr;
    QPushButton *btProcurar = nullptr;

private:
    void buildWindow();
};
