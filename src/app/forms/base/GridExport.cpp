#include "app/forms/base/GridExport.h"

#include "core/IMCode.h"
#include "core/NumberText.h"
#include "core/Prompter.h"
#include "ui/DataGridModel.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QPersistentModelIndex>
#include <QStandardPaths>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTemporaryFile>
#include <QUrl>
#include <QVector>
#include <optional>
#include <stdexcept>
#include <xlsxwriter.h>

namespace cl {

namespace {

constexpr int kMaxCellChars = 32767; // the format's limit for the text of one cell

// The folder of the last file exported in this session.
QString g_lastExportFolder;

QString cellText(const QTableView* grid, const QModelIndex& index) {
    const QVariant value = index.data(Qt::DisplayRole);
    if (const auto* d = qobject_cast<const QStyledItemDelegate*>(grid->itemDelegateForIndex(index)))
        return d->displayText(value, grid->locale());
    return value.toString();
}

// A number cell's exact value and the decimals the grid shows it with (ui/DataGridModel.h), when
// the sheet can hold the value as a number without changing it: up to 15 significant digits,
// the precision a spreadsheet keeps. Anything else is written as the text shown.
struct NumberCell {
    double value = 0;
    int places = 0;
};

std::optional<NumberCell> numberCell(const QModelIndex& index) {
    const QVariant places = index.data(ShownPlacesRole);
    const QVariant value = index.data(Qt::UserRole);
    if (!places.isValid() || value.isNull()) return std::nullopt;
    Decimal d;
    try {
        d = Decimal::fromVariant(value);
    } catch (const DecimalError&) {
        return std::nullopt;
    }
    QString digits = numberText(d, NumberKind::Plain, 0);
    digits.remove(QLatin1Char('-')).remove(QLatin1Char('.'));
    while (digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    if (digits.size() > 15) return std::nullopt;
    return NumberCell{d.toDouble(), places.toInt()};
}

QByteArray cellBytes(QString text) {
    if (text.size() > kMaxCellChars) {
        text.truncate(kMaxCellChars);
        if (text.back().isHighSurrogate()) text.chop(1);
    }
    return text.toUtf8();
}

// Display width of a text in character cells: wide (Chinese) characters count two.
int textUnits(const QString& text) {
    int units = 0;
    for (const QChar ch : text)
        units += ch.unicode() >= 0x1100 ? 2 : 1;
    return units;
}

bool hasRows(const QTableView* grid) {
    return grid && grid->model() && grid->model()->rowCount() > 0;
}

void fetchAll(QAbstractItemModel* model) {
    while (model->canFetchMore(QModelIndex())) {
        const int before = model->rowCount();
        model->fetchMore(QModelIndex());
        if (model->rowCount() == before) break;
    }
}

// Writes the visible columns of the grid to an .xlsx file; throws with the reason on failure.
void writeWorkbookTo(QTableView* grid, const QString& worksheetName, const QString& path) {
    QAbstractItemModel* model = grid->model();
    fetchAll(model);
    const QHeaderView* header = grid->horizontalHeader();
    QVector<int> columns; // logical indexes in visual order
    for (int v = 0; v < header->count(); ++v) {
        const int logical = header->logicalIndex(v);
        if (logical >= 0 && !header->isSectionHidden(logical)) columns.append(logical);
    }
    const int rows = model->rowCount();
    if (rows + 1 > LXW_ROW_MAX) throw std::runtime_error("数据行数超出了表格文件的上限。");
    if (columns.size() > LXW_COL_MAX) throw std::runtime_error("数据列数超出了表格文件的上限。");

    lxw_workbook* book = workbook_new(path.toUtf8().constData());
    if (!book) throw std::runtime_error("无法创建表格文件。");
    const QByteArray name = worksheetName.toUtf8();
    lxw_worksheet* sheet = workbook_add_worksheet(book, name.isEmpty() ? nullptr : name.constData());
    if (!sheet) sheet = workbook_add_worksheet(book, nullptr);

    auto put = [&](int row, int col, const QString& text) {
        const lxw_error err = worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(col),
                                                     cellBytes(text).constData(), nullptr);
        if (err != LXW_NO_ERROR) {
            workbook_close(book); // frees the workbook; the caller removes the half-made file
            throw std::runtime_error(lxw_strerror(err));
        }
    };
    // The cell formats of 0 to 4 decimals ("0", "0.0", ... "0.0000"), made as they are needed.
    lxw_format* numberFormats[Decimal::Places + 1] = {};
    auto numberFormat = [&](int places) {
        places = qBound(0, places, int(Decimal::Places));
        if (!numberFormats[places]) {
            numberFormats[places] = workbook_add_format(book);
            const QByteArray pattern =
                places == 0 ? QByteArray("0") : "0." + QByteArray(places, '0');
            format_set_num_format(numberFormats[places], pattern.constData());
        }
        return numberFormats[places];
    };
    auto putNumber = [&](int row, int col, const NumberCell& n) {
        const lxw_error err =
            worksheet_write_number(sheet, lxw_row_t(row), lxw_col_t(col), n.value, numberFormat(n.places));
        if (err != LXW_NO_ERROR) {
            workbook_close(book);
            throw std::runtime_error(lxw_strerror(err));
        }
    };
    QVector<int> widths(columns.size(), 0);
    for (int c = 0; c < columns.size(); ++c) {
        const QString caption = model->headerData(columns[c], Qt::Horizontal, Qt::DisplayRole).toString();
        put(0, c, caption);
        widths[c] = textUnits(caption);
    }
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns.size(); ++c) {
            const QModelIndex index = model->index(r, columns[c]);
            const QString text = cellText(grid, index);
            if (const std::optional<NumberCell> n = numberCell(index))
                putNumber(r + 1, c, *n);
            else
                put(r + 1, c, text);
            widths[c] = qMax(widths[c], textUnits(text));
        }
        // Let the progress window paint now and then; the user's input waits.
        if ((r & 255) == 255) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    for (int c = 0; c < columns.size(); ++c)
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), qMin(255.0, widths[c] + 2.0), nullptr);

    const lxw_error err = workbook_close(book);
    if (err != LXW_NO_ERROR) throw std::runtime_error(lxw_strerror(err));
}

// Writes the workbook beside the target under a temporary name and puts it in place only when it
// is complete, so a failed export never leaves a half-written file or destroys an older one.
void writeWorkbook(QTableView* grid, const QString& worksheetName, const QString& path) {
    QString partial;
    {
        QTemporaryFile tmp(path + QStringLiteral(".XXXXXX"));
        tmp.setAutoRemove(false);
        if (!tmp.open()) throw std::runtime_error(("无法创建文件：" + path).toStdString());
        partial = tmp.fileName();
    }
    try {
        writeWorkbookTo(grid, worksheetName, partial);
    } catch (...) {
        QFile::remove(partial);
        throw;
    }
    if (QFile::exists(path) && !QFile::remove(path)) {
        QFile::remove(partial);
        throw std::runtime_error(("无法覆盖文件：" + path).toStdString());
    }
    if (!QFile::rename(partial, path)) {
        QFile::remove(partial);
        throw std::runtime_error(("无法写入文件：" + path).toStdString());
    }
    // The temporary name was private to the owner; the export is an ordinary document.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                    QFileDevice::ReadOther);
}

class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

QString ExportFileName(const QString& fileName) {
    const QString name = fileName.trimmed();
    return name.toLower().endsWith(QLatin1String(".xlsx")) ? name : name + QStringLiteral(".xlsx");
}

QString WorksheetName(const QString& sheetName) {
    QString name = GetPinyinCode(sheetName, kImCodeFlags, kImCodeMaxLength);
    for (QChar& ch : name)
        if (QStringLiteral("[]:*?/\\").contains(ch)) ch = QLatin1Char('_');
    return name.left(31);
}

bool ExportGridToExcel(QTableView* grid, const QString& sheetName, const QString& fileName) {
    if (!hasRows(grid) || fileName.trimmed().isEmpty()) return false;
    const QString path = ExportFileName(fileName);
    const QString worksheet = WorksheetName(sheetName);

    ProgressScope progress(QStringLiteral("正在导出数据，请稍等。请不要执行任何操作..."));
    const QPersistentModelIndex current = grid->currentIndex();
    // Only an explicit switch-off by the caller is kept: updatesEnabled() is also false while a
    // parent (a page being added to the tabs) has updates off, and restoring that would freeze it.
    const bool updates = !grid->testAttribute(Qt::WA_ForceUpdatesDisabled);
    grid->setUpdatesEnabled(false);
    bool ok = true;
    {
        WaitCursor wait;
        try {
            writeWorkbook(grid, worksheet, path);
        } catch (const std::exception&) {
            ok = false;
        }
    }
    if (current.isValid()) grid->setCurrentIndex(current);
    grid->setUpdatesEnabled(updates);
    return ok;
}

QString ExportStartFolder() {
    if (!g_lastExportFolder.isEmpty() && QFileInfo(g_lastExportFolder).isDir()) return g_lastExportFolder;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir()) return documents;
    return QDir::homePath();
}

QString ExportGridAsking(QTableView* grid, const QString& sheetName, const QString& title,
                         const QString& filter) {
    const QString name = prompter().saveFile(title, ExportStartFolder(), filter).trimmed();
    if (name.isEmpty()) return {};
    // Never overwrite: neither the name as entered nor the file the export would write.
    const QString target = QFileInfo(ExportFileName(name)).absoluteFilePath();
    if (QFileInfo::exists(name) || QFileInfo::exists(target)) {
        ShowWarnMsg(QStringLiteral("该文件名已经存在了，请输入其它的文件名。"));
        return {};
    }
    if (!ExportGridToExcel(grid, sheetName, name)) {
        ShowErrorMsg(QStringLiteral("导出文件失败，请您重新试一下次。"));
        return {};
    }
    g_lastExportFolder = QFileInfo(target).absolutePath();
    if (AskYesNo(QStringLiteral("文件已经成功导出，是否现在打开该文件？")) &&
        !prompter().openUrl(QUrl::fromLocalFile(target)))
        ShowWarnMsg(QStringLiteral("没有找到可以打开该文件的程序，文件已保存在：\n") +
                    QDir::toNativeSeparators(target));
    return target;
}

bool ExportGridToXls(QTableView* grid, const QString& fileName) {
    const QString path = ExportFileName(fileName);
    if (!hasRows(grid)) return false;
    try {
        WaitCursor wait;
        writeWorkbook(grid, QString(), path);
    } catch (const std::exception& e) {
        ShowErrorMsg(QStringLiteral("错误：") + QString::fromUtf8(e.what()), QStringLiteral("错误提示"));
        return false;
    }
    ShowInfoMsg(QStringLiteral("数据导出成功"), QStringLiteral("友情提示"));
    return true;
}

} // namespace cl
