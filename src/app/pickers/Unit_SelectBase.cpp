/*
 * The base window shared by the pickers. The constructor builds the tool bar, a splitter holding
 * the class tree and a right pane (search row over the grid), and connects every signal. The three
 * ways of listing (a tree node, a search word, and the relist after "新增") all go through loadList,
 * which runs the subclass's listQuery, sets the captions from Setup.columns, makes the first row
 * current and restores the saved layout once. Subclasses supply listQuery and btnSelectClick, and
 * may turn on showsProgress; they call fillTree and then loadList themselves. m_fillingTree keeps
 * programmatic tree changes from listing, and done saves the grid layout on every close.
 */
#include "app/pickers/Unit_SelectBase.h"
#include "app/pickers/PickerGrid.h"

#include "app/forms/base/ClassTree.h"
#include "app/forms/base/GridSupport.h"
#include "app/forms/base/ListChoice.h"
#include "app/forms/base/PageRegistry.h"
#include "app/forms/base/ToolBarHelpers.h"
#include "core/Prompter.h"
#include "data/UnitDm.h"
#include "ui/DataGrid.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSplitter>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Where the keyboard starts: the list when it lists something, otherwise the search box.
QWidget* listOrSearchBox(const TfrmSelectBase& w) {
    // Focus target for opening, and for after "新增": the grid only when it is open and has at least
    // one row.
    return w.hasRows() ? static_cast<QWidget*>(w.DBGrid) : static_cast<QWidget*>(w.edtKey);
}

} // namespace

// Setup is moved into the const m_setup, which the later calls read for names, captions and
// messages.
TfrmSelectBase::TfrmSelectBase(Setup setup, QWidget* parent) : TfrmBase(parent), m_setup(std::move(setup)) {
    setObjectName(m_setup.objectName);
    setWindowTitle(m_setup.title);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // Enter chooses in the grid and searches in the box; it does not walk the controls.
    setEnterMovesFocus(false);

    const cl::PageToolBar tools = cl::makePageToolBar(this);
    QVBoxLayout* root = tools.root;
    ttBar = tools.bar;
    m_toolLayout = tools.buttons;
    btnSelect = cl::makeToolButton(ttBar, "btnSelect", QStringLiteral("       选择       "),
                                   QStyle::SP_DialogApplyButton);
    btnAdd = cl::makeToolButton(ttBar, "btnAdd", QStringLiteral("新增"), QStyle::SP_FileIcon);
    btnClose = cl::makeToolButton(ttBar, "btnClose", QStringLiteral("关闭"), QStyle::SP_DialogCloseButton);
    m_toolLayout->addWidget(btnSelect);
    m_toolLayout->addWidget(btnAdd);
    m_toolLayout->addWidget(btnClose);
    m_toolLayout->addStretch();

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("splMain"));
    split->setChildrenCollapsible(false);
    tvClass = new QTreeWidget(split);
    tvClass->setObjectName(QStringLiteral("tvClass"));
    tvClass->setHeaderHidden(true);
    tvClass->setIndentation(20);
    tvClass->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The tree gets a tool tip only when Setup gives one.
    if (!m_setup.treeHint.isEmpty()) tvClass->setToolTip(m_setup.treeHint);

    auto* right = new QWidget(split);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(2);
    m_searchRow = new QWidget(right);
    auto* searchLayout = new QHBoxLayout(m_searchRow);
    searchLayout->setContentsMargins(2, 2, 2, 2);
    edtKey = new QLineEdit(m_searchRow);
    edtKey->setObjectName(QStringLiteral("edtKey"));
    edtKey->setPlaceholderText(m_setup.placeholder);
    edtKey->setMinimumWidth(420);
    // The placeholder is grey and typed text is black, so the hint looks different from a real
    // search word.
    QPalette pal = edtKey->palette();
    pal.setColor(QPalette::PlaceholderText, QColor(128, 128, 128));
    pal.setColor(QPalette::Text, Qt::black);
    edtKey->setPalette(pal);
    searchLayout->addWidget(edtKey);
    searchLayout->addStretch();
    rightLayout->addWidget(m_searchRow);

    DBGrid = new cl::DataGrid(right);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    rightLayout->addWidget(DBGrid, 1);

    split->addWidget(tvClass);
    split->addWidget(right);
    // Only the right pane takes extra width. It starts as 180 pixels for the tree and 820 for the
    // list in the 1000-pixel window.
    split->setStretchFactor(1, 1);
    split->setSizes({180, 820});
    root->addWidget(split, 1);
    resize(1000, 600);

    // "新增" follows the operator's right to open the master-data list it adds to.
    bool mayAdd = true;
    // Without a data module, "新增" stays enabled. A right that the rights table does not know also
    // counts as allowed (value_or(true)).
    if (cl::hasDm()) mayAdd = cl::dm().rights.menuEntryEnabled(m_setup.addRight).value_or(true);
    btnAdd->setEnabled(mayAdd);

    connect(btnSelect, &QToolButton::clicked, this, [this] { btnSelectClick(); });
    connect(btnAdd, &QToolButton::clicked, this, [this] { btnAddClick(); });
    // "关闭" rejects, so FIsSelect keeps its false.
    connect(btnClose, &QToolButton::clicked, this, &QDialog::reject);
    connect(edtKey, &QLineEdit::returnPressed, this, [this] { searchEntered(); });
    connect(DBGrid, &QAbstractItemView::doubleClicked, this, [this] { btnSelectClick(); });
    // Node changes caused by fillTree or by the reset in btnAddClick do not list; those callers
    // list on their own.
    connect(tvClass, &QTreeWidget::currentItemChanged, this, [this] {
        if (!m_fillingTree) tvClassChange();
    });
    // When any class tree is edited elsewhere, this picker reloads its own tree if
    // ReloadClassTreeFor reports a reload, then lists again for the node that is now current.
    connect(&cl::classTreeEvents(), &cl::ClassTreeEvents::changed, this, [this](const QString& table) {
        if (cl::ReloadClassTreeFor(cl::dm().conn(), table, m_setup.classTable, tvClass)) tvClassChange();
    });
    // The window opens in the list when it lists something (arrows move, Enter chooses),
    // otherwise in the search box.
    cl::chooseFromList(DBGrid, [this] { btnSelectClick(); }, [this] { return listOrSearchBox(*this); });
}

// Each new button goes just before "关闭", so several added tools keep their call order between "新增"
// and "关闭".
QToolButton* TfrmSelectBase::addTool(const char* name, const QString& caption, int icon) {
    QToolButton* b = cl::makeToolButton(ttBar, name, caption, QStyle::StandardPixmap(icon));
    m_toolLayout->insertWidget(m_toolLayout->indexOf(btnClose), b);
    return b;
}

// Loading selects a node, and that would list through currentItemChanged; the flag stops this, and
// the caller lists once afterwards.
void TfrmSelectBase::fillTree() {
    m_fillingTree = true;
    cl::LoadClassTree(cl::dm().conn(), m_setup.classTable, tvClass);
    m_fillingTree = false;
}

// The word is trimmed, and a box that holds exactly the placeholder words counts as empty.
QString TfrmSelectBase::searchWord() const {
    const QString word = edtKey->text().trimmed();
    return word == m_setup.placeholder ? QString() : word;
}

bool TfrmSelectBase::hasRows() const {
    return DBGrid->isOpen() && DBGrid->dataModel()->rowCount() > 0;
}

// The progress window exists only when the picker asks for it, and it closes when the try block
// ends, before the captions are set. On a DbError the notice uses Setup.errorPrefix and false is
// returned without new captions or layout.
bool TfrmSelectBase::loadList(const cl::pickers::PickerFilter& filter) {
    try {
        std::unique_ptr<cl::ProgressScope> progress;
        if (showsProgress()) progress = std::make_unique<cl::ProgressScope>(QStringLiteral("下载数据"));
        cl::loadQuery(cl::dm(), DBGrid, listQuery(filter));
    } catch (const cl::db::DbError& e) {
        cl::ShowNotice(m_setup.errorPrefix + e.message());
        return false;
    }
    // Captions are set on every load because each query gives raw field names.
    applyCaptions();
    if (DBGrid->dataModel()->rowCount() > 0) DBGrid->setCurrentIndex(DBGrid->model()->index(0, 0));
    restoreLayout();
    return true;
}

void TfrmSelectBase::applyCaptions() {
    for (const auto& [field, caption] : m_setup.columns)
        DBGrid->setCaption(QLatin1String(field), QString::fromUtf8(caption));
}

void TfrmSelectBase::restoreLayout() {
    // The layout is restored only once, and only after a load that opened the grid; a failed first
    // load leaves it for the next one. Later lists keep whatever widths the operator has set.
    if (m_layoutRestored || !DBGrid->isOpen()) return;
    m_layoutRestored = true;
    cl::restorePickerLayout(cl::dm(), objectName(), DBGrid);
}

// With no current node nothing happens. An id above 0 lists that class and its sub-classes; the
// root, whose id is 0 or below, lists everything.
void TfrmSelectBase::tvClassChange() {
    QTreeWidgetItem* node = tvClass->currentItem();
    if (!node) return;
    const int id = cl::ClassIdOf(node);
    loadList(id > 0 ? cl::pickers::PickerFilter::ofClass(id) : cl::pickers::PickerFilter::all());
}

// An empty word, or the placeholder, leaves the list as it is, so Enter on an empty box does
// nothing.
void TfrmSelectBase::searchEntered() {
    const QString word = searchWord();
    if (word.isEmpty()) return;
    loadList(cl::pickers::PickerFilter::search(word));
}

// The guard stops a direct call while the right is missing. An empty action means either that
// Setup names no dialog or that nothing is registered under its key, and both give the same "not
// available" message.
void TfrmSelectBase::btnAddClick() {
    if (!btnAdd->isEnabled()) return;
    const cl::PageRegistry::Action open = m_setup.addDialog
                                              ? cl::PageRegistry::instance().action(*m_setup.addDialog)
                                              : cl::PageRegistry::Action();
    if (!open) {
        cl::ShowErrorMsg(cl::PageRegistry::openFailedText(cl::PageRegistry::notAvailableReason()));
        return;
    }
    // Database and standard exceptions from the dialog are reported, and the window goes on to
    // relist either way.
    try {
        open(this);
    } catch (const cl::db::DbError& e) {
        cl::ShowErrorMsg(cl::PageRegistry::openFailedText(e.message()));
    } catch (const std::exception& e) {
        cl::ShowErrorMsg(cl::PageRegistry::openFailedText(QString::fromUtf8(e.what())));
    }
    // Every active record again, the new one among them; the tree shows all classes.
    if (tvClass->topLevelItemCount() > 0) {
        m_fillingTree = true;
        tvClass->setCurrentItem(tvClass->topLevelItem(0));
        m_fillingTree = false;
    }
    loadList(cl::pickers::PickerFilter::all());
    // Back in the list, the new record among the rows.
    activateWindow();
    listOrSearchBox(*this)->setFocus(Qt::OtherFocusReason);
}


// Every way of closing (choosing, "关闭", Esc) passes through done, so the column layout is saved
// under the window's name. Any failure to save is swallowed, so closing always goes on.
void TfrmSelectBase::done(int result) {
    try {
        if (DBGrid->isOpen()) cl::SaveDBGridCol(cl::dm(), objectName(), DBGrid);
    } catch (...) {
        // a layout that cannot be saved is not worth a message
    }
    TfrmBase::done(result);
}

// In the search box, gaining focus empties it, and Down empties it and moves to the grid,
// consuming the key.
bool TfrmSelectBase::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edtKey) {
        if (event->type() == QEvent::FocusIn) {
            edtKey->clear();
        } else if (event->type() == QEvent::KeyPress &&
                   static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down) {
            edtKey->clear();
            DBGrid->setFocus();
            return true;
        }
    } else if (watched == DBGrid && event->type() == QEvent::KeyPress) {
        // In the grid, a printable, non-space key typed without Ctrl or Alt moves to the search
        // box. The box is emptied and the character put in, so typing "a" in the list leaves "a"
        // in the box. Shortcuts and Space stay with the grid.
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        // A letter or digit typed in the list starts a search word (Space stays the grid's tick).
        const QString text = keyEvent->text();
        const bool typed = !text.isEmpty() && text.at(0).isPrint() && !text.at(0).isSpace() &&
                           !(keyEvent->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (typed) {
            edtKey->setFocus(Qt::OtherFocusReason);
            edtKey->clear();
            edtKey->insert(text);
            return true;
        }
    }
    return TfrmBase::eventFilter(watched, event);
}
