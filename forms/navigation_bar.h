// NavigationBar: the bar of a shown record source: buttons for the first, previous, next and
// last record with the source's caption between them.
//
// It stops at the first and the last record (next on the last record stays there) and offers
// neither adding nor deleting. While its source is disabled the whole bar is greyed and its
// buttons cannot be used. A record source without a bar is hidden: only code moves it.
#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QToolButton;
class RecordSource;

class NavigationBar : public QWidget {
  Q_OBJECT

 public:
  NavigationBar(RecordSource* source, const QString& caption, QWidget* parent = nullptr);

  QString caption() const;
  RecordSource* source() const { return source_; }

  // The buttons, for tests that click them (object names "first", "previous", "next", "last").
  QToolButton* firstButton() const { return first_; }
  QToolButton* previousButton() const { return previous_; }
  QToolButton* nextButton() const { return next_; }
  QToolButton* lastButton() const { return last_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private slots:
  void moveToFirst();
  void moveToPrevious();
  void moveToNext();
  void moveToLast();
  void followSource(bool enabled);

 private:
  QToolButton* makeButton(const char* name, const QString& symbol, const QString& tip);
  void layOut();
  void reportFailure(bool moved);

  RecordSource* source_;
  QLabel* caption_;
  QToolButton* first_;
  QToolButton* previous_;
  QToolButton* next_;
  QToolButton* last_;
};
