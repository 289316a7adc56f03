/*
 * Stores a form's window size and grid column widths in an ini file, and moves them between that
 * file and a window plus its BillGrid. applyTo reads through read, which accepts only column
 * indexes within the grid model's column count. It then resizes the window and sets each stored
 * width. saveFrom takes the window size and the grid's layout widths and passes them to write. A
 * null window falls back to the default size, and a null grid gives no column widths.
 */
#include "ui/BillGridLayoutFile.h"

#include "core/IniFile.h"
#include "ui/BillGrid.h"

#include <QDir>
#include <QFileInfo>
#include <QWidget>

namespace cl {

namespace {
const QString kFormXY = QStringLiteral("FormXY");
const QString kFormGrid = QStringLiteral("FormGrid");
} // namespace

BillGridLayoutFile::BillGridLayoutFile(const QString& path) : m_path(path) {}

// An empty directory gives just the file name: pathFor("", "Sale") is "Sale.ini", while "GridDB"
// and "GridDB/" both give "GridDB/Sale.ini".
QString BillGridLayoutFile::pathFor(const QString& gridDbDir, const QString& formName) {
    QString dir = gridDbDir;
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
    return dir + formName + QStringLiteral(".ini");
}

bool BillGridLayoutFile::exists() const {
    return QFileInfo(m_path).isFile();
}

std::optional<WindowLayout> BillGridLayoutFile::read(int columnCount) const {
    if (!exists()) return std::nullopt;
    const IniFile ini(m_path);
    WindowLayout layout;
    layout.size = QSize(ini.readInt(kFormXY, QStringLiteral("X"), DefaultWidth),
                        ini.readInt(kFormXY, QStringLiteral("Y"), DefaultHeight));
    for (const QString& key : ini.keys(kFormGrid)) {
        bool ok = false;
        const int column = key.trimmed().toInt(&ok);
        // Keys that are not integers after trimming, or that lie outside the grid's columns, are
        // skipped; with a null grid columnCount is 0, so every column key is dropped.
        if (!ok || column < 0 || column >= columnCount) continue;
        const int width = ini.readInt(kFormGrid, key, DefaultColumnWidth);
        // Every negative width collapses to -1, the hidden marker.
        layout.columnWidths[column] = width < 0 ? -1 : width;
    }
    return layout;
}

bool BillGridLayoutFile::write(const QSize& windowSize, const QVector<int>& widths) const {
    // Creating the parent folder first lets a first save into a missing folder succeed.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    IniFile ini(m_path);
    ini.beginUpdate();
    ini.writeInt(kFormXY, QStringLiteral("x"), windowSize.width());
    ini.writeInt(kFormXY, QStringLiteral("Y"), windowSize.height());
    // Starts at 1, so widths[0] is never stored.
    for (int c = 1; c < widths.size(); ++c)
        ini.writeInt(kFormGrid, QString::number(c), widths[c]);
    return ini.endUpdate();
}

void BillGridLayoutFile::applyTo(QWidget* window, BillGrid* grid) const {
    const int columns = grid ? grid->lineModel()->columnCount() : 0;
    const std::optional<WindowLayout> layout = read(columns);
    if (!layout) return;
    if (window) window->resize(layout->size);
    if (!grid) return;
    for (auto it = layout->columnWidths.cbegin(); it != layout->columnWidths.cend(); ++it)
        grid->setLayoutWidth(it.key(), it.value());
}

bool BillGridLayoutFile::saveFrom(const QWidget* window, const BillGrid* grid) const {
    return write(window ? window->size() : QSize(DefaultWidth, DefaultHeight),
                 grid ? grid->layoutWidths() : QVector<int>());
}

} // namespace cl
