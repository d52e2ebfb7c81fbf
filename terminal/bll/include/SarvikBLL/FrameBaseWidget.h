#pragma once

#include <SarvikBLL/Export.h>
#include <SarvikBLL/StockSearch.h>

#include <QMetaObject>
#include <QVariant>
#include <QWidget>

// Base of every frame: receives every stock and simple message of the hub. GUI thread.
class SARVIKBLL_API FrameBaseWidget : public QWidget {
    Q_OBJECT
public:
    explicit FrameBaseWidget(QWidget* parent = nullptr, bool active = false);
    ~FrameBaseWidget() override;

    bool getActivate() const { return m_active; }
    virtual void SetActivate(bool active) { m_active = active; }

protected:
    virtual void CustomEvent(StockSearch e) = 0;
    virtual void ReceiveSimpleMessage(const QVariant& v) = 0;
    void baseSendMessage(StockSearch e);
    void SendSimpleMessage(const QVariant& v);
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_active;
    QMetaObject::Connection m_stockConnection;
    QMetaObject::Connection m_simpleConnection;
};
