#pragma once


#include <QWidget>

class QLabel;

// The correlated-stocks page of the lower tab area; it has no content of its own yet.
// GUI thread.
class CorrelationStockWidget : public QWidget {
    Q_OBJECT
public:
    explicit CorrelationStockWidget(QWidget* unused = nullptr);
    ~CorrelationStockWidget() override;

    QLabel* getPlaceholder() const { return placeholderLabel; }

private:
    QLabel* placeholderLabel = nullptr;
};
