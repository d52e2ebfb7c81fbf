#pragma once

#include <KLineViewKit/TargetRecords.h>

#include <QWidget>

class CustomListView;
class QLabel;
class QPushButton;
class TargetTooltipModel;

// The one-line title of an indicator: its name, its values at the cursor, and a setting and a
// close button at the right end. GUI thread.
class TargetTitle : public QWidget {
    Q_OBJECT
public:
    explicit TargetTitle(QWidget* parent = nullptr);
    ~TargetTitle() override;

    void relayout();
    void hideCloseButton();
    void hideSettingButton();
    void showSettingButton();
    void setSettingEnabled(bool enabled);
    int buttonsWidth() const;

    QLabel* nameLabel() const { return label; }
    QPushButton* closeButton() const { return closeBtn; }
    QPushButton* settingButton() const { return settingBtn; }
    CustomListView* valuesView() const { return values; }
    TargetTooltipModel* valuesModel() const { return model; }

public slots:
    void setTooltip(const TargetDataTooltipArg& arg);
    // The indicator's name without values, for a chart that marks no bar: values shown
    // before belong to a bar, stock or period no longer marked.
    void showNameOnly(const QString& name);

signals:
    void sendClose();
    void sendSetting();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPushButton* closeBtn;
    QPushButton* settingBtn;
    QLabel* label;
    CustomListView* values;
    TargetTooltipModel* model;
};
