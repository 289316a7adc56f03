#pragma once
// The small "下载数据" window shown while a long operation runs. It is shown without blocking;
// every text change lets pending paint work run so that the window stays current.
#include <QWidget>

class QFrame;
class QLabel;

class TfrmProcess : public QWidget {
    Q_OBJECT
public:
    explicit TfrmProcess(QWidget* parent = nullptr);

    void centerOnDesktop();
    // Changes the label and lets pending window messages run so the change is painted.
    void setText(const QString& text);
    QString text() const;
    // Shows the window centred on the desktop and paints it at once.
    void showCentered();

    QFrame* Panel1 = nullptr;
    QLabel* Label1 = nullptr;
};
