#pragma once

#include "platform/export/Exporter.h"

#include <QDialog>

#include <optional>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QPushButton;
class QShowEvent;

// The first window of an export: which of the export formats the rows are written in.
class TSelectExportFormatForm : public QDialog
{
    Q_OBJECT

public:
    explicit TSelectExportFormatForm(QWidget *parent = nullptr);

    // The format of the chosen item; nullopt when none is chosen.
    std::optional<ExportFormat> GetSelected() const;
    // Fills the list when it is empty and chooses the format's item (none for nullopt).
    void SetSelected(std::optional<ExportFormat> format);

    QLabel *Image3 = nullptr; // the banner
    QLabel *Label9 = nullptr; // the header
    QLabel *Label17 = nullptr;
    QGroupBox *RGFormats = nullptr;
    QPushButton *BOK = nullptr;
    QPushButton *BCancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    void fillFormats();

    QButtonGroup *m_buttons = nullptr;
};
