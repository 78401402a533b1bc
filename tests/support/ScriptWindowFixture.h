#pragma once

#include "SourceTree.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

class TfScriptSQL;

namespace DialogSeamTesting {
class Scope;
}

class QToolButton;

// Stands in for the main window: the owner of the script window and its script launcher
// "btScript" are all the script window needs of it.
class MainWindowStandIn : public QWidget
{
public:
    MainWindowStandIn();

    QToolButton *launcher = nullptr;
};

// The script window as the main window opens it: the English texts, the data module, a
// program folder holding the print templates the window reads, and every box answered
// through the dialog seam.
class ScriptWindowFixture
{
public:
    ScriptWindowFixture();
    ~ScriptWindowFixture();
    ScriptWindowFixture(const ScriptWindowFixture &) = delete;
    ScriptWindowFixture &operator=(const ScriptWindowFixture &) = delete;

    // For initTestCase(): the texts, the data module and the program folder with copies of
    // these templates of resources/relatorios. False when one could not be put in place.
    bool setUpProgram(const QStringList &reportTemplates);
    // For cleanupTestCase().
    void tearDownProgram();

    // For init(): the dialog seam and a new stand-in main window.
    void setUpWindow();
    // Opens the script window from the stand-in; null when none opened.
    TfScriptSQL *openWindow();
    // For cleanup(): the window and its pages freed, the stand-in, the seam and the session
    // gone. Returns how many queued answers no box took (0 when the test used them all).
    int tearDownWindow();

    // The texts of another file of resources/linguagens from now on, for boxes and for what
    // is created next; tearDownWindow() goes back to English. False when it cannot be read.
    bool useLanguage(const QString &fileName);

    // The stand-in main window's script launcher.
    QToolButton *launcher() const;
    // A file in the fixture's own temporary folder.
    QString filePath(const QString &name) const;

private:
    QTemporaryDir m_folder;
    std::unique_ptr<DialogSeamTesting::Scope> m_seam;
    std::unique_ptr<MainWindowStandIn> m_main;
    bool m_otherLanguage = false;
};
