#pragma once

#include <SarvikBLL/FrameBaseWidget.h>

class QGridLayout;
class QStackedWidget;

// The area right of the menu bar and above the bottom bar: the frame pages in a stack, one
// shown at a time. As a frame widget it also turns three simple frame messages into signals
// for the main window. The pages are owned by the main window; the stack only shows them.
// GUI thread.
class MainContent : public FrameBaseWidget {
    Q_OBJECT
public:
    explicit MainContent(QWidget* parent = nullptr);
    ~MainContent() override;

    void addPage(QWidget* page);
    // The parent to build a page under: added from there, the page's tree is not styled a
    // second time as it would be when it moves in from another parent.
    QWidget* pageHost() const;
    // Makes the page current and nothing else (no activation).
    void setCurrentPage(QWidget* page);
    // Deactivates the current page, shows `page` and activates it.
    void switchPage(QWidget* page);
    QWidget* currentPage() const;
    int pageCount() const;
    // Broadcasts "the display scale changed" to every frame widget.
    void sendScaleChanged();

public slots:
    void showOrHideTrading() {}

signals:
    void SigSet();
    void sigMiniWidth();
    void SigDoubleClick();
    void SigWidth(int width);

protected:
    void CustomEvent(StockSearch) override {}
    void ReceiveSimpleMessage(const QVariant& message) override;

private:
    QStackedWidget* m_stack;
    QGridLayout* m_layout;
};
