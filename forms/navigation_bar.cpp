#include "forms/navigation_bar.h"

#include <QLabel>
#include <QToolButton>
#include <algorithm>

#include "forms/messages.h"
#include "record_source/record_source.h"

NavigationBar::NavigationBar(RecordSource* source, const QString& caption, QWidget* parent)
    : QWidget(parent), source_(source) {
  setObjectName(source ? source->objectName() + QStringLiteral("Bar") : QStringLiteral("bar"));
  setAutoFillBackground(true);
  first_ = makeButton("first", QStringLiteral("|\u25C0"), QStringLiteral("First record"));
  previous_ = makeButton("previous", QStringLiteral("\u25C0"), QStringLiteral("Previous record"));
  next_ = makeButton("next", QStringLiteral("\u25B6"), QStringLiteral("Next record"));
  last_ = makeButton("last", QStringLiteral("\u25B6|"), QStringLiteral("Last record"));
  caption_ = new QLabel(caption, this);
  caption_->setObjectName(QStringLiteral("caption"));
  caption_->setAlignment(Qt::AlignCenter);
  caption_->setWordWrap(true);
  caption_->setFrameShape(QFrame::Panel);
  caption_->setFrameShadow(QFrame::Sunken);

  connect(first_, &QToolButton::clicked, this, &NavigationBar::moveToFirst);
  connect(previous_, &QToolButton::clicked, this, &NavigationBar::moveToPrevious);
  connect(next_, &QToolButton::clicked, this, &NavigationBar::moveToNext);
  connect(last_, &QToolButton::clicked, this, &NavigationBar::moveToLast);
  if (source_) {
    connect(source_, &RecordSource::enabledChanged, this, &NavigationBar::followSource);
    followSource(source_->isEnabled());
  }
  layOut();
}

QString NavigationBar::caption() const { return caption_->text(); }

QToolButton* NavigationBar::makeButton(const char* name, const QString& symbol,
                                       const QString& tip) {
  auto* button = new QToolButton(this);
  button->setObjectName(QString::fromLatin1(name));
  button->setText(symbol);
  button->setToolTip(tip);
  button->setAccessibleName(tip);
  button->setFocusPolicy(Qt::NoFocus);
  button->setAutoRaise(false);
  return button;
}

void NavigationBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layOut();
}

// Two buttons on each side of the caption. Buttons are about as wide as the bar is high, but
// never take more than a third of the bar together, so the caption always keeps most of it.
void NavigationBar::layOut() {
  const int w = width();
  const int h = height();
  const int button = std::max(8, std::min({h * 2 / 3, 24, w / 8}));
  first_->setGeometry(0, 0, button, h);
  previous_->setGeometry(button, 0, button, h);
  next_->setGeometry(w - 2 * button, 0, button, h);
  last_->setGeometry(w - button, 0, button, h);
  caption_->setGeometry(2 * button, 0, std::max(0, w - 4 * button), h);
  QFont symbols = font();
  symbols.setPixelSize(std::max(6, std::min(button - 2, h / 2)));
  for (QToolButton* b : {first_, previous_, next_, last_}) b->setFont(symbols);
}

void NavigationBar::followSource(bool enabled) { setEnabled(enabled); }

// The user's own move failed: typed text was refused (the source's text is the whole message),
// or the file could not be read. A source that is not open does not move, and says nothing.
void NavigationBar::reportFailure(bool moved) {
  if (moved || !source_->isOpen()) return;
  if (source_->moveFailedReading()) {
    messages::show(this, QStringLiteral("The table %1 could not be read: %2")
                             .arg(source_->table(), source_->errorText()));
  } else {
    messages::show(this, source_->errorText());
  }
}

void NavigationBar::moveToFirst() {
  if (source_ && source_->isEnabled()) reportFailure(source_->moveFirst());
}

void NavigationBar::moveToPrevious() {
  if (source_ && source_->isEnabled()) reportFailure(source_->stepPrevious());
}

void NavigationBar::moveToNext() {
  if (source_ && source_->isEnabled()) reportFailure(source_->stepNext());
}

void NavigationBar::moveToLast() {
  if (source_ && source_->isEnabled()) reportFailure(source_->moveLast());
}
