#pragma once

class Dataset;
class QKeyEvent;

// What the object lists ask of the data tab: showing a table's or a view's rows, emptying or
// exporting a table, leaving its pending edits, refilling its table box, and its filter box's
// key handler. The data tab (TAbaDados) is the one implementation; the lists hold only this,
// so the catalogue, which the data tab's neighbours build on, does not link against the tab it
// opens. Each call means what the TAbaDados function of the same name says.
class DataTabLink
{
public:
    virtual void MenuItem41Click(Dataset &mTabelas) = 0;
    virtual void MenuItem124Click(Dataset &mVisoes) = 0;
    virtual void MenuItem44Click(Dataset &mTabelas) = 0;
    virtual void MenuItem52Click(Dataset &mTabelas) = 0;
    virtual bool confirmPendingEdits() = 0;
    virtual void resetForLists() = 0;
    virtual void refillTableBox() = 0;
    virtual void edFiltrarKeyDown(QKeyEvent *event) = 0;

protected:
    DataTabLink() = default;
    ~DataTabLink() = default;
    DataTabLink(const DataTabLink &) = default;
    DataTabLink &operator=(const DataTabLink &) = default;
};
