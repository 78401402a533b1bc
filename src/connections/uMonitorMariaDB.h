#pragma once

#include <QMainWindow>

#include <memory>

class DataGrid;
class MemDataset;
class QAction;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QTabWidget;
class QTimer;
class QToolBar;
class QToolButton;
class QWidget;

// The filter text that keeps the rows whose field begins with the typed text (case-
// sensitive); empty when nothing is typed, which keeps every row.
QString monitorFilter(const QString &field, const QString &typed);

// The server monitor: the server's process list (read again every five seconds while the
// window is open), its variables with session and global values side by side, and its global
// status counters, each with a filter. One window at most, held in fMonitorMariaDB; it frees
// itself when closed.
class TfMonitorMariaDB : public QMainWindow
{
    Q_OBJECT

public:
    explicit TfMonitorMariaDB(QWidget *owner);
    ~TfMonitorMariaDB() override;

    // Opens the monitor over the owner, or brings back the one that is open.
    static TfMonitorMariaDB *showFromMainWindow(QWidget *owner);

    void FormCreate();
    void FormShow();
    void FormDestroy();
    // Reads the process list again, unless that would get in the way: while a failure of
    // the monitor is being shown, or while the shared connection is busy or gone.
    void Timer1Timer();
    void btAtualizarUsuarios3Click();
    void edFiltrar8Change();
    void edFiltrar9Change();
    void edFiltrar10Change();
    void MenuItem9Click();
    void mProcessosBeforeOpen();

    QMenu *MenuItem8 = nullptr;
    QAction *MenuItem9 = nullptr;
    QToolBar *ToolBar20 = nullptr;
    QToolButton *btAtualizarUsuarios3 = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QWidget *TabSheet1 = nullptr;
    QWidget *TabSheet2 = nullptr;
    QWidget *TabSheet3 = nullptr;
    QLabel *Label24 = nullptr;
    QLabel *Label25 = nullptr;
    QLabel *Label26 = nullptr;
    QLineEdit *edFiltrar8 = nullptr;
    QLineEdit *edFiltrar9 = nullptr;
    QLineEdit *edFiltrar10 = nullptr;
    DataGrid *GridUsuarios = nullptr;
    DataGrid *GridUsuarios1 = nullptr;
    DataGrid *GridUsuarios2 = nullptr;
    std::unique_ptr<MemDataset> mProcessos;
    std::unique_ptr<MemDataset> mVariaveis;
    std::unique_ptr<MemDataset> mStatus;
    QTimer *Timer1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void readAll();
    QWidget *addPage(QWidget *&page, const char *name, QLabel *&label, const char *labelName,
        QLineEdit *&filter, const char *filterName, DataGrid *&grid, const char *gridName,
        MemDataset &dataset);

    // A failure of a tick is on screen: no tick reads until it is gone.
    bool m_showingFailure = false;
};
