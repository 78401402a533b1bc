#pragma once

#include <QString>

// Places, selections and line edits of an editor's text, as plain values: what the text
// commands compute on and what the editor reads and applies.

// How a selection covers the text: a stream of characters, whole lines, or a rectangle of
// columns.
enum class SelectionMode { Normal, Line, Column };

// A place in the text: line and character index in that line, both from 0.
struct TextPoint
{
    int line = 0;
    int column = 0;
    friend bool operator==(const TextPoint &, const TextPoint &) = default;
};

struct LineSelection
{
    TextPoint caret;
    TextPoint begin; // begin <= end; both equal the caret when nothing is selected
    TextPoint end;
    bool hasSelection = false;
    SelectionMode mode = SelectionMode::Normal;
    friend bool operator==(const LineSelection &, const LineSelection &) = default;
};

// One change of one line, in the order the changes are to be made: remove `removed`
// characters at `column`, then insert `inserted` there.
struct LineEdit
{
    int line = 0;
    int column = 0;
    int removed = 0;
    QString inserted;
    friend bool operator==(const LineEdit &, const LineEdit &) = default;
};
