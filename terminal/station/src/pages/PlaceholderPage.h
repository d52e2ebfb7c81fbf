#pragma once

#include <SarvikBLL/FrameContainerBase.h>

class QLabel;

// Stand-in for a frame page whose library has not landed yet: the same page interface
// (navigation entry, activation, frame messages) and a label with the page's name.
// GUI thread.
class PlaceholderPage : public FrameContainerBase {
    Q_OBJECT
public:
    void SetActivate(bool active) override;
    int activations() const { return m_activations; }
    int deactivations() const { return m_deactivations; }

protected:
    // id: module id (2, 3, 10); nameText: the number of the page's name; iconBase: the
    // pictures' path up to the "11"/"12" (or, at large scale, "21"/"22") suffix.
    PlaceholderPage(QWidget* parent, bool active, int id, int nameText, const QString& iconBase);
    void CustomEvent(StockSearch) override {}
    void ReceiveSimpleMessage(const QVariant&) override {}

private:
    QLabel* m_label;
    int m_activations = 0;
    int m_deactivations = 0;
};
