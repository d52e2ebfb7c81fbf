#pragma once

#include <SarvikBLL/Export.h>
#include <SarvikBLL/StockSearch.h>

#include <QObject>
#include <QVariant>

// The process-wide hub through which frames and panels tell each other of a chosen stock or
// a general event. Send from any thread: receivers run on the GUI thread (queued when sent
// from another thread), each once per message, in the order they connected.
class SARVIKBLL_API FrameManager : public QObject {
    Q_OBJECT
public:
    static FrameManager* getInstance();

    void FrameManagerSendMessage(StockSearch e);
    void FrameManagerSendMessage(const QVariant& v);

signals:
    void SendOrPostMessage(StockSearch e);
    void SigSimpleMessage(const QVariant& v);

private:
    explicit FrameManager(QObject* parent = nullptr);
    ~FrameManager() override;
    friend struct LoadTimeSingletons;
};
