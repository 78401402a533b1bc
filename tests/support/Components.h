#pragma once

#include <QObject>
#include <QString>

#include <initializer_list>

// A window's component by its object name, looked for below each owner in turn. A test that
// names a component the window lacks stops here, with the name, rather than crash on a null
// pointer further on.
template<typename T>
T *component(std::initializer_list<const QObject *> owners, const QString &name)
{
    for (const QObject *owner : owners) {
        if (T *found = owner->findChild<T *>(name))
            return found;
    }
    qFatal("no component %s", qPrintable(name));
    return nullptr;
}

template<typename T> T *component(const QObject *owner, const QString &name)
{
    return component<T>({ owner }, name);
}
