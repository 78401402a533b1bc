/*
 * Builds a one-page wizard that asks for the path of a new SQLite database file, with a browse
 * button that opens a save-file dialog. "Criar" only accepts the dialog: the code here creates no
 * file and runs no SQL. The chosen path stays in FileNameEdit1 and the register choice in the
 * base's check box after the dialog closes.
 */
#include "uCriarBancoSqlite.h"

#include "BannerDialog.h"

#include "core/LanguageTexts.h"

#include "platform/ui/Dialogs.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// buildWindow creates the widgets that FormCreate and FormShow use, so it runs first.
TfCriarBancoSqlite::TfCriarBancoSqlite(QWidget *parent)
    : CreateDatabaseDialog("fCriarBancoSqlite", parent)
{
    buildWindow();
    FormCreate();
}

void TfCriarBancoSqlite::buildWindow()
{
    QVBoxLayout *body
        = buildFrame(Label13, "Label13", QStringLiteral("Criar Banco de Dados SQLite"),
            QStringLiteral("Especifique o caminho e nome do novo banco de dados"));
    addWelcome(this, body, textOf("dcsqlitedb_boas_vindas"));

    auto *fields = new QFormLayout;
    Label10
        = named(new QLabel(QStringLiteral("Caminho e Nome do Banco de Dados"), this), "Label10");
    auto *path = new QHBoxLayout;
    FileNameEdit1 = named(new QLineEdit(this), "FileNameEdit1");
    btProcurar = named(new QPushButton(QStringLiteral("..."), this), "btProcurar");
    // With auto-default off, Enter in the path field reaches the default "Criar" button instead of
    // opening the browser.
    btProcurar->setAutoDefault(false);
    path->addWidget(FileNameEdit1, 1);
    path->addWidget(btProcurar);
    fields->addRow(Label10, path);
    // No caption is given for the second check, so only the register option is added.
    addRegisterChecks(this, fields, QStringLiteral("Registrar depois de criar"), std::nullopt);
    body->addLayout(fields);
    body->addStretch(1);
    addButtons(
        body, QStringLiteral("Criar"), textOf("dcmdb_b2"), [this] { done(QDialog::Accepted); });
    BitBtn1->setDefault(true);

    connect(btProcurar, &QPushButton::clicked, this, [this] {
        // The filter uses description|patterns pairs separated by '|', with several patterns
        // joined by ';'.
        const QString chosen = Dialogs::saveFileName(Label10->text(), FileNameEdit1->text(),
            QStringLiteral("SQLite/SQLite 3|*.db;*.db3;*.sqlite;*.sqlite3|") + textOf("todos")
                + QStringLiteral("|*.*"),
            FileNameEdit1->text());
        // A cancelled browse returns an empty string, which leaves the typed path unchanged.
        if (!chosen.isEmpty())
            FileNameEdit1->setText(chosen);
    });
}

void TfCriarBancoSqlite::FormCreate()
{
    setWindowTitle(QStringLiteral("Assistente para Criar Novo Banco de Dados SQLite"));
}

void TfCriarBancoSqlite::FormShow()
{
    // Focus starts in the path field each time the dialog is shown.
    FileNameEdit1->setFocus();
}
