#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

// The wizard that writes the current database of `Conexao` as one SQL script, to a file or
// to the clipboard. The dump is a server task on a session of its own and a thread of its own
// (ServerTask) while the wizard waits with the hourglass, so the main window's session is left as
// it was and the windows keep painting. A file is written beside its target and takes its place
// only when the whole dump succeeded.
class TfDatabaseDumpSQL : public QDialog
{
    Q_OBJECT

public:
    explicit TfDatabaseDumpSQL(QWidget *parent = nullptr);
    ~TfDatabaseDumpSQL() override;

    // Set by the opener: the database's default character set and collation.
    QString ConjCaracBanco;
    QString ColacaoBanco;

    // Above this size the clipboard destination asks before it takes the dump.
    static constexpr qint64 clipboardWarningSize = 64 * 1024 * 1024;

    void FormCreate();
    void FormShow();
    void Page1BeforeShow();
    void BitBtn1Click();
    void BitBtn2Click();
    void GeraDumpSQL();

    QStackedWidget *Notebook1 = nullptr;
    QWidget *Page1 = nullptr;
    QLabel *Image3 = nullptr;
    QLabel *Label9 = nullptr;
    QLabel *Label17 = nullptr;
    QLabel *Label1 = nullptr;
    QGroupBox *GroupBox1 = nullptr;
    QCheckBox *CheckBox3 = nullptr;
    QCheckBox *CheckBox4 = nullptr;
    QCheckBox *CheckBox5 = nullptr;
    QCheckBox *CheckBox6 = nullptr;
    QCheckBox *CheckBox7 = nullptr;
    QCheckBox *CheckBox8 = nullptr;
    QCheckBox *CheckBox9 = nullptr;
    QCheckBox *CheckBox10 = nullptr;
    QLabel *Label3 = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QLabel *Label4 = nullptr;
    QComboBox *ComboBox2 = nullptr;
    QLabel *Label5 = nullptr;
    QLineEdit *edFileName = nullptr;
    QToolButton *btFileName = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QPushButton *BitBtn2 = nullptr;

    bool running() const { return m_running; }

public slots:
    void reject() override; // not while a dump runs

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildWindow();
    void browseFileName();

    bool m_running = false;
};

extern QPointer<TfDatabaseDumpSQL> fDatabaseDumpSQL;
