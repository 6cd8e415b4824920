// A push button whose caption wraps over several lines inside the button, as the main screen's
// tall buttons with long captions need. text() is the caption, as on any push button.
#pragma once

#include <QPushButton>

class WrappingButton : public QPushButton {
  Q_OBJECT

 public:
  explicit WrappingButton(const QString& caption, QWidget* parent = nullptr);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};
