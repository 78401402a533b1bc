#pragma once

#include "platform/export/Exporter.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolButton;
class QWidget;

// The second window of an export: the file, which fields are written in which order with
// their captions and widths, and the formats of numbers, dates and times. It edits copies
// and writes them back into the exporter only on OK.
class TBaseConfigExportForm : public QDialog
{
    Q_OBJECT

public:
    explicit TBaseConfigExportForm(QWidget *parent = nullptr);
    ~TBaseConfigExportForm() override;

    // Keeps the exporter and loads it into the window. `sourceFields` are the rows' own
    // fields, used when the exporter names none.
    void SetExporter(Exporter &exporter, const QList<ExportField> &sourceFields);

    // Writes the window back into the exporter and closes it with OK.
    void OnOKClick();

    // Moves the selected field one place; each does nothing at the end it would pass.
    void moveFieldUp();
    void moveFieldDown();

    QLabel *Image3 = nullptr;
    QLabel *Label9 = nullptr;
    QWidget *PFileName = nullptr; // shown when the exporter writes a file
    QLabel *LFileName = nullptr;
    QLineEdit *FEFileName = nullptr;
    QToolButton *btArquivo = nullptr; // picks the file in a save dialog
    QTabWidget *PCConfig = nullptr;
    QWidget *TSFields = nullptr;
    QWidget *TSFormatting = nullptr;
    QLabel *Label17 = nullptr;
    QListWidget *CLBFields = nullptr;
    QToolButton *SBup = nullptr;
    QToolButton *SBDown = nullptr;
    QGroupBox *GFieldProps = nullptr;
    QLineEdit *edCaption = nullptr;
    QSpinBox *edWidth = nullptr;
    QGroupBox *GFormatting = nullptr;
    QLineEdit *edDecimal = nullptr;
    QLineEdit *edDateFormat = nullptr;
    QLineEdit *edTimeFormat = nullptr;
    QPushButton *BOK = nullptr;
    QPushButton *BCancel = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    void ExporterToForm();
    void showFieldProperties();
    void keepFieldProperties();
    void moveField(int by);
    void browseFile();
    void updateMoveButtons();

    Exporter *m_exporter = nullptr;
    QList<ExportField> m_fields; // the copy the window edits
    ExportFormatting m_formatting;
    int m_shownField = -1;
};
