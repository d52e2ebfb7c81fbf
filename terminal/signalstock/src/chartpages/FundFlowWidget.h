#pragma once

#include <QWidget>

// An empty page of the news tab area.
class FundFlowWidget : public QWidget {
    Q_OBJECT
public:
    explicit FundFlowWidget(QWidget* parent = nullptr);
};
