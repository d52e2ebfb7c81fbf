#pragma once

#include <SarvikBLL/Export.h>
#include <SarvikBLL/StockSearch.h>

#include <QMetaObject>
#include <QVariant>
#include <QWidget>

// Base of the panels that follow the chosen stock (stock messages only). GUI thread.
class SARVIKBLL_API BaseWidget : public QWidget {
    Q_OBJECT
public:
    explicit BaseWidget(QWidget* parent = nullptr, bool listen = true);
    ~BaseWidget() override;

    int getGuid() const { return m_guid; }
    bool getActivate() const { return m_active; }
    virtual void SetActivate(bool active) { m_active = active; }
    virtual void setCurrentModel(const QVariant&) {}

protected:
    virtual void ReceiveStockMessage(StockSearch e) = 0;
    void baseSendMessage(StockSearch e);
    void paintEvent(QPaintEvent* event) override;

    int m_guid = -1;

private:
    bool m_active = true;
    QMetaObject::Connection m_stockConnection;
};
