#pragma once

// Small helpers the schema dialogs share while building and loading their forms.

#include <QComboBox>
#include <QString>

// The widget, given its object name.
template<typename T> T *named(T *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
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
