/*
 * A modal dialog that edits an export's settings: the target file, which fields are written and in
 * what order with their captions and widths, and the decimal, date and time formats. SetExporter
 * copies the exporter's fields and formatting into m_fields and m_formatting, and ExporterToForm
 * loads them into the widgets. While the dialog is open, the caption and width boxes show only the
 * field at m_shownField, and keepFieldProperties saves them back whenever the selection moves.
 * OnOKClick copies everything back into the exporter. SetExporter must run before browseFile or
 * OK, because both read m_exporter.
 */
#include "frmBaseConfigExport.h"

#include "ExportDialogFrame.h"
#include "core/LanguageTexts.h"
#include "platform/ui/Dialogs.h"

#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

TBaseConfigExportForm::TBaseConfigExportForm(QWidget *parent)
    : QDialog(parent)
{
    // All widgets, layouts and connections are built here, so every member pointer is set once the
    // constructor returns.
    FormCreate();
}

TBaseConfigExportForm::~TBaseConfigExportForm() = default;

void TBaseConfigExportForm::FormCreate()
{
    setObjectName(QStringLiteral("frmBaseConfigExport"));
    setModal(true);
    QVBoxLayout *body = exportDialogBody(this, Image3, Label9);
    // Returns the widget it is given, so creating and naming each widget fits in one expression;
    // the names let the widgets be found by object name.
    const auto named = [](auto *widget, const char *name) {
        widget->setObjectName(QString::fromLatin1(name));
        return widget;
    };

    PFileName = named(new QWidget(this), "PFileName");
    auto *fileRow = new QHBoxLayout(PFileName);
    fileRow->setContentsMargins(0, 0, 0, 0);
    LFileName = named(new QLabel(PFileName), "LFileName");
    FEFileName = named(new QLineEdit(PFileName), "FEFileName");
    btArquivo = named(new QToolButton(PFileName), "btArquivo");
    btArquivo->setText(QStringLiteral("..."));
    LFileName->setBuddy(FEFileName);
    fileRow->addWidget(LFileName);
    fileRow->addWidget(FEFileName, 1);
    fileRow->addWidget(btArquivo);
    body->addWidget(PFileName);
    connect(btArquivo, &QToolButton::clicked, this, &TBaseConfigExportForm::browseFile);

    PCConfig = named(new QTabWidget(this), "PCConfig");
    // Created without a parent; addTab below makes the tab widget its parent.
    TSFields = named(new QWidget, "TSFields");
    auto *fields = new QVBoxLayout(TSFields);
    Label17 = named(new QLabel(TSFields), "Label17");
    fields->addWidget(Label17);
    auto *listRow = new QHBoxLayout;
    CLBFields = named(new QListWidget(TSFields), "CLBFields");
    Label17->setBuddy(CLBFields);
    // The list's key presses reach eventFilter first, where Shift+Up and Shift+Down reorder the
    // fields.
    CLBFields->installEventFilter(this);
    listRow->addWidget(CLBFields, 1);
    auto *moves = new QVBoxLayout;
    SBup = named(new QToolButton(TSFields), "SBup");
    SBup->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    SBDown = named(new QToolButton(TSFields), "SBDown");
    SBDown->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    moves->addWidget(SBup);
    moves->addWidget(SBDown);
    moves->addStretch();
    listRow->addLayout(moves);
    fields->addLayout(listRow, 1);
    GFieldProps = named(new QGroupBox(TSFields), "GFieldProps");
    auto *props = new QFormLayout(GFieldProps);
    edCaption = named(new QLineEdit(GFieldProps), "edCaption");
    edWidth = named(new QSpinBox(GFieldProps), "edWidth");
    // A width below 1 cannot be entered, so a field's width of 0 would show as 1.
    edWidth->setRange(1, 65535);
    props->addRow(textOf(u"exp_cfg_titulo_campo"), edCaption);
    props->addRow(textOf(u"exp_cfg_largura"), edWidth);
    fields->addWidget(GFieldProps);
    // Tab titles stay empty here and are set by index later with the other texts.
    PCConfig->addTab(TSFields, QString());

    TSFormatting = named(new QWidget, "TSFormatting");
    auto *formatting = new QVBoxLayout(TSFormatting);
    GFormatting = named(new QGroupBox(TSFormatting), "GFormatting");
    auto *formats = new QFormLayout(GFormatting);
    edDecimal = named(new QLineEdit(GFormatting), "edDecimal");
    // Only one character is allowed, because OnOKClick keeps the first character as the decimal
    // separator.
    edDecimal->setMaxLength(1);
    edDateFormat = named(new QLineEdit(GFormatting), "edDateFormat");
    edTimeFormat = named(new QLineEdit(GFormatting), "edTimeFormat");
    formats->addRow(textOf(u"exp_fmt_decimal"), edDecimal);
    formats->addRow(textOf(u"exp_fmt_data"), edDateFormat);
    formats->addRow(textOf(u"exp_fmt_hora"), edTimeFormat);
    formatting->addWidget(GFormatting);
    formatting->addStretch();
    PCConfig->addTab(TSFormatting, QString());
    body->addWidget(PCConfig, 1);

    addExportDialogButtons(this, body, BOK, BCancel);
    // Only OK writes anything back; closing any other way leaves the exporter as it was.
    connect(BOK, &QPushButton::clicked, this, &TBaseConfigExportForm::OnOKClick);

    // Each change of row first saves the edit boxes into the field shown before, then shows the
    // new row's field.
    connect(CLBFields, &QListWidget::currentRowChanged, this, [this] { showFieldProperties(); });
    // A check-box click is written straight into the copy of the fields. Loading and moving items
    // happen under a signal blocker, so those steps do not trigger this.
    connect(CLBFields, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        const int row = CLBFields->row(item);
        if (row >= 0 && row < m_fields.size())
            m_fields[row].enabled = item->checkState() == Qt::Checked;
    });
    connect(SBup, &QToolButton::clicked, this, &TBaseConfigExportForm::moveFieldUp);
    connect(SBDown, &QToolButton::clicked, this, &TBaseConfigExportForm::moveFieldDown);

    setWindowTitle(textOf(u"exp_cfg_titulo"));
    Label9->setText(textOf(u"exp_cfg_titulo"));
    LFileName->setText(textOf(u"exp_cfg_arquivo"));
    PCConfig->setTabText(0, textOf(u"exp_cfg_campos"));
    PCConfig->setTabText(1, textOf(u"exp_cfg_formatacao"));
    Label17->setText(textOf(u"exp_cfg_selecionar"));
    GFieldProps->setTitle(textOf(u"exp_cfg_propriedades"));
    SBup->setToolTip(textOf(u"exp_cfg_acima"));
    SBDown->setToolTip(textOf(u"exp_cfg_abaixo"));
    resize(620, 460);
}

void TBaseConfigExportForm::SetExporter(Exporter &exporter, const QList<ExportField> &sourceFields)
{
    m_exporter = &exporter;
    // An exporter that already names fields keeps its own list, with its order and captions; only
    // an empty list falls back to the rows' fields.
    m_fields = exporter.fields.isEmpty() ? sourceFields : exporter.fields;
    // The width shown is the one fixed-length text will use.
    for (ExportField &field : m_fields)
        field.width = fixedTextWidth(field);
    m_formatting = exporter.formatting;
    ExporterToForm();
}

void TBaseConfigExportForm::ExporterToForm()
{
    PFileName->setVisible(true);
    FEFileName->setText(m_exporter->fileName);
    // Set to none before the list is refilled, so the next showFieldProperties does not save stale
    // edit-box text into a field.
    m_shownField = -1;
    {
        // Without the blocker, clearing and adding items would fire the row-change and check
        // handlers partway through the fill.
        const QSignalBlocker quiet(CLBFields);
        CLBFields->clear();
        for (const ExportField &field : m_fields) {
            auto *item = new QListWidgetItem(field.name, CLBFields);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(field.enabled ? Qt::Checked : Qt::Unchecked);
        }
    }
    // The row change fires showFieldProperties, which shows field 0.
    if (!m_fields.isEmpty())
        CLBFields->setCurrentRow(0);
    // Also covers the empty list, where no row change fires, so the properties group is disabled.
    showFieldProperties();
    // A null separator shows as an empty box, and OnOKClick turns an empty box into '.'.
    edDecimal->setText(m_formatting.decimalSeparator.isNull()
            ? QString()
            : QString(m_formatting.decimalSeparator));
    edDateFormat->setText(m_formatting.dateFormat);
    edTimeFormat->setText(m_formatting.timeFormat);
    // Every format has its settings; SQL keeps its own, as a statement reads them one way.
    PCConfig->setTabVisible(1, m_exporter->format != ExportFormat::Sql);
}

// Saves the caption and width boxes into the field they show. It does nothing when no field is
// shown.
void TBaseConfigExportForm::keepFieldProperties()
{
    if (m_shownField < 0 || m_shownField >= m_fields.size())
        return;
    ExportField &field = m_fields[m_shownField];
    field.caption = edCaption->text();
    field.width = edWidth->value();
}

void TBaseConfigExportForm::showFieldProperties()
{
    // Saving comes before switching, so edits go to the field they were made on.
    keepFieldProperties();
    m_shownField = CLBFields->currentRow();
    const bool any = m_shownField >= 0 && m_shownField < m_fields.size();
    GFieldProps->setEnabled(any);
    if (any) {
        edCaption->setText(m_fields.at(m_shownField).caption);
        edWidth->setValue(m_fields.at(m_shownField).width);
    }
    updateMoveButtons();
}

// Up is off on the first row, Down is off on the last, and both are off with no row selected.
void TBaseConfigExportForm::updateMoveButtons()
{
    const int row = CLBFields->currentRow();
    SBup->setEnabled(row > 0);
    SBDown->setEnabled(row >= 0 && row + 1 < CLBFields->count());
}

void TBaseConfigExportForm::moveFieldUp()
{
    moveField(-1);
}

void TBaseConfigExportForm::moveFieldDown()
{
    moveField(1);
}

// Moves the current field by `by` places in both the copy and the list. For example, row 2 with by
// = 1 swaps fields 2 and 3 and selects row 3. A move past either end does nothing.
void TBaseConfigExportForm::moveField(int by)
{
    const int row = CLBFields->currentRow();
    const int to = row + by;
    if (row < 0 || to < 0 || to >= CLBFields->count())
        return;
    keepFieldProperties();
    // The pending edits were saved just above, so the swap carries them with the field.
    m_fields.swapItemsAt(row, to);
    {
        const QSignalBlocker quiet(CLBFields);
        // The same item is taken out and put back, so it keeps its text and check state.
        QListWidgetItem *item = CLBFields->takeItem(row);
        CLBFields->insertItem(to, item);
        CLBFields->setCurrentRow(to);
    }
    // After the swap the old index holds the other field; clearing it stops showFieldProperties
    // from saving the boxes into that field.
    m_shownField = -1;
    showFieldProperties();
}

bool TBaseConfigExportForm::eventFilter(QObject *watched, QEvent *event)
{
    // Only Shift on its own with Up or Down reorders fields. The key is then consumed, so the list
    // does not also move its selection; other keys pass on.
    if (watched == CLBFields && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->modifiers() == Qt::ShiftModifier
            && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
            moveField(key->key() == Qt::Key_Up ? -1 : 1);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TBaseConfigExportForm::browseFile()
{
    const ExportFormatInfo &info = exportFormatInfo(m_exporter->format);
    const QString extension = QString::fromLatin1(info.extension);
    // The filter passes the format's description with its extension, then all files, in the
    // pipe-separated form Dialogs::saveFileName takes.
    const QString filter = textOf(QLatin1StringView(info.descriptionKey)) + QStringLiteral("|*.")
        + extension + QStringLiteral("|*.*|*.*");
    const QFileInfo current(FEFileName->text());
    const QString chosen = Dialogs::saveFileName(
        textOf(u"exp_cfg_arquivo"), current.path(), filter, current.fileName());
    // A cancelled dialog returns an empty name, which leaves the text as it was.
    if (!chosen.isEmpty())
        FEFileName->setText(chosen);
}

void TBaseConfigExportForm::OnOKClick()
{
    // Saves the edits to the field still shown, since no row change happened to save them.
    keepFieldProperties();
    if (PFileName->isVisible() || !FEFileName->text().isEmpty())
        m_exporter->fileName = FEFileName->text();
    m_exporter->fields = m_fields;
    const QString decimal = edDecimal->text();
    // An empty box gives '.', otherwise its single character.
    m_formatting.decimalSeparator = decimal.isEmpty() ? QChar(u'.') : decimal.front();
    m_formatting.dateFormat = edDateFormat->text();
    m_formatting.timeFormat = edTimeFormat->text();
    m_exporter->formatting = m_formatting;
    accept();
}
