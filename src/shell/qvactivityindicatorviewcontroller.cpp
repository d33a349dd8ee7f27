#include "shell/qvactivityindicatorviewcontroller.h"

#include "platform/ui/activityindicator.h"
#include "platform/ui/animations.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace {

class RoundedBox : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 12, 12);
        p.fillPath(path, QColor(0, 0, 0, 128));
    }
};

}

QVActivityIndicatorViewController::QVActivityIndicatorViewController(QWidget *parent)
    : ViewController(parent)
{
    setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
}

void QVActivityIndicatorViewController::viewDidLoad()
{
    m_mask = new QWidget(this);
    m_mask->setAutoFillBackground(true);
    m_mask->setPalette(QPalette(Qt::black));
    Animations::setAlpha(m_mask, 0.8);

    m_box = new RoundedBox(this);
    m_spinner = new ActivityIndicator(ActivityIndicator::Style::WhiteLarge, m_box);
    const QSize s = m_spinner->sizeHint();
    m_spinner->setGeometry((BoxSide - s.width()) / 2, 10, s.width(), s.height());
    m_spinner->setHidesWhenStopped(false);
    m_spinner->show();
    m_label = new QLabel(QStringLiteral("Log in ..."), m_box);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    m_label->setGeometry(0, s.height() + 20, BoxSide, 30);
    m_box->raise();
    layoutOverlay();
    hide();
}

void QVActivityIndicatorViewController::layoutOverlay()
{
    if (!m_mask)
        return;
    m_mask->setGeometry(rect());
    m_box->setGeometry((width() - BoxSide) / 2, (height() - BoxSide) / 2, BoxSide, BoxSide);
}

void QVActivityIndicatorViewController::resizeEvent(QResizeEvent *event)
{
    ViewController::resizeEvent(event);
    layoutOverlay();
}

QWidget *QVActivityIndicatorViewController::maskView()
{
    loadViewIfNeeded();
    return m_mask;
}

QWidget *QVActivityIndicatorViewController::loadingView()
{
    loadViewIfNeeded();
    return m_box;
}

ActivityIndicator *QVActivityIndicatorViewController::activityIndicator()
{
    loadViewIfNeeded();
    return m_spinner;
}

QLabel *QVActivityIndicatorViewController::loadingLabel()
{
    loadViewIfNeeded();
    return m_label;
}

void QVActivityIndicatorViewController::startAnimating()
{
    loadViewIfNeeded();
    show();
    raise();
    m_spinner->startAnimating();
    Animations::animate(QStringLiteral("showAlert"), this, Animations::ViewState::zoom(0.0, 0.1),
                        Animations::ViewState::zoom(1.0, 1.0), Animations::DefaultDuration);
}

void QVActivityIndicatorViewController::stopAnimating()
{
    // Only hidden: the spinner keeps turning, as the overlay stays until its caller removes it.
    hide();
}

void QVActivityIndicatorViewController::updateLoadingLabelWithString(const QString &text)
{
    loadingLabel()->setText(text);
}
