/*
 * Shows a busy overlay: a black mask at 0.8 alpha over the whole controller, and, centred on it, a
 * rounded dark box holding a large white spinner above a line of text. viewDidLoad builds the
 * parts and hides the overlay. The accessors load the view first, so they can be called before it
 * ever shows. startAnimating lays out, shows and raises the overlay with a zoom; stopAnimating
 * only hides it. layoutOverlay keeps the mask and the box fitted to the controller on each resize
 * and text change.
 */
#include "shell/qvactivityindicatorviewcontroller.h"

#include "platform/ui/activityindicator.h"
#include "platform/ui/animations.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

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
        // Paints its own translucent black rounded rectangle with corners of radius 12 instead of
        // a filled background.
        p.fillPath(path, QColor(0, 0, 0, 128));
    }
};

}

QVActivityIndicatorViewController::QVActivityIndicatorViewController(QWidget *parent)
    : ViewController(parent)
{
    setAutoFillBackground(false);
    // The controller paints no background itself; only the mask and the box draw.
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
    // The spinner sits 10 below the top of the box and the text 20 below the spinner's height, so
    // both stack inside BoxSide.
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
    // Does nothing until viewDidLoad has made the parts, since resizeEvent can call it earlier.
    if (!m_mask || !m_label)
        return;
    m_mask->setGeometry(rect());
    // The box widens for a text longer than its side ("Preparing photos... 3/4"), so the text is
    // never cut; its height and everything a short text shows stay as they are.
    const int textWidth = qCeil(QFontMetricsF(m_label->font()).horizontalAdvance(m_label->text())) + 2 * BoxPadding;
    // At least BoxSide, the text plus padding on both sides, and at most the controller width less
    // that padding. The qMax keeps the upper bound from falling below BoxSide.
    const int boxWidth = qBound(BoxSide, textWidth, qMax(BoxSide, width() - 2 * BoxPadding));
    m_box->setGeometry((width() - boxWidth) / 2, (height() - BoxSide) / 2, boxWidth, BoxSide);
    const QSize s = m_spinner->size();
    // The spinner and the label keep the y they got in viewDidLoad; only their x and width follow
    // the box.
    m_spinner->move((boxWidth - s.width()) / 2, m_spinner->y());
    m_label->setGeometry(0, m_label->y(), boxWidth, m_label->height());
}

void QVActivityIndicatorViewController::resizeEvent(QResizeEvent *event)
{
    ViewController::resizeEvent(event);
    layoutOverlay();
}

QWidget *QVActivityIndicatorViewController::maskView()
{
    // m_mask exists only once viewDidLoad has run, so the view is loaded first.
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
    // Laid out again before showing, as the size or text may have changed while hidden.
    layoutOverlay();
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
    // Through loadingLabel() so the view is loaded; layoutOverlay then resizes the box for the new
    // text.
    loadingLabel()->setText(text);
    layoutOverlay();
}
