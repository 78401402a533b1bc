/*
 * Builds and runs the SQL dump dialog. The window is laid out in code and its texts come from the
 * language table. The run button turns the ticked boxes and the two combos into a DumpChoices and
 * a DumpHeader. runDump then works on a separate Connection set up from Conexao, inside a
 * ServerTask on its own thread. While it runs, m_running and the disabled controls block a second
 * run or a close. Output goes either to a QSaveFile, committed only after a full write, or to a
 * QBuffer whose bytes end up on the clipboard. Each failure caught on the worker comes back as a
 * DumpOutcome kind and gets its own error box.
 */
#include "scripts/uDatabaseDumpSQL.h"

#include "scripts/DumpWriter.h"

#include "core/ApplicationTitle.h"
#include "core/ErrorHandler.h"
#include "core/LanguageTexts.h"
#include "core/uDados.h"

#include "platform/FormatSettings.h"
#include "platform/db/Connection.h"
#include "platform/db/ServerTask.h"
#include "platform/db/SqlError.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guards.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

// Shared handle to the open dialog; being a QPointer, it reads null once the dialog is destroyed.
QPointer<TfDatabaseDumpSQL> fDatabaseDumpSQL;

namespace {

// How one run on the worker ended.
struct DumpOutcome
{
    // None means the write finished and, for a file, the commit succeeded too.
    enum class Failure { None, Output, Server, RowTooLarge, NotText };
    Failure failure = Failure::None;
    QString message; // for NotText, the object
    // Objects the writer passed over; they are listed in a warning after an otherwise successful
    // dump.
    QStringList skipped;
    // A row too large: its table, its statement's size and the server's limit.
    QStringList rowTooLarge;
};

// The dump's own session: the settings of `Conexao`, on the database it shows, reading
// in utf8mb4 whatever character set the user's connection talks.
void configureSession(Connection &session, const QString &database)
{
    // Every setting is read from Conexao, so it must be set before a dump starts.
    session.setProtocol(Conexao->protocol());
    session.setHostName(Conexao->hostName());
    session.setPort(Conexao->port());
    session.setUser(Conexao->user());
    session.setPassword(Conexao->password());
    session.setProperties(Conexao->properties());
    session.setClientCharset(QStringLiteral("utf8mb4"));
    session.setDatabase(database);
}

// The dump's task, on a thread of its own that holds the session: connects, writes, and, for a
// file, puts it in place.
DumpOutcome runDump(Session &session, const QString &database, const DumpChoices &choices,
    const DumpHeader &header, QIODevice &output)
{
    DumpOutcome outcome;
    try {
        // Connecting inside the try means a connection error of a caught type comes back as an
        // outcome, the same way a write error does.
        session.connect();
        DumpWriter writer(session, database, output);
        writer.setChoices(choices);
        writer.setHeader(header);
        writer.write();
        // Read only when write() returned normally; an exception leaves the list empty.
        outcome.skipped = writer.skippedObjects();
        // For a buffer the cast yields null and there is nothing to commit. For a file, commit()
        // puts the finished dump in place of the target. It is reached only after a full write, so
        // an exception leaves the target untouched.
        if (auto *file = qobject_cast<QSaveFile *>(&output); file && !file->commit()) {
            outcome.failure = DumpOutcome::Failure::Output;
            outcome.message = file->errorString();
        }
    } catch (const DumpOutputError &error) {
        outcome.failure = DumpOutcome::Failure::Output;
        outcome.message = error.message();
    } catch (const SqlError &error) {
        outcome.failure = DumpOutcome::Failure::Server;
        outcome.message = error.message();
    } catch (const DumpRowTooLargeError &error) {
        outcome.failure = DumpOutcome::Failure::RowTooLarge;
        outcome.rowTooLarge = { error.table(), QString::number(error.statementSize()),
            QString::number(error.packetLimit()) };
    } catch (const DumpNotTextError &error) {
        outcome.failure = DumpOutcome::Failure::NotText;
        outcome.message = error.object();
    }
    // Runs after a normal end and after any of the four caught errors alike.
    session.disconnect();
    return outcome;
}

} // namespace

TfDatabaseDumpSQL::TfDatabaseDumpSQL(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("fDatabaseDumpSQL"));
    setModal(true);
    // The widgets must exist before FormCreate puts texts on them.
    buildWindow();
    FormCreate();
}

TfDatabaseDumpSQL::~TfDatabaseDumpSQL() = default;

void TfDatabaseDumpSQL::buildWindow()
{
    // Names the widget and hands back the same pointer, so creation, naming and assignment fit in
    // one expression.
    auto make = [this](auto *widget, const char *name) {
        widget->setObjectName(QString::fromLatin1(name));
        return widget;
    };
    auto *top = new QHBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    Image3 = make(new QLabel(this), "Image3");
    // Follows the banner image's size when the data module exists; otherwise a fixed 160×340.
    Image3->setFixedSize(dm ? dm->imgVbanner.size() : QSize(160, 340));
    Image3->setScaledContents(true);
    top->addWidget(Image3, 0, Qt::AlignTop);

    auto *right = new QVBoxLayout;
    right->setContentsMargins(12, 10, 12, 10);
    top->addLayout(right, 1);
    Label9 = make(new QLabel(this), "Label9");
    QFont font = Label9->font();
    font.setBold(true);
    // Scales the default size, e.g. a 9 pt font becomes 12.6 pt.
    font.setPointSizeF(font.pointSizeF() * 1.4);
    Label9->setFont(font);
    Label17 = make(new QLabel(this), "Label17");
    right->addWidget(Label9);
    right->addWidget(Label17);

    Notebook1 = make(new QStackedWidget(this), "Notebook1");
    Page1 = make(new QWidget(Notebook1), "Page1");
    Notebook1->addWidget(Page1);
    right->addWidget(Notebook1, 1);

    auto *page = new QVBoxLayout(Page1);
    page->setContentsMargins(0, 6, 0, 0);
    Label1 = make(new QLabel(Page1), "Label1");
    Label1->setWordWrap(true);
    page->addWidget(Label1);

    GroupBox1 = make(new QGroupBox(Page1), "GroupBox1");
    auto *boxes = new QGridLayout(GroupBox1);
    const auto box = [&](QCheckBox *&check, const char *name, int row, int column, bool ticked) {
        check = make(new QCheckBox(GroupBox1), name);
        check->setChecked(ticked);
        boxes->addWidget(check, row, column);
    };
    // Column 0 holds tables, views and triggers; column 1 holds procedures, functions and events.
    // Row 3 holds create-database (off by default) and rows. GeraDumpSQL reads each box by this
    // meaning.
    box(CheckBox3, "CheckBox3", 0, 0, true);
    box(CheckBox4, "CheckBox4", 1, 0, true);
    box(CheckBox7, "CheckBox7", 2, 0, true);
    box(CheckBox5, "CheckBox5", 0, 1, true);
    box(CheckBox6, "CheckBox6", 1, 1, true);
    box(CheckBox8, "CheckBox8", 2, 1, true);
    box(CheckBox10, "CheckBox10", 3, 0, false);
    box(CheckBox9, "CheckBox9", 3, 1, true);
    page->addWidget(GroupBox1);

    auto *choices = new QGridLayout;
    Label3 = make(new QLabel(Page1), "Label3");
    ComboBox1 = make(new QComboBox(Page1), "ComboBox1");
    Label4 = make(new QLabel(Page1), "Label4");
    ComboBox2 = make(new QComboBox(Page1), "ComboBox2");
    Label5 = make(new QLabel(Page1), "Label5");
    edFileName = make(new QLineEdit(Page1), "edFileName");
    btFileName = make(new QToolButton(Page1), "btFileName");
    btFileName->setText(QStringLiteral("..."));
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(edFileName, 1);
    fileRow->addWidget(btFileName);
    choices->addWidget(Label3, 0, 0);
    choices->addWidget(ComboBox1, 0, 1);
    choices->addWidget(Label4, 1, 0);
    choices->addWidget(ComboBox2, 1, 1);
    choices->addWidget(Label5, 2, 0);
    choices->addLayout(fileRow, 2, 1);
    choices->setColumnStretch(1, 1);
    page->addLayout(choices);
    page->addStretch();

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    BitBtn1 = make(new QPushButton(this), "BitBtn1");
    BitBtn2 = make(new QPushButton(this), "BitBtn2");
    // Enter starts the dump.
    BitBtn1->setDefault(true);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    right->addLayout(buttons);

    connect(BitBtn1, &QPushButton::clicked, this, &TfDatabaseDumpSQL::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TfDatabaseDumpSQL::BitBtn2Click);
    connect(btFileName, &QToolButton::clicked, this, &TfDatabaseDumpSQL::browseFileName);
    resize(640, 400);
}

void TfDatabaseDumpSQL::FormCreate()
{
    setWindowTitle(textOf("ddump_titulo"));
    Label9->setText(textOf("ddump_l1"));
    Label17->setText(textOf("ddump_l2"));
    // Two paragraphs separated by a blank line.
    Label1->setText(textOf("ddump_l3") + QStringLiteral("\r\n\r\n") + textOf("ddump_l4"));
    GroupBox1->setTitle(textOf("ddump_l5"));
    CheckBox3->setText(textOf("ddump_l6"));
    CheckBox4->setText(textOf("ddump_l7"));
    CheckBox7->setText(textOf("ddump_l8"));
    CheckBox5->setText(textOf("ddump_l9"));
    CheckBox6->setText(textOf("ddump_l10"));
    CheckBox8->setText(textOf("ddump_l11"));
    CheckBox10->setText(textOf("ddump_l12"));
    CheckBox9->setText(textOf("ddump_l13"));
    Label3->setText(textOf("ddump_l14"));
    Label4->setText(textOf("ddump_l15"));
    Label5->setText(textOf("ddump_l16"));
    BitBtn1->setText(textOf("ddump_b1"));
    BitBtn2->setText(textOf("ddump_b2"));

    // The item order must match DumpChoices::Insert, because GeraDumpSQL casts the selected index
    // straight into it.
    const QStringList kinds { textOf("ddump_i1"), textOf("ddump_i2"), textOf("ddump_i3"),
        textOf("ddump_i4") };
    ComboBox1->addItems(kinds);
    ComboBox1->setToolTip(kinds.join(QStringLiteral("\r\n")));
    ComboBox1->setCurrentIndex(0);
    // Index 0 is the file and 1 the clipboard; both BitBtn1Click and GeraDumpSQL test for index 0.
    const QStringList destinations { textOf("ddump_i5"), textOf("ddump_i6") };
    ComboBox2->addItems(destinations);
    ComboBox2->setToolTip(destinations.join(QStringLiteral("\r\n")));
    ComboBox2->setCurrentIndex(0);

    if (dm)
        Image3->setPixmap(dm->imgVbanner.picture(0));
}

void TfDatabaseDumpSQL::showEvent(QShowEvent *event)
{
    // The base handler runs first; FormShow then runs on every showing, not only the first.
    QDialog::showEvent(event);
    FormShow();
}

void TfDatabaseDumpSQL::FormShow()
{
    Page1BeforeShow();
    Notebook1->setCurrentWidget(Page1);
}

void TfDatabaseDumpSQL::Page1BeforeShow()
{
    BitBtn1->setText(textOf("ddump_b1"));
}

void TfDatabaseDumpSQL::BitBtn1Click()
{
    // Drops a click that arrives while a dump is still running.
    if (m_running)
        return;
    // A file destination needs a name, and a name of only spaces counts as none because it is
    // trimmed.
    if (ComboBox2->currentIndex() == 0 && edFileName->text().trimmed().isEmpty()) {
        Dialogs::messageBox(u"ddump_c3", u"mensagem", QMessageBox::Information);
        return;
    }
    GeraDumpSQL();
}

void TfDatabaseDumpSQL::BitBtn2Click()
{
    // close() on a dialog ends in reject(), so the running check there covers this button as well.
    close();
}

void TfDatabaseDumpSQL::reject()
{
    // Escape and the window's close button also arrive here; while a dump runs they are ignored.
    if (!m_running)
        QDialog::reject();
}

void TfDatabaseDumpSQL::browseFileName()
{
    QString path = Dialogs::saveFileName(textOf("salvar_arquivo_sql"), QString(),
        QStringLiteral("Script SQL|*.sql;*.SQL;*.Sql"), edFileName->text());
    if (path.isEmpty())
        return;
    // A name without a suffix gets .sql: "dump" becomes "dump.sql", while "dump.txt" stays as it
    // is.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".sql");
    edFileName->setText(path);
}

void TfDatabaseDumpSQL::GeraDumpSQL()
{
    DumpChoices choices;
    choices.tables = CheckBox3->isChecked();
    choices.views = CheckBox4->isChecked();
    choices.procedures = CheckBox5->isChecked();
    choices.functions = CheckBox6->isChecked();
    choices.triggers = CheckBox7->isChecked();
    choices.events = CheckBox8->isChecked();
    choices.rows = CheckBox9->isChecked();
    choices.createDatabase = CheckBox10->isChecked();
    // Clamps the index to 0..3, so an empty selection (-1) becomes 0.
    choices.insert = DumpChoices::Insert(qBound(0, ComboBox1->currentIndex(), 3));

    // Conexao's current database at the moment of the click is the one dumped.
    const QString database = Conexao->database();
    const QDateTime now = QDateTime::currentDateTime();
    DumpHeader header { applicationTitle(), VersaoDoServidor, Conexao->hostName(),
        formatSettings().formatDate(now.date()) + QStringLiteral(" ")
            + formatSettings().formatTime(now.time()),
        ConjCaracBanco, ColacaoBanco };

    const bool toFile = ComboBox2->currentIndex() == 0;
    // The clipboard output is marked text-only, which is what makes a NotText failure possible
    // further down.
    choices.textOnly = !toFile;
    std::unique_ptr<QIODevice> output;
    if (toFile) {
        auto file = std::make_unique<QSaveFile>(edFileName->text().trimmed());
        // An unopenable target stops here, before any session or thread is started.
        if (!file->open(QIODevice::WriteOnly)) {
            Dialogs::errorBox(u"erro_salvar_arquivo", file->errorString());
            return;
        }
        output = std::move(file);
    } else {
        auto buffer = std::make_unique<QBuffer>();
        buffer->open(QIODevice::WriteOnly);
        output = std::move(buffer);
    }

    // Filled by the worker's lambda; it is read only after task.run() returns.
    DumpOutcome outcome;
    {
        // This block scopes the wait cursor and the session, so the cursor is back and the
        // connection object is gone before any message box appears.
        WaitCursor wait;
        m_running = true;
        Notebook1->setEnabled(false);
        BitBtn1->setEnabled(false);
        BitBtn2->setEnabled(false);
        Connection session;
        configureSession(session, database);
        // The raw pointer is captured by the lambda; ownership stays with output, which outlives
        // the task.
        QIODevice *device = output.get();
        // A thread of its own: a dump runs long, and the waits' worker stays free meanwhile.
        ServerTask task(session, [&](ServerTask &, Session &held) {
            outcome = runDump(held, database, choices, header, *device);
        });
        // A failure reported by the task itself, rather than inside runDump, replaces the outcome
        // as a server error.
        if (const ServerTask::Report &report = task.run(ServerTask::Runner::OwnThread);
            report.failure) {
            outcome.failure = DumpOutcome::Failure::Server;
            outcome.message = exceptionMessage(report.failure);
        }
        m_running = false;
        Notebook1->setEnabled(true);
        BitBtn1->setEnabled(true);
        BitBtn2->setEnabled(true);
    }

    // Each failure returns before the clipboard and the success message, so a failed run copies
    // nothing.
    switch (outcome.failure) {
    case DumpOutcome::Failure::Output:
        Dialogs::errorBox(u"erro_salvar_arquivo", outcome.message);
        return;
    case DumpOutcome::Failure::Server:
        Dialogs::errorBox(u"ddump_c2", outcome.message);
        return;
    case DumpOutcome::Failure::RowTooLarge:
        // rowTooLarge holds table, statement size and limit, in that order, filling the three
        // placeholders.
        Dialogs::errorBox(u"ddump_c2",
            textOf("ddump_linha_grande")
                .arg(outcome.rowTooLarge.at(0), outcome.rowTooLarge.at(1),
                    outcome.rowTooLarge.at(2)));
        return;
    case DumpOutcome::Failure::NotText:
        // Nothing goes to the clipboard: its text would carry the object changed.
        Dialogs::errorBox(u"ddump_c2", textOf("ddump_area_nao_utf8").arg(outcome.message));
        return;
    case DumpOutcome::Failure::None:
        break;
    }
    if (!toFile) {
        const QByteArray &bytes = static_cast<QBuffer *>(output.get())->data();
        // Asks only above 64 MiB. The size shown is whole MiB rounded down, e.g. 100,000,000 bytes
        // shows as 95.
        if (bytes.size() > clipboardWarningSize
            && !Dialogs::confirm(u"ddump_area_grande", u"confirmacao",
                { QString::number(bytes.size() / (1024 * 1024)) }))
            return;
        // The buffer's bytes are decoded as UTF-8.
        QApplication::clipboard()->setText(QString::fromUtf8(bytes));
    }
    if (!outcome.skipped.isEmpty()) {
        Dialogs::messageBox(u"ddump_omitidos", u"atencao", QMessageBox::Warning, QMessageBox::Ok,
            { QStringLiteral("\r\n\r\n") + outcome.skipped.join(QStringLiteral("\r\n")) });
        // The skipped-objects warning takes the place of the success message; the names follow a
        // blank line, one per line.
        return;
    }
    Dialogs::messageBox(u"ddump_c1", u"mensagem", QMessageBox::Information);
}
