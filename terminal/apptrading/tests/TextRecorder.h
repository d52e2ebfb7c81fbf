#pragma once
// A paint device that keeps the text drawn on it: what a widget's paint writes, where and in
// what colour. A test compares the strings a picture must show, at their places, rather than
// counting its ink (which a wrong figure or a missing line passes).

#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPen>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTextItem>
#include <QTransform>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <optional>
#include <string>

namespace apptradingtest {

struct DrawnText {
    QString text;
    QPointF at;   // the baseline's start, in the rendered widget's pixels
    qreal width = 0;
    QColor colour;
};

class TextRecorder : public QPaintDevice {
public:
    explicit TextRecorder(const QSize& size) : m_size(size), m_engine(std::make_unique<Engine>(this)) {}

    // Renders `widget` (its children too) and keeps what it wrote.
    static TextRecorder of(QWidget* widget)
    {
        TextRecorder r(widget->size());
        widget->render(&r);
        return r;
    }
    TextRecorder(TextRecorder&& other) noexcept : m_size(other.m_size), m_engine(std::make_unique<Engine>(this)), m_runs(std::move(other.m_runs)) {}

    QPaintEngine* paintEngine() const override { return m_engine.get(); }

    // The strings as drawn: runs of one baseline that follow each other without a gap are one.
    QList<DrawnText> strings() const
    {
        QList<DrawnText> runs = m_runs;
        std::stable_sort(runs.begin(), runs.end(), [](const DrawnText& a, const DrawnText& b) {
            if (std::fabs(a.at.y() - b.at.y()) > 0.5) return a.at.y() < b.at.y();
            return a.at.x() < b.at.x();
        });
        QList<DrawnText> out;
        for (const DrawnText& r : runs) {
            if (!out.isEmpty()) {
                DrawnText& last = out.last();
                if (std::fabs(last.at.y() - r.at.y()) <= 0.5 && std::fabs(last.at.x() + last.width - r.at.x()) < 1.5) {
                    last.text += r.text;
                    last.width = r.at.x() + r.width - last.at.x();
                    continue;
                }
            }
            out << r;
        }
        return out;
    }
    QStringList texts() const
    {
        QStringList out;
        for (const DrawnText& s : strings()) out << s.text;
        return out;
    }
    // The first string drawn exactly as `text`, if any.
    std::optional<DrawnText> find(const QString& text) const
    {
        for (const DrawnText& s : strings())
            if (s.text == text) return s;
        return std::nullopt;
    }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return m_size.width();
        case PdmHeight: return m_size.height();
        case PdmWidthMM: return m_size.width() * 254 / 960;
        case PdmHeightMM: return m_size.height() * 254 / 960;
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        }
        return 0;
    }

private:
    // Keeps text items; shapes, lines and pictures draw nothing.
    class Engine : public QPaintEngine {
    public:
        explicit Engine(TextRecorder* owner) : QPaintEngine(QPaintEngine::AllFeatures), m_owner(owner) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState& state) override
        {
            if (state.state() & DirtyPen) m_pen = state.pen();
            if (state.state() & DirtyTransform) m_transform = state.transform();
        }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
        void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF& p, const QTextItem& item) override
        {
            DrawnText d;
            d.text = item.text();
            d.at = m_transform.map(p);
            d.width = item.width() * std::sqrt(std::fabs(m_transform.determinant()));
            d.colour = m_pen.color();
            m_owner->m_runs << d;
        }
        Type type() const override { return QPaintEngine::User; }

    private:
        TextRecorder* m_owner;
        QPen m_pen;
        QTransform m_transform;
    };

    QSize m_size;
    std::unique_ptr<Engine> m_engine;
    QList<DrawnText> m_runs;
};

// Whether the rendering of `top` wrote `text` (exactly) with its baseline's start inside `child`.
inline bool drawnWithin(const TextRecorder& drawn, const QString& text, const QWidget* child, const QWidget* top)
{
    const QRect area(child->mapTo(top, QPoint(0, 0)), child->size());
    for (const DrawnText& s : drawn.strings())
        if (s.text == text && area.contains(s.at.toPoint())) return true;
    return false;
}

// The strings whose baseline starts inside `area` (in the rendered widget's pixels), in reading
// order: a cell or field must show its own figure and nothing else.
inline QStringList textsWithin(const TextRecorder& drawn, const QRect& area)
{
    QStringList out;
    for (const DrawnText& s : drawn.strings())
        if (area.contains(s.at.toPoint()) && !s.text.trimmed().isEmpty()) out << s.text;
    return out;
}
inline QStringList textsWithin(const TextRecorder& drawn, const QWidget* child, const QWidget* top)
{
    return textsWithin(drawn, QRect(child->mapTo(top, QPoint(0, 0)), child->size()));
}

// A list of strings as a test's message shows it.
inline std::string shown(const QStringList& texts)
{
    return texts.join(QStringLiteral(" | ")).toStdString();
}

} // namespace apptradingtest
