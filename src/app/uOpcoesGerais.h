#pragma once

#include <QDialog>
#include <QPointer>

#include <functional>

class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;

// The general options dialog: the thirteen regional format settings of "opcoes_gerais",
// shown as stored, refilled from the current language's defaults on request, and saved back.
// Nothing here changes the formats in force: the saved values apply from the next start.
class TfOpcoesGerais : public QDialog
{
    Q_OBJECT

public:
    explicit TfOpcoesGerais(QWidget *parent = nullptr);
    ~TfOpcoesGerais() override;

    void FormCreate();
    // Loads the fields from the settings store.
    void FormShow();
    // Refills the fields from the current language file; saves nothing.
    void Button2Click();
    void btSalvarClick();
    void btCancelarClick();
    // Escape closes the dialog; true when the key was taken.
    bool FormKeyDown(QKeyEvent *event);

    QTabWidget *PageControl1 = nullptr;
    QWidget *AbaConfReg = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label4 = nullptr;
    QLabel *Label5 = nullptr;
    QLabel *Label6 = nullptr;
    QLabel *Label7 = nullptr;
    QLabel *Label8 = nullptr;
    QLabel *Label9 = nullptr;
    QLabel *Label10 = nullptr;
    QLabel *Label11 = nullptr;
    QLabel *Label12 = nullptr;
    QLabel *Label13 = nullptr;
    QLabel *Label14 = nullptr;
    QComboBox *ComboBox2 = nullptr; // currency symbol
    QComboBox *ComboBox3 = nullptr; // currency format
    QComboBox *ComboBox4 = nullptr; // decimal separator
    QComboBox *ComboBox5 = nullptr; // decimal places
    QComboBox *ComboBox6 = nullptr; // thousands separator
    QComboBox *ComboBox7 = nullptr; // date separator
    QComboBox *ComboBox8 = nullptr; // time separator
    QLineEdit *Edit2 = nullptr; // long date format
    QLineEdit *Edit3 = nullptr; // short date format
    QLineEdit *Edit4 = nullptr; // long time format
    QLineEdit *Edit5 = nullptr; // short time format
    QComboBox *ComboBox13 = nullptr; // AM text
    QComboBox *ComboBox14 = nullptr; // PM text
    QPushButton *Button2 = nullptr;
    QWidget *Panel1 = nullptr;
    QPushButton *btSalvar = nullptr;
    QPushButton *btCancelar = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // The thirteen fields, filled in the fixed order from a lookup by settings key. The
    // currency format takes the entry whose number the text gives; separators are cut to
    // their first character when cutSeparators.
    void fillFields(const std::function<QString(const char *settingsKey)> &valueOf,
        bool cutSeparators, bool clearBadCurrencyFormat);
};

extern QPointer<TfOpcoesGerais> fOpcoesGerais;
