#pragma once

#include "CreateDatabaseDialog.h"

class QComboBox;
class QPlainTextEdit;
class QStackedWidget;

// Creates a database on a PostgreSQL server through `ConexaoAuxiliar` (which the opener makes
// ready and frees afterwards), in two steps: connect to the server's "template1", then name
// the database and its options; registers it as a saved connection when asked. Nothing is
// sent to any server before the user presses "Conectar". Accepted: the database was created.
class TfCriarBancoPostgresql : public CreateDatabaseDialog
{
    Q_OBJECT

public:
    explicit TfCriarBancoPostgresql(QWidget *parent = nullptr);

    void FormCreate();
    void FormShow() override;
    void Page1BeforeShow();
    void Page2BeforeShow();
    // Connects while the first page shows, creates while the second does.
    void BitBtn1Click();
    void BitBtn3Click();
    // Tab on the cancel button goes back to the page's first field; true when it was taken.
    bool BitBtn2KeyDown(int key);

    // The connection type label that chooses the PostgreSQL protocol.
    QString TipoServidor;

    QLabel *Label17 = nullptr;
    QStackedWidget *Notebook1 = nullptr;
    QWidget *Page1 = nullptr;
    QWidget *Page2 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label19 = nullptr;
    QLabel *Label8 = nullptr;
    QLineEdit *edNome = nullptr;
    QLabel *Label9 = nullptr;
    QComboBox *cbEncoding = nullptr;
    QLabel *Label10 = nullptr;
    QComboBox *cbProprietario = nullptr;
    QLabel *Label11 = nullptr;
    QComboBox *cbModelo = nullptr;
    QLabel *Label12 = nullptr;
    QComboBox *cbEspaco = nullptr;
    QLabel *Label13 = nullptr;
    QLineEdit *edLimite = nullptr;
    QLabel *Label14 = nullptr;
    QPlainTextEdit *edComentario = nullptr;
    QPushButton *BitBtn3 = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow();
    void showPage(QWidget *page);
    void connectToServer();
    void createDatabase();
};
