#pragma once

#include "platform/ui/viewcontroller.h"

#include <QString>

class Button;
class QLabel;
class WebView;

// The video player laid over the video screen: the player page of one video in the isolated web
// profile, under a bar whose Done button closes it and that names the video (the screen's title).
// The address and the title are read once, when the view loads.
class VideoPlayerViewController : public ViewController
{
    Q_OBJECT
public:
    explicit VideoPlayerViewController(QWidget *parent = nullptr);

    void setLinkForWebView(const QString &link) { m_link = link; }
    QString linkForWebView() const { return m_link; }

    WebView *playerView() const { return m_playerView; }
    Button *doneButton() const { return m_doneButton; }
    QLabel *titleLabel() const { return m_titleLabel; }

    void doneButtonPressed();

protected:
    void viewDidLoad() override;

private:
    QString m_link;
    WebView *m_playerView = nullptr;
    Button *m_doneButton = nullptr;
    QLabel *m_titleLabel = nullptr;
};
