#include "ScriptWindowFixture.h"

#include "core/LanguageTexts.h"
#include "core/uDados.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TextLookup.h"
#include "scripts/uScriptsFormMain.h"
#include "scripts/uScriptsSQL.h"

#include <QDir>
#include <QFile>
#include <QToolButton>

namespace {

QString languageFile(const QString &fileName)
{
    return sourceTreeFile(QStringLiteral("resources/linguagens/") + fileName);
}

} // namespace

MainWindowStandIn::MainWindowStandIn()
{
    launcher = new QToolButton(this);
    launcher->setObjectName(QStringLiteral("btScript"));
    QObject::connect(
        launcher, &QToolButton::clicked, this, [this] { TfScriptSQL::showFromMainWindow(this); });
}

ScriptWindowFixture::ScriptWindowFixture() = default;
ScriptWindowFixture::~ScriptWindowFixture() = default;

bool ScriptWindowFixture::setUpProgram(const QStringList &reportTemplates)
{
    // The steps run in order and stop at the first failure. Whatever was set up by then stays in
    // place for tearDownProgram().
    if (!m_folder.isValid())
        return false;
    Traducoes = std::make_unique<LanguageTexts>();
    if (!Traducoes->loadFromFile(languageFile(QStringLiteral("ingles.dat"))))
        return false;
    installLanguageLookup();
    dm = std::make_unique<Tdm>();
    // The program reads its print templates from beside itself.
    if (!QDir(m_folder.path()).mkpath(QStringLiteral("program/relatorios")))
        return false;
    for (const QString &name : reportTemplates) {
        if (!QFile::copy(sourceTreeFile(QStringLiteral("resources/relatorios/") + name),
                m_folder.filePath(QStringLiteral("program/relatorios/") + name)))
            return false;
    }
    setProgramFolder(m_folder.filePath(QStringLiteral("program")));
    return true;
}

void ScriptWindowFixture::tearDownProgram()
{
    dm.reset();
    setTextLookup({});
    Traducoes.reset();
}

void ScriptWindowFixture::setUpWindow()
{
    m_seam = std::make_unique<DialogSeamTesting::Scope>();
    m_main = std::make_unique<MainWindowStandIn>();
}

TfScriptSQL *ScriptWindowFixture::openWindow()
{
    TfScriptSQL::showFromMainWindow(m_main.get());
    return qobject_cast<TfScriptSQL *>(fScriptSQL.data());
}

int ScriptWindowFixture::tearDownWindow()
{
    delete fScriptSQL.data();
    PaineisScript.clear();
    // The count is taken before the seam scope is dropped below.
    const int unused = DialogSeamTesting::pendingAnswers();
    m_main.reset();
    m_seam.reset();
    Conexao.reset();
    // English is reloaded only if useLanguage() switched away from it. If the reload fails, the
    // flag stays set and the next teardown tries again.
    if (m_otherLanguage && Traducoes->loadFromFile(languageFile(QStringLiteral("ingles.dat"))))
        m_otherLanguage = false;
    return unused;
}

bool ScriptWindowFixture::useLanguage(const QString &fileName)
{
    // False when setUpProgram() has not created the texts.
    if (!Traducoes || !Traducoes->loadFromFile(languageFile(fileName)))
        return false;
    m_otherLanguage = true;
    return true;
}

QToolButton *ScriptWindowFixture::launcher() const
{
    return m_main->launcher;
}

QString ScriptWindowFixture::filePath(const QString &name) const
{
    return m_folder.filePath(name);
}
