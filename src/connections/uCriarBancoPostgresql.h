#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

// Creates a database on a PostgreSQL server through `ConexaoAuxiliar` (which the opener makes
// ready and frees afterwards), in two steps: connect to the server's "template1", then name
// the database and its options; registers it as a saved connection when asked. Nothing is
// sent to any server before the user presses "Conectar". Accepted: the database was created.
class TfCriarBancoPostgresql : public QDialog
{
    Q_OBJECT

public:
    explicit TfCriarBancoPostgresql(QWidget *parent = nullptr);

    void FormCreate();
    void FormShow();
    void Page1BeforeShow();
    void Page2BeforeShow();
    // Connects while the first page shows, creates while the second does.
    void BitBtn1Click();
    void BitBtn3Click();
    // Tab on the cancel button goes back to the page's first field; true when it was taken.
    bool BitBtn2KeyDown(int key);
    void CheckBox1Change();

    // The connection type label that chooses the PostgreSQL protocol.
    QString TipoServidor;

    QLabel *Image3 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label17 = nullptr;
    QStackedWidget *Notebook1 = nullptr;
    QWidget *Page1 = nullptr;
    QWidget *Page2 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label4 = nullptr;
    QLineEdit *edHost = nullptr;
    QLabel *Label5 = nullptr;
    QLineEdit *edLogin = nullptr;
    QLabel *Label6 = nullptr;
    QLineEdit *edSenha = nullptr;
    QLabel *Label7 = nullptr;
    QLineEdit *edPorta = nullptr;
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
    QCheckBox *CheckBox1 = nullptr;
    QCheckBox *CheckBox2 = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QPushButton *BitBtn2 = nullptr;
    QPushButton *BitBtn3 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow();
    void showPage(QWidget *page);
    void connectToServer();
    void createDatabase();
    void registerConnection();

    bool m_shown = false;
};
