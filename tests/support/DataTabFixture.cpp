/*
 * Stands up the data tab as a connected main window would. It sets the program's globals Conexao
 * and qrAuxiliar, opens a dialog-seam scope, then builds and shows a TAbaDados whose drop-down
 * lists the tables followed by the views. choose() and click() then act on it the way a user does.
 * tearDown() releases everything in the reverse order of set-up.
 */
#include "DataTabFixture.h"

#include "TestServer.h"

#include "core/uDados.h"
#include "data/TAbaDados.h"

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/ui/Dialogs.h"

#include <QComboBox>
#include <QTest>
#include <QToolButton>

DataTabFixture::DataTabFixture() = default;
DataTabFixture::~DataTabFixture() = default;

TAbaDados *DataTabFixture::setUp(
    const QString &database, const QStringList &tables, const QStringList &views)
{
    Conexao = TestServer::connect(database);
    qrAuxiliar = std::make_unique<Query>(Conexao.get());
    qrAuxiliar->setReadOnly(true);
    m_boxes = std::make_unique<DialogSeamTesting::Scope>();
    m_tab = std::make_unique<TAbaDados>();
    m_tab->applyTexts();
    m_tab->cbTabelas->addItems(tables + views);
    // Marks the last index that holds a table; entries after it are views. With three tables and
    // two views this gives 2, and the views sit at 3 and 4.
    m_tab->UltimoIndiceTabela = int(tables.size()) - 1;
    m_tab->resize(900, 600);
    m_tab->show();
    return m_tab.get();
}

void DataTabFixture::choose(const QString &object)
{
    const int index = m_tab->cbTabelas->findText(object, Qt::MatchExactly);
    QVERIFY2(index >= 0, qPrintable(object));
    m_tab->cbTabelas->setCurrentIndex(index);
    // setCurrentIndex on its own does not emit activated, which Qt sends only for a user's pick,
    // so the signal is raised here by hand.
    emit m_tab->cbTabelas->activated(index);
}

void DataTabFixture::click(const char *button)
{
    auto *control = m_tab->findChild<QToolButton *>(QString::fromLatin1(button));
    QVERIFY2(control, button);
    QVERIFY2(control->isEnabled(), button);
    QTest::mouseClick(control, Qt::LeftButton);
}

void DataTabFixture::tearDown()
{
    // Reverse of set-up: the tab goes before the seam and the globals it was built on. Each reset
    // does nothing when its pointer is empty.
    m_tab.reset();
    m_boxes.reset();
    qrAuxiliar.reset();
    Conexao.reset();
}
