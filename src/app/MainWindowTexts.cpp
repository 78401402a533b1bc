/*
 * Puts the main window's texts into the current language: a static table maps each object name to
 * a text key and to the property that text goes into. mainWindowTextValue turns a row into its
 * text, either looked up by key through textOf or taken from the row's fixed text, and
 * applyTextProperty writes that text into one component according to the property kind.
 * applyMainWindowTexts walks the window once, gathers the objects the table names, then applies
 * every row in table order. applyMonthAndDayNames fills the month and day names of a
 * FormatSettings from comma-separated language texts in the same way.
 */
#include "MainWindowTexts.h"

#include "core/LanguageTexts.h"

#include "platform/FormatSettings.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DataGrid.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QStackedWidget>
#include <QTabWidget>
#include <QWidget>

namespace {

// Short alias for the many tool-tip rows of the table below, so each row stays on one line.
constexpr auto Hint = TextProperty::Hint;

// Grouped by the area of the window they belong to.
constexpr MainWindowText texts[] = {
    // Main tool bar.
    { "btConDesc", "gerenciar" },
    { "btConDesc", "gerenciar_hint", Hint },
    { "btScript", "scriptssql" },
    { "btNbanco", "novo_banco" },
    { "btNtabela", "nova_tabela" },
    { "btNvisao", "nova_visao" },
    { "btNrotina", "nova_rotina" },
    { "btNgatilho", "novo_gatilho" },
    { "btNevento", "novo_evento" },
    { "btNusuario", "novo_usuario" },

    // Main menu.
    { "MenuItem1", "arquivo" },
    { "MenuItem17", "lg_conexao" },
    { "MenuItem259", "abr_gerenc" },
    { "MenuItem258", "criar_novo" },
    { "MenuItem261", "novo_banco" },
    { "MenuItem262", "nova_tabela" },
    { "MenuItem263", "nova_visao" },
    { "MenuItem264", "nova_rotina" },
    { "MenuItem265", "novo_gatilho" },
    { "MenuItem266", "novo_evento" },
    { "MenuItem267", "novo_usuario" },
    { "MenuItem86", "exc_bancos" },
    { "MenuItem256", "reconectar" },
    { "MenuItem257", "desconectar" },
    { "MenuItem27", "sair" },
    { "MenuItem26", "exibir" },
    { "MenuItem32", "exec_admin" },
    { "MenuItem35", "barra_fer_normal" },
    { "MenuItem34", "barra_fer_reduzida" },
    { "MenuItem36", "exibir_painel_lateral" },
    { "MenuItem3", "ferramentas" },
    { "MenuItem16", "ed_cons_scripts" },
    { "MenuItem254", "visual_qb" },
    { "MenuItem255", "exporta_db" },
    { "MenuItem253", "monitor" },
    { "MenuItem81", "panotacoes" },
    { "MenuItem19", "opcoes" },
    { "MenuItem20", "linguagem" },
    { "mPortugues", "pt_br" },
    { "mIngles", "ingles" },
    { "mEspanhol", "espanhol" },
    { "mAlemao", "alemao" },
    { "mChines", "chines" },
    { "mFrances", "frances" },
    { "mItaliano", "italiano" },
    { "mJapones", "japones" },
    { "mRusso", "russo" },
    { "MenuItem4", "ajuda" },
    { "MenuItem8", "manual" },
    { "MenuItem11", "web_site" },
    { "MenuItem12", "forum" },
    { "MenuItem82", "ver_nova_versao" },
    { "MenuItem14", "sobre" },

    // Side panel and status line.
    { "TabSheet3", "servidor" },
    { "btAtualizaBancos", "refrescar" },
    { "btExcluirBancos", "excluir_bancos" },
    { "btAtualizaEsquemas", "refrescar" },
    { "btExcluirEsquemas", "excluir_esquemas" },
    { "TabSheet7", "conexoes" },
    { "ComboBox1", "todos", TextProperty::FirstItem },
    { "GridConexoes", "gcon_nome", TextProperty::ColumnTitle, "nome" },
    { "GridConexoes", "gcon_banco", TextProperty::ColumnTitle, "banco" },
    { "GridConexoes", "gcon_tipo", TextProperty::ColumnTitle, "tipo" },
    { "GridConexoes", nullptr, TextProperty::ColumnTitle, "host", "Host" },
    { "GridConexoes", nullptr, TextProperty::ColumnTitle, "charset", "CharSet" },
    { "lbStatusInicial", "status_con" },

    // Start page.
    { "AbaInicio", "inicial" },
    { "SpeedButton4", "web_site" },
    { "SpeedButton42", "forum" },
    { "SpeedButton43", "manual" },
    { "Label9", "info_bd" },
    { "Label10", "info_con" },
    { "Label11", "info_recursos" },
    { "Label12", "info_rec_titulo1" },
    { "Label13", "info_rec_texto1" },
    { "Label14", "info_rec_titulo2" },
    { "Label15", "info_rec_texto2" },
    { "Label16", "info_rec_titulo3" },
    { "Label17", "info_rec_texto3" },

    // Object pages: tab, refresh, edit, drop, show/hide, menu button, filter label.
    { "AbaTabelas", "tabelas" },
    { "btAtualizaTabelas", "refrescar" },
    { "btEditarOpcoesTabela", "editar_opcoes" },
    { "btExcluirTabela", "excluir_tabelas" },
    { "btVerOcultProp", "vo_propriedades" },
    { "btMenuTabelas", "menu" },
    { "Label21", "filtrar" },
    { "AbaVisoes", "visoes" },
    { "btAtualizaVisoes", "refrescar" },
    { "ToolButton29", "editar_visao" },
    { "ToolButton32", "excluir_visao" },
    { "btVerOcultPropVisoes", "vo_propriedades" },
    { "btMenuVisoes", "menu" },
    { "Label20", "filtrar" },
    { "AbaRotinas", "rotinas" },
    { "btAtualizaRotinas", "refrescar" },
    { "ToolButton24", "editar_rotina" },
    { "ToolButton25", "excluir_rotinas" },
    { "btVerOcultRotinaDDL", "vo_ddl" },
    { "btMenuRotinas", "menu" },
    { "Label19", "filtrar" },
    { "AbaGatilhos", "gatilhos" },
    { "btAtualizarGatilhos", "refrescar" },
    { "ToolButton33", "editar_gatilho" },
    { "ToolButton35", "excluir_gatilhos" },
    { "btVerOcultGatilhoDDL", "vo_ddl" },
    { "btMenuGatilhos", "menu" },
    { "Label22", "filtrar" },
    { "AbaEventos", "eventos" },
    { "btAtualizarEventos", "refrescar" },
    { "ToolButton38", "editar_evento" },
    { "ToolButton39", "excluir_eventos" },
    { "btVerOcultEventoDDL", "vo_ddl" },
    { "btMenuEventos", "menu" },
    { "Label23", "filtrar" },
    { "AbaUsuarios", "usuarios" },
    { "btAtualizarUsuarios", "refrescar" },
    { "ToolButton42", "editar_usuario" },
    { "ToolButton43", "excluir_usuarios" },
    { "btMenuUsuarios", "menu" },
    { "Label24", "filtrar" },

    // Structure pages of the table and view pages.
    { "TabSheet4", "campos" },
    { "btAtualizarCampos", "refrescar" },
    { "btNovoCampo", "novo_campo" },
    { "btEditarCampo", "editar_campo" },
    { "btExcluirCampos", "excluir_campos" },
    { "TabSheet5", "chaves" },
    { "btAtualizarChaves", "refrescar" },
    { "ToolButton2", "nova_chave" },
    { "ToolButton3", "editar_chave" },
    { "ToolButton4", "excluir_chaves" },
    { "TabSheet6", "relacionamentos" },
    { "ToolButton1", "refrescar" },
    { "ToolButton5", "novo_relac" },
    { "ToolButton6", "editar_relac" },
    { "ToolButton7", "excluir_relac" },
    { "TabSheet8", nullptr, TextProperty::Caption, nullptr, "DDL" },
    { "TabSheet1", "campos" },

    // Definition tool bars and their pop-up menus: save, select all, copy.
    { "ToolButton8", "salvar_sql" },
    { "ToolButton9", "selecionar_tudo" },
    { "ToolButton10", "copiar" },
    { "MenuItem55", "salvar_sql" },
    { "MenuItem71", "selecionar_tudo" },
    { "MenuItem72", "copiar" },
    { "ToolButton11", "salvar_sql" },
    { "ToolButton12", "selecionar_tudo" },
    { "ToolButton13", "copiar" },
    { "MenuItem73", "salvar_sql" },
    { "MenuItem100", "selecionar_tudo" },
    { "MenuItem101", "copiar" },
    { "ToolButton14", "salvar_sql" },
    { "ToolButton15", "selecionar_tudo" },
    { "ToolButton16", "copiar" },
    { "MenuItem7", "salvar_sql" },
    { "MenuItem22", "selecionar_tudo" },
    { "MenuItem23", "copiar" },
    { "ToolButton17", "salvar_sql" },
    { "ToolButton18", "selecionar_tudo" },
    { "ToolButton19", "copiar" },
    { "MenuItem102", "salvar_sql" },
    { "MenuItem104", "selecionar_tudo" },
    { "MenuItem105", "copiar" },
    { "ToolButton20", "salvar_sql" },
    { "ToolButton21", "selecionar_tudo" },
    { "ToolButton22", "copiar" },
    { "MenuItem106", "salvar_sql" },
    { "MenuItem118", "selecionar_tudo" },
    { "MenuItem119", "copiar" },

    // Data page.
    { "AbaDados", "dados" },
    { "Label1", "tabelas_visoes" },
    { "Label3", "filtrar" },
    { "btExportarDados", "exportar", Hint },
    { "btImprimirDados", "imprimir", Hint },
    { "btAplicaFiltro", "aplicar_filtro", Hint },
    { "btRemoveFiltro", "remover_filtro", Hint },
    { "btAtualizaGridDados", "refrescar", Hint },
    { "btNovoGridDados", "inserir", Hint },
    { "btEditarGridDados", "editar", Hint },
    { "btSalvarGridDados", "salvar", Hint },
    { "btCancelarGridDados", "cancelar", Hint },
    { "btExcluirGridDados", "excluir", Hint },
    { "btCommitGridDados", "gravar_trans", Hint },
    { "btRollbackGridDados", "anular_trans", Hint },
    { "btCampoImagem", "vo_campo_blob", Hint },
    { "btCampoMemo", "vo_campo_memo", Hint },
    { "btOrdemAsc", "ordem_asc", Hint },
    { "btOrdemDesc", "ordem_desc", Hint },
    { "btCorAternaLinha", "cor_alt_grid", Hint },
    { "btFechaConsulta", "fechar_consulta" },
    { "navegaGridDados", "bd_navegador", TextProperty::HintList },
    { "LabelLT", "total_de_reg" },
    { "cbLimitarRegistros", "Limitar" },
    { "Label4", "reg_por_pg" },
    { "btIrParaPagina", "ir" },
    { "btPaginaPrimeira", "pagina_primeira", Hint },
    { "btPaginaAnterior", "pagina_anterior", Hint },
    { "btPaginaProxima", "pagina_proxima", Hint },
    { "btPaginaUltima", "pagina_ultima", Hint },

    // Pop-up menus of the lists.
    { "MenuItem89", "conectar" },
    { "MenuItem205", "at_conexoes" },
    { "MenuItem234", "exc_conexao" },
    { "MenuItem175", "reconectar" },
    { "MenuItem203", "desconectar" },
    { "MenuItem204", "abr_gerenc" },
    { "MenuItem236", "criar_nbanco" },

    { "MenuItem214", "conectar" },
    { "MenuItem216", "at_bancos" },
    { "MenuItem229", "exc_bancos" },
    { "MenuItem217", "reconectar" },
    { "MenuItem218", "desconectar" },
    { "MenuItem219", "abr_gerenc" },
    { "MenuItem221", "criar_novo" },
    { "MenuItem222", "novo_banco" },
    { "MenuItem223", "nova_tabela" },
    { "MenuItem224", "nova_visao" },
    { "MenuItem225", "nova_rotina" },
    { "MenuItem226", "novo_gatilho" },
    { "MenuItem227", "novo_evento" },
    { "MenuItem228", "novo_usuario" },
    { "MenuItem233", "manutencoes" },
    { "MenuItem231", "exporta_db" },

    { "MenuItem39", "nova_tabela" },
    { "MenuItem237", "novo_campo" },
    { "MenuItem238", "nova_chave" },
    { "MenuItem239", "novo_relac" },
    { "mTabelaNovoGatilhoMDB", "novo_gatilho" },
    { "MenuItem40", "refrescar" },
    { "MenuItem42", "vo_propriedades" },
    { "MenuItem41", "mostrar_dados" },
    { "MenuItem45", "editar_opcoes" },
    { "MenuItem43", "excluir_tabelas" },
    { "MenuItem44", "excluir_dados" },
    { "MenuItem49", "script_para_editor" },
    { "MenuItem50", "script_para_area" },
    { "MenuItem52", "exportar" },
    { "MenuItem248", "imprimir" },
    { "MenuItem200", "ajuda" },

    { "MenuItem120", "nova_visao" },
    { "MenuItem122", "refrescar" },
    { "MenuItem123", "vo_propriedades" },
    { "MenuItem124", "mostrar_dados" },
    { "MenuItem135", "editar_visao" },
    { "MenuItem126", "excluir_visao" },
    { "MenuItem127", "renomear" },
    { "MenuItem128", "edit_coment" },
    { "MenuItem130", "script_para_editor" },
    { "MenuItem138", "script_para_area" },
    { "MenuItem147", "ajuda" },

    { "MenuItem136", "nova_rotina" },
    { "MenuItem143", "refrescar" },
    { "MenuItem144", "vo_ddl" },
    { "MenuItem150", "editar_rotina" },
    { "MenuItem149", "excluir_rotinas" },
    { "MenuItem151", "renomear" },
    { "MenuItem152", "edit_coment" },
    { "MenuItem154", "script_para_editor" },
    { "MenuItem159", "script_para_area" },
    { "MenuItem202", "ajuda" },

    { "MenuItem145", "novo_gatilho" },
    { "MenuItem158", "refrescar" },
    { "MenuItem162", "vo_ddl" },
    { "MenuItem164", "editar_gatilho" },
    { "MenuItem165", "excluir_gatilhos" },
    { "MenuItem166", "renomear" },
    { "MenuItem167", "edit_coment" },
    { "MenuItem169", "script_para_editor" },
    { "MenuItem172", "script_para_area" },

    { "MenuItem176", "novo_evento" },
    { "MenuItem178", "refrescar" },
    { "MenuItem179", "vo_ddl" },
    { "MenuItem182", "editar_evento" },
    { "MenuItem183", "excluir_eventos" },
    { "MenuItem184", "renomear" },
    { "MenuItem185", "edit_coment" },
    { "MenuItem187", "script_para_editor" },
    { "MenuItem190", "script_para_area" },

    { "MenuItem181", "novo_usuario" },
    { "MenuItem194", "refrescar" },
    { "MenuItem197", "editar_usuario" },
    { "MenuItem198", "excluir_usuarios" },

    { "MenuItem213", "novo_campo" },
    { "MenuItem241", "refrescar" },
    { "MenuItem250", "editar_campo" },
    { "MenuItem251", "excluir_campos" },

    { "MenuItem252", "nova_chave" },
    { "MenuItem269", "refrescar" },
    { "MenuItem271", "editar_chave" },
    { "MenuItem272", "excluir_chaves" },

    { "MenuItem273", "novo_relac" },
    { "MenuItem275", "refrescar" },
    { "MenuItem277", "editar_relac" },
    { "MenuItem278", "excluir_relac" },

    { "MenuItem29", "copiar" },
    { "MenuItem210", "colar" },
    { "MenuItem211", "valor_null" },
    { "MenuItem207", "exportar" },
    { "MenuItem208", "imprimir" },
    { "MenuItem209", "refrescar" },
    { "MenuItem30", "inserir" },
    { "MenuItem85", "editar" },
    { "MenuItem84", "salvar" },
    { "MenuItem88", "cancelar" },
    { "MenuItem108", "excluir" },
    { "MenuItem87", "gravar_trans" },
    { "MenuItem113", "anular_trans" },
    { "MenuItem111", "vo_campo_blob" },
    { "MenuItem112", "vo_campo_memo" },
    { "MenuItem115", "ordem_asc" },
    { "MenuItem116", "ordem_desc" },
    { "MenuItem37", "ajustar_colunas_dados" },
    { "MenuItem38", "igualar_colunas_dados" },
    { "MenuItem33", "fechar_consulta" },
};

// A page inside a page control: its caption is its tab's text.
QTabWidget *pageControlOf(QWidget *page)
{
    // A QTabWidget keeps its pages inside its own QStackedWidget, so a tab page's parent is that
    // stack and the tab widget is the page's grandparent.
    QWidget *stack = page->parentWidget();
    // Any widget whose parent is not a stack, including a widget with no parent at all, is not a
    // tab page and gets no tab caption.
    if (!qobject_cast<QStackedWidget *>(stack))
        return nullptr;
    // Still null when the stack is a free-standing QStackedWidget rather than the one inside a tab
    // widget.
    return qobject_cast<QTabWidget *>(stack->parentWidget());
}

// Tries the component kinds from the most specific to the most general. QMenu, QAbstractButton and
// QLabel are all QWidgets, so they must be matched before the last case, which treats any
// remaining widget as a tab page. Returns false when nothing fits, for example a plain widget that
// does not sit in a tab widget, and the caption is then dropped without notice.
bool applyCaption(QObject *component, const QString &text)
{
    if (auto *action = qobject_cast<QAction *>(component)) {
        action->setText(text);
        return true;
    }
    if (auto *menu = qobject_cast<QMenu *>(component)) {
        menu->setTitle(text);
        return true;
    }
    if (auto *button = qobject_cast<QAbstractButton *>(component)) {
        button->setText(text);
        return true;
    }
    if (auto *label = qobject_cast<QLabel *>(component)) {
        label->setText(text);
        return true;
    }
    if (auto *page = qobject_cast<QWidget *>(component)) {
        if (QTabWidget *pages = pageControlOf(page)) {
            // The text goes onto the page's tab, found by the page's index in the tab widget; the
            // page widget itself has no caption of its own.
            pages->setTabText(pages->indexOf(page), text);
            return true;
        }
    }
    return false;
}

} // namespace

// A view over the static table in its declared order; it stays valid for the whole run of the
// program.
std::span<const MainWindowText> mainWindowTexts()
{
    return texts;
}

// A row without a key carries text that is the same in every language, such as the "Host" and
// "CharSet" column titles and the "DDL" tab; every such row in the table has a fixed text.
QString mainWindowTextValue(const MainWindowText &row)
{
    if (!row.key)
        return QString::fromLatin1(row.fixedText);
    // Every other row is looked up in the loaded language by its key, so the result changes when
    // the language does.
    return textOf(QLatin1StringView(row.key));
}

// Returns whether the text could be placed. A false result means the component's type or state
// does not suit the property kind; applyMainWindowTexts ignores the result, so such rows are
// skipped without notice.
bool applyTextProperty(
    QObject *component, TextProperty property, const QString &text, const char *field)
{
    switch (property) {
    case TextProperty::Caption:
        return applyCaption(component, text);
    // QAction is tested first because an action is not a widget: the widget branch below would
    // never match it.
    case TextProperty::Hint:
        if (auto *action = qobject_cast<QAction *>(component)) {
            action->setToolTip(text);
            return true;
        }
        if (auto *widget = qobject_cast<QWidget *>(component)) {
            widget->setToolTip(text);
            return true;
        }
        return false;
    case TextProperty::FirstItem:
        if (auto *box = qobject_cast<QComboBox *>(component); box && box->count() > 0) {
            box->setItemText(0, text);
            return true;
        }
        return false;
    // field names the dataset column whose display label is set, for example "nome". When the grid
    // has no dataset attached yet, nothing changes and false is returned, so the title shows only
    // if the dataset exists before the texts are applied.
    case TextProperty::ColumnTitle:
        if (auto *grid = qobject_cast<DataGrid *>(component); grid && grid->dataset() && field) {
            grid->dataset()->setDisplayLabel(QString::fromLatin1(field), text);
            return true;
        }
        return false;
    // The text is one comma-separated list, and its entries are paired in order with the row's
    // direct child buttons, in the order findChildren returns them. For example, 3 hints and 5
    // buttons give hints to the first 3 buttons. The result is true even when there are no buttons
    // at all.
    case TextProperty::HintList: {
        auto *row = qobject_cast<QWidget *>(component);
        if (!row)
            return false;
        // Buttons past the end of the list keep their own hints.
        const QStringList hints = commaTextList(text);
        // FindDirectChildrenOnly keeps buttons nested deeper inside the row out of the pairing, so
        // the hints do not shift onto them.
        const auto buttons
            = row->findChildren<QAbstractButton *>(QString(), Qt::FindDirectChildrenOnly);
        for (qsizetype index = 0; index < buttons.size() && index < hints.size(); ++index)
            buttons[index]->setToolTip(hints[index]);
        return true;
    }
    }
    // Reached only for a value outside the enumerators, since every named case above returns.
    return false;
}

void applyMainWindowTexts(QWidget *window)
{
    // One walk over the window's objects, each kept under its name in the order a search by
    // that name finds them: a search per row walked the whole window some 300 times, the
    // larger part of putting a language in force.
    QHash<QString, QList<QPointer<QObject>>> byName;
    // The names are put in before the walk so that the walk can keep only the objects the table
    // names, and skip the rest with a single hash lookup each.
    for (const MainWindowText &row : texts)
        byName.insert(QString::fromLatin1(row.objectName), {});
    // The search is recursive, so objects nested at any depth are found. If several objects share
    // a name, all of them are kept and each one receives every row for that name.
    for (QObject *component : window->findChildren<QObject *>()) {
        const auto named = byName.find(component->objectName());
        if (named != byName.end())
            named->append(component);
    }
    // Rows are applied in table order, and one object can take several rows. For example,
    // btConDesc gets its caption from "gerenciar" and its tool tip from "gerenciar_hint". If two
    // rows set the same property of the same object, the later row wins.
    for (const MainWindowText &row : texts) {
        // The text is worked out once per row, even when no object of that name exists in this
        // window.
        const QString text = mainWindowTextValue(row);
        for (const QPointer<QObject> &component :
            byName.value(QString::fromLatin1(row.objectName))) {
            // A QPointer turns null when its object has been destroyed since the walk, and such
            // entries are skipped rather than used.
            if (component)
                applyTextProperty(component, row.property, text, row.field);
        }
    }
}

// Each language text is a comma-separated list read by position. The FormatSettings setters
// receive positions starting at 1, so months run from 1 to 12 and days from 1 to 7.
void applyMonthAndDayNames(FormatSettings &settings)
{
    // Ties a text key to its number of names and to the FormatSettings setter that stores one name
    // by position.
    struct NameList
    {
        const char *key;
        int count;
        void (FormatSettings::*set)(int, const QString &);
    };
    const NameList lists[] = {
        { "meses_longo", 12, &FormatSettings::setLongMonthName },
        { "meses_curto", 12, &FormatSettings::setShortMonthName },
        { "dias_longo", 7, &FormatSettings::setLongDayName },
        { "dias_curto", 7, &FormatSettings::setShortDayName },
    };
    for (const NameList &list : lists) {
        const QStringList names = commaTextList(textOf(QLatin1StringView(list.key)));
        // Entry 0 of each list is never read; names[position] goes to that position. Example: a
        // month list of 13 entries sets months 1 through 12 from entries 1 through 12. A list of
        // only 8 entries stops after month 7, and the other months keep their previous names.
        for (int position = 1; position <= list.count && position < names.size(); ++position)
            (settings.*list.set)(position, names[position]);
    }
}
