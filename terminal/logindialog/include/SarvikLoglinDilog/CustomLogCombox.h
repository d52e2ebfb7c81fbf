#pragma once

#include <SarvikLoglinDilog/CustomLogPopuModel.h>

#include <QLineEdit>
#include <QPixmap>

class CustomLogPopu;

// The account field of the login and account forms: a line edit with the telephone area code
// and its arrow at the left (the area list) and the saved-account arrow at the right. It only
// shows and reports; it never shows or handles a password. GUI thread.
class SARVIKLOGLINDILOG_API CustomLogCombox : public QLineEdit {
    Q_OBJECT
public:
    explicit CustomLogCombox(QWidget* parent = nullptr);
    ~CustomLogCombox() override;

    void setAreaList(const std::vector<ReceiveAreaInfoData>& areas);
    void setUserList(const QVector<LoginUserData>& users);
    void setAreaInfo(const ReceiveAreaInfoData& area, bool show);
    void setAreaCode(const QString& code);
    QString areaCode() const { return m_areaCode; }
    ReceiveAreaInfoData areaInfo() const { return m_area; }

    CustomLogPopu* areaPopup() const { return m_areaPopup; }
    CustomLogPopu* accountPopup() const { return m_accountPopup; }
    QRect areaArrowRect() const { return m_areaArrowRect; }
    QRect accountArrowRect() const;
    // Whether the area or account arrow is drawn pointing up (its list open).
    bool areaArrowUp() const { return m_areaImage.cacheKey() == m_up.cacheKey() || m_areaImage.cacheKey() == m_upHover.cacheKey(); }
    bool accountArrowUp() const
    {
        return m_accountImage.cacheKey() == m_up.cacheKey() || m_accountImage.cacheKey() == m_upHover.cacheKey();
    }

signals:
    void sigResetData(QString areaCode);
    void sigChangeData(LoginUserData user);
    void sigDelData(QString areaCode, QString number);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void chooseImages();
    void openPopup(CustomLogPopu* popup);
    void onAreaPicked(ReceiveAreaInfoData& area, bool show);

    CustomLogPopu* m_areaPopup;
    CustomLogPopu* m_accountPopup;
    QRect m_areaArrowRect;
    QRect m_areaHitRect;  // the area code with its arrow: where a press opens the area list
    ReceiveAreaInfoData m_area;
    QString m_areaCode;
    QPixmap m_up, m_upHover, m_down, m_downHover;
    QPixmap m_areaImage, m_accountImage;
    bool m_areaHover = false;
    bool m_accountHover = false;
};
