#pragma once

// Small helpers the schema dialogs share while building and loading their forms.

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QString>
#include <QStringList>
#include <QWidget>

// The widget, given its object name.
template<typename T> T *named(T *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// An editable box of default values, the first one shown.
inline QComboBox *defaultBox(QWidget *parent, const char *name, const QStringList &items)
{
    auto *made = named(new QComboBox(parent), name);
    made->setEditable(true);
    made->addItems(items);
    made->setCurrentIndex(0);
    return made;
}

// Fills a list with the items, none of them chosen, without telling its handlers.
inline void setItems(QComboBox *list, const QStringList &items)
{
    const QSignalBlocker quiet(list);
    list->clear();
    list->addItems(items);
    list->setCurrentIndex(-1);
}

// Shows the item that reads as the text, adding it when the list lacks it.
inline void showOrAdd(QComboBox *list, const QString &text)
{
    int index = list->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (index < 0 && !text.isEmpty()) {
        list->addItem(text);
        index = list->count() - 1;
    }
    list->setCurrentIndex(index);
}

// Enables or disables a control together with its label.
inline void enableBoth(QWidget *label, QWidget *control, bool on)
{
    label->setEnabled(on);
    control->setEnabled(on);
}

// Enables a control with its label, or disables both and takes the control's value away.
inline void enableOrEmpty(QWidget *label, QWidget *control, bool on)
{
    enableBoth(label, control, on);
    if (on)
        return;
    if (auto *list = qobject_cast<QComboBox *>(control)) {
        const QSignalBlocker quiet(list);
        list->setCurrentIndex(-1);
    } else if (auto *edit = qobject_cast<QLineEdit *>(control)) {
        edit->clear();
    }
}
