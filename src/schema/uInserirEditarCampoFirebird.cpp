// The Firebird tab of the column editor: its controls, their rules and its loader.

#include "uInserirEditarCampo.h"

#include "core/DataUtils.h"
#include "core/LanguageTexts.h"
#include "core/uDados.h"
#include "platform/db/Connection.h"
#include "platform/db/Result.h"
#include "platform/editor/SqlEditor.h"
#include "schema/CaptionRows.h"
#include "schema/FormControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>

namespace {

// Tab moves focus out of the box instead of typing a tab character, so the memos can be passed
// with the keyboard like the other fields.
QPlainTextEdit *tabbingMemo(QWidget *parent, const char *name)
{
    auto *made = named(new QPlainTextEdit(parent), name);
    made->setTabChangesFocus(true);
    return made;
}

// The first column of every row, trimmed (the catalogue pads its names).
QStringList firstColumn(const ResultSet &result)
{
    QStringList values;
    for (const Row &row : result.rows)
        values << row.value(0).toString().trimmed();
    return values;
}

// A computed column's expression as the catalogue keeps it, "(expression)".
QString withoutParentheses(const QString &source)
{
    // Strips one outer pair only, after trimming: (a + b) becomes a + b. Text that does not both
    // start and end with a parenthesis comes back trimmed but otherwise unchanged.
    const QString text = source.trimmed();
    if (text.startsWith(u'(') && text.endsWith(u')'))
        return text.mid(1, text.size() - 2);
    return text;
}

} // namespace

// Builds the Firebird tab: name, position, a row choosing the column's kind, and a stacked widget
// with one page per kind. It then wires the handlers and runs them once.
void TfInserirEditarCampo::buildFirebirdTab()
{
    TabSheet4 = named(new QWidget(PageControl1), "TabSheet4");
    auto *layout = new QGridLayout(TabSheet4);
    edFbNome = named(new QLineEdit(TabSheet4), "edFbNome");
    // The Firebird captions are fixed texts set here, not keys handled by applyTexts.
    layout->addWidget(new QLabel(QStringLiteral("Nome:"), TabSheet4), 0, 0);
    layout->addWidget(edFbNome, 0, 1);

    GroupBox3 = named(new QGroupBox(QStringLiteral("Posição"), TabSheet4), "GroupBox3");
    auto *position = new QHBoxLayout(GroupBox3);
    rbFbInicio = named(new QRadioButton(QStringLiteral("No Início"), GroupBox3), "rbFbInicio");
    rbFbDepois = named(new QRadioButton(QStringLiteral("Depois de:"), GroupBox3), "rbFbDepois");
    cbFbPosicao = named(new QComboBox(GroupBox3), "cbFbPosicao");
    position->addWidget(rbFbInicio);
    position->addWidget(rbFbDepois);
    position->addWidget(cbFbPosicao, 1);
    layout->addWidget(GroupBox3, 1, 0, 1, 2);

    // The three kind buttons share the kinds widget as parent, so Qt's automatic exclusivity lets
    // only one be ticked at a time.
    auto *kinds = new QWidget(TabSheet4);
    auto *kindLayout = new QHBoxLayout(kinds);
    kindLayout->setContentsMargins(0, 0, 0, 0);
    rbFbTipoBasico
        = named(new QRadioButton(QStringLiteral("Tipo Básico"), kinds), "rbFbTipoBasico");
    rbFbDominio = named(new QRadioButton(QStringLiteral("Domínio"), kinds), "rbFbDominio");
    rbFbProcessado = named(new QRadioButton(QStringLiteral("Processado"), kinds), "rbFbProcessado");
    rbFbTipoBasico->setChecked(true);
    cbFBAceitaNulo = named(new QCheckBox(QStringLiteral("Não Nulo"), kinds), "cbFBAceitaNulo");
    cbFbChavePri = named(new QCheckBox(QStringLiteral("Chave Primária"), kinds), "cbFbChavePri");
    for (QWidget *control : std::initializer_list<QWidget *> {
             rbFbTipoBasico, rbFbDominio, rbFbProcessado, cbFBAceitaNulo, cbFbChavePri })
        kindLayout->addWidget(control);
    kindLayout->addStretch(1);
    layout->addWidget(kinds, 2, 0, 1, 2);

    // Pages are added in the order basic type, domain, computed; the handlers switch pages by
    // widget, not by index.
    Notebook1 = named(new QStackedWidget(TabSheet4), "Notebook1");
    layout->addWidget(Notebook1, 3, 0, 1, 2);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(3, 1);

    // A basic type.
    Tipo_Basico = named(new QWidget(Notebook1), "Tipo_Basico");
    auto *basicLayout = new QVBoxLayout(Tipo_Basico);
    basicLayout->setContentsMargins(0, 0, 0, 0);
    basicTabs = named(new QTabWidget(Tipo_Basico), "basicTabs");
    basicLayout->addWidget(basicTabs);
    auto *parameters = new QWidget(basicTabs);
    // CaptionRows adds a caption and a control per row and returns the caption label. The label is
    // kept so the type rules can enable or disable it together with its control.
    CaptionRows rows(parameters);
    QGridLayout *grid = rows.grid;
    cbFbTipo = named(new QComboBox(parameters), "cbFbTipo");
    cbFbTipo->setMaxVisibleItems(20);
    edFbTamanho = named(new QLineEdit(parameters), "edFbTamanho");
    edFbDecimal = named(new QLineEdit(parameters), "edFbDecimal");
    cbFbSubTipo = named(new QComboBox(parameters), "cbFbSubTipo");
    // A fixed list; cbFbTipoChange selects TEXT from it for a BLOB.
    cbFbSubTipo->addItems({ QStringLiteral("TEXT"), QStringLiteral("BINARY") });
    cbFbTabCaracteres = named(new QComboBox(parameters), "cbFbTabCaracteres");
    cbFbColacao = named(new QComboBox(parameters), "cbFbColacao");
    // The empty first proposal allows no default.
    cbFbValorPadrao = defaultBox(parameters, "cbFbValorPadrao",
        { QString(), QStringLiteral("0"), QStringLiteral("0.00"), QStringLiteral("NULL"),
            QStringLiteral("CURRENT_DATE"), QStringLiteral("CURRENT_TIME"),
            QStringLiteral("CURRENT_TIMESTAMP"), QStringLiteral("CURRENT_USER") });
    edFbMatriz = named(new QLineEdit(parameters), "edFbMatriz");
    edFbValidador = tabbingMemo(parameters, "edFbValidador");
    rows.add(QStringLiteral("Tipo:"), cbFbTipo);
    fbSizeLabel = rows.add(QStringLiteral("Tamanho:"), edFbTamanho);
    fbDecimalsLabel = rows.add(QStringLiteral("Decimais:"), edFbDecimal);
    fbSubtypeLabel = rows.add(QStringLiteral("Sub Tipo:"), cbFbSubTipo);
    fbCharsetLabel = rows.add(QStringLiteral("Tab. Caracteres:"), cbFbTabCaracteres);
    fbCollationLabel = rows.add(QStringLiteral("Colação:"), cbFbColacao);
    rows.add(QStringLiteral("Valor Padrão:"), cbFbValorPadrao);
    rows.add(QStringLiteral("Matriz:"), edFbMatriz);
    rows.add(QStringLiteral("Validador:"), edFbValidador);
    grid->setColumnStretch(1, 1);
    basicTabs->addTab(parameters, QStringLiteral("Parâmetros"));
    // The twelve names follow the order listed for buildAutoIncrementTab. The empty suffix leaves
    // the label names bare, while the domain page adds 2.
    const AutoIncrementControls basic = buildAutoIncrementTab(basicTabs,
        { "TabSheet8", "CheckBox1", "PageControl2", "RadioButton1", "RadioButton2", "Edit1",
            "SpinEdit1", "ComboBox1", "CheckBox2", "Edit2", "CheckBox3", "Edit3" },
        "");
    // The struct is kept whole for the shared helpers, and its members are copied into the named
    // fields that the Change handlers use.
    m_basicAutoIncrement = basic;
    TabSheet8 = basic.tab;
    CheckBox1 = basic.use;
    PageControl2 = basic.pages;
    RadioButton1 = basic.newGenerator;
    RadioButton2 = basic.existingGenerator;
    newGeneratorLabel = basic.newNameLabel;
    Edit1 = basic.newName;
    initialValueLabel = basic.initialLabel;
    SpinEdit1 = basic.initial;
    existingGeneratorLabel = basic.existingLabel;
    ComboBox1 = basic.existing;
    CheckBox2 = basic.trigger;
    triggerLabel = basic.triggerLabel;
    Edit2 = basic.triggerName;
    CheckBox3 = basic.procedure;
    procedureLabel = basic.procedureLabel;
    Edit3 = basic.procedureName;
    auto *basicComment = new QWidget(basicTabs);
    edFbComentario = tabbingMemo(basicComment, "edFbComentario");
    (new QVBoxLayout(basicComment))->addWidget(edFbComentario);
    basicTabs->addTab(basicComment, QStringLiteral("Comentário"));
    Notebook1->addWidget(Tipo_Basico);

    // A domain.
    Dominio = named(new QWidget(Notebook1), "Dominio");
    auto *domainLayout = new QGridLayout(Dominio);
    domainLayout->setContentsMargins(0, 0, 0, 0);
    cbFbDominios = named(new QComboBox(Dominio), "cbFbDominios");
    // Neither button has an action of its own.
    BitBtn3 = named(new QPushButton(QStringLiteral("Modificar Domínio"), Dominio), "BitBtn3");
    BitBtn4 = named(new QPushButton(QStringLiteral("Criar Domínio"), Dominio), "BitBtn4");
    BitBtn3->setEnabled(false);
    BitBtn4->setEnabled(false);
    domainLayout->addWidget(new QLabel(QStringLiteral("Domínio:"), Dominio), 0, 0);
    domainLayout->addWidget(cbFbDominios, 0, 1);
    domainLayout->addWidget(BitBtn3, 0, 2);
    domainLayout->addWidget(BitBtn4, 0, 3);
    domainLayout->setColumnStretch(1, 1);
    domainTabs = named(new QTabWidget(Dominio), "domainTabs");
    domainLayout->addWidget(domainTabs, 1, 0, 1, 4);
    auto *domainParameters = new QWidget(domainTabs);
    auto *domainGrid = new QGridLayout(domainParameters);
    // The domain page offers fewer default proposals than the basic page, with no numeric ones.
    cbFbValorPadraoPaginaDominio = defaultBox(domainParameters, "cbFbValorPadraoPaginaDominio",
        { QString(), QStringLiteral("NULL"), QStringLiteral("CURRENT_DATE"),
            QStringLiteral("CURRENT_TIME"), QStringLiteral("CURRENT_TIMESTAMP"),
            QStringLiteral("CURRENT_USER") });
    edMyComentario2 = tabbingMemo(domainParameters, "edMyComentario2");
    domainGrid->addWidget(new QLabel(QStringLiteral("Valor Padrão:"), domainParameters), 0, 0);
    domainGrid->addWidget(cbFbValorPadraoPaginaDominio, 0, 1);
    domainGrid->addWidget(new QLabel(QStringLiteral("Validador:"), domainParameters), 1, 0);
    domainGrid->addWidget(edMyComentario2, 1, 1);
    domainGrid->setColumnStretch(1, 1);
    domainTabs->addTab(domainParameters, QStringLiteral("Parâmetros"));
    const AutoIncrementControls domain = buildAutoIncrementTab(domainTabs,
        { "TabSheet11", "CheckBox4", "PageControl5", "RadioButton3", "RadioButton4", "Edit4",
            "SpinEdit2", "ComboBox2", "CheckBox5", "Edit5", "CheckBox6", "Edit6" },
        "2");
    m_domainAutoIncrement = domain;
    TabSheet11 = domain.tab;
    CheckBox4 = domain.use;
    PageControl5 = domain.pages;
    RadioButton3 = domain.newGenerator;
    RadioButton4 = domain.existingGenerator;
    newGeneratorLabel2 = domain.newNameLabel;
    Edit4 = domain.newName;
    initialValueLabel2 = domain.initialLabel;
    SpinEdit2 = domain.initial;
    existingGeneratorLabel2 = domain.existingLabel;
    ComboBox2 = domain.existing;
    CheckBox5 = domain.trigger;
    triggerLabel2 = domain.triggerLabel;
    Edit5 = domain.triggerName;
    CheckBox6 = domain.procedure;
    procedureLabel2 = domain.procedureLabel;
    Edit6 = domain.procedureName;
    auto *domainInformation = new QWidget(domainTabs);
    ScriptDominio = named(new SqlEditor(domainInformation), "ScriptDominio");
    ScriptDominio->setReadOnly(true);
    // The highlighter is set only when the data module exists.
    if (dm)
        ScriptDominio->setHighlighter(dm->SynSQLSyn1.get());
    (new QVBoxLayout(domainInformation))->addWidget(ScriptDominio);
    domainTabs->addTab(domainInformation, QStringLiteral("Informações do Domínio"));
    auto *domainComment = new QWidget(domainTabs);
    edMyComentario3 = tabbingMemo(domainComment, "edMyComentario3");
    (new QVBoxLayout(domainComment))->addWidget(edMyComentario3);
    domainTabs->addTab(domainComment, QStringLiteral("Comentário"));
    Notebook1->addWidget(Dominio);

    // A computed column.
    Processado = named(new QWidget(Notebook1), "Processado");
    auto *computedLayout = new QVBoxLayout(Processado);
    Memo1 = tabbingMemo(Processado, "Memo1");
    Memo3 = tabbingMemo(Processado, "Memo3");
    computedLayout->addWidget(new QLabel(QStringLiteral("Computado por:"), Processado));
    computedLayout->addWidget(Memo1);
    computedLayout->addWidget(new QLabel(QStringLiteral("Comentário:"), Processado));
    computedLayout->addWidget(Memo3);
    Notebook1->addWidget(Processado);
    // Matches rbFbTipoBasico, which is ticked when built.
    Notebook1->setCurrentWidget(Tipo_Basico);

    addDefinitionTab(TabSheet4, QStringLiteral("Firebird"));

    // Runs the handler only when the button becomes ticked. A switch emits toggled for both the
    // old and the new button, so this keeps it to one run per switch, while the old page is still
    // current.
    const auto whenTicked = [this](QRadioButton *button, void (TfInserirEditarCampo::*handler)()) {
        connect(button, &QRadioButton::toggled, this, [this, handler](bool on) {
            if (on)
                (this->*handler)();
        });
    };
    whenTicked(rbFbTipoBasico, &TfInserirEditarCampo::rbFbTipoBasicoChange);
    whenTicked(rbFbDominio, &TfInserirEditarCampo::rbFbDominioChange);
    whenTicked(rbFbProcessado, &TfInserirEditarCampo::rbFbProcessadoChange);
    connect(cbFbTipo, &QComboBox::currentIndexChanged, this, &TfInserirEditarCampo::cbFbTipoChange);
    connect(cbFbSubTipo, &QComboBox::currentIndexChanged, this,
        &TfInserirEditarCampo::cbFbSubTipoChange);
    connect(cbFbTabCaracteres, &QComboBox::currentIndexChanged, this,
        &TfInserirEditarCampo::cbFbTabCaracteresChange);
    // Names are proposed each time the auto-increment tab becomes current, so they use the table
    // name set by then.
    connect(basicTabs, &QTabWidget::currentChanged, this, [this] {
        if (basicTabs->currentWidget() == TabSheet8)
            TabSheet8Show();
    });
    connect(domainTabs, &QTabWidget::currentChanged, this, [this] {
        if (domainTabs->currentWidget() == TabSheet11)
            TabSheet11Show();
    });
    connect(CheckBox1, &QCheckBox::toggled, this, &TfInserirEditarCampo::CheckBox1Change);
    connect(CheckBox4, &QCheckBox::toggled, this, &TfInserirEditarCampo::CheckBox4Change);
    connect(RadioButton1, &QRadioButton::toggled, this, &TfInserirEditarCampo::RadioButton1Change);
    connect(RadioButton3, &QRadioButton::toggled, this, &TfInserirEditarCampo::RadioButton3Change);
    connect(CheckBox2, &QCheckBox::toggled, this, &TfInserirEditarCampo::CheckBox2Change);
    connect(CheckBox3, &QCheckBox::toggled, this, &TfInserirEditarCampo::CheckBox3Change);
    connect(CheckBox5, &QCheckBox::toggled, this, &TfInserirEditarCampo::CheckBox5Change);
    connect(CheckBox6, &QCheckBox::toggled, this, &TfInserirEditarCampo::CheckBox6Change);

    // The designed state: every dependent control follows its switch.
    for (void (TfInserirEditarCampo::*handler)() : { &TfInserirEditarCampo::cbFbTipoChange,
             &TfInserirEditarCampo::CheckBox1Change, &TfInserirEditarCampo::CheckBox4Change,
             &TfInserirEditarCampo::RadioButton1Change, &TfInserirEditarCampo::RadioButton3Change,
             &TfInserirEditarCampo::CheckBox2Change, &TfInserirEditarCampo::CheckBox3Change,
             &TfInserirEditarCampo::CheckBox5Change, &TfInserirEditarCampo::CheckBox6Change })
        (this->*handler)();
}

// Builds one auto-increment tab, with a use box over two pages (generator, and trigger or
// procedure), and adds it to the parent last.
TfInserirEditarCampo::AutoIncrementControls TfInserirEditarCampo::buildAutoIncrementTab(
    QTabWidget *parent, const std::array<const char *, 12> &names, const char *labelSuffix)
{
    AutoIncrementControls c {};
    // Label object names get the suffix, so triggerLabel with 2 gives triggerLabel2 and the two
    // tabs' labels stay distinct.
    const auto labelName = [labelSuffix](const char *name) {
        return QString::fromLatin1(name) + QString::fromLatin1(labelSuffix);
    };
    const auto label
        = [&labelName](const QString &caption, const char *name, QWidget *parentWidget) {
              auto *made = new QLabel(caption, parentWidget);
              made->setObjectName(labelName(name));
              return made;
          };
    c.tabs = parent;
    c.tab = named(new QWidget(parent), names[0]);
    auto *layout = new QVBoxLayout(c.tab);
    c.use = named(new QCheckBox(QStringLiteral("Usar Auto Incremento"), c.tab), names[1]);
    c.pages = named(new QTabWidget(c.tab), names[2]);
    layout->addWidget(c.use);
    layout->addWidget(c.pages, 1);

    auto *generator = new QWidget(c.pages);
    auto *grid = new QGridLayout(generator);
    c.newGenerator
        = named(new QRadioButton(QStringLiteral("Criar Novo Gerador"), generator), names[3]);
    c.existingGenerator
        = named(new QRadioButton(QStringLiteral("Usar Gerador Existente"), generator), names[4]);
    // The two generator buttons share the generator page, so ticking one unticks the other; a new
    // generator is the default.
    c.newGenerator->setChecked(true);
    c.newNameLabel = label(QStringLiteral("Nome:"), "newGeneratorLabel", generator);
    c.newName = named(new QLineEdit(generator), names[5]);
    c.initialLabel = label(QStringLiteral("Valor Inicial:"), "initialValueLabel", generator);
    c.initial = named(new QSpinBox(generator), names[6]);
    c.initial->setRange(0, 1000000000);
    c.existingLabel = label(QStringLiteral("Gerador:"), "existingGeneratorLabel", generator);
    c.existing = named(new QComboBox(generator), names[7]);
    grid->addWidget(c.newGenerator, 0, 0, 1, 2);
    grid->addWidget(c.newNameLabel, 1, 0);
    grid->addWidget(c.newName, 1, 1);
    grid->addWidget(c.initialLabel, 2, 0);
    grid->addWidget(c.initial, 2, 1);
    grid->addWidget(c.existingGenerator, 3, 0, 1, 2);
    grid->addWidget(c.existingLabel, 4, 0);
    grid->addWidget(c.existing, 4, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(5, 1);
    c.pages->addTab(generator, QStringLiteral("Gerador"));

    auto *triggerPage = new QWidget(c.pages);
    auto *triggerGrid = new QGridLayout(triggerPage);
    c.trigger = named(new QCheckBox(QStringLiteral("Criar Gatilho"), triggerPage), names[8]);
    c.triggerLabel = label(QStringLiteral("Nome:"), "triggerLabel", triggerPage);
    c.triggerName = named(new QLineEdit(triggerPage), names[9]);
    c.procedure
        = named(new QCheckBox(QStringLiteral("Criar Procedimento"), triggerPage), names[10]);
    c.procedureLabel = label(QStringLiteral("Nome:"), "procedureLabel", triggerPage);
    c.procedureName = named(new QLineEdit(triggerPage), names[11]);
    triggerGrid->addWidget(c.trigger, 0, 0, 1, 2);
    triggerGrid->addWidget(c.triggerLabel, 1, 0);
    triggerGrid->addWidget(c.triggerName, 1, 1);
    triggerGrid->addWidget(c.procedure, 2, 0, 1, 2);
    triggerGrid->addWidget(c.procedureLabel, 3, 0);
    triggerGrid->addWidget(c.procedureName, 3, 1);
    triggerGrid->setColumnStretch(1, 1);
    triggerGrid->setRowStretch(4, 1);
    c.pages->addTab(triggerPage, QStringLiteral("Gatilho / Procedimento"));

    parent->addTab(c.tab, QStringLiteral("Auto Incremento"));
    return c;
}

FirebirdAutoIncrement TfInserirEditarCampo::autoIncrementOf(const AutoIncrementControls &c)
{
    FirebirdAutoIncrement a;
    // Counts as enabled only when the tab is shown and the box ticked. cbFbTipoChange hides the
    // basic tab for types without auto increment, so a tick left there is ignored.
    a.enabled = c.tabs->isTabVisible(c.tabs->indexOf(c.tab)) && c.use->isChecked();
    a.newGenerator = c.newGenerator->isChecked();
    a.newGeneratorName = c.newName->text();
    a.initialValue = c.initial->value();
    a.existingGenerator = c.existing->currentText();
    a.trigger = c.trigger->isChecked();
    a.triggerName = c.triggerName->text();
    a.procedure = c.procedure->isChecked();
    a.procedureName = c.procedureName->text();
    return a;
}

void TfInserirEditarCampo::copyAutoIncrement(
    const AutoIncrementControls &from, const AutoIncrementControls &to)
{
    to.use->setChecked(from.use->isChecked());
    (from.newGenerator->isChecked() ? to.newGenerator : to.existingGenerator)->setChecked(true);
    to.newName->setText(from.newName->text());
    to.initial->setValue(from.initial->value());
    // Selects the same generator by text; when the target list lacks it, findText gives -1 and no
    // generator is current.
    to.existing->setCurrentIndex(to.existing->findText(from.existing->currentText()));
    to.trigger->setChecked(from.trigger->isChecked());
    to.triggerName->setText(from.triggerName->text());
    to.procedure->setChecked(from.procedure->isChecked());
    to.procedureName->setText(from.procedureName->text());
}

void TfInserirEditarCampo::showFirebirdPage(QWidget *page)
{
    Notebook1->setCurrentWidget(page);
    // The not-null box is hidden for computed columns, but its tick stays and firebirdForm still
    // reads it.
    cbFBAceitaNulo->setVisible(page != Processado);
}

void TfInserirEditarCampo::carryPageValues(bool toDomain)
{
    // The basic page's control first, the domain page's second.
    QPlainTextEdit *const comments[] = { edFbComentario, edMyComentario3 };
    QComboBox *const defaults[] = { cbFbValorPadrao, cbFbValorPadraoPaginaDominio };
    QPlainTextEdit *const checks[] = { edFbValidador, edMyComentario2 };
    const AutoIncrementControls autoIncrements[] = { m_basicAutoIncrement, m_domainAutoIncrement };
    const int from = toDomain ? 0 : 1;
    const int to = 1 - from;
    comments[to]->setPlainText(comments[from]->toPlainText());
    defaults[to]->setCurrentText(defaults[from]->currentText());
    checks[to]->setPlainText(checks[from]->toPlainText());
    // Auto increment is copied as well, so its settings follow the kind switch.
    copyAutoIncrement(autoIncrements[from], autoIncrements[to]);
}

void TfInserirEditarCampo::rbFbTipoBasicoChange()
{
    // The current page is still the one being left, so its values are carried before the switch
    // below; from the computed page only the comment can be carried.
    if (Notebook1->currentWidget() == Dominio) {
        carryPageValues(false);
    } else if (Notebook1->currentWidget() == Processado) {
        edFbComentario->setPlainText(Memo3->toPlainText());
    }
    showFirebirdPage(Tipo_Basico);
}

void TfInserirEditarCampo::rbFbDominioChange()
{
    if (Notebook1->currentWidget() == Tipo_Basico) {
        carryPageValues(true);
    } else if (Notebook1->currentWidget() == Processado) {
        edMyComentario3->setPlainText(Memo3->toPlainText());
    }
    showFirebirdPage(Dominio);
}

void TfInserirEditarCampo::rbFbProcessadoChange()
{
    // The computed page has only a comment in common with the other pages.
    if (Notebook1->currentWidget() == Tipo_Basico)
        Memo3->setPlainText(edFbComentario->toPlainText());
    else if (Notebook1->currentWidget() == Dominio)
        Memo3->setPlainText(edMyComentario3->toPlainText());
    showFirebirdPage(Processado);
}

void TfInserirEditarCampo::cbFbTipoChange()
{
    const QString type = cbFbTipo->currentText();
    // A BLOB always starts as TEXT; signals are blocked so cbFbSubTipoChange does not run on top
    // of the rules applied below.
    if (type == u"BLOB") {
        const QSignalBlocker quiet(cbFbSubTipo);
        cbFbSubTipo->setCurrentIndex(cbFbSubTipo->findText(QStringLiteral("TEXT")));
    }
    // The rules depend on both type and subtype, so the subtype is settled first.
    const FirebirdTypeRules rules = firebirdTypeRules(type, cbFbSubTipo->currentText());
    // Hiding the auto-increment tab also makes autoIncrementOf report it as off.
    basicTabs->setTabVisible(basicTabs->indexOf(TabSheet8), rules.autoIncrement);
    enableBoth(fbSubtypeLabel, cbFbSubTipo, rules.subtype);
    enableOrEmpty(fbCharsetLabel, cbFbTabCaracteres, rules.charset);
    enableOrEmpty(fbCollationLabel, cbFbColacao, rules.collation);
    enableOrEmpty(fbSizeLabel, edFbTamanho, rules.size);
    enableOrEmpty(fbDecimalsLabel, edFbDecimal, rules.decimals);
}

void TfInserirEditarCampo::cbFbSubTipoChange()
{
    // Only a TEXT subtype enables the character set; the collation is switched off either way.
    const bool text = cbFbSubTipo->currentText() == u"TEXT";
    enableOrEmpty(fbCharsetLabel, cbFbTabCaracteres, text);
    enableOrEmpty(fbCollationLabel, cbFbColacao, false);
}

void TfInserirEditarCampo::cbFbTabCaracteresChange()
{
    // Gathers the collations stored for the chosen character set, in the order loadFirebirdLists
    // read them.
    QStringList collations;
    for (const auto &[charset, collation] : std::as_const(m_charCollations))
        if (charset == cbFbTabCaracteres->currentText())
            collations << collation;
    setItems(cbFbColacao, collations);
}

void TfInserirEditarCampo::proposeAutoIncrementNames(const AutoIncrementControls &c)
{
    // Names the user typed stay; an empty one gets the usual name for the table.
    const auto propose = [this](QLineEdit *edit, const char *prefix, const char *suffix) {
        if (edit->text().isEmpty())
            edit->setText(QString::fromLatin1(prefix) + NomeTabela + QString::fromLatin1(suffix));
    };
    propose(c.newName, "GEN_", "_ID");
    propose(c.triggerName, "TG_", "_BI");
    propose(c.procedureName, "SP_", "_ID");
}

void TfInserirEditarCampo::TabSheet8Show()
{
    proposeAutoIncrementNames(m_basicAutoIncrement);
}

void TfInserirEditarCampo::TabSheet11Show()
{
    proposeAutoIncrementNames(m_domainAutoIncrement);
}

void TfInserirEditarCampo::CheckBox1Change()
{
    // The whole generator and trigger pages follow the use box.
    PageControl2->setEnabled(CheckBox1->isChecked());
}

void TfInserirEditarCampo::CheckBox4Change()
{
    PageControl5->setEnabled(CheckBox4->isChecked());
}

void TfInserirEditarCampo::generatorChoiceChanged(const AutoIncrementControls &c)
{
    // Connected to the new-generator button only. Ticking the existing one unticks it, which emits
    // toggled as well, so one connection covers both choices.
    const bool created = c.newGenerator->isChecked();
    enableBoth(c.newNameLabel, c.newName, created);
    enableBoth(c.initialLabel, c.initial, created);
    enableBoth(c.existingLabel, c.existing, !created);
}

void TfInserirEditarCampo::RadioButton1Change()
{
    generatorChoiceChanged(m_basicAutoIncrement);
}

void TfInserirEditarCampo::RadioButton3Change()
{
    generatorChoiceChanged(m_domainAutoIncrement);
}

void TfInserirEditarCampo::CheckBox2Change()
{
    // On the basic page, the trigger name is usable only while its box is ticked.
    enableBoth(triggerLabel, Edit2, CheckBox2->isChecked());
}

void TfInserirEditarCampo::CheckBox3Change()
{
    enableBoth(procedureLabel, Edit3, CheckBox3->isChecked());
}

void TfInserirEditarCampo::CheckBox5Change()
{
    // Domain-page counterpart of CheckBox2Change.
    enableBoth(triggerLabel2, Edit5, CheckBox5->isChecked());
}

void TfInserirEditarCampo::CheckBox6Change()
{
    enableBoth(procedureLabel2, Edit6, CheckBox6->isChecked());
}

// Controls disabled by the type's rules are sent empty, while domain and expression are always
// filled. The kind radio decides which page's default, check, comment and auto increment are
// taken.
FirebirdColumnForm TfInserirEditarCampo::firebirdForm() const
{
    const FirebirdTypeRules rules
        = firebirdTypeRules(cbFbTipo->currentText(), cbFbSubTipo->currentText());
    const auto when = [](bool enabled, const QString &text) { return enabled ? text : QString(); };
    FirebirdColumnForm form;
    form.name = edFbNome->text();
    form.first = rbFbInicio->isChecked();
    // after holds the list item's text, which has the number-name form.
    form.after = form.first ? QString() : cbFbPosicao->currentText();
    form.notNull = cbFBAceitaNulo->isChecked();
    form.primaryKey = cbFbChavePri->isChecked();
    form.type = cbFbTipo->currentText();
    form.size = when(rules.size, edFbTamanho->text());
    form.decimals = when(rules.decimals, edFbDecimal->text());
    form.subtype = when(rules.subtype, cbFbSubTipo->currentText());
    form.charset = when(rules.charset, cbFbTabCaracteres->currentText());
    form.collation = when(rules.collation, cbFbColacao->currentText());
    form.dimensions = edFbMatriz->text();
    form.domain = cbFbDominios->currentText();
    form.expression = Memo1->toPlainText();
    if (rbFbProcessado->isChecked()) {
        form.kind = FirebirdColumnKind::Computed;
        form.comment = Memo3->toPlainText();
    } else if (rbFbDominio->isChecked()) {
        form.kind = FirebirdColumnKind::Domain;
        form.defaultValue = cbFbValorPadraoPaginaDominio->currentText();
        form.check = edMyComentario2->toPlainText();
        form.comment = edMyComentario3->toPlainText();
        form.autoIncrement = autoIncrementOf(m_domainAutoIncrement);
    } else {
        // This branch leaves kind as FirebirdColumnForm initialises it.
        form.defaultValue = cbFbValorPadrao->currentText();
        form.check = edFbValidador->toPlainText();
        form.comment = edFbComentario->toPlainText();
        form.autoIncrement = autoIncrementOf(m_basicAutoIncrement);
    }
    return form;
}

// Loads the lists first, then the column for an edit or a proposal for a new one, and finally
// shows this tab.
void TfInserirEditarCampo::CarregaCampoFirebird()
{
    const int tab = PageControl1->indexOf(TabSheet4);
    PageControl1->setTabText(tab, textOf(u"dcamp_25"));
    // The table's columns in their order.
    const QStringList columns = firstColumn(queryWaiting(
        QStringLiteral("SELECT RDB$FIELD_NAME FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = ")
        + quoteLiteral(*Conexao, NomeTabela) + QStringLiteral(" ORDER BY RDB$FIELD_POSITION")));
    // Lists are filled before the column is loaded, so loaded values can be selected in them.
    loadFirebirdLists();

    if (Modo == u'E') {
        const QString column = ValoresOriginais.value(QStringLiteral("nome_campo"));
        // Unlike the MySQL title, the column name is shown unquoted.
        PageControl1->setTabText(tab, textOf(u"dcamp_26") + u' ' + column);
        loadFirebirdColumn(columns);
    } else {
        QStringList items;
        // Items are numbered from 0, as in 0-ID and 1-NAME. The last one is chosen, and an empty
        // table chooses the start.
        for (qsizetype i = 0; i < columns.size(); ++i)
            items << QString::number(i) + u'-' + columns.at(i);
        setItems(cbFbPosicao, items);
        cbFbPosicao->setCurrentIndex(cbFbPosicao->count() - 1);
        (cbFbPosicao->count() > 0 ? rbFbDepois : rbFbInicio)->setChecked(true);
        // A new column starts as INTEGER, and cbFbTipoChange is run so the controls follow that
        // type.
        showOrAdd(cbFbTipo, QStringLiteral("INTEGER"));
        cbFbTipoChange();
    }
    // The MySQL tab is removed and the Firebird tab made current, with signals blocked so no
    // page-change handler runs.
    removeDefinitionTab(TabSheet1);
    const QSignalBlocker quiet(PageControl1);
    PageControl1->setCurrentWidget(TabSheet4);
}

void TfInserirEditarCampo::loadFirebirdLists()
{
    setItems(cbFbTipo, firebirdColumnTypes());
    m_charCollations.clear();
    // Starts with an empty entry so that no character set need be chosen.
    QStringList charsets { QString() };
    for (const Row &row : queryWaiting(
             QStringLiteral(
                 "SELECT c.RDB$CHARACTER_SET_NAME, o.RDB$COLLATION_NAME FROM RDB$COLLATIONS o "
                 "JOIN RDB$CHARACTER_SETS c ON c.RDB$CHARACTER_SET_ID = o.RDB$CHARACTER_SET_ID "
                 "ORDER BY c.RDB$CHARACTER_SET_NAME, o.RDB$COLLATION_ID"))
                              .rows) {
        const QString charset = row.value(0).toString().trimmed();
        m_charCollations.append({ charset, row.value(1).toString().trimmed() });
        // A character set is added only when it differs from the previous one. This relies on the
        // query ordering by character set name, so each set's rows come together.
        if (charsets.last() != charset)
            charsets << charset;
    }
    setItems(cbFbTabCaracteres, charsets);
    // Domains are the user-defined entries of RDB$FIELDS, leaving out system rows and names
    // starting with RDB$.
    setItems(cbFbDominios,
        firstColumn(queryWaiting(
            QStringLiteral("SELECT RDB$FIELD_NAME FROM RDB$FIELDS "
                           "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                           "AND RDB$FIELD_NAME NOT STARTING WITH 'RDB$' ORDER BY 1"))));
    const QStringList generators = firstColumn(
        queryWaiting(QStringLiteral("SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS "
                                    "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1")));
    // Both auto-increment pages offer the same generator list.
    setItems(ComboBox1, generators);
    setItems(ComboBox2, generators);
}

void TfInserirEditarCampo::loadFirebirdColumn(const QStringList &columns)
{
    const QString column = ValoresOriginais.value(QStringLiteral("nome_campo"));
    edFbNome->setText(column);

    // The others, numbered in the order they keep while this one moves.
    const qsizetype at = columns.indexOf(column);
    // Worked case: with columns ID, NAME, EMAIL and EMAIL being edited, at is 2. The items are
    // 0-ID and 1-NAME, and index 1 selects after NAME. An at of 0, or a column not found, chooses
    // the start with all others listed.
    QStringList others = columns;
    if (at >= 0)
        others.removeAt(at);
    QStringList items;
    for (qsizetype i = 0; i < others.size(); ++i)
        items << QString::number(i) + u'-' + others.at(i);
    setItems(cbFbPosicao, items);
    if (at <= 0) {
        rbFbInicio->setChecked(true);
    } else {
        cbFbPosicao->setCurrentIndex(int(at - 1));
        rbFbDepois->setChecked(true);
    }

    // Returns one row of the column's definition, joined with its source field, character set and
    // collation. Through COALESCE the column's own collation id wins over the field's.
    const ResultSet loaded = queryWaiting(
        QStringLiteral(
            "SELECT r.RDB$FIELD_SOURCE, f.RDB$FIELD_TYPE, f.RDB$FIELD_SUB_TYPE, "
            "f.RDB$CHARACTER_LENGTH, f.RDB$FIELD_PRECISION, f.RDB$FIELD_SCALE, "
            "f.RDB$SEGMENT_LENGTH, f.RDB$COMPUTED_SOURCE, r.RDB$DEFAULT_SOURCE, r.RDB$NULL_FLAG, "
            "r.RDB$DESCRIPTION, c.RDB$CHARACTER_SET_NAME, o.RDB$COLLATION_NAME "
            "FROM RDB$RELATION_FIELDS r "
            "JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = r.RDB$FIELD_SOURCE "
            "LEFT JOIN RDB$CHARACTER_SETS c ON c.RDB$CHARACTER_SET_ID = f.RDB$CHARACTER_SET_ID "
            "LEFT JOIN RDB$COLLATIONS o ON o.RDB$CHARACTER_SET_ID = f.RDB$CHARACTER_SET_ID "
            "AND o.RDB$COLLATION_ID = COALESCE(r.RDB$COLLATION_ID, f.RDB$COLLATION_ID) "
            "WHERE r.RDB$RELATION_NAME = ")
        + quoteLiteral(*Conexao, NomeTabela) + QStringLiteral(" AND r.RDB$FIELD_NAME = ")
        + quoteLiteral(*Conexao, column));
    QString domain;
    QString defaultValue;
    QString comment;
    bool notNull = false;
    // No row leaves the kind, type and values as built, with not null off and empty originals
    // recorded.
    if (!loaded.rows.isEmpty()) {
        const Row &row = loaded.rows.first();
        const QString source = row.value(0).toString().trimmed();
        defaultValue = firebirdDefaultValue(row.value(8).toString());
        // RDB$NULL_FLAG 1 means not null; null or any other value reads as nullable.
        notNull = row.value(9).toInt() == 1;
        comment = row.value(10).toString();
        // A computed source decides first. Otherwise a field source not starting with RDB$ is
        // taken as a user domain, and anything else as a basic type described by its own field.
        if (!row.value(7).isNull()) {
            rbFbProcessado->setChecked(true);
            Memo1->setPlainText(withoutParentheses(row.value(7).toString()));
            Memo3->setPlainText(comment);
        } else if (!source.startsWith(QLatin1StringView("RDB$"))) {
            domain = source;
            rbFbDominio->setChecked(true);
            showOrAdd(cbFbDominios, domain);
            cbFbValorPadraoPaginaDominio->setCurrentText(defaultValue);
            edMyComentario3->setPlainText(comment);
        } else {
            // The catalogue's numeric type, subtype, length, precision, scale and segment length
            // are turned into the type name and its parts by firebirdColumnType.
            const FirebirdColumnType type = firebirdColumnType(row.value(1).toInt(),
                row.value(2).toInt(), row.value(3).toInt(), row.value(4).toInt(),
                row.value(5).toInt(), row.value(6).toInt());
            showOrAdd(cbFbTipo, type.type);
            // Run before the values: it sets which controls are enabled, and only enabled controls
            // are filled below.
            cbFbTipoChange();
            // The type's rule proposes TEXT; a loaded blob shows its own subtype.
            if (type.type == u"BLOB") {
                {
                    const QSignalBlocker quiet(cbFbSubTipo);
                    cbFbSubTipo->setCurrentIndex(cbFbSubTipo->findText(type.subtype));
                }
                // Called directly because the subtype was set with signals blocked.
                cbFbSubTipoChange();
            }
            if (edFbTamanho->isEnabled())
                edFbTamanho->setText(type.size);
            if (edFbDecimal->isEnabled())
                edFbDecimal->setText(type.decimals);
            if (cbFbTabCaracteres->isEnabled())
                showOrAdd(cbFbTabCaracteres, row.value(11).toString().trimmed());
            if (cbFbColacao->isEnabled())
                showOrAdd(cbFbColacao, row.value(12).toString().trimmed());
            cbFbValorPadrao->setCurrentText(defaultValue);
            edFbComentario->setPlainText(comment);
        }
    }
    // Not null is applied for every kind, after the kind buttons are set.
    cbFBAceitaNulo->setChecked(notNull);

    // The originals are taken from the form as loaded, so the position statement describes the
    // column's current place.
    const FirebirdColumnForm form = firebirdForm();
    ValoresOriginais.insert(QStringLiteral("posicao"),
        firebirdPositionStatement(NomeTabela, column, form.first, form.after));
    ValoresOriginais.insert(QStringLiteral("field_description"), comment);
    ValoresOriginais.insert(QStringLiteral("field_not_null_constraint"),
        notNull ? QStringLiteral("1") : QStringLiteral("0"));
    // An empty domain name records a column that is not of a domain.
    ValoresOriginais.insert(QStringLiteral("dominio_name"), domain);
    ValoresOriginais.insert(QStringLiteral("field_default_value"), defaultValue);
}
