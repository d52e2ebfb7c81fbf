#pragma once

#include <SarvikBLL/TargetArgCache.h>

#include <SarvikChartLib/BaseWindow.h>

#include <QList>
#include <QString>

#include <vector>

class QGridLayout;
class QLabel;
class QPushButton;
class QSpinBox;
class ShieldSpritKeyFilter;

// What the six indicator parameter windows share: spin boxes bound to lines of the kind's
// cached list, colour swatches, and the reset and confirm buttons. The table is written
// first; the cache changes only when every row was stored. GUI thread.
class TargetArgsWindow : public BaseWindow {
    Q_OBJECT
public:
    ~TargetArgsWindow() override;

    TargetTypeEnum targetKind() const { return kind; }
    const std::vector<QSpinBox*>& spinBoxes() const { return boxes; }
    const std::vector<QWidget*>& swatches() const { return swatchList; }
    QPushButton* confirmButton() const { return confirmBtn; }
    QPushButton* resetButton() const { return resetBtn; }
    QLabel* errorLabel() const { return error; }

signals:
    void sendTargetEnumChanged(TargetTypeEnum typeEnum);

public slots:
    void applyArgs();
    void restoreDefaults();

protected:
    // One stored line of the window: its storage key and default, and the spin box it reads.
    struct Binding {
        QString lineKey;
        int defaultValue;
        QSpinBox* box;
    };

    TargetArgsWindow(TargetTypeEnum kind, const QString& tag, int width, int height);

    QSpinBox* addSpinBox(int row, int column);
    QLabel* addLabel(const QString& text, int row, int column, bool named = true);
    QWidget* addSwatch(int row, int column);
    void finish(int buttonRow, int columnSpan);
    static void paint(QWidget* swatch, const QColor& color);
    static QList<TargetArg> cachedArgs(TargetTypeEnum kind);

    // The cache line that a spin box stands for, by the window's own rule; -1 for none.
    virtual int boxLine(int boxIndex, const QList<TargetArg>& args) const = 0;

    QGridLayout* grid = nullptr;
    std::vector<Binding> bindings;
    // The name a confirmed line takes, "%1" standing for its value; empty keeps the cache's name.
    QString namePattern;

private:
    bool store(const std::vector<int>& values);
    void failed();

    TargetTypeEnum kind;
    QString typeKey;
    ShieldSpritKeyFilter* keyFilter = nullptr;
    std::vector<QSpinBox*> boxes;
    std::vector<QWidget*> swatchList;
    QPushButton* resetBtn = nullptr;
    QPushButton* confirmBtn = nullptr;
    QLabel* error = nullptr;
};
