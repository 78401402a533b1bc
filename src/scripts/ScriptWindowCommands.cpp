/*
 * Builds the script window's command table once and hands out a reference to it, so that the
 * window can create its tool bar buttons, main menu items and editor pop-up items from it. Each
 * row names those widgets through member pointers and object names, gives the text keys and
 * shortcut, and holds one handler that all of them run. Icons are not made up front: each row
 * holds a function that gets the style at the time the window asks for the icon. That function
 * returns a standard style icon, a small picture with letters drawn on it, or a picture from
 * Icons.
 */
#include "ScriptWindowCommands.h"

#include "core/Icons.h"
#include "scripts/uScriptsFormMain.h"

#include <QColor>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

namespace {

// A small lettered picture for the commands the style has no picture for.
QIcon letterIcon(const QString &letters, const QColor &colour)
{
    // The picture is 16 by 16 pixels. It is filled with transparent before any painting, so that
    // only the letters show and the area around them stays see-through on any button background.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = painter.font();
    // A label of two or more characters gets the 9-pixel font and a single character gets the
    // 12-pixel one. So "All", "[ ]" and "AB" are drawn smaller than "X" or "P". The arrows and the
    // pilcrow are each one character in a QString, so they also get 12 pixels.
    font.setPixelSize(letters.size() > 1 ? 9 : 12);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(colour);
    // The text is centred in the whole pixmap rectangle, so a label that is too wide for it is
    // clipped on both sides equally.
    painter.drawText(pixmap.rect(), Qt::AlignCenter, letters);
    return QIcon(pixmap);
}

// Keeps the style as a parameter so the icon comes from whatever style the window passes in when
// it builds its buttons, not from a style fixed at table time.
QIcon standard(const QStyle &style, QStyle::StandardPixmap pixmap)
{
    return style.standardIcon(pixmap);
}

} // namespace

const QList<Command> &scriptWindowCommands()
{
    using T = TfScriptSQL;
    // Makes an icon factory that ignores the style. It captures a pointer to a string literal,
    // which lives for the whole program, so the stored lambda stays valid in the static table. The
    // text is read as UTF-8, which the arrow and pilcrow labels need.
    const auto letters = [](const char *text, QColor colour) {
        return
            [text, colour](const QStyle &) { return letterIcon(QString::fromUtf8(text), colour); };
    };
    // Makes an icon factory that keeps only the StandardPixmap value. The style is supplied each
    // time the icon is made.
    const auto std = [](QStyle::StandardPixmap pixmap) {
        return [pixmap](const QStyle &style) { return standard(style, pixmap); };
    };
    // Makes an icon factory for one of the program's own pictures. It ignores the style argument.
    const auto picture = [](Icons::Picture picture) {
        return [picture](const QStyle &) { return Icons::icon(picture); };
    };
    // This is a function-local static, so it is built on the first call only, with C++
    // guaranteeing one initialisation even across threads. Each later call returns the same rows.
    // The fields follow Command's order: button, name, hint key, then menu item, name, key,
    // shortcut and parent menu, then pop-up item, name and key, then handler, icon and the
    // optional separator flag. A null button or pop-up item, as in the MenuItem8 and MenuItem9
    // rows, means the command has no widget of that kind. The btedPainelInferior row has no main
    // menu item or parent menu. An empty icon, {}, leaves the row without a picture. A trailing
    // true, as on btedVisualizarImprimir, marks the start of a new group.
    static const QList<Command> table = {
        { &T::btedNovo, "btedNovo", "btools_novo_arq", &T::MenuItem3, "MenuItem3",
            "btools_novo_arq2", QKeySequence(Qt::CTRL | Qt::Key_N), &T::MenuItem1, &T::MenuItem44,
            "MenuItem44", "btools_novo_arq2", [](T &w) { w.btedNovoClick(); },
            std(QStyle::SP_FileIcon) },
        { &T::btedAbrir, "btedAbrir", "btools_abrir", &T::MenuItem4, "MenuItem4", "btools_abrir2",
            QKeySequence(Qt::CTRL | Qt::Key_O), &T::MenuItem1, &T::miAtualizar, "miAtualizar",
            "btools_abrir2", [](T &w) { w.btedAbrirClick(); }, std(QStyle::SP_DialogOpenButton) },
        { &T::btedSalvar, "btedSalvar", "btools_salvar_script", &T::MenuItem5, "MenuItem5",
            "btools_salvar_script2", QKeySequence(Qt::CTRL | Qt::Key_S), &T::MenuItem1,
            &T::miExecutarScript, "miExecutarScript", "btools_salvar_script2",
            [](T &w) { w.btedSalvarClick(); }, std(QStyle::SP_DialogSaveButton) },
        { &T::btedSalvarComo, "btedSalvarComo", "btools_salvarcomo", &T::MenuItem6, "MenuItem6",
            "btools_salvarcomo", QKeySequence(), &T::MenuItem1, &T::miExecutar, "miExecutar",
            "btools_salvarcomo", [](T &w) { w.btedSalvarComoClick(); },
            letters("..", QColor(0, 90, 160)) },
        { &T::btedSalvarTudo, "btedSalvarTudo", "btools_salvartudo", &T::MenuItem7, "MenuItem7",
            "btools_salvartudo2", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), &T::MenuItem1,
            &T::MenuItem47, "MenuItem47", "btools_salvartudo2",
            [](T &w) { w.btedSalvarTudoClick(); }, letters("All", QColor(0, 90, 160)) },
        { nullptr, nullptr, nullptr, &T::MenuItem8, "MenuItem8", "btools_exp_html", QKeySequence(),
            &T::MenuItem1, nullptr, nullptr, nullptr, [](T &w) { w.MenuItem8Click(); }, {} },
        { nullptr, nullptr, nullptr, &T::MenuItem9, "MenuItem9", "dedit_9",
            QKeySequence(Qt::CTRL | Qt::Key_F4), &T::MenuItem1, nullptr, nullptr, nullptr,
            [](T &w) { w.mFecharClick(); }, {} },
        { &T::btedVisualizarImprimir, "btedVisualizarImprimir", "btools_verimp", &T::MenuItem11,
            "MenuItem11", "btools_verimp", QKeySequence(), &T::MenuItem1, &T::MenuItem50,
            "MenuItem50", "btools_verimp", [](T &w) { w.btedVisualizarImprimirClick(); },
            std(QStyle::SP_FileDialogContentsView), true },
        { &T::btedImprimir, "btedImprimir", "btools_imprimir", &T::MenuItem28, "MenuItem28",
            "btools_imprimir2", QKeySequence(Qt::CTRL | Qt::Key_P), &T::MenuItem1, &T::MenuItem45,
            "MenuItem45", "btools_imprimir2", [](T &w) { w.btedImprimirClick(); },
            letters("P", QColor(60, 60, 60)) },
        { &T::btedSair, "btedSair", "sair", &T::MenuItem30, "MenuItem30", "sair", QKeySequence(),
            &T::MenuItem1, nullptr, nullptr, nullptr, [](T &w) { w.btedSairClick(); },
            std(QStyle::SP_DialogCloseButton), true },
        { &T::btedExecutarConsulta, "btedExecutarConsulta", "btools_exec_script", &T::MenuItem63,
            "MenuItem63", "btools_exec_script2", QKeySequence(Qt::Key_F5), &T::MenuItem62,
            &T::MenuItem78, "MenuItem78", "btools_exec_script2",
            [](T &w) { w.btedExecutarConsultaClick(); },
            [](const QStyle &) { return Icons::runIcon(Icons::Run::Query); }, true },
        { &T::btedExecutarScript, "btedExecutarScript", "btools_run_query", &T::MenuItem64,
            "MenuItem64", "btools_run_query2", QKeySequence(Qt::Key_F9), &T::MenuItem62,
            &T::MenuItem77, "MenuItem77", "btools_run_query2",
            [](T &w) { w.btedExecutarScriptClick(); },
            [](const QStyle &) { return Icons::runIcon(Icons::Run::Script); } },
        { &T::btedPainelInferior, "btedPainelInferior", "btools_painel_inf", nullptr, nullptr,
            nullptr, QKeySequence(), nullptr, &T::MenuItem56, "MenuItem56", "btools_painel_inf",
            [](T &w) { w.btedPainelInferiorClick(); }, std(QStyle::SP_TitleBarShadeButton) },
        { &T::btedDesfazer, "btedDesfazer", "btools_desfazer", &T::MenuItem12, "MenuItem12",
            "btools_desfazer2", QKeySequence(Qt::CTRL | Qt::Key_Z), &T::MenuItem2, &T::mDesfazer,
            "mDesfazer", "btools_desfazer2", [](T &w) { w.undoCommand(); },
            picture(Icons::Picture::Undo), true },
        { &T::btedRefaser, "btedRefaser", "btools_refazer", &T::MenuItem13, "MenuItem13",
            "btools_refazer2", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), &T::MenuItem2,
            &T::mRefazer, "mRefazer", "btools_refazer2", [](T &w) { w.redoCommand(); },
            picture(Icons::Picture::Redo) },
        { &T::btedRecortar, "btedRecortar", "btools_recortar", &T::MenuItem15, "MenuItem15",
            "btools_recortar2", QKeySequence(Qt::CTRL | Qt::Key_X), &T::MenuItem2, &T::mRecortar,
            "mRecortar", "btools_recortar2", [](T &w) { w.cutCommand(); },
            letters("X", QColor(170, 30, 30)), true },
        { &T::btedCopiar, "btedCopiar", "btools_copiar", &T::MenuItem16, "MenuItem16",
            "btools_copiar2", QKeySequence(Qt::CTRL | Qt::Key_C), &T::MenuItem2, &T::mCopiar,
            "mCopiar", "btools_copiar2", [](T &w) { w.copyCommand(); },
            letters("C", QColor(30, 90, 170)) },
        { &T::btedColar, "btedColar", "btools_colar", &T::MenuItem17, "MenuItem17", "btools_colar2",
            QKeySequence(Qt::CTRL | Qt::Key_V), &T::MenuItem2, &T::mColar, "mColar",
            "btools_colar2", [](T &w) { w.pasteCommand(); }, letters("V", QColor(30, 130, 60)) },
        { &T::btedApagarScript, "btedApagarScript", "btools_excluir", &T::MenuItem18, "MenuItem18",
            "btools_excluir", QKeySequence(Qt::CTRL | Qt::Key_Delete), &T::MenuItem2,
            &T::MenuItem31, "MenuItem31", "btools_excluir", [](T &w) { w.deleteAllCommand(); },
            std(QStyle::SP_TrashIcon) },
        { &T::btedAvancarBloco, "btedAvancarBloco", "btools_avancar", &T::MenuItem20, "MenuItem20",
            "btools_avancar2", QKeySequence(Qt::Key_Tab), &T::MenuItem2, &T::MenuItem33,
            "MenuItem33", "btools_avancar2", [](T &w) { w.btedAvancarBlocoClick(); },
            letters("→", QColor(60, 60, 60)), true },
        { &T::btedRecuarBloco, "btedRecuarBloco", "btools_recuar", &T::MenuItem43, "MenuItem43",
            "btools_recuar2", QKeySequence(Qt::SHIFT | Qt::Key_Tab), &T::MenuItem2, &T::MenuItem34,
            "MenuItem34", "btools_recuar2", [](T &w) { w.btedRecuarBlocoClick(); },
            letters("←", QColor(60, 60, 60)) },
        { &T::btedQuebraLinhas, "btedQuebraLinhas", "btools_quebra", &T::MenuItem46, "MenuItem46",
            "btools_quebra", QKeySequence(), &T::MenuItem2, &T::MenuItem55, "MenuItem55",
            "btools_quebra", [](T &w) { w.btedQuebraLinhasClick(); },
            letters("¶", QColor(60, 60, 60)) },
        { &T::btedFonteMaiuscula, "btedFonteMaiuscula", "btools_maiusculas", &T::MenuItem48,
            "MenuItem48", "btools_maiusculas", QKeySequence(), &T::MenuItem2, &T::MenuItem35,
            "MenuItem35", "btools_maiusculas", [](T &w) { w.upperCaseCommand(); },
            letters("AB", QColor(60, 60, 60)), true },
        { &T::btedFonteMinuscula, "btedFonteMinuscula", "btools_minusculas", &T::MenuItem49,
            "MenuItem49", "btools_minusculas", QKeySequence(), &T::MenuItem2, &T::MenuItem36,
            "MenuItem36", "btools_minusculas", [](T &w) { w.lowerCaseCommand(); },
            letters("ab", QColor(60, 60, 60)) },
        { &T::btedFonteAlterna, "btedFonteAlterna", "btools_alternacaixa", &T::MenuItem52,
            "MenuItem52", "btools_alternacaixa", QKeySequence(), &T::MenuItem2, &T::MenuItem37,
            "MenuItem37", "btools_alternacaixa", [](T &w) { w.toggleCaseCommand(); },
            letters("Aa", QColor(60, 60, 60)) },
        { &T::btedLocalizar, "btedLocalizar", "btools_localizar", &T::MenuItem22, "MenuItem22",
            "btools_localizar2", QKeySequence(Qt::CTRL | Qt::Key_F), &T::MenuItem21, &T::MenuItem39,
            "MenuItem39", "btools_localizar2", [](T &w) { w.btedLocalizarClick(); },
            std(QStyle::SP_FileDialogDetailedView), true },
        { &T::btedSubstituir, "btedSubstituir", "btools_substituir", &T::MenuItem23, "MenuItem23",
            "btools_substituir2", QKeySequence(Qt::CTRL | Qt::Key_R), &T::MenuItem21,
            &T::MenuItem40, "MenuItem40", "btools_substituir2",
            [](T &w) { w.btedSubstituirClick(); }, letters("R", QColor(60, 60, 60)) },
        { &T::btedComentar, "btedComentar", "btools_comentar", &T::MenuItem54, "MenuItem54",
            "btools_comentar2", QKeySequence(Qt::CTRL | Qt::Key_D), &T::MenuItem2, &T::MenuItem41,
            "MenuItem41", "btools_comentar2", [](T &w) { w.UpdateCommentSelection(false, true); },
            letters("--", QColor(0, 128, 0)) },
        { &T::btedSelecionarTudo, "btedSelecionarTudo", "btools_selecionar", &T::MenuItem58,
            "MenuItem58", "btools_selecionar2", QKeySequence(Qt::CTRL | Qt::Key_A), &T::MenuItem2,
            &T::MenuItem42, "MenuItem42", "btools_selecionar2", [](T &w) { w.selectAllCommand(); },
            letters("[ ]", QColor(60, 60, 60)) },
    };
    // The reference points at the static table, so it stays valid for the rest of the program. The
    // rows cannot be changed through it.
    return table;
}
