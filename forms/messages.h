// OK-only message boxes, the one way the program tells the user something.
//
// Tests replace the box with a sink that records the text, so that a screen test can click a
// button that ends in a message without a modal box stopping the test.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace messages {

// Shows `text` in an OK-only message box over `parent`'s window and waits for OK.
void show(QWidget* parent, const QString& text);

// Where messages go instead of a box; an empty function restores the box.
void setSink(std::function<void(const QString&)> sink);

}  // namespace messages
