#include "app/wrapping_button.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace {

// Room between the caption and the button's edge, so that wrapped lines never touch the bevel.
constexpr int kCaptionMargin = 6;

}  // namespace

WrappingButton::WrappingButton(const QString& caption, QWidget* parent)
    : QPushButton(caption, parent) {}

QSize WrappingButton::sizeHint() const { return QPushButton::sizeHint(); }

void WrappingButton::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  const QString caption = option.text;
  option.text.clear();
  painter.drawControl(QStyle::CE_PushButton, option);

  const QRect area =
      style()
          ->subElementRect(QStyle::SE_PushButtonContents, &option, this)
          .adjusted(kCaptionMargin, kCaptionMargin, -kCaptionMargin, -kCaptionMargin);
  painter.setFont(font());
  painter.setPen(
      palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
  painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, caption);
}
