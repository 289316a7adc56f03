// The designer's side panels: the report structure and the field list on the left, the properties
// of the chosen object, its band and the page on the right; how they are built, how they follow
// the document and the selection, and how what is typed into them goes back into the document.
#include "app/printing/DesignerControls.h"
#include "app/printing/ReportDesigner.h"

#include "core/Prompter.h"
#include "data/UnitDm.h"
#include "report/ReportExpression.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace cl::printing {

using namespace cl::report;

namespace {

// The field list: dragging an entry carries its expression in brackets, which the design surface
// turns into a text object where it is dropped.
class CatalogueTree : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;
    // Set by buildLeftPanel to the dialog's own catalogue; while it is null no entry can be
    // dragged.
    const QVector<CatalogueGroup>* catalogue = nullptr;

protected:
    // Only the first dragged item counts. Group rows carry no data under UserRole and UserRole+1,
    // so they fail the validity check and start no drag. An entry whose insertion text comes out
    // empty starts no drag either.
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override {
        if (items.isEmpty() || !catalogue) return nullptr;
        const QVariant g = items.first()->data(0, Qt::UserRole), i = items.first()->data(0, Qt::UserRole + 1);
        if (!g.isValid() || !i.isValid()) return nullptr;
        // The two indexes are the group and item positions written by buildLeftPanel's loop over
        // the same vector. They match only while the catalogue keeps the shape it had when the
        // tree was built.
        const CatalogueItem& item = (*catalogue)[g.toInt()].items[i.toInt()];
        const QString text = InsertionFor(item, {});
        if (text.isEmpty()) return nullptr;
        auto* m = new QMimeData;
        m->setText(text);
        return m;
    }
};

// The caption the grids show for a column of the master (group 0) or detail (group 1) dataset:
// the caption of that field name in the bill tables of the group, else in any table; empty
// without a session or a caption.
QString fieldCaption(int group, const QString& column) {
    // Only groups 0 and 1 have bill tables, so any higher group gets no caption, and so does a
    // call made without a session.
    if (!cl::hasDm() || group > 1) return {};
    // Built once on first call; row 0 serves the master group, row 1 the detail group.
    static const QStringList billTables[2] = {{"BUSBILL", "DBBILL", "PDBILL"},
                                              {"BUSBILL_2", "DBBILL_2", "PDBILL_2"}};
    QString any;
    // Field names are trimmed and compared case-insensitively, and captions that are blank after
    // trimming are skipped. A match in one of the group's bill tables is returned at once.
    // Otherwise the first caption met in any table is kept as the fallback. Example: for group 1
    // and column "qty", captions "数量A" in some other table and then "数量" in BUSBILL_2 give "数量".
    for (const cl::FieldCaption& c : cl::dm().captions()) {
        if (c.field.trimmed().compare(column, Qt::CaseInsensitive) != 0 || c.showName.trimmed().isEmpty())
            continue;
        if (billTables[group].contains(c.table.trimmed(), Qt::CaseInsensitive)) return c.showName.trimmed();
        if (any.isEmpty()) any = c.showName.trimmed();
    }
    return any;
}

} // namespace

// Builds the structure tree empty; rebuildStructure fills it later. The field tree is filled here
// once from m_catalogue, so the catalogue must already hold its groups when this runs.
QWidget* TfrmReportDesigner::buildLeftPanel() {
    auto* panel = new QWidget;
    trStructure = new QTreeWidget(panel);
    trStructure->setObjectName(QStringLiteral("trStructure"));
    trStructure->setHeaderLabel(QStringLiteral("报表结构"));
    trStructure->setRootIsDecorated(true);

    // The tree keeps a pointer into m_catalogue, which lives as long as the dialog, so the drag
    // data always reads the current vector.
    auto* fields = new CatalogueTree(panel);
    fields->catalogue = &m_catalogue;
    trFields = fields;
    trFields->setObjectName(QStringLiteral("trFields"));
    // Fields show their column caption (the grids' titles) beside the raw name.
    trFields->setColumnCount(2);
    trFields->setHeaderLabels({QStringLiteral("字段、变量和函数"), QStringLiteral("说明")});
    trFields->setDragEnabled(true);
    trFields->setDragDropMode(QAbstractItemView::DragOnly);
    // Group rows are only enabled, not selectable or draggable. They carry no index data, which is
    // how the activation handler and mimeData tell them from entries.
    for (int g = 0; g < m_catalogue.size(); ++g) {
        auto* group = new QTreeWidgetItem(trFields, {m_catalogue[g].title});
        group->setFlags(Qt::ItemIsEnabled);
        for (int i = 0; i < m_catalogue[g].items.size(); ++i) {
            const CatalogueItem& item = m_catalogue[g].items[i];
            // The catalogue group index doubles as the dataset group for fieldCaption. Only
            // entries in the first two groups can get a caption in the second column.
            auto* it = new QTreeWidgetItem(group, {item.label, fieldCaption(g, item.label)});
            it->setData(0, Qt::UserRole, g);
            it->setData(0, Qt::UserRole + 1, i);
            // The tooltip shows the expression that gets inserted, with the entry's tip on a
            // second line when it has one.
            it->setToolTip(0, item.tip.isEmpty() ? item.expression
                                                 : item.expression + QStringLiteral("\n") + item.tip);
            it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
        }
        // Only the first group starts expanded.
        group->setExpanded(g == 0);
    }
    // The names take what they need; the captions the rest (the panel can be widened).
    trFields->resizeColumnToContents(0);
    // The name column fits its contents but never exceeds 110 px. Names needing 160 px get 110,
    // and the caption column takes the rest.
    trFields->setColumnWidth(0, qMin(trFields->columnWidth(0), 110));
    btnInsertField = designerButton(QStringLiteral("插入到文本(&N)"), "btnInsertField", panel);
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
    // Initial split between the structure tree and the field list; the user can drag it.
    split->setSizes({230, 370});
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(0, 4, 0, 0);
    v->addWidget(split);

    // A user click in the structure tree moves the canvas selection. A band row carries -1 as its
    // object index and selects the whole band; an object row selects that one object. The
    // m_updating check stops rebuildStructure's own setCurrentItem from feeding back into the
    // canvas.
    connect(trStructure, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (m_updating || !item) return;
        const int band = item->data(0, Qt::UserRole).toInt();
        const int index = item->data(0, Qt::UserRole + 1).toInt();
        if (index < 0)
            canvas->selectBand(band);
        else
            canvas->select({ObjectRef{band, index}});
    });
    // Activation means double-click or Enter, as the hint says. Group rows are ignored, and an
    // entry inserts whatever entry is chosen via insertCatalogueItem.
    connect(trFields, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
        if (item->data(0, Qt::UserRole).isValid()) insertCatalogueItem();
    });
    connect(btnInsertField, &QPushButton::clicked, this, &TfrmReportDesigner::insertCatalogueItem);
    for (QWidget* w : {static_cast<QWidget*>(trStructure), static_cast<QWidget*>(trFields),
                       static_cast<QWidget*>(btnInsertField)})
        guardEditor(w);
    return panel;
}

// Builds the object, band and page boxes inside a scroll area and wires every editor back to the
// document. The handlers return early while m_updating is set, so refreshPanel can fill the
// widgets without writing anything back.
QWidget* TfrmReportDesigner::buildPropertyPanel() {
    auto* panel = new QWidget;
    gbObject = new QGroupBox(QStringLiteral("对象"), panel);
    gbObject->setObjectName(QStringLiteral("gbObject"));
    edtName = new QLineEdit(gbObject);
    edtName->setObjectName(QStringLiteral("edtName"));
    lbKind = new QLabel(gbObject);
    lbKind->setObjectName(QStringLiteral("lbKind"));
    // Position and size spin boxes share the range -2000 to 2000 mm.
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
    // The first entry has an empty family as its data. applyProperties writes that empty family
    // back, and refreshPanel falls back to this entry for any family not in the list.
    cbFont->addItem(QStringLiteral("（默认字体）"), QString());
    for (const QString& f : QFontDatabase::families())
        cbFont->addItem(f, f);
    cbFont->setMinimumContentsLength(8);
    cbFont->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Point size runs from 1 to 500 in steps of 1.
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
    // Line width runs from 0 to 20 mm in 0.1 steps, shown with two decimals.
    spLineWidth = mmSpin("spLineWidth", 0, 20, gbObject, 0.1);
    spLineWidth->setDecimals(2);
    spLineWidth->setSuffix(QStringLiteral(" 毫米"));
    btnImage = designerButton(QStringLiteral("载入图片..."), "btnImage", gbObject);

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
    // The minimum band height is 0.5 mm. The 2000 maximum is replaced in refreshPanel by the
    // document's printable height.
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
    btnPageSetup = designerButton(QStringLiteral("页面设置..."), "btnPageSetup", gbPage);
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

    // The sample line is refreshed even during refreshPanel, so it follows text loaded from the
    // document. The document is written only for user edits, through setText with the current edit
    // gesture.
    connect(memText, &QPlainTextEdit::textChanged, this, [this] {
        refreshValue();
        if (m_updating) return;
        m_doc.setText(canvas->current(), memText->toPlainText(), m_editGesture);
    });
    // textEdited fires only on user typing, not on refreshPanel's setText, so loading a name never
    // triggers applyProperties.
    connect(edtName, &QLineEdit::textEdited, this, &TfrmReportDesigner::applyProperties);
    // Each of the four spins writes the whole rectangle through applyGeometry, not just its own
    // coordinate.
    for (QDoubleSpinBox* s : {spX, spY, spW, spH})
        connect(s, &QDoubleSpinBox::valueChanged, this, &TfrmReportDesigner::applyGeometry);
    for (QDoubleSpinBox* s : {spFontSize, spLineWidth})
        connect(s, &QDoubleSpinBox::valueChanged, this, &TfrmReportDesigner::applyProperties);
    for (QCheckBox* c : {chkBold, chkItalic, chkWrap, chkFrameL, chkFrameT, chkFrameR, chkFrameB})
        connect(c, &QCheckBox::toggled, this, &TfrmReportDesigner::applyProperties);
    connect(cbFont, &QComboBox::currentIndexChanged, this, &TfrmReportDesigner::applyProperties);
    connect(cbAlign, &QComboBox::currentIndexChanged, this, &TfrmReportDesigner::applyProperties);
    connect(btnImage, &QPushButton::clicked, this, &TfrmReportDesigner::chooseImage);
    // The band height and group expression apply to whichever band the canvas reports as current
    // when the edit happens.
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

// Rebuilds the whole tree from scratch in the canvas's band order. The signal blocker and
// m_updating together keep the repopulation from moving the canvas selection.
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
        // A band row becomes current only when no object is current and it is the canvas's current
        // band.
        if (cur.band < 0 && b == curBand) currentItem = bi;
        for (int i = 0; i < band.objects.size(); ++i) {
            const ReportObject& o = band.objects[i];
            QString label = o.name.isEmpty() ? objectKindCaption(o.kind) : o.name;
            // The row shows the name, or the kind caption when unnamed, followed by the first 30
            // characters of its text with line breaks turned into spaces. Text "合计\n[Sum]" shows
            // as "合计 [Sum]".
            if (!o.text.isEmpty())
                label += QStringLiteral("  ") + o.text.left(30).replace(QLatin1Char('\n'), ' ');
            auto* oi = new QTreeWidgetItem(bi, {label});
            oi->setData(0, Qt::UserRole, b);
            oi->setData(0, Qt::UserRole + 1, i);
            // An object row becomes current when it matches the canvas's current object.
            if (cur == ObjectRef{b, i}) currentItem = oi;
        }
        // Only the current band is expanded; the others collapse on every rebuild.
        bi->setExpanded(b == curBand);
    }
    // If neither a band nor an object matched, the tree is left with no current item.
    if (currentItem) {
        trStructure->setCurrentItem(currentItem);
        trStructure->scrollToItem(currentItem);
    }
    m_updating = false;
}

// Copies the document state into the panel with m_updating set, so the change signals fired by
// each setter are ignored by their handlers. The object box shows canvas->current(); with several
// selected, the title gives the count.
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
        // Text and font controls apply to text and barcode objects, frames to text and image
        // objects, and the picture button only to images.
        const bool textual = o.kind == ObjectKind::Text || o.kind == ObjectKind::Barcode;
        // Name and text are replaced only when they differ. Setting equal text would still reset
        // the editor's cursor while the user is typing into it.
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
        // The combo's row order (left, centre, right) must match HAlign's numeric order, because
        // the value is cast both ways here and in applyProperties.
        cbAlign->setCurrentIndex(int(o.align));
        chkWrap->setChecked(o.wordWrap);
        // Each checkbox mirrors one bit of the frame mask.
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
        // With no object, only the name, kind and text are cleared; the other editors keep stale
        // values but sit in the disabled box.
        edtName->clear();
        lbKind->clear();
        memText->clear();
        lbStatus->setText(
            QStringLiteral("单击或用 Tab 选择对象；“插入”菜单添加对象；Shift+↑↓ 改变当前区域的高度；"
                           "F7 字段列表，F6 回到设计区，F5 预览"));
    }
    // This runs after memText has its new text and enabled state, so the sample value matches the
    // object now shown.
    refreshValue();
    const int band = canvas->currentBand();
    gbBand->setEnabled(band >= 0);
    if (band >= 0) {
        const Band& b = m_doc.band(band);
        lbBand->setText(bandCaption(b.type));
        // The maximum is set before the value, so a height up to the printable height is not
        // clamped against the previous band's limit.
        spBandHeight->setMaximum(m_doc.printableHeight());
        spBandHeight->setValue(b.height);
        const bool grouped = b.type == BandType::GroupHeader || b.type == BandType::GroupFooter;
        edtGroup->setEnabled(grouped);
        if (edtGroup->text() != b.groupExpression) edtGroup->setText(b.groupExpression);
    } else {
        lbBand->clear();
    }
    const PageSetup& p = m_doc.tpl().page;
    // The page summary is rebuilt on every refresh from the template's page setup, whether or not
    // anything is selected.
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

// Evaluates the text being edited against the sample data and shows the result under the editor.
// Nothing is shown without a valid object, for non-text objects (editor disabled) or for empty
// text. An error is shown in red with its message; otherwise the value is shown in green.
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

// All four spins are read together, so changing X alone still sends the full rectangle with the
// current Y, width and height.
void TfrmReportDesigner::applyGeometry() {
    if (m_updating) return;
    m_doc.setGeometry(canvas->current(), QRectF(spX->value(), spY->value(), spW->value(), spH->value()),
                      m_editGesture);
}

// Starts from a copy of the stored object and overwrites every field the panel controls, then
// sends the whole object. Text and image stay as stored; text goes through setText instead.
void TfrmReportDesigner::applyProperties() {
    if (m_updating) return;
    const ObjectRef ref = canvas->current();
    if (!m_doc.isValid(ref)) return;
    ReportObject o = m_doc.object(ref);
    // Names are stored trimmed.
    o.name = edtName->text().trimmed();
    o.font.family = cbFont->currentData().toString();
    o.font.pointSize = spFontSize->value();
    o.font.bold = chkBold->isChecked();
    o.font.italic = chkItalic->isChecked();
    o.align = HAlign(cbAlign->currentIndex());
    o.wordWrap = chkWrap->isChecked();
    // Rebuilds the mask from all four boxes; left and bottom checked give FrameLeft | FrameBottom.
    o.frame = (chkFrameL->isChecked() ? FrameLeft : 0) | (chkFrameT->isChecked() ? FrameTop : 0) |
              (chkFrameR->isChecked() ? FrameRight : 0) | (chkFrameB->isChecked() ? FrameBottom : 0);
    o.lineWidth = spLineWidth->value();
    m_doc.setProperties(ref, o, m_editGesture);
}

// An empty path means the dialog was cancelled and nothing changes. A file that cannot be read or
// that QImage cannot decode shows an error and leaves the object untouched.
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
    // The raw file bytes are stored, not a re-encoded image.
    o.image = bytes;
    m_doc.setProperties(ref, o);
}

} // namespace cl::printing
