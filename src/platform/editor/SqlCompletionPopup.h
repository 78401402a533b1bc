#pragma once

#include "SqlCompletion.h"

#include <QFrame>
#include <QPointer>

class QListView;
class QStandardItemModel;
class SqlEditor;

// The completion pop-up of an SQL editor: opens under the caret on Ctrl+Space or execute(),
// lists the model's items for the text before the caret painted by category (colour, label,
// picture), narrows the list as the user types, and puts the chosen item in place of the
// word on Enter or Tab; Esc closes it. A character that ends a word ("<>()[].,;=|-+:*%/")
// accepts the chosen item when the typed word starts it and is then typed itself, except "."
// after a table: that one is part of the inserted text and asks for the table's columns
// (columnsWanted). The editor keeps the keyboard focus all the time.
class SqlCompletionPopup : public QFrame
{
    Q_OBJECT

public:
    // Works on that editor; a top-level window of its own, destroyed with the editor.
    explicit SqlCompletionPopup(SqlEditor *editor);
    ~SqlCompletionPopup() override;

    SqlCompletionModel &model() { return m_model; }

    // The quote around inserted table names (SqlCompletionModel::quoteForEngine); none
    // (a null QChar) leaves them bare.
    void setQuote(QChar quote) { m_quote = quote; }
    QChar quote() const { return m_quote; }

    // Opens the pop-up at the caret with the items for the text before it (after
    // "table." that table's columns: the column lister's exceptions pass on to the caller).
    void execute();
    bool isOpen() const { return isVisible(); }
    void close();

    // The items listed now, in order, and the chosen one (-1 when none).
    QList<CompletionItem> shownItems() const { return m_shown; }
    int currentRow() const;

    // The list inside the pop-up (object name "items").
    QListView *listView() const { return m_list; }

    // The characters that end a word while the pop-up is open.
    static const QString &endOfTokenCharacters();

signals:
    // An item was accepted; text is what went into the editor.
    void accepted(const QString &text);
    // A table was accepted by "." and its column list should open: connect to a timer (or
    // a queued call) that runs execute() once the dot is in.
    void columnsWanted();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void accept(QChar endKey);
    void refilter();
    void fill(const QList<CompletionItem> &items);
    void placeAtCaret();
    QString lineTextBeforeCaret() const;

    QPointer<SqlEditor> m_editor;
    SqlCompletionModel m_model;
    QListView *m_list = nullptr;
    QStandardItemModel *m_items = nullptr;
    QList<CompletionItem> m_candidates; // what execute() found, before narrowing
    QList<CompletionItem> m_shown;
    QChar m_quote;
    qsizetype m_wordStartByte = 0; // document position where the completed word starts
    int m_line = -1;
    bool m_forwarding = false;
};
