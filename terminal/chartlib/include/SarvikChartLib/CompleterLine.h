#pragma once

#include <SarvikChartLib/CompleterStock.h>
#include <SarvikChartLib/SarvikChartLibExport.h>

#include <QWidget>

class MyLineEdit;
class MyListDelgate;
class MyListModel;
class MyListView;
class QLabel;
class QModelIndex;
class QPushButton;
class ShieldSpritKeyFilter;

// The order ticket's stock entry: a one-line entry with a list of matching instruments under
// it. Every typed change searches the process-wide index (ICompleterSearch); choosing a row
// writes the instrument's display text and emits sigStockChange. The widget's own writes of
// the entry never search. GUI thread.
class SARVIKCHARTLIB_API CompleterLine : public QWidget {
    Q_OBJECT
public:
    explicit CompleterLine(QWidget* parent = nullptr);

    void setStock(const CompleterStock& stock);
    void ClearFocus();
    void SetLineEditFocus();
    bool IsFocus() const;
    // Writes the entry as typed text would be: a non-empty text searches.
    void setLineText(const QString& text);
    void SetViewHeight(int height);
    void setListHeight(int height) { m_listHeight = height; }
    void reLoaddpi(int scaleIndex);
    MyLineEdit* GetLineEdit() const { return m_lineEdit; }
    bool IsTextChange() const { return m_changed; }
    void SetEnterLine(bool changed) { m_changed = changed; }
    void setLockShow(bool show);

    const CompleterStock& currentStock() const { return m_stock; }
    MyListView* listView() const { return m_listView; }
    QPushButton* lockButton() const { return m_lockBtn; }
    QLabel* notice() const { return m_notice; }

signals:
    void sigStockChange(CompleterStock stock);

protected:
    bool eventFilter(QObject* obj, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void slotTextChanged(const QString& text);
    void matchStock();
    void ListClicked(const QModelIndex& index);
    void lineSetText(const QString& text);
    void setListShow(bool show);
    void WidgetLeaved();
    void slotBtnClick(bool checked);

private:
    void hideList();

    MyLineEdit* m_lineEdit;
    MyListView* m_listView;
    MyListModel* m_model;
    MyListDelgate* m_delegate;
    QPushButton* m_lockBtn;
    QLabel* m_notice;
    ShieldSpritKeyFilter* m_keyFilter;
    int m_listHeight = 150;
    CompleterStock m_stock;
    bool m_changed = false;
    // Set while the widget writes the entry itself, so that its own writes never search.
    bool m_selfWrite = false;
};
