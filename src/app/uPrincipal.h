#pragma once

#include <QMainWindow>
#include <QPointer>

#include <memory>

class ObjectListPages;
class ConnectionsPanel;
class Query;
class QSplitter;
class TAbaDados;
class QAction;
class QFrame;
class QLabel;
class QMenu;
class QMenuBar;
class QProgressBar;
class QTabWidget;
class QWidget;

// The main window: the frame that holds the menus, the page area and the status bar.
// Creating it puts the user's settings in force (language file, settings database, saved
// language, regional formats, the saved connections); destroying it frees the shared
// server objects.
class TfrmInicial : public QMainWindow
{
    Q_OBJECT

public:
    explicit TfrmInicial(QWidget *parent = nullptr);
    ~TfrmInicial() override;

    void FormCreate();
    void FormDestroy();

    // The language menu; each item loads its language.
    void mPortuguesClick();
    void mInglesClick();
    void mEspanholClick();
    void mAlemaoClick();
    void mRussoClick();
    void mFrancesClick();
    void mItalianoClick();
    void mJaponesClick();
    void mChinesClick();

    // Whether this window asked the application to end (the message loop then ends as soon
    // as it runs).
    bool endRequested() const { return m_endRequested; }

    // 0 until the end of the first show, then 1: only then does a language switch save the
    // choice and offer the language's regional formats.
    int Tag = 0;

    QMenuBar *MenuPrincipal = nullptr;
    QMenu *MenuItem3 = nullptr;
    QMenu *MenuItem20 = nullptr;
    QAction *mChines = nullptr;
    QAction *mIngles = nullptr;
    QAction *mAlemao = nullptr;
    QAction *mJapones = nullptr;
    QAction *mPortugues = nullptr;
    QAction *mRusso = nullptr;
    QAction *mEspanhol = nullptr;
    QAction *mFrances = nullptr;
    QAction *mItaliano = nullptr;

    QTabWidget *PageControl1 = nullptr;
    QWidget *AbaInicio = nullptr;
    QLabel *Image10 = nullptr;
    QLabel *Image7 = nullptr;

    QFrame *Bevel1 = nullptr;
    QWidget *Panel1 = nullptr;
    QLabel *ImgServidor = nullptr;
    QLabel *lbServidor = nullptr;
    QLabel *ImgUsuario = nullptr;
    QLabel *lbUsuario = nullptr;
    QLabel *lbStatusInicial = nullptr;
    QFrame *SepStatus1 = nullptr;
    QLabel *ImgBanco = nullptr;
    QLabel *lbBanco = nullptr;
    QProgressBar *ProgressCarga = nullptr;
    QLabel *lbCarga = nullptr;

    // The side panel: the server's databases and the saved connections, with the connect
    // and disconnect code; the splitter between it and the pages.
    ConnectionsPanel *pgBancosEsquemasConexoes = nullptr;
    QSplitter *DivisorBancos = nullptr;

    // The saved connections the connections grid shows (same rows and order as
    // dm->tbHosts).
    std::unique_ptr<Query> mConexoes;

    // The object list pages (tables … users) and the data tab, in PageControl1 after the
    // start page.
    ObjectListPages *objectLists = nullptr;
    TAbaDados *AbaDados = nullptr;

private:
    void buildMenus();
    void buildPages();
    void buildObjectPages();
    void applyPageTexts();
    void buildStatusArea();
    QAction *addLanguageItem(
        const char *objectName, const QString &caption, void (TfrmInicial::*handler)());
    void switchLanguage(QAction *item);
    void showLanguageCheck();
    void requestApplicationEnd();

    QAction *m_checkedLanguage = nullptr;
    bool m_endRequested = false;
};

extern QPointer<TfrmInicial> frmInicial;
