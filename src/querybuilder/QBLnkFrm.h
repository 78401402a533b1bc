#pragma once

// The properties of a link between two columns: its operator and its kind of join.

#include <QDialog>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QPushButton;

class TOQBLinkForm : public QDialog
{
    Q_OBJECT

public:
    explicit TOQBLinkForm(QWidget *parent = nullptr);

    QLabel *txtTable1 = nullptr;
    QLabel *txtCol1 = nullptr;
    QLabel *txtTable2 = nullptr;
    QLabel *txtCol2 = nullptr;
    QGroupBox *RadioOpt = nullptr;
    QGroupBox *RadioType = nullptr;
    QPushButton *BtnOk = nullptr;
    QPushButton *BtnCancel = nullptr;

    // The checked item of each group: an index into LinkOperators and JoinWords.
    int operatorIndex() const;
    void setOperatorIndex(int index);
    int joinIndex() const;
    void setJoinIndex(int index);

private:
    void FormCreate();

    QButtonGroup *m_operators = nullptr;
    QButtonGroup *m_joins = nullptr;
    QLabel *m_labels[4] = {};
};
