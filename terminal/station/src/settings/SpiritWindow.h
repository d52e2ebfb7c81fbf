#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

class QLabel;
class QModelIndex;
class QPushButton;
class SpiritDelgate;
class SpiritEdline;
class SpiritListView;
class SpiritModel;

// The stock search popup: typing a code, letters of a name or Chinese characters anywhere in
// the terminal opens it at the main window's bottom-right corner; it lists the function
// entries and instruments the search index matches and sends the chosen one to every page
// through the frame message hub. Made once with the main window as its anchor, no Qt parent.
// GUI thread.
class SpiritWindow : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor borderColor READ borderColor WRITE setBorderColor)
    Q_PROPERTY(QColor bandColor READ bandColor WRITE setBandColor)
    Q_PROPERTY(QColor rowTextColor READ rowTextColor WRITE setRowTextColor)
    Q_PROPERTY(QColor selectedRowTextColor READ selectedRowTextColor WRITE setSelectedRowTextColor)
    Q_PROPERTY(QColor hoverRowColor READ hoverRowColor WRITE setHoverRowColor)
    Q_PROPERTY(QColor selectedRowColor READ selectedRowColor WRITE setSelectedRowColor)
public:
    explicit SpiritWindow(QWidget* anchor);
    ~SpiritWindow() override;

    // Gives the input line the keyboard focus when it lacks it.
    void focusEdit();
    // True between show and hide.
    bool isShown() const { return m_shown; }

    SpiritEdline* edit() const { return m_edit; }
    SpiritListView* list() const { return m_list; }
    SpiritModel* model() const { return m_model; }
    QLabel* emptyLabel() const { return m_emptyLabel; }
    SpiritDelgate* delegate() const { return m_delegate; }

    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor& c);
    QColor bandColor() const { return m_bandColor; }
    void setBandColor(const QColor& c);
    QColor rowTextColor() const { return m_rowText; }
    void setRowTextColor(const QColor& c);
    QColor selectedRowTextColor() const { return m_selectedRowText; }
    void setSelectedRowTextColor(const QColor& c);
    QColor hoverRowColor() const { return m_hoverRow; }
    void setHoverRowColor(const QColor& c);
    QColor selectedRowColor() const { return m_selectedRow; }
    void setSelectedRowColor(const QColor& c);

public slots:
    void sendCurrentStock();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void onTextChanged(const QString& text);
    void onItemDoubleClicked(const QModelIndex& index);
    void updateFontSize();
    void applyRowColours();
    void send(const QModelIndex& index);

    QLabel* m_title;
    QLabel* m_emptyLabel;
    QPushButton* m_close;
    SpiritEdline* m_edit;
    bool m_shown = false;
    QPointer<QWidget> m_anchor;
    SpiritDelgate* m_delegate;
    SpiritListView* m_list;
    SpiritModel* m_model;
    int m_fontSize = 0;
    QColor m_borderColor = QColor(19, 22, 24);
    QColor m_bandColor = QColor(44, 50, 55);
    QColor m_rowText = QColor(201, 208, 214);
    QColor m_selectedRowText = QColor(255, 255, 255);
    QColor m_hoverRow = QColor(43, 92, 151);
    QColor m_selectedRow = QColor(38, 81, 135);
};
