#pragma once

#include <functional>

class QLabel;
class QWidget;

// The failure text of a load takes a click as one more way to try again, beside the pull, F5 and
// Ctrl+R: a left click on `label` while it shows calls `retry`. A label standing over a list
// passes the wheel to `wheelTarget` (the list's viewport), so a pull over the text still pulls.
namespace FailureClick {
void retries(QLabel *label, std::function<void()> retry, QWidget *wheelTarget = nullptr);
}
