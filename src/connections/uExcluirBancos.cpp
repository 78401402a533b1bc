/*
 * Shows databases as checkable list items and drops the ticked ones on `Conexao` through the
 * shared script processor. This code does not fill the list itself. BitBtn1Click collects the
 * ticked names, asks for two confirmations, builds one drop script and runs it. It then adds to
 * m_dropped the leading ticked names that the processor got through, whether the run finished or
 * failed. The connection's autocommit setting is changed only for the run and set back to on
 * afterwards.
 */
#include "uExcluirBancos.h"

#include "DatabaseStatements.h"

#include "core/DataUtils.h"
#include "core/LanguageTexts.h"
#include "core/uDados.h"
#include "core/SessionQuestions.h"

#include "platform/db/Connection.h"
#include "platform/db/ServerWait.h"
#include "platform/db/ScriptProcessor.h"
#include "platform/db/SqlError.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guards.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

// A QPointer resets itself to null when the dialog is destroyed.
QPointer<TfExcluirBancos> fExcluirBancos;

TfExcluirBancos::TfExcluirBancos(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("fExcluirBancos"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    resize(360, 420);
    auto *layout = new QVBoxLayout(this);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(Label1);
    CheckListBox1 = new QListWidget(this);
    CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
    layout->addWidget(CheckListBox1, 1);
    auto *bar = new QHBoxLayout;
    BitBtn1 = new QPushButton(this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    // With auto-default off, pressing Enter never starts a drop by accident.
    for (QPushButton *button : { BitBtn1, BitBtn2 })
        button->setAutoDefault(false);
    bar->addStretch(1);
    bar->addWidget(BitBtn1);
    bar->addWidget(BitBtn2);
    layout->addLayout(bar);
    connect(BitBtn1, &QPushButton::clicked, this, &TfExcluirBancos::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TfExcluirBancos::BitBtn2Click);
    FormCreate();
}

void TfExcluirBancos::FormCreate()
{
    setWindowTitle(textOf("ddbexc_titulo"));
    Label1->setText(textOf("ddbexc_1"));
    BitBtn1->setText(textOf("ddbexc_2"));
    BitBtn2->setText(textOf("ddbexc_3"));
}

void TfExcluirBancos::BitBtn1Click()
{
    // Names are collected in list order. noteDropped treats the first executed statements as the
    // first ticked names, so this order must match the script's order.
    QStringList ticked;
    for (int row = 0; row < CheckListBox1->count(); ++row) {
        const QListWidgetItem *item = CheckListBox1->item(row);
        if (item->checkState() == Qt::Checked)
            ticked << item->text();
    }
    // Nothing ticked means an informational message and no server work.
    if (ticked.isEmpty()) {
        Dialogs::messageBox(u"ddbexc_4", u"mensagem", QMessageBox::Information);
        return;
    }
    // The implicit-commit question is asked only after the named confirmation is accepted, and
    // either refusal ends the run with nothing sent.
    if (!Dialogs::confirmNamed(u"ddbexc_5", {}, ticked) || !confirmImplicitCommit())
        return;

    // The names come from the server and may hold any character: each is quoted whole, so a
    // name cannot end its statement and start another.
    const bool postgresql = TipoBanco == u"postgresql";
    // PostgreSQL runs with autocommit on, because DROP DATABASE cannot run inside a transaction
    // block there; other servers run with it off.
    waitForServer(*Conexao, [postgresql](Session &session) { session.setAutoCommit(!postgresql); });
    ProcessadorScript->setScript(dropDatabasesScript(ticked, TipoBanco));
    WaitCursor wait;
    auto noteDropped = [&] {
        // For PostgreSQL one executed statement is not counted as a drop. For example, with three
        // names ticked and 3 statements executed, done is 2, so the first two names are recorded.
        const qsizetype done = ProcessadorScript->executedCount() - (postgresql ? 1 : 0);
        // The clamp keeps a failure before any drop from giving a negative count; for example, 0
        // executed on PostgreSQL gives -1, which becomes 0.
        m_dropped << ticked.mid(0, std::max<qsizetype>(done, 0));
    };
    try {
        executeProcessadorScript();
    } catch (const SqlError &error) {
        noteDropped();
        wait.restore();
        // Autocommit is restored on the failure path as well, so the shared connection returns to
        // its normal mode either way.
        waitForServer(*Conexao, [](Session &session) { session.setAutoCommit(true); });
        Dialogs::errorBox(u"men_sistema", error.message(), textOf("ddbexc_7"));
        return;
    }
    noteDropped();
    waitForServer(*Conexao, [](Session &session) { session.setAutoCommit(true); });
    wait.restore();
    Dialogs::messageBox(u"ddbexc_6", u"mensagem", QMessageBox::Information);
    // Reached only when the whole script ran without error.
    done(QDialog::Accepted);
}

void TfExcluirBancos::BitBtn2Click()
{
    done(QDialog::Rejected);
}
