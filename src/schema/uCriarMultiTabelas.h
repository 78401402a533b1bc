#pragma once

#include "core/EditorWindows.h"
#include "schema/MultiTableSql.h"

#include <QPoint>
#include <QWidget>

#include <memory>

class DataGrid;
class MemDataset;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QToolButton;

// The multi-table creation window: the user designs a table as rows of columns, writes it to
// the server and designs the next one in the same window. A single window (fCriarMultiTabelas)
// that outlives connections; closing it with design rows asks first.
class TfCriarMultiTabelas : public QWidget, public CancellableClose
{
    Q_OBJECT

public:
    explicit TfCriarMultiTabelas(QWidget *owner = nullptr);
    ~TfCriarMultiTabelas() override;

    // Opens the one window (created on first use with the main window as owner), shows its
    // design tab and brings it to the front.
    static void btNtabelaClick(QWidget *owner);

    void FormCreate();
    // Refreshes the window for the connection and its current database; the main window
    // calls it again after a change of database.
    Q_INVOKABLE void FormShow();
    void TabSheet1Show();

    // Design tab commands.
    void SpeedButton1Click(); // move the current row up
    void SpeedButton2Click(); // move it down
    void SpeedButton3Click(); // insert a row at the cursor, posted at once
    void SpeedButton4Click(); // append a row
    void SpeedButton5Click(); // delete the selected rows or the current one
    void SpeedButton6Click(); // write the table to the server

    // The design rows in order (a row being edited is posted first).
    QList<DesignRow> designRows();
    DesignTable designTable() const;
    QString MontaScriptTabelaMySQL();
    QString MontaScriptTabelaFirebird();
    QString MontaScriptTabelaSQLite();
    QString MontaScriptTabelaPostgreSQL();

    bool ScriptAlterado = false;
    int ContadorLinhas = 0;
    QString ListaDominios;

    QLabel *Label2 = nullptr; // the header's title
    QLabel *Label11 = nullptr; // the header's subtitle
    QTabWidget *PageControl1 = nullptr;
    QWidget *TabSheet1 = nullptr; // design
    QWidget *TabSheet2 = nullptr; // script
    QWidget *Panel7 = nullptr;
    QLabel *Label5 = nullptr;
    QLabel *Label6 = nullptr;
    QLabel *Label7 = nullptr;
    QLabel *Label9 = nullptr;
    QLineEdit *edNomeTabela = nullptr;
    QComboBox *cbColacao = nullptr;
    QComboBox *cbEngine = nullptr;
    QPlainTextEdit *edComentario = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    QToolButton *SpeedButton2 = nullptr;
    QToolButton *SpeedButton3 = nullptr;
    QToolButton *SpeedButton4 = nullptr;
    QToolButton *SpeedButton5 = nullptr;
    QToolButton *SpeedButton6 = nullptr;
    QToolButton *SpeedButton8 = nullptr;
    QToolButton *btAjuda = nullptr;
    DataGrid *GridDesignTabela = nullptr;
    std::unique_ptr<MemDataset> MultiCreateTables;
    QLabel *Label23 = nullptr;
    QLabel *Label24 = nullptr;
    QLabel *Label37 = nullptr;
    QLabel *Label38 = nullptr;
    QLabel *lbNumCampos = nullptr;
    QLabel *lbServidor = nullptr;
    QLabel *lbBanco = nullptr;
    QLabel *lbEsquema = nullptr;
    QLabel *Image6 = nullptr;
    QWidget *Bevel10 = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildHeader(class QVBoxLayout *layout);
    void buildDesignTab();
    void buildStatusBar(class QVBoxLayout *layout);
    void createDataset();
    void MultiCreateTablesAfterInsert();
    void MultiCreateTablesBeforePost();
    void showRowCount();
    bool pickItems(const QString &fieldName, QStringList &items) const;
    void moveRow(int step);
    QString newFieldPrefix() const;
    DesignRow currentRow() const;
    void setCurrentRow(const DesignRow &row);
    void hideColumn(const char *field);
    ScriptHeader scriptHeader() const;
};
