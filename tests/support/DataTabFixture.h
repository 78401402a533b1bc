#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class TAbaDados;

namespace DialogSeamTesting {
class Scope;
}

// The data tab on its own, as it stands in a main window connected to one database:
// `Conexao` on that database, `qrAuxiliar` reading through it, every box answered through
// the dialog seam, and the tab shown with the tables, then the views, in its drop-down.
class DataTabFixture
{
public:
    DataTabFixture();
    ~DataTabFixture();
    DataTabFixture(const DataTabFixture &) = delete;
    DataTabFixture &operator=(const DataTabFixture &) = delete;

    TAbaDados *setUp(
        const QString &database, const QStringList &tables, const QStringList &views = {});
    // Frees the tab, the seam and the globals. Safe after a set-up that never ran.
    void tearDown();

    // Chooses the object in the tab's box as a user does (a failed check when it has no
    // entry there), and clicks a tool button of the tab by object name (a failed check when
    // it is missing or disabled).
    void choose(const QString &object);
    void click(const char *button);

private:
    std::unique_ptr<DialogSeamTesting::Scope> m_boxes;
    std::unique_ptr<TAbaDados> m_tab;
};
