/*
 * Runs a modal template designer. DesignReport opens it on a template with sample data and reports
 * whether it was saved. Edits go into m_doc, a design document built from the target, and reach
 * the target only when save passes the document's check. Each document change rebuilds the
 * structure tree and the property panel and marks the preview stale; the preview is laid out from
 * the sample only while its tab is shown. The document's undo stack drives the undo actions, and
 * m_editGesture groups typing in an editor into one step until focus or selection changes.
 */
#include "app/printing/ReportDesigner.h"

#include "app/printing/DesignerPreview.h"
#include "core/Prompter.h"
#include "report/ReportExpression.h"
#include "ui/ModalRunner.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QTextCursor>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>

namespace cl {

// The template passed in is assigned only by a successful save. True means at least one save
// succeeded, even if later edits were dropped on closing.
bool DesignReport(QWidget* parent, report::ReportTemplate& tpl, const report::ReportData& sample) {
    printing::TfrmReportDesigner designer(tpl, sample, parent);
    runModal(designer);
    return designer.saved();
}

namespace printing {

using namespace cl::report;

TfrmReportDesigner::TfrmReportDesigner(ReportTemplate& target, const ReportData& sample, QWidget* parent)
    : QDialog(parent), m_doc(target), m_target(target), m_sample(sample) {
    setObjectName(QStringLiteral("TfrmReportDesigner"));
    setWindowTitle(QStringLiteral("报表设计") +
                   (target.name.isEmpty() ? QString() : QStringLiteral(" - ") + target.name));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(1024, 740);
    m_catalogue = DesignerCatalogue(m_sample, target);

    // The canvas must exist before buildActions, which attaches the delete and select-all actions
    // to it and connects them to its slots.
    canvas = new DesignerCanvas(&m_doc);
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("designScroll"));
    m_scroll->setWidget(canvas);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // A scroll bar that came and went would change the fitted width, and with it the height.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The viewport's resizes are watched so that fit-width zoom follows the window; eventFilter
    // handles them.
    m_scroll->viewport()->installEventFilter(this);
    m_preview = new DesignerPreview(this);
    tabs = new QTabWidget;
    tabs->setObjectName(QStringLiteral("tabs"));
    tabs->addTab(m_scroll, QStringLiteral("设计"));
    tabs->addTab(m_preview, QStringLiteral("预览"));

    buildActions();

    auto* split = new QSplitter(Qt::Horizontal);
    split->addWidget(buildLeftPanel());
    split->addWidget(tabs);
    split->addWidget(buildPropertyPanel());
    // Only the tabs grow when the window widens; the side panels keep the sizes given next.
    split->setStretchFactor(1, 1);
    split->setSizes({188, 578, 258});
    split->setChildrenCollapsible(false);

    lbStatus = new QLabel;
    lbStatus->setObjectName(QStringLiteral("lbStatus"));

    auto* menus = new QMenuBar(this);
    QMenu* file = menus->addMenu(QStringLiteral("文件(&F)"));
    file->addAction(actSave);
    file->addAction(actPageSetup);
    file->addSeparator();
    file->addAction(actClose);
    QMenu* edit = menus->addMenu(QStringLiteral("编辑(&E)"));
    edit->addAction(actUndo);
    edit->addAction(actRedo);
    edit->addSeparator();
    edit->addAction(actDelete);
    edit->addAction(actSelectAll);
    edit->addSeparator();
    edit->addAction(actEditText);
    edit->addAction(actFocusFields);
    edit->addAction(actFocusStructure);
    edit->addAction(actFocusCanvas);
    QMenu* insert = menus->addMenu(QStringLiteral("插入(&I)"));
    for (QAction* a : {actText, actLine, actRect, actImage, actBarcode})
        insert->addAction(a);
    insert->addSeparator();
    insert->addMenu(mnuAddBand);
    insert->addAction(actRemoveBand);
    QMenu* view = menus->addMenu(QStringLiteral("视图(&V)"));
    view->addAction(actPreview);
    view->addAction(actZoomIn);
    view->addAction(actZoomOut);
    view->addAction(actSnap);

    auto* tools = new QToolBar;
    tools->setObjectName(QStringLiteral("designTools"));
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tools->addAction(actSave);
    tools->addSeparator();
    tools->addAction(actUndo);
    tools->addAction(actRedo);
    tools->addSeparator();
    for (QAction* a : {actText, actLine, actRect, actImage, actBarcode})
        tools->addAction(a);
    tools->addAction(actDelete);
    tools->addSeparator();
    auto* bandButton = new QToolButton;
    bandButton->setObjectName(QStringLiteral("btnAddBand"));
    bandButton->setText(QStringLiteral("添加区域"));
    bandButton->setMenu(mnuAddBand);
    bandButton->setPopupMode(QToolButton::InstantPopup);
    tools->addWidget(bandButton);
    tools->addAction(actPageSetup);
    tools->addSeparator();
    tools->addAction(actPreview);
    cbZoom = new QComboBox;
    cbZoom->setObjectName(QStringLiteral("cbZoom"));
    // Item data is the zoom factor, 0.0 meaning fit to width; 125% stores 1.25. step and applyZoom
    // rely on item 0 being the fit entry.
    cbZoom->addItem(QStringLiteral("适合宽度"), 0.0);
    for (int z : {50, 75, 100, 125, 150, 200})
        cbZoom->addItem(QStringLiteral("%1%").arg(z), z / 100.0);
    tools->addWidget(cbZoom);
    auto* spacer = new QWidget;
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    tools->addWidget(spacer);
    tools->addAction(actClose);

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(6, 0, 6, 4);
    v->setSpacing(2);
    v->setMenuBar(menus);
    v->addWidget(tools);
    v->addWidget(split, 1);
    v->addWidget(lbStatus);

    connect(&m_doc, &DesignDocument::changed, this, &TfrmReportDesigner::documentChanged);
    connect(canvas, &DesignerCanvas::selectionChanged, this, &TfrmReportDesigner::selectionChanged);
    connect(canvas, &DesignerCanvas::editRequested, actEditText, &QAction::trigger);
    connect(cbZoom, &QComboBox::currentIndexChanged, this, &TfrmReportDesigner::applyZoom);
    // Keeps the preview action's check mark in step with the tab. It lays out the preview only if
    // a change arrived while the tab was hidden.
    connect(tabs, &QTabWidget::currentChanged, this, [this](int i) {
        actPreview->setChecked(i == 1);
        if (i == 1 && m_previewDirty) refreshPreview();
    });
    // A new editor in focus starts a new undo step for what is typed into it.
    connect(qApp, &QApplication::focusChanged, this, [this] { m_editGesture = m_doc.newGesture(); });

    // No signal has fired yet, so the initial state is set up here: structure, panel, the first
    // gesture and the starting zoom.
    rebuildStructure();
    selectionChanged();
    applyZoom();
    canvas->setFocus();
}

TfrmReportDesigner::~TfrmReportDesigner() = default;

void TfrmReportDesigner::buildActions() {
    // Each action is added to the dialog, so its shortcut works from any child widget.
    auto action = [this](const QString& text, const char* name, const QKeySequence& key = {}) {
        auto* a = new QAction(text, this);
        a->setObjectName(QLatin1String(name));
        if (!key.isEmpty()) a->setShortcut(key);
        addAction(a);
        return a;
    };
    actSave = action(QStringLiteral("保存(&S)"), "actSave", QKeySequence::Save);
    actUndo = action(QStringLiteral("撤销(&U)"), "actUndo", QKeySequence::Undo);
    actRedo = action(QStringLiteral("重做(&R)"), "actRedo", QKeySequence(QStringLiteral("Ctrl+Y")));
    actText = action(QStringLiteral("文本(&T)"), "actText", QKeySequence(QStringLiteral("Ctrl+Shift+T")));
    actLine = action(QStringLiteral("线条(&L)"), "actLine", QKeySequence(QStringLiteral("Ctrl+Shift+L")));
    actRect = action(QStringLiteral("矩形(&R)"), "actRect", QKeySequence(QStringLiteral("Ctrl+Shift+R")));
    actImage = action(QStringLiteral("图片(&P)..."), "actImage");
    actBarcode =
        action(QStringLiteral("条码(&B)"), "actBarcode", QKeySequence(QStringLiteral("Ctrl+Shift+B")));
    actDelete = action(QStringLiteral("删除(&D)"), "actDelete");
    actSelectAll = action(QStringLiteral("选中本区域全部对象(&A)"), "actSelectAll");
    actEditText = action(QStringLiteral("编辑文本(&T)"), "actEditText", QKeySequence(Qt::Key_F2));
    actFocusFields = action(QStringLiteral("字段列表(&F)"), "actFocusFields", QKeySequence(Qt::Key_F7));
    actFocusCanvas = action(QStringLiteral("回到设计区(&G)"), "actFocusCanvas", QKeySequence(Qt::Key_F6));
    actFocusStructure = action(QStringLiteral("报表结构(&O)"), "actFocusStructure", QKeySequence(Qt::Key_F8));
    actZoomIn = action(QStringLiteral("放大(&I)"), "actZoomIn", QKeySequence::ZoomIn);
    actZoomOut = action(QStringLiteral("缩小(&O)"), "actZoomOut", QKeySequence::ZoomOut);
    actRemoveBand = action(QStringLiteral("删除当前区域"), "actRemoveBand");
    actPageSetup = action(QStringLiteral("页面设置(&P)..."), "actPageSetup");
    actPreview = action(QStringLiteral("预览(&V)"), "actPreview", QKeySequence(Qt::Key_F5));
    actPreview->setCheckable(true);
    actSnap = action(QStringLiteral("对齐网格(&G)"), "actSnap");
    actSnap->setCheckable(true);
    actSnap->setChecked(true);
    actClose = action(QStringLiteral("关闭(&C)"), "actClose");
    // Disabled until the undo stack reports something to undo or redo.
    actUndo->setEnabled(false);
    actRedo->setEnabled(false);
    // Delete and Ctrl+A act on the design surface only: in an editor they keep their usual meaning.
    actDelete->setShortcut(QKeySequence::Delete);
    actSelectAll->setShortcut(QKeySequence::SelectAll);
    // Removed from the dialog and given a widget context on the canvas, these actions fire only
    // while the canvas has focus.
    for (QAction* a : {actDelete, actSelectAll}) {
        removeAction(a);
        a->setShortcutContext(Qt::WidgetShortcut);
        canvas->addAction(a);
    }

    mnuAddBand = new QMenu(QStringLiteral("添加区域(&S)"), this);
    mnuAddBand->setObjectName(QStringLiteral("mnuAddBand"));
    // Walks the band types as ints from ReportTitle to PageFooter, so it relies on those values
    // being contiguous in that order.
    for (int t = int(BandType::ReportTitle); t <= int(BandType::PageFooter); ++t) {
        QAction* a = mnuAddBand->addAction(bandCaption(BandType(t)));
        a->setObjectName(QStringLiteral("actBand_") + bandTypeName(BandType(t)));
        connect(a, &QAction::triggered, this, [this, t] { addBand(BandType(t)); });
    }
    // Before the menu opens, each band type already in the document is disabled, so the menu
    // offers each type at most once. The actions are found again by their object names.
    connect(mnuAddBand, &QMenu::aboutToShow, this, [this] {
        for (QAction* a : mnuAddBand->actions())
            for (int t = int(BandType::ReportTitle); t <= int(BandType::PageFooter); ++t)
                if (a->objectName() == QStringLiteral("actBand_") + bandTypeName(BandType(t)))
                    a->setEnabled(m_doc.bandIndex(BandType(t)) < 0);
    });

    QUndoStack& stack = m_doc.undoStack();
    connect(&stack, &QUndoStack::canUndoChanged, actUndo, &QAction::setEnabled);
    connect(&stack, &QUndoStack::canRedoChanged, actRedo, &QAction::setEnabled);
    connect(&stack, &QUndoStack::undoTextChanged, this,
            [this](const QString& t) { actUndo->setToolTip(QStringLiteral("撤销") + t); });
    connect(&stack, &QUndoStack::redoTextChanged, this,
            [this](const QString& t) { actRedo->setToolTip(QStringLiteral("重做") + t); });
    connect(actUndo, &QAction::triggered, &stack, &QUndoStack::undo);
    connect(actRedo, &QAction::triggered, &stack, &QUndoStack::redo);
    connect(actSave, &QAction::triggered, this, &TfrmReportDesigner::save);
    connect(actText, &QAction::triggered, this, [this] { insertObject(ObjectKind::Text); });
    connect(actLine, &QAction::triggered, this, [this] { insertObject(ObjectKind::Line); });
    connect(actRect, &QAction::triggered, this, [this] { insertObject(ObjectKind::Rect); });
    connect(actImage, &QAction::triggered, this, [this] { insertObject(ObjectKind::Image); });
    connect(actBarcode, &QAction::triggered, this, [this] { insertObject(ObjectKind::Barcode); });
    connect(actDelete, &QAction::triggered, canvas, &DesignerCanvas::removeSelection);
    connect(actSelectAll, &QAction::triggered, canvas, &DesignerCanvas::selectAllInBand);
    connect(actEditText, &QAction::triggered, this, [this] {
        if (memText->isEnabled()) {
            memText->setFocus();
            memText->selectAll();
        }
    });
    connect(actFocusFields, &QAction::triggered, this, [this] { trFields->setFocus(); });
    connect(actFocusStructure, &QAction::triggered, this, [this] { trStructure->setFocus(); });
    // Zooming by keys steps through the fixed zoom levels; from "fit width" to the nearest one.
    auto step = [this](int dir) {
        const double now = canvas->zoom();
        int best = -1;
        // Item 0, fit width, is skipped. Example: fit width at 0.83 with dir 1 picks 1.0, the
        // smallest level above it; with dir -1 it picks 0.75. The 1e-6 margin keeps the current
        // level from being picked again.
        for (int i = 1; i < cbZoom->count(); ++i) {
            const double z = cbZoom->itemData(i).toDouble();
            if ((dir > 0 && z > now + 1e-6 && (best < 0 || z < cbZoom->itemData(best).toDouble())) ||
                (dir < 0 && z < now - 1e-6 && (best < 0 || z > cbZoom->itemData(best).toDouble())))
                best = i;
        }
        // With no level further in that direction, best stays -1 and the zoom is left as it is.
        // Setting the index reaches applyZoom through currentIndexChanged.
        if (best > 0) cbZoom->setCurrentIndex(best);
    };
    connect(actZoomIn, &QAction::triggered, this, [step] { step(1); });
    connect(actZoomOut, &QAction::triggered, this, [step] { step(-1); });
    connect(actFocusCanvas, &QAction::triggered, this, [this] {
        // The canvas lives in the first tab, so that tab is shown before the canvas takes focus.
        tabs->setCurrentIndex(0);
        canvas->setFocus();
    });
    connect(actRemoveBand, &QAction::triggered, this, &TfrmReportDesigner::removeBand);
    connect(actPageSetup, &QAction::triggered, this, &TfrmReportDesigner::pageSetup);
    // Triggering passes the new checked state. The tab change then sets the check mark back
    // through currentChanged.
    connect(actPreview, &QAction::triggered, this, [this](bool on) { tabs->setCurrentIndex(on ? 1 : 0); });
    connect(actSnap, &QAction::toggled, canvas, &DesignerCanvas::setSnapToGrid);
    // Closing goes through reject, which offers to save changes.
    connect(actClose, &QAction::triggered, this, &TfrmReportDesigner::reject);
}

void TfrmReportDesigner::guardEditor(QWidget* editor) {
    // Editors given here get eventFilter's handling of undo, redo and Esc.
    editor->installEventFilter(this);
}

bool TfrmReportDesigner::eventFilter(QObject* watched, QEvent* event) {
    // cbZoom is tested because the filter is installed on the viewport before the zoom box is
    // made. The zoom is applied on a later event loop pass, after the resize has been handled.
    if (watched == m_scroll->viewport()) {
        if (event->type() == QEvent::Resize && cbZoom && cbZoom->currentData().toDouble() == 0.0)
            QTimer::singleShot(0, this, &TfrmReportDesigner::applyZoom);
        return false;
    }
    if (event->type() == QEvent::ShortcutOverride) {
        // Undo and redo in an editor undo the designer's steps, so that a text typed is one step
        // like any other edit.
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->matches(QKeySequence::Undo) || k->matches(QKeySequence::Redo) ||
            k->keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_Y)) {
            // Ignoring the override and consuming it keeps the editor from taking the key, so the
            // dialog's undo and redo actions receive it as a shortcut. Ctrl+Y is matched on its
            // own because it is actRedo's shortcut.
            event->ignore();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // Esc in a panel goes back to the design surface instead of closing the designer.
        tabs->setCurrentIndex(0);
        canvas->setFocus();
        // Consumed, so the dialog never sees this Esc and is not rejected by it.
        return true;
    }
    return false;
}

// Rebuilds the views from the document and marks the preview stale. It starts no new gesture, so
// further typing still joins the current step.
void TfrmReportDesigner::documentChanged() {
    rebuildStructure();
    refreshPanel();
    schedulePreview();
}

void TfrmReportDesigner::selectionChanged() {
    // A new selection starts a new gesture, so an edit of the next object is not merged into the
    // previous object's undo step. The preview is left alone because the document did not change.
    m_editGesture = m_doc.newGesture();
    rebuildStructure();
    refreshPanel();
}

ObjectRef TfrmReportDesigner::insertObject(ObjectKind kind) {
    // Without a current band there is nothing to insert into. The empty ObjectRef returned is what
    // insertCatalogueItem detects by its negative band.
    const int band = canvas->currentBand();
    if (band < 0) {
        ShowInfoMsg(QStringLiteral("请先添加区域（插入 → 添加区域）。"));
        return {};
    }
    ReportObject o;
    o.kind = kind;
    o.x = canvas->insertPoint().x();
    o.y = canvas->insertPoint().y();
    // Each kind gets a default size; a line has zero height.
    switch (kind) {
    case ObjectKind::Text:
        o.width = 40;
        o.height = 6;
        break;
    case ObjectKind::Line:
        o.width = 40;
        o.height = 0;
        break;
    case ObjectKind::Rect:
        o.width = 40;
        o.height = 15;
        break;
    case ObjectKind::Image: {
        o.width = 30;
        o.height = 20;
        const QString path = prompter().openFile(QStringLiteral("载入图片"), QString(),
                                                 QStringLiteral("图片文件 (*.png *.jpg *.jpeg *.bmp *.gif)"));
        // Cancelling the file dialog adds nothing. A file that cannot be read, or is not a
        // decodable image, is refused with its path.
        if (path.isEmpty()) return {};
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) o.image = f.readAll();
        if (o.image.isEmpty() || QImage::fromData(o.image).isNull()) {
            ShowErrorMsg(QStringLiteral("错误信息：无法识别图片文件“%1”").arg(path));
            return {};
        }
        break;
    }
    case ObjectKind::Barcode:
        o.width = 50;
        o.height = 15;
        // Placeholder content, so a new barcode has something to show.
        o.text = QStringLiteral("123456");
        break;
    }
    const ObjectRef ref = m_doc.addObject(band, o);
    canvas->select({ref});
    // The next object goes below this one, so that several inserted in a row do not cover each
    // other.
    const ReportObject& added = m_doc.object(ref);
    // Example: an object stored at y 10 with height 6 moves the insert point to y 16. A negative
    // height does not move it up.
    canvas->setInsertPoint(QPointF(added.x, added.y + std::max(0.0, added.height)));
    tabs->setCurrentIndex(0);
    // Text and barcode objects go straight to the text editor with its content selected, so typing
    // replaces the default.
    if (kind == ObjectKind::Text || kind == ObjectKind::Barcode) {
        memText->setFocus();
        memText->selectAll();
    } else {
        canvas->setFocus();
    }
    return ref;
}

void TfrmReportDesigner::insertCatalogueItem() {
    QTreeWidgetItem* it = trFields->currentItem();
    // Group rows of the tree carry no UserRole data and are refused. UserRole holds the group
    // index into m_catalogue, and UserRole + 1 holds the item within that group.
    if (!it || !it->data(0, Qt::UserRole).isValid()) {
        ShowInfoMsg(QStringLiteral("请先在列表中选择字段、变量或函数。"));
        return;
    }
    const CatalogueItem& item =
        m_catalogue[it->data(0, Qt::UserRole).toInt()].items[it->data(0, Qt::UserRole + 1).toInt()];
    const ObjectRef ref = canvas->current();
    const bool textual = m_doc.isValid(ref) && (m_doc.object(ref).kind == ObjectKind::Text ||
                                                m_doc.object(ref).kind == ObjectKind::Barcode);
    // Only text and barcode objects take an inserted item. A format item cannot stand alone, so it
    // is refused. Any other item gets a new text object, and if that insertion fails (no band),
    // nothing happens.
    if (!textual) {
        if (item.isFormat) {
            ShowInfoMsg(QStringLiteral(
                "显示格式写在表达式的方括号内，例如 [从表.SPMONEY|#,##0.00]；请先选择文本对象。"));
            return;
        }
        // Nothing to insert into: a new text object shows the item.
        if (insertObject(ObjectKind::Text).band < 0) return;
    }
    QTextCursor cursor = memText->textCursor();
    // InsertionFor sees only the text before the selection, so its result can depend on where the
    // cursor sits. An empty result means the item cannot go there.
    const QString before = memText->toPlainText().left(cursor.selectionStart());
    const QString insert = InsertionFor(item, before);
    if (insert.isEmpty()) {
        ShowInfoMsg(QStringLiteral("显示格式写在表达式的方括号内，例如 [从表.SPMONEY|#,##0.00]。"));
        return;
    }
    // insertText replaces any selected text.
    cursor.insertText(insert);
    // Into the parentheses of a function.
    const int back = insert.endsWith(QLatin1String("()]")) ? 2 : insert.endsWith(QLatin1String("()")) ? 1 : 0;
    if (back) {
        cursor.movePosition(QTextCursor::Left, QTextCursor::MoveAnchor, back);
        memText->setTextCursor(cursor);
    }
    memText->setFocus();
}

void TfrmReportDesigner::addBand(BandType type) {
    QString group;
    if (type == BandType::GroupHeader || type == BandType::GroupFooter) {
        // Group bands need an expression. Cancelling or entering only spaces adds nothing, and an
        // expression that does not compile is refused with its error before any band is added.
        group = InputBox(QStringLiteral("分组条件"), QStringLiteral("请输入分组表达式，例如 [从表.SPCODE]："),
                         QStringLiteral("[从表.]"))
                    .trimmed();
        if (group.isEmpty()) return;
        const CompiledText c = CompiledText::compile(group);
        if (!c.ok()) {
            ShowErrorMsg(QStringLiteral("错误信息：") + c.error());
            return;
        }
    }
    // Starting heights: 6.5 for detail data, 8 for the page footer, 10 for every other band.
    const double height = type == BandType::DetailData ? 6.5 : type == BandType::PageFooter ? 8 : 10;
    const int band = m_doc.addBand(type, height, group);
    // A negative index means the document did not add the band, and nothing is selected.
    if (band >= 0) canvas->selectBand(band);
    canvas->setFocus();
}

void TfrmReportDesigner::removeBand() {
    const int band = canvas->currentBand();
    if (band < 0) return;
    const Band& b = m_doc.band(band);
    // The question names the band and, when the band holds objects, how many go with it.
    const QString question = b.objects.isEmpty()
                                 ? QStringLiteral("是否要删除区域“%1”？").arg(bandCaption(b.type))
                                 : QStringLiteral("是否要删除区域“%1”和它上面的 %2 个对象？")
                                       .arg(bandCaption(b.type))
                                       .arg(b.objects.size());
    if (!AskYesNo(question)) return;
    m_doc.removeBand(band);
}

void TfrmReportDesigner::pageSetup() {
    // The dialog's apply callback is the document's setPageSetup, so a page the document refuses
    // keeps the dialog open with the document's reason. The dialog's result is not otherwise used.
    TfrmPageSetup dialog(
        m_doc.tpl().page, [this](const PageSetup& p, QString* error) { return m_doc.setPageSetup(p, error); },
        this);
    runModal(dialog);
}

void TfrmReportDesigner::applyZoom() {
    double z = cbZoom->currentData().toDouble();
    if (z == 0.0) {
        // Fit width divides the viewport, less a gutter on each side and 2 more pixels, by the
        // page width converted from millimetres at 96 pixels per inch. Example: a 210 mm page is
        // about 793.7 px, and with 658 px available z is 0.829, floored to 0.82. The result is
        // kept between 0.3 and 2.0.
        const double avail = m_scroll->viewport()->width() - 2 * DesignerCanvas::gutter() - 2;
        z = avail / (m_doc.tpl().page.pageWidth() * 96.0 / 25.4);
        z = std::clamp(std::floor(z * 100) / 100, 0.3, 2.0);
    }
    // An unchanged zoom is not set again, so repeated resizes or index changes cause no extra
    // relayout.
    if (std::abs(z - canvas->zoom()) > 1e-6) canvas->setZoom(z);
}

void TfrmReportDesigner::schedulePreview() {
    // The flag is always set, and a hidden preview is refreshed when its tab is shown. While the
    // tab is shown, a refresh follows 150 ms later. Changes within that time share it, because the
    // first refresh clears the flag and the later timers then do nothing.
    m_previewDirty = true;
    if (tabs->currentIndex() == 1)
        QTimer::singleShot(150, this, [this] {
            // The tab is tested again because it may have been left during the delay.
            if (m_previewDirty && tabs->currentIndex() == 1) refreshPreview();
        });
}

void TfrmReportDesigner::refreshPreview() {
    // Cleared before the layout, so a pending timer that fires afterwards finds nothing to do.
    m_previewDirty = false;
    m_preview->setReport(LayoutReport(m_doc.tpl(), m_sample));
}

const Layout& TfrmReportDesigner::previewLayout() const {
    // The layout last shown, which can lag behind the document while the preview is stale.
    return m_preview->layout;
}

bool TfrmReportDesigner::save() {
    // A document that fails its check is not copied to the target, and nothing is recorded as
    // saved.
    const QString error = m_doc.check();
    if (!error.isEmpty()) {
        ShowErrorMsg(error);
        return false;
    }
    m_target = m_doc.tpl();
    // Marks the document saved and records, for DesignReport, that a save happened.
    m_doc.markSaved();
    m_saved = true;
    lbStatus->setText(QStringLiteral("已保存。"));
    return true;
}

void TfrmReportDesigner::reject() {
    // Answering yes runs save, and if its check fails the designer stays open. Answering no, or
    // having no changes, closes the designer and drops the edits.
    if (m_doc.isModified() && AskYesNo(QStringLiteral("报表格式已修改，是否保存？")) && !save()) return;
    QDialog::reject();
}

} // namespace printing
} // namespace cl
