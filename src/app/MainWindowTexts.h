#pragma once

#include <QString>

#include <span>

class FormatSettings;
class QObject;
class QWidget;

// Which text of a component a language key fills.
enum class TextProperty {
    // The caption: a button's or label's text, a menu item's or a submenu's text, the tab
    // text of a page inside a page control.
    Caption,
    Hint, // the tool tip
    FirstItem, // the first entry of a drop-down list
    ColumnTitle, // the title of one column (by field name) of a grid
    HintList, // a comma list of hints, one per button of a button row in order
};

// One text of the main window: the component by object name, the key, the property; for a
// column title also the field. A key of nullptr means the fixed text in `fixedText`.
struct MainWindowText
{
    const char *objectName;
    const char *key;
    TextProperty property = TextProperty::Caption;
    const char *field = nullptr;
    const char *fixedText = nullptr;
};

// Every text of the main window that follows the language, in one table: applying the
// language and the tests read the same rows. A component that does not exist (yet) is
// skipped; every component of that name under the window gets the text.
std::span<const MainWindowText> mainWindowTexts();

// The text a row puts in place in the current language.
QString mainWindowTextValue(const MainWindowText &row);

// Puts one text on a component by its property; false when the component cannot take it.
bool applyTextProperty(
    QObject *component, TextProperty property, const QString &text, const char *field = nullptr);

// Applies every row of the table to the window's components.
void applyMainWindowTexts(QWidget *window);

// Month and day names from the language's four list keys ("meses_longo", "meses_curto",
// "dias_longo", "dias_curto"); entry 0 of each list is unused, entry n is month n or day n
// (Sunday = 1); a shorter list leaves the later names as they were.
void applyMonthAndDayNames(FormatSettings &settings);
