#include "uCriarBancoSqlite.h"

#include "BannerDialog.h"

#include "core/LanguageTexts.h"
#include "core/uDados.h"

#include "platform/ui/Dialogs.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfCriarBancoSqlite::TfCriarBancoSqlite(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("fCriarBancoSqlite"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
    buildWindow();
    FormCreate();
}

void TfCriarBancoSqlite::buildWindow()
{
    QVBoxLayout *body = bannerDialogBody(this, Image3, "Image3");
    addBannerHeader(this, body, Label2, "Label2", Label13, "Label13",
        QStringLiteral("Criar Banco de Dados SQLite"),
        QStringLiteral("Especifique o caminho e nome do novo banco de dados"));
    Label1 = named(new QLabel(textOf("dcsqlitedb_boas_vindas"), this), "Label1");
    Label1->setWordWrap(true);
    body->addWidget(Label1);
    body->addSpacing(6);

    auto *fields = new QFormLayout;
    Label10
        = named(new QLabel(QStringLiteral("Caminho e Nome do Banco de Dados"), this), "Label10");
    auto *path = new QHBoxLayout;
    FileNameEdit1 = named(new QLineEdit(this), "FileNameEdit1");
    btProcurar = named(new QPushButton(QStringLiteral("..."), this), "btProcurar");
    btProcurar->setAutoDefault(false);
    path->addWidget(FileNameEdit1, 1);
    path->addWidget(btProcurar);
    fields->addRow(Label10, path);
    CheckBox1
        = named(new QCheckBox(QStringLiteral("Registrar depois de criar"), this), "CheckBox1");
    CheckBox1->setChecked(true);
    fields->addRow(QString(), CheckBox1);
    body->addLayout(fields);
    body->addStretch(1);

    auto *bar = new QHBoxLayout;
    BitBtn1 = named(new QPushButton(QStringLiteral("Criar"), this), "BitBtn1");
    BitBtn2 = named(new QPushButton(textOf("dcmdb_b2"), this), "BitBtn2");
    BitBtn1->setDefault(true);
    bar->addStretch(1);
    bar->addWidget(BitBtn1);
    bar->addWidget(BitBtn2);
    body->addLayout(bar);

    connect(btProcurar, &QPushButton::clicked, this, [this] {
        const QString chosen = Dialogs::saveFileName(Label10->text(), FileNameEdit1->text(),
            QStringLiteral("SQLite/SQLite 3|*.db;*.db3;*.sqlite;*.sqlite3|") + textOf("todos")
                + QStringLiteral("|*.*"),
            FileNameEdit1->text());
        if (!chosen.isEmpty())
            FileNameEdit1->setText(chosen);
    });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
}

void TfCriarBancoSqlite::FormCreate()
{
    setWindowTitle(QStringLiteral("Assistente para Criar Novo Banco de Dados SQLite"));
    if (dm)
        Image3->setPixmap(dm->imgVbanner.picture(0));
}

void TfCriarBancoSqlite::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TfCriarBancoSqlite::FormShow()
{
    FileNameEdit1->setFocus();
}
