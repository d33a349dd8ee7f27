#pragma once

#include "shell/topbarviewcontroller.h"

// The base of a screen that stands as the shell's centre panel (or sits in its navigation stack):
// the top bar with its badge pop-ups, titled by the phrase dictionary. Derived screens lay their
// content out under navigationbarBackground().
class NagationBaseViewController : public TopBarViewController
{
    Q_OBJECT
public:
    explicit NagationBaseViewController(QWidget *parent = nullptr);

    // Does nothing; kept for screens that name it.
    void pushToNotificationDetail() { }

protected:
    PopupTitles popupTitles() const override;
};
