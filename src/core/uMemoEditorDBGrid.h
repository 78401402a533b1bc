#pragma once

#include <QDialog>
#include <QString>

class QAction;
class QKeyEvent;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QToolBar;
class QToolButton;

// The modal editor of one long text: a memo cell of a grid or an object's comment. The
// caller sets Texto, runs the window modally and reads Texto back; only OK writes it, with
// its line breaks in the form chosen in the line-end menu, and only when the text or the form
// was changed. A text without breaks is taken as LF, this system's form.
class TfMemoEditorDBGrid : public QDialog
{
    Q_OBJECT

public:
    explicit TfMemoEditorDBGrid(QWidget *parent = nullptr);
    ~TfMemoEditorDBGrid() override;

    // In before the show, out after OK; after Cancel it still holds what was handed in.
    QString Texto;

    void FormCreate();
    void FormShow();
    // Escape closes the window as Cancel; true when the key was taken.
    bool FormKeyDown(QKeyEvent *event);
    void ToolButton1Click();
    // Load and save through the file dialogs; a file that cannot be read or written throws.
    void ToolButton3Click();
    void ToolButton4Click();
    void ToolButton6Click();
    void ToolButton8Click();
    void ToolButton9Click();
    void ToolButton10Click();
    void MenuItem1Click();
    void MenuItem2Click();
    void MenuItem3Click();
    void btSalvarClick();
    void btCancelarClick();

    // The line-break form the text leaves in: 0 CR LF, 1 LF, 2 CR.
    int chosenLineBreak() const;

    QPlainTextEdit *CampoMemo = nullptr;
    QToolBar *ToolBar1 = nullptr;
    QToolButton *ToolButton1 = nullptr;
    QToolButton *ToolButton3 = nullptr;
    QToolButton *ToolButton4 = nullptr;
    QToolButton *ToolButton6 = nullptr;
    QToolButton *ToolButton8 = nullptr;
    QToolButton *ToolButton9 = nullptr;
    QToolButton *ToolButton10 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *MenuItem1 = nullptr;
    QAction *MenuItem2 = nullptr;
    QAction *MenuItem3 = nullptr;
    QPushButton *btSalvar = nullptr;
    QPushButton *btCancelar = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // Where the window's closing with OK hands the edited text back.
    void done(int result) override;

private:
    void chooseLineBreak(QAction *item);
    void replaceSelection(QString (*convert)(const QString &));

    QString m_hintPrefix; // opens the line-end button's hint
    // The text as the editor first showed it and the form found in it: OK with both unchanged
    // leaves Texto as it was handed in.
    QString m_shownText;
    int m_detectedLineBreak = 0;
    // The text the editor was last given whole (the cell's, or a file's) with its own breaks,
    // and the form typed breaks take when the user keeps the detected one.
    QString m_baseText;
    int m_typedLineBreak = 0;
    bool m_fileLoaded = false;
};

// Case changes of the memo editor. The upper and lower forms touch the letters A to Z
// alone, so accented letters keep their case.
QString upperCaseAsciiLetters(const QString &text);
QString lowerCaseAsciiLetters(const QString &text);
