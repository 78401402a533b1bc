// The main window's language menu and the switch to another language.
#include "uPrincipal.h"

#include "MainWindowTexts.h"

#include "core/LanguageTexts.h"
#include "core/uDados.h"
#include "data/TAbaDados.h"

#include "platform/FormatSettings.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/LongStep.h"

#include <QAction>
#include <QCoreApplication>
#include <QLayout>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

QAction *TfrmInicial::addLanguageItem(
    const char *objectName, const QString &caption, void (TfrmInicial::*handler)())
{
    QAction *item = MenuItem20->addAction(caption);
    item->setObjectName(QString::fromLatin1(objectName));
    item->setCheckable(true);
    // The check follows the language in force, not the click: the handler sets it.
    connect(item, &QAction::triggered, this, handler);
    return item;
}

void TfrmInicial::showLanguageCheck()
{
    for (QAction *item : MenuItem20->actions())
        item->setChecked(item == m_checkedLanguage);
}

void TfrmInicial::switchLanguage(QAction *item)
{
    if (Conexao && Conexao->isOpen()) {
        if (!Dialogs::confirm(u"desc_para_alt_idioma")) {
            showLanguageCheck();
            return;
        }
        btConDesc->click();
    }

    const Language *language = languageByMenuItem(item->objectName());
    bool loaded = false;
    try {
        if (language && loadLanguage(*language)) {
            TraduzInterface(this);
            AbaDados->btIrParaPagina->setFixedWidth(32);
            m_checkedLanguage = item;
            loaded = true;
        }
    } catch (const std::exception &) {
        loaded = false;
    }
    showLanguageCheck();
    if (!loaded)
        Dialogs::messageBox(u"nao_possivel_carregar_idioma", u"atencao", QMessageBox::Warning);

    // During start-up the saved language is only put in force, not saved again.
    if (Tag == 0 || !language)
        return;
    if (!dm->GravaConfig(QStringLiteral("idioma_atual"), QString::fromLatin1(language->savedName)))
        Dialogs::messageBox(u"nao_possivel_salvar_conf_idioma", u"atencao", QMessageBox::Warning);
    if (Dialogs::confirm(u"msg_at_conf_reg_idioma_at"))
        takeLanguageRegionalFormats();
}

void TfrmInicial::takeLanguageRegionalFormats()
{
    bool taken = true;
    for (const FormatSettings::RegionalKey &key : FormatSettings::regionalKeys()) {
        const QString settingsKey = QString::fromLatin1(key.settingsKey);
        const QString value = textOf(QLatin1StringView(key.languageKey));
        // A currency format or decimals that is not a number would stop every later start
        // from applying the formats: it is not written, the stored value stays.
        const bool numeric = settingsKey == u"formato_moeda" || settingsKey == u"casas_decimais";
        if (numeric && !FormatSettings::byteFromSetting(value)) {
            taken = false;
            break;
        }
        if (!dm->GravaConfig(settingsKey, value)) {
            taken = false;
            break;
        }
    }
    if (!taken || !dm->applyRegionalFormats(Tdm::BadNumber::Fail))
        Dialogs::messageBox(u"nao_possivel_rest_conf_reg_idioma", u"atencao", QMessageBox::Warning);
}

void TfrmInicial::mPortuguesClick()
{
    switchLanguage(mPortugues);
}
void TfrmInicial::mInglesClick()
{
    switchLanguage(mIngles);
}
void TfrmInicial::mEspanholClick()
{
    switchLanguage(mEspanhol);
}
void TfrmInicial::mAlemaoClick()
{
    switchLanguage(mAlemao);
}
void TfrmInicial::mRussoClick()
{
    switchLanguage(mRusso);
}
void TfrmInicial::mFrancesClick()
{
    switchLanguage(mFrances);
}
void TfrmInicial::mItalianoClick()
{
    switchLanguage(mItaliano);
}
void TfrmInicial::mJaponesClick()
{
    switchLanguage(mJapones);
}
void TfrmInicial::mChinesClick()
{
    switchLanguage(mChines);
}

void TraduzInterface(TfrmInicial *window)
{
    applyMonthAndDayNames(formatSettings());
    applyMainWindowTexts(window);
    repaintNow();
    window->fitSidePanel();
    // The reduced tool bar takes its new captions as hints; the large buttons re-size to
    // their captions through the layout.
    if (window->MenuItem34->isChecked())
        window->MenuItem34->trigger();
    window->ToolBar2->updateGeometry();
    if (QLayout *layout = window->ToolBar2->layout())
        layout->activate();
    repaintNow();
}
