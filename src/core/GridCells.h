#pragma once

#include "platform/ui/DataGridDelegate.h"

#include <QString>
#include <QVariant>

// How the data tab's grid writes long values and floats into its cells.
//
// A cell shows at most maxCellTextLength characters of a long text or blob: the whole value
// stays in the dataset (and in the side panels that show one field), while the grid's
// painting and its column sizing never convert or measure more than this prefix, so a page
// of rows holding megabytes each scrolls like any other.
inline constexpr int maxCellTextLength = 1000;

// The cell text of a memo (long text) field: its value as text, cut to the prefix above.
// Bytes that are not UTF-8 text (invalid sequences or control characters other than tabs and
// line breaks) show as the hex of their first bytes.
QString GridMemoFieldGetText(const QVariant &value);

// The cell text of a float field for the engines whose drivers give floats an awkward
// display: the value in the shortest general form of the regional settings.
QString GridFloatFieldGetText(const QVariant &value);

// The delegate the data tab puts on its memo, blob and (where wanted) float columns.
class DataTabCellDelegate : public DataGridDelegate
{
    Q_OBJECT

public:
    enum class Kind { Memo, Float };

    DataTabCellDelegate(DataGrid *grid, Kind kind);

    QString displayText(const QVariant &value, const QLocale &locale) const override;
    // Only the text differs from the grid's own cells.
    bool sizedByText() const override { return true; }

private:
    Kind m_kind;
};
