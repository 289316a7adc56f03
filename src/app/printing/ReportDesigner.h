#pragma once
// The report designer (报表设计): a template edited in memory with the design surface, a list of
// the bands and objects, the fields, variables, functions and formats to insert, a property panel,
// page setup, undo and a live preview rendered with the caller's sample data.
//
// The designer works on a copy of the template; "保存" checks it (a template that would not load
// again is refused with the reason) and writes it back into the caller's template, which the
// caller stores. Nothing is written to disk on the way. Closing with unsaved changes asks whether
// to save them.
#include "app/printing/DesignerCanvas.h"
#include "app/printing/DesignerDocument.h"
#include "app/printing/PageSetupDialog.h"
#include "report/ReportData.h"
#include "report/ReportLayout.h"
#include "report/ReportModel.h"

#include <QDialog>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace cl {

// Opens the designer on `tpl` with `sample` as the data for field lists and the preview. Returns
// true when the user saved changes into `tpl`.
bool DesignReport(QWidget* parent, report::ReportTemplate& tpl, const report::ReportData& sample);

namespace printing {

class DesignerPreview;

class TfrmReportDesigner : public QDialog {
    Q_OBJECT
public:
    TfrmReportDesigner(report::ReportTemplate& target, const report::ReportData& sample,
                       QWidget* parent = nullptr);
    ~TfrmReportDesigner() override;

    DesignDocument& document() { return m_doc; }
    bool saved() const { return m_saved; }
    // "保存": false (with the reason shown) when the template would not load again.
    bool save();
    // Inserts a new object into the current band at the insertion point and selects it; an image
    // asks for its picture first. Returns where it went ({-1,-1} when nothing was inserted).
    ObjectRef insertObject(report::ObjectKind kind);
    // Inserts the field, variable, function or format chosen in the list into the text being
    // edited; with no text object chosen a new text object showing it is inserted.
    void insertCatalogueItem();
    // Lays the current template out with the sample data and shows it on the preview tab.
    void refreshPreview();
    const report::Layout& previewLayout() const;

    DesignerCanvas* canvas = nullptr;
    QTabWidget* tabs = nullptr;
    QTreeWidget* trStructure = nullptr;
    QTreeWidget* trFields = nullptr;
    QPushButton* btnInsertField = nullptr;
    QComboBox* cbZoom = nullptr;
    QLabel* lbStatus = nullptr;

    QAction* actSave = nullptr;
    QAction* actUndo = nullptr;
    QAction* actRedo = nullptr;
    QAction* actText = nullptr;
    QAction* actLine = nullptr;
    QAction* actRect = nullptr;
    QAction* actImage = nullptr;
    QAction* actBarcode = nullptr;
    QAction* actDelete = nullptr;
    QAction* actSelectAll = nullptr;
    QAction* actEditText = nullptr;
    QAction* actFocusCanvas = nullptr;
    QAction* actFocusFields = nullptr;
    QAction* actFocusStructure = nullptr;
    QAction* actZoomIn = nullptr;
    QAction* actZoomOut = nullptr;
    QAction* actRemoveBand = nullptr;
    QAction* actPageSetup = nullptr;
    QAction* actPreview = nullptr;
    QAction* actSnap = nullptr;
    QAction* actClose = nullptr;
    QMenu* mnuAddBand = nullptr;

    // Property panel.
    QGroupBox* gbObject = nullptr;
    QLineEdit* edtName = nullptr;
    QLabel* lbKind = nullptr;
    QDoubleSpinBox* spX = nullptr;
    QDoubleSpinBox* spY = nullptr;
    QDoubleSpinBox* spW = nullptr;
    QDoubleSpinBox* spH = nullptr;
    QPlainTextEdit* memText = nullptr;
    QLabel* lbValue = nullptr;
    QComboBox* cbFont = nullptr;
    QDoubleSpinBox* spFontSize = nullptr;
    QCheckBox* chkBold = nullptr;
    QCheckBox* chkItalic = nullptr;
    QComboBox* cbAlign = nullptr;
    QCheckBox* chkWrap = nullptr;
    QCheckBox* chkFrameL = nullptr;
    QCheckBox* chkFrameT = nullptr;
    QCheckBox* chkFrameR = nullptr;
    QCheckBox* chkFrameB = nullptr;
    QDoubleSpinBox* spLineWidth = nullptr;
    QPushButton* btnImage = nullptr;
    QGroupBox* gbBand = nullptr;
    QLabel* lbBand = nullptr;
    QDoubleSpinBox* spBandHeight = nullptr;
    QLineEdit* edtGroup = nullptr;
    QLabel* lbPage = nullptr;
    QPushButton* btnPageSetup = nullptr;

public Q_SLOTS:
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildPropertyPanel();
    QWidget* buildLeftPanel();
    void buildActions();
    void documentChanged();
    void selectionChanged();
    void rebuildStructure();
    void refreshPanel();
    void refreshValue();
    void applyProperties();
    void applyGeometry();
    void chooseImage();
    void addBand(report::BandType type);
    void removeBand();
    void pageSetup();
    void applyZoom();
    void schedulePreview();
    void guardEditor(QWidget* editor);

    DesignDocument m_doc;
    report::ReportTemplate& m_target;
    report::ReportData m_sample;
    QVector<CatalogueGroup> m_catalogue;
    bool m_saved = false;
    bool m_updating = false;
    int m_editGesture = 0;
    QScrollArea* m_scroll = nullptr;
    DesignerPreview* m_preview = nullptr;
    bool m_previewDirty = true;
};

} // namespace printing
} // namespace cl
