/*
 * Builds the general options dialog that edits the regional format settings kept in the
 * opcoes_gerais group, one field per setting. fillFields puts values into the fields from a lookup
 * by settings key. FormShow feeds it from the settings store when the program shows the dialog;
 * Button2Click feeds it from the current language's defaults. btSalvarClick reads the fields back
 * through a fixed table and writes each value through the data module, stopping at the first write
 * that fails. Field lengths are capped for typing, while values the program puts in are shown
 * whole.
 */
#include "uOpcoesGerais.h"

#include "FixedDialog.h"

#include "core/LanguageTexts.h"
#include "core/uDados.h"

#include "platform/FormatSettings.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/LongStep.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <optional>

QPointer<TfOpcoesGerais> fOpcoesGerais;

namespace {

const QString settingsGroup = QStringLiteral("opcoes_gerais");

// The longest text a user may type into a field of each kind.
constexpr int longText = 100;
// Separator fields take a single typed character; longText caps the free-text fields and symbols.
constexpr int oneCharacter = 1;

// The language-file key of a settings key's default.
QString languageKeyOf(const char *settingsKey)
{
    // Finds the settings key among FormatSettings' regional keys and returns its paired language
    // key; a settings key with no match gives an empty string.
    for (const FormatSettings::RegionalKey &key : FormatSettings::regionalKeys()) {
        if (qstrcmp(key.settingsKey, settingsKey) == 0)
            return QString::fromLatin1(key.languageKey);
    }
    return {};
}

// The limits hold for typing only: a longer value the program puts in is shown whole.
void putText(QLineEdit *edit, const QString &text, int typingLimit)
{
    // The limit is raised to the text's length first, because setText cuts any text longer than
    // maxLength; a two-character language default in a one-character field gets maxLength 2 and
    // shows both characters.
    edit->setMaxLength(std::max<int>(typingLimit, int(text.size())));
    edit->setText(text);
}

void putText(QComboBox *box, const QString &text, int typingLimit)
{
    // An editable combo box shows its value in its line edit, so the same rule applies there.
    putText(box->lineEdit(), text, typingLimit);
}

QComboBox *editableList(QWidget *parent, const char *name, const QStringList &choices, int limit)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setEditable(true);
    // NoInsert keeps typed values out of the choice list, so the list keeps only its fixed
    // choices.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems(choices);
    box->lineEdit()->setMaxLength(limit);
    // Starts with no entry chosen and an empty edit, so nothing shows until fillFields runs.
    box->setCurrentIndex(-1);
    box->lineEdit()->clear();
    return box;
}

QComboBox *fixedList(QWidget *parent, const char *name, const QStringList &choices)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->addItems(choices);
    box->setCurrentIndex(-1);
    return box;
}

QLineEdit *textField(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaxLength(longText);
    return edit;
}

} // namespace

TfOpcoesGerais::TfOpcoesGerais(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("fOpcoesGerais"));
    setWindowFlags(fixedDialogFlags);

    auto *layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1);
    AbaConfReg = new QWidget(PageControl1);
    AbaConfReg->setObjectName(QStringLiteral("AbaConfReg"));
    PageControl1->addTab(AbaConfReg, QString());
    auto *form = new QFormLayout(AbaConfReg);

    // A blank first choice lets the user pick an empty value from the list of each editable field.
    const QStringList empty { QString() };
    ComboBox2 = editableList(
        AbaConfReg, "ComboBox2", empty + QStringList { u"R$"_qs, u"$"_qs, u"€"_qs }, longText);
    ComboBox3 = fixedList(
        AbaConfReg, "ComboBox3", { u"$0.00"_qs, u"0.00$"_qs, u"$ 0.00"_qs, u"0.00 $"_qs });
    ComboBox4 = editableList(
        AbaConfReg, "ComboBox4", empty + QStringList { u","_qs, u"."_qs }, oneCharacter);
    QStringList digits;
    // Decimal places 0 to 9; fillFields finds the stored count by its text, so 2 selects index 2.
    for (int i = 0; i <= 9; ++i)
        digits << QString::number(i);
    ComboBox5 = fixedList(AbaConfReg, "ComboBox5", digits);
    ComboBox6 = editableList(
        AbaConfReg, "ComboBox6", empty + QStringList { u"."_qs, u","_qs }, oneCharacter);
    ComboBox7 = editableList(AbaConfReg, "ComboBox7",
        empty + QStringList { u"/"_qs, u"-"_qs, u"."_qs, u","_qs }, oneCharacter);
    ComboBox8 = editableList(AbaConfReg, "ComboBox8",
        empty + QStringList { u":"_qs, u"-"_qs, u"."_qs, u","_qs }, oneCharacter);
    Edit2 = textField(AbaConfReg, "Edit2");
    Edit3 = textField(AbaConfReg, "Edit3");
    Edit4 = textField(AbaConfReg, "Edit4");
    Edit5 = textField(AbaConfReg, "Edit5");
    ComboBox13 = editableList(AbaConfReg, "ComboBox13", empty + QStringList { u"AM"_qs }, longText);
    ComboBox14 = editableList(AbaConfReg, "ComboBox14", empty + QStringList { u"PM"_qs }, longText);

    const std::pair<QLabel **, QWidget *> rows[] = {
        { &Label1, ComboBox2 },
        { &Label2, ComboBox3 },
        { &Label3, ComboBox4 },
        { &Label4, ComboBox5 },
        { &Label5, ComboBox6 },
        { &Label6, ComboBox7 },
        { &Label7, ComboBox8 },
        { &Label8, Edit2 },
        { &Label9, Edit3 },
        { &Label10, Edit4 },
        { &Label11, Edit5 },
        { &Label12, ComboBox13 },
        { &Label13, ComboBox14 },
    };
    // Each label becomes the buddy of its field, so a mnemonic in its caption focuses that field.
    // Labels are numbered in row order, so Label1 to Label13 match the keys doptg_2 to doptg_14 in
    // FormCreate.
    int number = 1;
    for (const auto &[label, field] : rows) {
        *label = new QLabel(AbaConfReg);
        (*label)->setObjectName(u"Label"_qs + QString::number(number++));
        (*label)->setBuddy(field);
        field->setMinimumWidth(220);
        form->addRow(*label, field);
    }
    Label14 = new QLabel(AbaConfReg);
    Label14->setObjectName(QStringLiteral("Label14"));
    Label14->setWordWrap(true);
    // Label14 spans both columns under the fields and wraps its text.
    form->addRow(Label14);
    Button2 = new QPushButton(AbaConfReg);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setAutoDefault(false);
    form->addRow(Button2);
    connect(Button2, &QPushButton::clicked, this, &TfOpcoesGerais::Button2Click);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *buttons = new QHBoxLayout(Panel1);
    buttons->addStretch();
    btSalvar = new QPushButton(Panel1);
    btSalvar->setObjectName(QStringLiteral("btSalvar"));
    btSalvar->setAutoDefault(false);
    buttons->addWidget(btSalvar);
    btCancelar = new QPushButton(Panel1);
    btCancelar->setObjectName(QStringLiteral("btCancelar"));
    btCancelar->setAutoDefault(false);
    buttons->addWidget(btCancelar);
    layout->addWidget(Panel1);
    connect(btSalvar, &QPushButton::clicked, this, &TfOpcoesGerais::btSalvarClick);
    connect(btCancelar, &QPushButton::clicked, this, &TfOpcoesGerais::btCancelarClick);

    FormCreate();
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

TfOpcoesGerais::~TfOpcoesGerais() = default;

void TfOpcoesGerais::FormCreate()
{
    setWindowTitle(textOf("doptg_titulo"));
    // The tab is found by its widget, not by a fixed index.
    PageControl1->setTabText(PageControl1->indexOf(AbaConfReg), textOf("doptg_1"));
    const std::pair<QLabel *, const char *> labels[] = { { Label1, "doptg_2" },
        { Label2, "doptg_3" }, { Label3, "doptg_4" }, { Label4, "doptg_5" }, { Label5, "doptg_6" },
        { Label6, "doptg_7" }, { Label7, "doptg_8" }, { Label8, "doptg_9" }, { Label9, "doptg_10" },
        { Label10, "doptg_11" }, { Label11, "doptg_12" }, { Label12, "doptg_13" },
        { Label13, "doptg_14" }, { Label14, "doptg_15" } };
    for (const auto &[label, key] : labels)
        label->setText(textOf(key));
    Button2->setText(textOf("doptg_16"));
    btSalvar->setText(textOf("doptg_17"));
    btCancelar->setText(textOf("doptg_18"));
    repaintNow();
}

void TfOpcoesGerais::fillFields(const std::function<QString(const char *settingsKey)> &valueOf,
    bool cutSeparators, bool clearBadCurrencyFormat)
{
    const auto separator = [&](const char *key) {
        const QString value = valueOf(key);
        // Only the date and time separators go through this; with cutSeparators a value of "::"
        // becomes ":".
        return cutSeparators ? value.left(1) : value;
    };
    putText(ComboBox2, valueOf("simbolo_moeda"), longText);
    // A format that is no entry's number shows no entry (the stored one) or keeps the entry
    // shown (a language file's): either way the fields after it are still filled, so a save
    // cannot write them empty.
    const std::optional<quint8> format = FormatSettings::byteFromSetting(valueOf("formato_moeda"));
    // A format is taken only when it reads as a byte below the entry count, four here, so 0 to 3.
    if (format && *format < ComboBox3->count())
        ComboBox3->setCurrentIndex(*format);
    else if (clearBadCurrencyFormat)
        ComboBox3->setCurrentIndex(-1);
    putText(ComboBox6, valueOf("simbolo_milhar"), oneCharacter);
    putText(ComboBox4, valueOf("simbolo_decimal"), oneCharacter);
    // findText gives -1 when no entry has that text, which leaves no entry chosen.
    ComboBox5->setCurrentIndex(ComboBox5->findText(valueOf("casas_decimais")));
    putText(ComboBox7, separator("sep_data"), oneCharacter);
    putText(ComboBox8, separator("sep_hora"), oneCharacter);
    putText(Edit3, valueOf("data_abr"), longText);
    putText(Edit2, valueOf("data_ext"), longText);
    putText(ComboBox13, valueOf("simb_am"), longText);
    putText(ComboBox14, valueOf("simb_pm"), longText);
    putText(Edit5, valueOf("hora_abr"), longText);
    putText(Edit4, valueOf("hora_ext"), longText);
}

void TfOpcoesGerais::FormShow()
{
    dm->SelecionaGrupoConfig(settingsGroup);
    // Stored values are filled with separators cut to one character and an unreadable currency
    // format cleared, the opposite of Button2Click's choices.
    fillFields(
        [](const char *key) { return dm->LeConfig(QString::fromLatin1(key), false); }, true, true);
}

void TfOpcoesGerais::Button2Click()
{
    // Language defaults keep separators whole and leave the currency format entry as it was when
    // the language's value is unusable.
    fillFields([](const char *key) { return textOf(languageKeyOf(key)); }, false, false);
}

void TfOpcoesGerais::btSalvarClick()
{
    // The currency format is saved as its entry's index, the number fillFields reads back; with no
    // entry chosen that index is -1.
    const std::pair<const char *, QString> values[] = {
        { "simbolo_moeda", ComboBox2->currentText() },
        { "formato_moeda", QString::number(ComboBox3->currentIndex()) },
        { "simbolo_milhar", ComboBox6->currentText() },
        { "simbolo_decimal", ComboBox4->currentText() },
        { "casas_decimais", ComboBox5->currentText() },
        { "sep_data", ComboBox7->currentText() },
        { "sep_hora", ComboBox8->currentText() },
        { "data_abr", Edit3->text() },
        { "data_ext", Edit2->text() },
        { "simb_am", ComboBox13->currentText() },
        { "simb_pm", ComboBox14->currentText() },
        { "hora_abr", Edit5->text() },
        { "hora_ext", Edit4->text() },
    };
    dm->SelecionaGrupoConfig(settingsGroup);
    // Keys are written in table order; the first write that fails shows a warning and rejects the
    // dialog without trying the rest.
    for (const auto &[key, value] : values) {
        if (!dm->GravaConfig(QString::fromLatin1(key), value)) {
            Dialogs::messageBox(u"nao_possivel_salvar_confs", u"atencao", QMessageBox::Warning);
            reject();
            return;
        }
    }
    accept();
}

void TfOpcoesGerais::btCancelarClick()
{
    reject();
}

bool TfOpcoesGerais::FormKeyDown(QKeyEvent *event)
{
    // Escape rejects, so nothing typed is saved; other keys reach QDialog.
    if (event->key() != Qt::Key_Escape)
        return false;
    reject();
    return true;
}

void TfOpcoesGerais::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as restoring a minimised window;
    // reloading only on the program's own show keeps unsaved edits.
    if (!event->spontaneous())
        FormShow();
}

void TfOpcoesGerais::keyPressEvent(QKeyEvent *event)
{
    if (!FormKeyDown(event))
        QDialog::keyPressEvent(event);
}
