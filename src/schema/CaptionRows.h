#pragma once

#include <QGridLayout>
#include <QLabel>
#include <QString>
#include <QWidget>

// A form laid out as rows of a caption and its control in a two-column grid, one under the
// other; the caption's label is returned for the forms that retitle or hide it later.
struct CaptionRows
{
    explicit CaptionRows(QWidget *form)
        : form(form)
        , grid(new QGridLayout(form))
    {
    }

    QLabel *add(const QString &caption, QWidget *control)
    {
        auto *label = new QLabel(caption, form);
        grid->addWidget(label, row, 0);
        grid->addWidget(control, row, 1);
        ++row;
        return label;
    }

    QWidget *form;
    QGridLayout *grid;
    int row = 0;
};
