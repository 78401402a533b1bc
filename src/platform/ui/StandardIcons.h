#pragma once

#include <QIcon>
#include <QStyle>

class QWidget;

// The style's standard picture for a control, as one icon shared by every control that shows
// it. The style decodes every size of the picture's files each time it is asked, and the
// lists' and panels' tool bars ask for the same few pictures dozens of times at start-up; a
// shared icon holds them once, and asks the style only when the icon is first painted or
// measured. Asked again under another style or layout direction, the style is asked anew.
QIcon sharedStandardIcon(const QWidget *widget, QStyle::StandardPixmap picture);
