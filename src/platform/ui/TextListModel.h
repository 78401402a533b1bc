#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QStringList>
#include <QVariant>

// The entries of a combo box as a plain list of texts, each with a picture when one was set.
// setTexts() replaces the whole list in one model reset: tens of thousands of entries cost a
// list of shared texts, where the combo box's own model builds an item object and sends an
// insertion notice for each. The rows a combo box adds, edits and removes one by one (its
// addItem, setItemText, setItemIcon and clear) work as on its own model.
class TextListModel : public QAbstractListModel
{
public:
    explicit TextListModel(QObject *parent = nullptr);

    // Every entry replaced by these, none with a picture.
    void setTexts(QStringList texts);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool insertRows(int row, int count, const QModelIndex &parent = {}) override;
    bool removeRows(int row, int count, const QModelIndex &parent = {}) override;

private:
    QStringList m_texts;
    // Beside m_texts row for row once any entry has a picture; empty until then.
    QList<QVariant> m_pictures;
};
