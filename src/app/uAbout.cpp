/*
 * Builds the About dialog in code. Its first tab lays the bold version label over a centred
 * picture label. Two further tabs each hold read-only memos with fixed terms and notices in
 * Portuguese and in English. The constructor builds every widget, makes the dialog the event
 * filter of the picture and version labels, then calls FormCreate, which puts the language texts
 * on the title, the version label and the three tabs by index. Closing always goes through
 * reject(): from the Close button, from Escape in keyPressEvent, or from a mouse release on either
 * label in eventFilter.
 */
#include "uAbout.h"

#include "FixedDialog.h"

#include "version.h"

#include "core/LanguageTexts.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>

// Guarded pointer to the dialog; Qt sets it back to null when the dialog is destroyed, so callers
// can test it before use.
QPointer<TfAbout> fAbout;

namespace {

// The informational pages carry the same text in Portuguese and in English, whatever the
// interface language: they are the program's own terms, not translations of it.
const char *const termsPortuguese
    = "O Vexa Admin é fornecido \"como está\", sem garantia de qualquer tipo, expressa ou "
      "implícita. Em nenhum caso os autores respondem por perdas de dados ou outros danos "
      "resultantes do seu uso.\n\nFaça cópias de segurança dos seus bancos de dados antes de "
      "alterar a sua estrutura ou os seus dados.";
const char *const termsEnglish
    = "Vexa Admin is provided \"as is\", without warranty of any kind, express or implied. In "
      "no event shall the authors be liable for lost data or any other damage arising from "
      "its use.\n\nBack up your databases before you change their structure or their data.";
const char *const noticesPortuguese
    = "MariaDB é uma marca registrada da MariaDB Foundation. MySQL é uma marca registrada da "
      "Oracle Corporation. Os demais nomes citados pertencem aos seus titulares.\n\nEste "
      "programa usa o Qt, o QScintilla, o MariaDB Connector/C e o SQLite, cada um sob a sua "
      "própria licença.";
const char *const noticesEnglish
    = "MariaDB is a registered trademark of the MariaDB Foundation. MySQL is a registered "
      "trademark of Oracle Corporation. Other names belong to their owners.\n\nThis program "
      "uses Qt, QScintilla, MariaDB Connector/C and SQLite, each under its own licence.";

// A page of two sub-pages, Portuguese and English, each a read-only memo.
QWidget *informationPage(
    QWidget *parent, const char *name, const char *portuguese, const char *english)
{
    // The page name goes on the tab widget itself, so TabSheet2 and TabSheet3 are the object names
    // of these pages.
    auto *pages = new QTabWidget(parent);
    pages->setObjectName(QString::fromLatin1(name));
    const std::pair<QString, const char *> languages[] = {
        { QStringLiteral("Português"), portuguese },
        { QStringLiteral("English"), english },
    };
    for (const auto &[caption, text] : languages) {
        auto *memo = new QPlainTextEdit(pages);
        memo->setReadOnly(true);
        // The texts carry accented letters, so they are read as UTF-8.
        memo->setPlainText(QString::fromUtf8(text));
        pages->addTab(memo, caption);
    }
    return pages;
}

} // namespace

TfAbout::TfAbout(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("fAbout"));
    setWindowFlags(fixedDialogFlags);

    auto *layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1);

    TabSheet1 = new QWidget(PageControl1);
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    auto *versionPage = new QGridLayout(TabSheet1);
    versionPage->setContentsMargins(0, 0, 0, 0);
    Image1 = new QLabel(TabSheet1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    // The picture label keeps the version page at least 560 by 400, which fixes the dialog's size
    // once the layout is fixed.
    Image1->setMinimumSize(560, 400);
    versionPage->addWidget(Image1, 0, 0);
    // The version label lies over the picture, at its foot.
    Label1 = new QLabel(TabSheet1);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    versionPage->addWidget(Label1, 0, 0, Qt::AlignBottom | Qt::AlignHCenter);
    // Tabs are added in the order 0, 1, 2 that FormCreate uses for their captions; the captions
    // stay empty until then.
    PageControl1->addTab(TabSheet1, QString());
    PageControl1->addTab(
        informationPage(PageControl1, "TabSheet2", termsPortuguese, termsEnglish), QString());
    PageControl1->addTab(
        informationPage(PageControl1, "TabSheet3", noticesPortuguese, noticesEnglish), QString());

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *bottom = new QVBoxLayout(Panel1);
    BitBtn1 = new QDialogButtonBox(QDialogButtonBox::Close, Panel1);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    bottom->addWidget(BitBtn1);
    layout->addWidget(Panel1);
    connect(BitBtn1, &QDialogButtonBox::rejected, this, &TfAbout::BitBtn1Click);

    // Both labels are watched so that a click anywhere on the version page closes the box.
    Image1->installEventFilter(this);
    Label1->installEventFilter(this);
    FormCreate();
    // Set after FormCreate, so the fixed size follows the translated captions; the user cannot
    // resize the box.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

TfAbout::~TfAbout() = default;

void TfAbout::FormCreate()
{
    setWindowTitle(textOf("sobre"));
    // The caption is the key's text, one space, then the program's version text.
    Label1->setText(textOf("versao") + u' ' + programVersionText());
    PageControl1->setTabText(0, textOf("versao"));
    PageControl1->setTabText(1, textOf("sobre_termos"));
    PageControl1->setTabText(2, textOf("sobre_avisos"));
}

void TfAbout::BitBtn1Click()
{
    reject();
}

void TfAbout::Image1Click()
{
    reject();
}

bool TfAbout::FormKeyDown(QKeyEvent *event)
{
    // Only Escape is taken; any other key goes back through keyPressEvent to QDialog's own
    // handling.
    if (event->key() != Qt::Key_Escape)
        return false;
    reject();
    return true;
}

void TfAbout::keyPressEvent(QKeyEvent *event)
{
    if (!FormKeyDown(event))
        QDialog::keyPressEvent(event);
}

bool TfAbout::eventFilter(QObject *watched, QEvent *event)
{
    // Acts on the release, not the press, and returns true so the label does not handle the click
    // too; any other object or event type goes on to QDialog.
    if ((watched == Image1 || watched == Label1) && event->type() == QEvent::MouseButtonRelease) {
        Image1Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
