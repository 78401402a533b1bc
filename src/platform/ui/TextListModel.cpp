/*
 * Keeps a combo box's entries as a string list, plus a picture list that stays empty until the
 * first picture is set and then runs beside the texts row for row. Inserts and removals keep both
 * lists in step.
 */
#include "TextListModel.h"

TextListModel::TextListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void TextListModel::setTexts(QStringList texts)
{
    beginResetModel();
    m_texts = std::move(texts);
    m_pictures.clear();
    endResetModel();
}

int TextListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_texts.size());
}

QVariant TextListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return m_texts.at(index.row());
    case Qt::DecorationRole:
        // While no picture has been set the list is empty, and value() gives an invalid variant.
        return m_pictures.value(index.row());
    default:
        return {};
    }
}

bool TextListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return false;
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        m_texts[row] = value.toString();
        break;
    case Qt::DecorationRole:
        // The first picture sizes the list to the rows, so later inserts and removals have a list
        // to keep in step.
        if (m_pictures.isEmpty())
            m_pictures.resize(m_texts.size());
        m_pictures[row] = value;
        break;
    default:
        return false;
    }
    emit dataChanged(index, index, { role });
    return true;
}

Qt::ItemFlags TextListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

bool TextListModel::insertRows(int row, int count, const QModelIndex &parent)
{
    // Row may equal rowCount() to append: with 3 rows, insertRows(3, 2) adds rows 3 and 4.
    if (parent.isValid() || count < 1 || row < 0 || row > rowCount())
        return false;
    beginInsertRows(parent, row, row + count - 1);
    m_texts.insert(row, count, QString());
    if (!m_pictures.isEmpty())
        m_pictures.insert(row, count, QVariant());
    endInsertRows();
    return true;
}

bool TextListModel::removeRows(int row, int count, const QModelIndex &parent)
{
    // The range must lie inside the list: with 3 rows, removeRows(2, 2) would reach row 3 and is
    // refused.
    if (parent.isValid() || count < 1 || row < 0 || row + count > rowCount())
        return false;
    beginRemoveRows(parent, row, row + count - 1);
    m_texts.remove(row, count);
    if (!m_pictures.isEmpty())
        m_pictures.remove(row, count);
    endRemoveRows();
    return true;
}
