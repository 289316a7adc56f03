#pragma once
// The window layout file of a bill form: GridDB/<form name>.ini in the program directory.
//
//   [FormXY]    x = window width, Y = window height
//   [FormGrid]  one key per grid column from 1 on: the column index as text = its width
//               (-1 for a hidden column)
//
// Reading a file that does not exist gives nothing, and the window keeps its own size and the
// grid its widths. Otherwise the width and height come from FormXY (916 and 599 when a key is
// missing; key names in any case) and every FormGrid key that names a grid column sets its width
// (80 when the value is not a whole number; any negative value hides the column). Writing creates
// the folder when needed; a write that fails is reported by the return value and otherwise
// ignored by the windows.
#include <QMap>
#include <QSize>
#include <QString>
#include <QVector>
#include <optional>

class QWidget;

namespace cl {

class BillGrid;

struct WindowLayout {
    QSize size;
    QMap<int, int> columnWidths; // column -> width, -1 hidden
};

class BillGridLayoutFile {
public:
    static constexpr int DefaultWidth = 916;
    static constexpr int DefaultHeight = 599;
    static constexpr int DefaultColumnWidth = 80;

    explicit BillGridLayoutFile(const QString& path);
    // gridDbDir (with or without a trailing '/') + formName + ".ini".
    static QString pathFor(const QString& gridDbDir, const QString& formName);

    QString path() const { return m_path; }
    bool exists() const;
    // Nothing when the file does not exist. Keys that are not a column index from 0 to
    // columnCount - 1 are ignored.
    std::optional<WindowLayout> read(int columnCount) const;
    // Writes the window size and the widths of columns 1 to the last (widths[0] is not written).
    bool write(const QSize& windowSize, const QVector<int>& widths) const;

    // The bill form's GetFormInfo / SaveFormInfo: window size and grid column widths.
    void applyTo(QWidget* window, BillGrid* grid) const;
    bool saveFrom(const QWidget* window, const BillGrid* grid) const;

private:
    QString m_path;
};

} // namespace cl
