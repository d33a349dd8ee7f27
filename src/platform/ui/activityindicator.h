#pragma once

#include <QColor>
#include <QWidget>

class QTimer;

// The spinning activity indicator: twelve fading spokes. Hidden while stopped unless told otherwise.
class ActivityIndicator : public QWidget
{
    Q_OBJECT
public:
    enum class Style { WhiteLarge, White, Gray };

    explicit ActivityIndicator(Style style = Style::Gray, QWidget *parent = nullptr);

    void setStyle(Style style);
    Style style() const { return m_style; }
    void setColor(const QColor &color);
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_animating; }
    void setHidesWhenStopped(bool hides);
    // Natural size of the style (37 for large, 20 otherwise).
    QSize sizeHint() const override;
    // Places it at its natural size centred on `point`.
    void centerAt(const QPoint &point);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Style m_style;
    QColor m_color;
    QTimer *m_timer;
    int m_step = 0;
    bool m_animating = false;
    bool m_hidesWhenStopped = true;
};
