#include "app/printing/ReportDesigner.h"

#include "core/Prompter.h"
#include "data/UnitDm.h"
#include "report/ReportExpression.h"
#include "report/ReportRenderer.h"
#include "ui/ModalRunner.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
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
#include <iterator>

namespace cl {

bool DesignReport(QWidget* parent, report::ReportTemplate& tpl, const report::ReportData& sample) {
    printing::TfrmReportDesigner designer(tpl, sample, parent);
    runModal(designer);
    return designer.saved();
}

namespace printing {

using namespace cl::report;

namespace {

QDoubleSpinBox* mmSpin(const char* name, double lo, double hi, QWidget* parent, double step = 0.5) {
    auto* s = new QDoubleSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(lo, hi);
    s->setDecimals(1);
    s->setSingleStep(step);
    s->setKeyboardTracking(false);
    s->setAccelerated(true);
    return s;
}

QPushButton* button(const QString& text, const char* name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

// The field list: dragging an entry carries its expression in brackets, which the design surface
// turns into a text object where it is dropped.
class CatalogueTree : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;
    const QVector<CatalogueGroup>* catalogue = nullptr;

protected:
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override {
        if (items.isEmpty() || !catalogue) return nullptr;
        const QVariant g = items.first()->data(0, Qt::UserRole), i = items.first()->data(0, Qt::UserRole + 1);
        if (!g.isValid() || !i.isValid()) return nullptr;
        const CatalogueItem& item = (*catalogue)[g.toInt()].items[i.toInt()];
        const QString text = InsertionFor(item, {});
        if (text.isEmpty()) return nullptr;
        auto* m = new QMimeData;
        m->setText(text);
        return m;
    }
};

} // namespace

// ------------------------------------------------------------------------------ live preview

// The current template laid out with the sample data, one page at a time, fitted to the width.
class DesignerPreview : public QWidget {
public:
    explicit DesignerPreview(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("designPreview"));
        btnPrior = button(QStringLiteral("上一页"), "btnPreviewPrior", this);
        btnNext = button(QStringLiteral("下一页"), "btnPreviewNext", this);
        lbPage = new QLabel(this);
        lbPage->setObjectName(QStringLiteral("lbPreviewPage"));
        lbErrors = new QLabel(this);
        lbErrors->setObjectName(QStringLiteral("lbPreviewErrors"));
        lbErrors->setWordWrap(true);
        lbErrors->setStyleSheet(QStringLiteral("color:#b42318"));
        scroll = new QScrollArea(this);
        scroll->setAlignment(Qt::AlignHCenter);
        scroll->setBackgroundRole(QPalette::Dark);
        view = new QLabel;
        view->setObjectName(QStringLiteral("previewView"));
        scroll->setWidget(view);
        auto* bar = new QHBoxLayout;
        bar->addWidget(btnPrior);
        bar->addWidget(lbPage);
        bar->addWidget(btnNext);
        bar->addStretch();
        auto* v = new QVBoxLayout(this);
        v->setContentsMargins(0, 4, 0, 0);
        v->addLayout(bar);
        v->addWidget(lbErrors);
        v->addWidget(scroll, 1);
        connect(btnPrior, &QPushButton::clicked, this, [this] { showPage(page - 1); });
        connect(btnNext, &QPushButton::clicked, this, [this] { showPage(page + 1); });
    }

    void setReport(const Layout& l) {
        layout = l;
        lbErrors->setText(l.errors.isEmpty()
                              ? QString()
                              : QStringLiteral("表达式错误：") + l.errors.join(QStringLiteral("；")));
        lbErrors->setVisible(!l.errors.isEmpty());
        showPage(page);
    }

    void showPage(int p) {
        const int n = layout.pages.size();
        page = std::clamp(p, 0, std::max(0, n - 1));
        lbPage->setText(QStringLiteral("第 %1 / %2 页").arg(n ? page + 1 : 0).arg(n));
        btnPrior->setEnabled(page > 0);
        btnNext->setEnabled(page + 1 < n);
        if (n == 0) {
            view->clear();
            return;
        }
        const double avail = std::max(200, scroll->viewport()->width() - 24);
        const double dpm = std::min(avail / layout.pageWidth, 96.0 / 25.4 * 1.5);
        QImage img(qRound(layout.pageWidth * dpm), qRound(layout.pageHeight * dpm), QImage::Format_RGB32);
        // Fonts are sized in points: the image's resolution must match the scale.
        img.setDotsPerMeterX(qRound(dpm * 1000));
        img.setDotsPerMeterY(qRound(dpm * 1000));
        img.fill(Qt::white);
        {
            QPainter painter(&img);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::TextAntialiasing);
            PaintPage(painter, layout.pages[page], dpm);
        }
        view->setPixmap(QPixmap::fromImage(img));
        view->resize(img.size());
    }

    Layout layout;
    int page = 0;
    QPushButton* btnPrior;
    QPushButton* btnNext;
    QLabel* lbPage;
    QLabel* lbErrors;
    QScrollArea* scroll;
    QLabel* view;
};

namespace {

// The caption the grids show for a column of the master (group 0) or detail (group 1) dataset:
// the caption of that field name in the bill tables of the group, else in any table; empty
// without a session or a caption.
QString fieldCaption(int group, const QString& column) {
    if (!cl::hasDm() || group > 1) return {};
    static const QStringList billTables[2] = {{"BUSBILL", "DBBILL", "PDBILL"}, {"BUSBILL_2", "DBBILL_2", "PDBILL_2"}};
    QString any;
    for (const cl::FieldCaption& c : cl::dm().captions()) {
        if (c.field.trimmed().compare(column, Qt::CaseInsensitive) != 0 || c.showName.trimmed().isEmpty())
            continue;
        if (billTables[group].contains(c.table.trimmed(), Qt::CaseInsensitive)) return c.showName.trimmed();
        if (any.isEmpty()) any = c.showName.trimmed();
    }
    return any;
}

} // namespace

// ------------------------------------------------------------------------------ the designer

TfrmReportDesigner::TfrmReportDesigner(ReportTemplate& target, const ReportData& sample, QWidget* parent)
    : QDialog(parent), m_doc(target), m_target(target), m_sample(sample) {
    setObjectName(QStringLiteral("TfrmReportDesigner"));
    setWindowTitle(QStringLiteral("报表设计") +
                   (target.name.isEmpty() ? QString() : QStringLiteral(" - ") + target.name));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(1024, 740);
    m_catalogue = DesignerCatalogue(m_sample, target);

    canvas = new DesignerCanvas(&m_doc);
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("designScroll"));
    m_scroll->setWidget(canvas);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // A scroll bar that came and went would change the fitted width, and with it the height.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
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
    connect(tabs, &QTabWidget::currentChanged, this, [this](int i) {
        actPreview->setChecked(i == 1);
        if (i == 1 && m_previewDirty) refreshPreview();
    });
    // A new editor in focus starts a new undo step for what is typed into it.
    connect(qApp, &QApplication::focusChanged, this, [this] { m_editGesture = m_doc.newGesture(); });

    rebuildStructure();
    selectionChanged();
    applyZoom();
    canvas->setFocus();
}

TfrmReportDesigner::~TfrmReportDesigner() = default;

void TfrmReportDesigner::buildActions() {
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
    actUndo->setEnabled(false);
    actRedo->setEnabled(false);
    // Delete and Ctrl+A act on the design surface only: in an editor they keep their usual meaning.
    actDelete->setShortcut(QKeySequence::Delete);
    actSelectAll->setShortcut(QKeySequence::SelectAll);
    for (QAction* a : {actDelete, actSelectAll}) {
        removeAction(a);
        a->setShortcutContext(Qt::WidgetShortcut);
        canvas->addAction(a);
    }

    mnuAddBand = new QMenu(QStringLiteral("添加区域(&S)"), this);
    mnuAddBand->setObjectName(QStringLiteral("mnuAddBand"));
    for (int t = int(BandType::ReportTitle); t <= int(BandType::PageFooter); ++t) {
        QAction* a = mnuAddBand->addAction(bandCaption(BandType(t)));
        a->setObjectName(QStringLiteral("actBand_") + bandTypeName(BandType(t)));
        connect(a, &QAction::triggered, this, [this, t] { addBand(BandType(t)); });
    }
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
        for (int i = 1; i < cbZoom->count(); ++i) {
            const double z = cbZoom->itemData(i).toDouble();
            if ((dir > 0 && z > now + 1e-6 && (best < 0 || z < cbZoom->itemData(best).toDouble())) ||
                (dir < 0 && z < now - 1e-6 && (best < 0 || z > cbZoom->itemData(best).toDouble())))
                best = i;
        }
        if (best > 0) cbZoom->setCurrentIndex(best);
    };
    connect(actZoomIn, &QAction::triggered, this, [step] { step(1); });
    connect(actZoomOut, &QAction::triggered, this, [step] { step(-1); });
    connect(actFocusCanvas, &QAction::triggered, this, [this] {
        tabs->setCurrentIndex(0);
        canvas->setFocus();
    });
    connect(actRemoveBand, &QAction::triggered, this, &TfrmReportDesigner::removeBand);
    connect(actPageSetup, &QAction::triggered, this, &TfrmReportDesigner::pageSetup);
    connect(actPreview, &QAction::triggered, this, [this](bool on) { tabs->setCurrentIndex(on ? 1 : 0); });
    connect(actSnap, &QAction::toggled, canvas, &DesignerCanvas::setSnapToGrid);
    connect(actClose, &QAction::triggered, this, &TfrmReportDesigner::reject);
}

QWidget* TfrmReportDesigner::buildLeftPanel() {
    auto* panel = new QWidget;
    trStructure = new QTreeWidget(panel);
    trStructure->setObjectName(QStringLiteral("trStructure"));
    trStructure->setHeaderLabel(QStringLiteral("报表结构"));
    trStructure->setRootIsDecorated(true);

    auto* fields = new CatalogueTree(panel);
    fields->catalogue = &m_catalogue;
    trFields = fields;
    trFields->setObjectName(QStringLiteral("trFields"));
    // Fields show their column caption (the grids' titles) beside the raw name.
    trFields->setColumnCount(2);
    trFields->setHeaderLabels({QStringLiteral("字段、变量和函数"), QStringLiteral("说明")});
    trFields->setDragEnabled(true);
    trFields->setDragDropMode(QAbstractItemView::DragOnly);
    for (int g = 0; g < m_catalogue.size(); ++g) {
        auto* group = new QTreeWidgetItem(trFields, {m_catalogue[g].title});
        group->setFlags(Qt::ItemIsEnabled);
        for (int i = 0; i < m_catalogue[g].items.size(); ++i) {
            const CatalogueItem& item = m_catalogue[g].items[i];
            auto* it = new QTreeWidgetItem(group, {item.label, fieldCaption(g, item.label)});
            it->setData(0, Qt::UserRole, g);
            it->setData(0, Qt::UserRole + 1, i);
            it->setToolTip(0, item.tip.isEmpty() ? item.expression
                                                 : item.expression + QStringLiteral("\n") + item.tip);
            it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
        }
        group->setExpanded(g == 0);
    }
    // The names take what they need; the captions the rest (the panel can be widened).
    trFields->resizeColumnToContents(0);
    trFields->setColumnWidth(0, qMin(trFields->columnWidth(0), 110));
    btnInsertField = button(QStringLiteral("插入到文本(&N)"), "btnInsertField", panel);
    auto* hint = new QLabel(QStringLiteral("双击或回车插入；拖到设计区生成文本"), panel);
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color:#5b6473"));

    auto* split = new QSplitter(Qt::Vertical, panel);
    split->addWidget(trStructure);
    auto* lower = new QWidget;
    auto* lv = new QVBoxLayout(lower);
    lv->setContentsMargins(0, 0, 0, 0);
    lv->addWidget(trFields, 1);
    lv->addWidget(hint);
    lv->addWidget(btnInsertField);
    split->addWidget(lower);
    split->setSizes({230, 370});
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(0, 4, 0, 0);
    v->addWidget(split);

    connect(trStructure, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (m_updating || !item) return;
        const int band = item->data(0, Qt::UserRole).toInt();
        const int index = item->data(0, Qt::UserRole + 1).toInt();
        if (index < 0)
            canvas->selectBand(band);
        else
            canvas->select({ObjectRef{band, index}});
    });
    connect(trFields, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
        if (item->data(0, Qt::UserRole).isValid()) insertCatalogueItem();
    });
    connect(btnInsertField, &QPushButton::clicked, this, &TfrmReportDesigner::insertCatalogueItem);
    for (QWidget* w : {static_cast<QWidget*>(trStructure), static_cast<QWidget*>(trFields),
                       static_cast<QWidget*>(btnInsertField)})
        guardEditor(w);
    return panel;
}

QWidget* TfrmReportDesigner::buildPropertyPanel() {
    auto* panel = new QWidget;
    gbObject = new QGroupBox(QStringLiteral("对象"), panel);
    gbObject->setObjectName(QStringLiteral("gbObject"));
    edtName = new QLineEdit(gbObject);
    edtName->setObjectName(QStringLiteral("edtName"));
    lbKind = new QLabel(gbObject);
    lbKind->setObjectName(QStringLiteral("lbKind"));
    spX = mmSpin("spX", -2000, 2000, gbObject);
    spY = mmSpin("spY", -2000, 2000, gbObject);
    spW = mmSpin("spW", -2000, 2000, gbObject);
    spH = mmSpin("spH", -2000, 2000, gbObject);
    memText = new QPlainTextEdit(gbObject);
    memText->setObjectName(QStringLiteral("memText"));
    memText->setTabChangesFocus(true);
    memText->setFixedHeight(68);
    memText->setPlaceholderText(QStringLiteral("文字和 [表达式]"));
    lbValue = new QLabel(gbObject);
    lbValue->setObjectName(QStringLiteral("lbValue"));
    lbValue->setWordWrap(true);
    lbValue->setTextFormat(Qt::PlainText);
    cbFont = new QComboBox(gbObject);
    cbFont->setObjectName(QStringLiteral("cbFont"));
    cbFont->addItem(QStringLiteral("（默认字体）"), QString());
    for (const QString& f : QFontDatabase::families())
        cbFont->addItem(f, f);
    cbFont->setMinimumContentsLength(8);
    cbFont->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    spFontSize = mmSpin("spFontSize", 1, 500, gbObject, 1);
    spFontSize->setSuffix(QStringLiteral(" 磅"));
    chkBold = new QCheckBox(QStringLiteral("粗体"), gbObject);
    chkBold->setObjectName(QStringLiteral("chkBold"));
    chkItalic = new QCheckBox(QStringLiteral("斜体"), gbObject);
    chkItalic->setObjectName(QStringLiteral("chkItalic"));
    cbAlign = new QComboBox(gbObject);
    cbAlign->setObjectName(QStringLiteral("cbAlign"));
    cbAlign->addItems({QStringLiteral("左对齐"), QStringLiteral("居中"), QStringLiteral("右对齐")});
    chkWrap = new QCheckBox(QStringLiteral("自动换行"), gbObject);
    chkWrap->setObjectName(QStringLiteral("chkWrap"));
    auto frameBox = [this](const QString& t, const char* name) {
        auto* c = new QCheckBox(t, gbObject);
        c->setObjectName(QLatin1String(name));
        return c;
    };
    chkFrameL = frameBox(QStringLiteral("左"), "chkFrameL");
    chkFrameT = frameBox(QStringLiteral("上"), "chkFrameT");
    chkFrameR = frameBox(QStringLiteral("右"), "chkFrameR");
    chkFrameB = frameBox(QStringLiteral("下"), "chkFrameB");
    spLineWidth = mmSpin("spLineWidth", 0, 20, gbObject, 0.1);
    spLineWidth->setDecimals(2);
    spLineWidth->setSuffix(QStringLiteral(" 毫米"));
    btnImage = button(QStringLiteral("载入图片..."), "btnImage", gbObject);

    auto* of = new QFormLayout(gbObject);
    of->setContentsMargins(6, 6, 6, 6);
    of->setVerticalSpacing(4);
    of->addRow(QStringLiteral("名称："), edtName);
    of->addRow(QStringLiteral("种类："), lbKind);
    auto* pos = new QHBoxLayout;
    pos->addWidget(new QLabel(QStringLiteral("X"), gbObject));
    pos->addWidget(spX);
    pos->addWidget(new QLabel(QStringLiteral("Y"), gbObject));
    pos->addWidget(spY);
    of->addRow(QStringLiteral("位置："), pos);
    auto* size = new QHBoxLayout;
    size->addWidget(new QLabel(QStringLiteral("宽"), gbObject));
    size->addWidget(spW);
    size->addWidget(new QLabel(QStringLiteral("高"), gbObject));
    size->addWidget(spH);
    of->addRow(QStringLiteral("大小："), size);
    of->addRow(QStringLiteral("文本(&X)："), memText);
    of->addRow(QString(), lbValue);
    of->addRow(QStringLiteral("字体："), cbFont);
    auto* style = new QHBoxLayout;
    style->addWidget(spFontSize);
    style->addWidget(chkBold);
    style->addWidget(chkItalic);
    of->addRow(QStringLiteral("字号："), style);
    auto* align = new QHBoxLayout;
    align->addWidget(cbAlign);
    align->addWidget(chkWrap);
    of->addRow(QStringLiteral("对齐："), align);
    auto* frame = new QHBoxLayout;
    for (QCheckBox* c : {chkFrameL, chkFrameT, chkFrameR, chkFrameB})
        frame->addWidget(c);
    of->addRow(QStringLiteral("边框："), frame);
    of->addRow(QStringLiteral("线宽："), spLineWidth);
    of->addRow(QStringLiteral("图片："), btnImage);

    gbBand = new QGroupBox(QStringLiteral("区域"), panel);
    gbBand->setObjectName(QStringLiteral("gbBand"));
    lbBand = new QLabel(gbBand);
    lbBand->setObjectName(QStringLiteral("lbBand"));
    spBandHeight = mmSpin("spBandHeight", 0.5, 2000, gbBand);
    spBandHeight->setSuffix(QStringLiteral(" 毫米"));
    edtGroup = new QLineEdit(gbBand);
    edtGroup->setObjectName(QStringLiteral("edtGroup"));
    edtGroup->setPlaceholderText(QStringLiteral("[从表.字段]"));
    auto* bf = new QFormLayout(gbBand);
    bf->setContentsMargins(6, 6, 6, 6);
    bf->addRow(QStringLiteral("区域："), lbBand);
    bf->addRow(QStringLiteral("高度(&H)："), spBandHeight);
    bf->addRow(QStringLiteral("分组条件："), edtGroup);

    auto* gbPage = new QGroupBox(QStringLiteral("页面"), panel);
    lbPage = new QLabel(gbPage);
    lbPage->setObjectName(QStringLiteral("lbPage"));
    lbPage->setWordWrap(true);
    btnPageSetup = button(QStringLiteral("页面设置..."), "btnPageSetup", gbPage);
    auto* pv = new QVBoxLayout(gbPage);
    pv->setContentsMargins(6, 6, 6, 6);
    pv->addWidget(lbPage);
    pv->addWidget(btnPageSetup);

    auto* inner = new QWidget;
    auto* v = new QVBoxLayout(inner);
    v->setContentsMargins(0, 0, 4, 0);
    v->addWidget(gbObject);
    v->addWidget(gbBand);
    v->addWidget(gbPage);
    v->addStretch();
    auto* scroll = new QScrollArea(panel);
    scroll->setObjectName(QStringLiteral("propertyScroll"));
    scroll->setWidget(inner);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* outer = new QVBoxLayout(panel);
    outer->setContentsMargins(0, 4, 0, 0);
    outer->addWidget(scroll);

    for (QWidget* w :
         {static_cast<QWidget*>(edtName), static_cast<QWidget*>(memText), static_cast<QWidget*>(edtGroup),
          static_cast<QWidget*>(spX), static_cast<QWidget*>(spY), static_cast<QWidget*>(spW),
          static_cast<QWidget*>(spH), static_cast<QWidget*>(spFontSize), static_cast<QWidget*>(spLineWidth),
          static_cast<QWidget*>(spBandHeight)})
        guardEditor(w);
    for (QWidget* w :
         {static_cast<QWidget*>(cbFont), static_cast<QWidget*>(cbAlign), static_cast<QWidget*>(chkBold),
          static_cast<QWidget*>(chkItalic), static_cast<QWidget*>(chkWrap), static_cast<QWidget*>(chkFrameL),
          static_cast<QWidget*>(chkFrameT), static_cast<QWidget*>(chkFrameR),
          static_cast<QWidget*>(chkFrameB), static_cast<QWidget*>(btnImage),
          static_cast<QWidget*>(btnPageSetup)})
        guardEditor(w);

    connect(memText, &QPlainTextEdit::textChanged, this, [this] {
        refreshValue();
        if (m_updating) return;
        m_doc.setText(canvas->current(), memText->toPlainText(), m_editGesture);
    });
    connect(edtName, &QLineEdit::textEdited, this, &TfrmReportDesigner::applyProperties);
    for (QDoubleSpinBox* s : {spX, spY, spW, spH})
        connect(s, &QDoubleSpinBox::valueChanged, this, &TfrmReportDesigner::applyGeometry);
    for (QDoubleSpinBox* s : {spFontSize, spLineWidth})
        connect(s, &QDoubleSpinBox::valueChanged, this, &TfrmReportDesigner::applyProperties);
    for (QCheckBox* c : {chkBold, chkItalic, chkWrap, chkFrameL, chkFrameT, chkFrameR, chkFrameB})
        connect(c, &QCheckBox::toggled, this, &TfrmReportDesigner::applyProperties);
    connect(cbFont, &QComboBox::currentIndexChanged, this, &TfrmReportDesigner::applyProperties);
    connect(cbAlign, &QComboBox::currentIndexChanged, this, &TfrmReportDesigner::applyProperties);
    connect(btnImage, &QPushButton::clicked, this, &TfrmReportDesigner::chooseImage);
    connect(spBandHeight, &QDoubleSpinBox::valueChanged, this, [this](double h) {
        if (!m_updating) m_doc.setBandHeight(canvas->currentBand(), h, m_editGesture);
    });
    connect(edtGroup, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (!m_updating) m_doc.setGroupExpression(canvas->currentBand(), t, m_editGesture);
    });
    connect(btnPageSetup, &QPushButton::clicked, this, &TfrmReportDesigner::pageSetup);
    panel->setMinimumWidth(258);
    return panel;
}

void TfrmReportDesigner::guardEditor(QWidget* editor) {
    editor->installEventFilter(this);
}

bool TfrmReportDesigner::eventFilter(QObject* watched, QEvent* event) {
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
            event->ignore();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // Esc in a panel goes back to the design surface instead of closing the designer.
        tabs->setCurrentIndex(0);
        canvas->setFocus();
        return true;
    }
    return false;
}

void TfrmReportDesigner::documentChanged() {
    rebuildStructure();
    refreshPanel();
    schedulePreview();
}

void TfrmReportDesigner::selectionChanged() {
    m_editGesture = m_doc.newGesture();
    rebuildStructure();
    refreshPanel();
}

void TfrmReportDesigner::rebuildStructure() {
    const QSignalBlocker block(trStructure);
    m_updating = true;
    trStructure->clear();
    QTreeWidgetItem* currentItem = nullptr;
    const ObjectRef cur = canvas->current();
    const int curBand = canvas->currentBand();
    for (int b : canvas->bandOrder()) {
        const Band& band = m_doc.band(b);
        auto* bi = new QTreeWidgetItem(
            trStructure,
            {QStringLiteral("%1  %2 毫米").arg(bandCaption(band.type)).arg(band.height, 0, 'f', 1)});
        bi->setData(0, Qt::UserRole, b);
        bi->setData(0, Qt::UserRole + 1, -1);
        QFont f = bi->font(0);
        f.setBold(true);
        bi->setFont(0, f);
        if (cur.band < 0 && b == curBand) currentItem = bi;
        for (int i = 0; i < band.objects.size(); ++i) {
            const ReportObject& o = band.objects[i];
            QString label = o.name.isEmpty() ? objectKindCaption(o.kind) : o.name;
            if (!o.text.isEmpty())
                label += QStringLiteral("  ") + o.text.left(30).replace(QLatin1Char('\n'), ' ');
            auto* oi = new QTreeWidgetItem(bi, {label});
            oi->setData(0, Qt::UserRole, b);
            oi->setData(0, Qt::UserRole + 1, i);
            if (cur == ObjectRef{b, i}) currentItem = oi;
        }
        bi->setExpanded(b == curBand);
    }
    if (currentItem) {
        trStructure->setCurrentItem(currentItem);
        trStructure->scrollToItem(currentItem);
    }
    m_updating = false;
}

void TfrmReportDesigner::refreshPanel() {
    m_updating = true;
    const ObjectRef ref = canvas->current();
    const bool has = m_doc.isValid(ref);
    gbObject->setEnabled(has);
    const int multi = canvas->selection().size();
    gbObject->setTitle(multi > 1 ? QStringLiteral("对象（已选 %1 个，显示第一个）").arg(multi)
                                 : QStringLiteral("对象"));
    if (has) {
        const ReportObject& o = m_doc.object(ref);
        const bool textual = o.kind == ObjectKind::Text || o.kind == ObjectKind::Barcode;
        if (edtName->text() != o.name) edtName->setText(o.name);
        lbKind->setText(objectKindCaption(o.kind) + QStringLiteral("，在“") +
                        bandCaption(m_doc.band(ref.band).type) + QStringLiteral("”"));
        spX->setValue(o.x);
        spY->setValue(o.y);
        spW->setValue(o.width);
        spH->setValue(o.height);
        memText->setEnabled(textual);
        if (memText->toPlainText() != o.text) memText->setPlainText(o.text);
        const int fi = cbFont->findData(o.font.family);
        cbFont->setCurrentIndex(fi < 0 ? 0 : fi);
        spFontSize->setValue(o.font.pointSize);
        chkBold->setChecked(o.font.bold);
        chkItalic->setChecked(o.font.italic);
        cbAlign->setCurrentIndex(int(o.align));
        chkWrap->setChecked(o.wordWrap);
        chkFrameL->setChecked(o.frame & FrameLeft);
        chkFrameT->setChecked(o.frame & FrameTop);
        chkFrameR->setChecked(o.frame & FrameRight);
        chkFrameB->setChecked(o.frame & FrameBottom);
        spLineWidth->setValue(o.lineWidth);
        for (QWidget* w : {static_cast<QWidget*>(cbFont), static_cast<QWidget*>(spFontSize),
                           static_cast<QWidget*>(chkBold), static_cast<QWidget*>(chkItalic),
                           static_cast<QWidget*>(cbAlign), static_cast<QWidget*>(chkWrap)})
            w->setEnabled(textual);
        const bool framed = o.kind == ObjectKind::Text || o.kind == ObjectKind::Image;
        for (QCheckBox* c : {chkFrameL, chkFrameT, chkFrameR, chkFrameB})
            c->setEnabled(framed);
        btnImage->setEnabled(o.kind == ObjectKind::Image);
        lbStatus->setText(
            QStringLiteral("%1 %2：X %3  Y %4  宽 %5  高 %6 毫米      方向键移动，Shift+方向键改变大小，"
                           "Ctrl 微调 0.1 毫米，Alt+↑↓ 换区域，F2 编辑文本")
                .arg(objectKindCaption(o.kind), o.name.isEmpty() ? QStringLiteral("（未命名）") : o.name)
                .arg(o.x, 0, 'f', 1)
                .arg(o.y, 0, 'f', 1)
                .arg(o.width, 0, 'f', 1)
                .arg(o.height, 0, 'f', 1));
    } else {
        edtName->clear();
        lbKind->clear();
        memText->clear();
        lbStatus->setText(
            QStringLiteral("单击或用 Tab 选择对象；“插入”菜单添加对象；Shift+↑↓ 改变当前区域的高度；"
                           "F7 字段列表，F6 回到设计区，F5 预览"));
    }
    refreshValue();
    const int band = canvas->currentBand();
    gbBand->setEnabled(band >= 0);
    if (band >= 0) {
        const Band& b = m_doc.band(band);
        lbBand->setText(bandCaption(b.type));
        spBandHeight->setMaximum(m_doc.printableHeight());
        spBandHeight->setValue(b.height);
        const bool grouped = b.type == BandType::GroupHeader || b.type == BandType::GroupFooter;
        edtGroup->setEnabled(grouped);
        if (edtGroup->text() != b.groupExpression) edtGroup->setText(b.groupExpression);
    } else {
        lbBand->clear();
    }
    const PageSetup& p = m_doc.tpl().page;
    lbPage->setText(QStringLiteral("%1 × %2 毫米，%3\n边距 左 %4 右 %5 上 %6 下 %7")
                        .arg(p.width)
                        .arg(p.height)
                        .arg(p.landscape ? QStringLiteral("横向") : QStringLiteral("纵向"))
                        .arg(p.marginLeft)
                        .arg(p.marginRight)
                        .arg(p.marginTop)
                        .arg(p.marginBottom));
    m_updating = false;
}

void TfrmReportDesigner::refreshValue() {
    const ObjectRef ref = canvas->current();
    if (!m_doc.isValid(ref) || !memText->isEnabled() || memText->toPlainText().isEmpty()) {
        lbValue->clear();
        return;
    }
    QString error;
    const QString value = EvaluateText(memText->toPlainText(), m_sample, {}, &error);
    if (!error.isEmpty()) {
        lbValue->setStyleSheet(QStringLiteral("color:#b42318"));
        lbValue->setText(QStringLiteral("错误：") + error);
    } else {
        lbValue->setStyleSheet(QStringLiteral("color:#1d6b3a"));
        lbValue->setText(QStringLiteral("示例：") + value);
    }
}

void TfrmReportDesigner::applyGeometry() {
    if (m_updating) return;
    m_doc.setGeometry(canvas->current(), QRectF(spX->value(), spY->value(), spW->value(), spH->value()),
                      m_editGesture);
}

void TfrmReportDesigner::applyProperties() {
    if (m_updating) return;
    const ObjectRef ref = canvas->current();
    if (!m_doc.isValid(ref)) return;
    ReportObject o = m_doc.object(ref);
    o.name = edtName->text().trimmed();
    o.font.family = cbFont->currentData().toString();
    o.font.pointSize = spFontSize->value();
    o.font.bold = chkBold->isChecked();
    o.font.italic = chkItalic->isChecked();
    o.align = HAlign(cbAlign->currentIndex());
    o.wordWrap = chkWrap->isChecked();
    o.frame = (chkFrameL->isChecked() ? FrameLeft : 0) | (chkFrameT->isChecked() ? FrameTop : 0) |
              (chkFrameR->isChecked() ? FrameRight : 0) | (chkFrameB->isChecked() ? FrameBottom : 0);
    o.lineWidth = spLineWidth->value();
    m_doc.setProperties(ref, o, m_editGesture);
}

void TfrmReportDesigner::chooseImage() {
    const ObjectRef ref = canvas->current();
    if (!m_doc.isValid(ref)) return;
    const QString path = prompter().openFile(QStringLiteral("载入图片"), QString(),
                                             QStringLiteral("图片文件 (*.png *.jpg *.jpeg *.bmp *.gif)"));
    if (path.isEmpty()) return;
    QFile f(path);
    QByteArray bytes;
    if (f.open(QIODevice::ReadOnly)) bytes = f.readAll();
    if (bytes.isEmpty() || QImage::fromData(bytes).isNull()) {
        ShowErrorMsg(QStringLiteral("错误信息：无法识别图片文件“%1”").arg(path));
        return;
    }
    ReportObject o = m_doc.object(ref);
    o.image = bytes;
    m_doc.setProperties(ref, o);
}

ObjectRef TfrmReportDesigner::insertObject(ObjectKind kind) {
    const int band = canvas->currentBand();
    if (band < 0) {
        ShowInfoMsg(QStringLiteral("请先添加区域（插入 → 添加区域）。"));
        return {};
    }
    ReportObject o;
    o.kind = kind;
    o.x = canvas->insertPoint().x();
    o.y = canvas->insertPoint().y();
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
        o.text = QStringLiteral("123456");
        break;
    }
    const ObjectRef ref = m_doc.addObject(band, o);
    canvas->select({ref});
    // The next object goes below this one, so that several inserted in a row do not cover each
    // other.
    const ReportObject& added = m_doc.object(ref);
    canvas->setInsertPoint(QPointF(added.x, added.y + std::max(0.0, added.height)));
    tabs->setCurrentIndex(0);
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
    if (!it || !it->data(0, Qt::UserRole).isValid()) {
        ShowInfoMsg(QStringLiteral("请先在列表中选择字段、变量或函数。"));
        return;
    }
    const CatalogueItem& item =
        m_catalogue[it->data(0, Qt::UserRole).toInt()].items[it->data(0, Qt::UserRole + 1).toInt()];
    const ObjectRef ref = canvas->current();
    const bool textual = m_doc.isValid(ref) && (m_doc.object(ref).kind == ObjectKind::Text ||
                                                m_doc.object(ref).kind == ObjectKind::Barcode);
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
    const QString before = memText->toPlainText().left(cursor.selectionStart());
    const QString insert = InsertionFor(item, before);
    if (insert.isEmpty()) {
        ShowInfoMsg(QStringLiteral("显示格式写在表达式的方括号内，例如 [从表.SPMONEY|#,##0.00]。"));
        return;
    }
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
    const double height = type == BandType::DetailData ? 6.5 : type == BandType::PageFooter ? 8 : 10;
    const int band = m_doc.addBand(type, height, group);
    if (band >= 0) canvas->selectBand(band);
    canvas->setFocus();
}

void TfrmReportDesigner::removeBand() {
    const int band = canvas->currentBand();
    if (band < 0) return;
    const Band& b = m_doc.band(band);
    const QString question = b.objects.isEmpty()
                                 ? QStringLiteral("是否要删除区域“%1”？").arg(bandCaption(b.type))
                                 : QStringLiteral("是否要删除区域“%1”和它上面的 %2 个对象？")
                                       .arg(bandCaption(b.type))
                                       .arg(b.objects.size());
    if (!AskYesNo(question)) return;
    m_doc.removeBand(band);
}

void TfrmReportDesigner::pageSetup() {
    TfrmPageSetup dialog(
        m_doc.tpl().page, [this](const PageSetup& p, QString* error) { return m_doc.setPageSetup(p, error); },
        this);
    runModal(dialog);
}

void TfrmReportDesigner::applyZoom() {
    double z = cbZoom->currentData().toDouble();
    if (z == 0.0) {
        const double avail = m_scroll->viewport()->width() - 2 * DesignerCanvas::gutter() - 2;
        z = avail / (m_doc.tpl().page.pageWidth() * 96.0 / 25.4);
        z = std::clamp(std::floor(z * 100) / 100, 0.3, 2.0);
    }
    if (std::abs(z - canvas->zoom()) > 1e-6) canvas->setZoom(z);
}

void TfrmReportDesigner::schedulePreview() {
    m_previewDirty = true;
    if (tabs->currentIndex() == 1)
        QTimer::singleShot(150, this, [this] {
            if (m_previewDirty && tabs->currentIndex() == 1) refreshPreview();
        });
}

void TfrmReportDesigner::refreshPreview() {
    m_previewDirty = false;
    m_preview->setReport(LayoutReport(m_doc.tpl(), m_sample));
}

const Layout& TfrmReportDesigner::previewLayout() const {
    return m_preview->layout;
}

bool TfrmReportDesigner::save() {
    const QString error = m_doc.check();
    if (!error.isEmpty()) {
        ShowErrorMsg(error);
        return false;
    }
    m_target = m_doc.tpl();
    m_doc.markSaved();
    m_saved = true;
    lbStatus->setText(QStringLiteral("已保存。"));
    return true;
}

void TfrmReportDesigner::reject() {
    if (m_doc.isModified() && AskYesNo(QStringLiteral("报表格式已修改，是否保存？")) && !save()) return;
    QDialog::reject();
}

} // namespace printing
} // namespace cl
