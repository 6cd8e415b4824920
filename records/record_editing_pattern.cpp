#include "records/record_editing_pattern.h"

#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include "forms/messages.h"
#include "forms/navigation_bar.h"
#include "forms/screen_sources.h"
#include "record_source/record_source.h"

namespace {

QPushButton* makeButton(QWidget* screen, const char* name, const char* caption) {
  auto* button = new QPushButton(QString::fromLatin1(caption), screen);
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

}  // namespace

RecordEditingPattern::RecordEditingPattern(QWidget* screen, const QString& table,
                                           const QString& barCaption)
    : QObject(screen), screen_(screen) {
  source_ = new RecordSource(table, screen);
  source_->setObjectName(QStringLiteral("Data1"));
  bar_ = new NavigationBar(source_, barCaption, screen);
  edit_ = makeButton(screen, "Command1", "Edit");
  addNew_ = makeButton(screen, "Command2", "Add New");
  close_ = makeButton(screen, "Command3", "Done");
  done_ = makeButton(screen, "Command4", "DONE");
  done_->hide();
  connect(edit_, &QPushButton::clicked, this, &RecordEditingPattern::edit);
  connect(addNew_, &QPushButton::clicked, this, &RecordEditingPattern::addNew);
  connect(done_, &QPushButton::clicked, this, &RecordEditingPattern::done);
  connect(close_, &QPushButton::clicked, screen, &QWidget::close);
}

void RecordEditingPattern::bind(QLineEdit* box, const QString& field) {
  source_->bind(box, field);
  box->setReadOnly(!editMode_);
  boxes_.append(box);
}

void RecordEditingPattern::open(std::vector<RecordSource*> before) {
  sources_ = std::move(before);
  sources_.push_back(source_);
  screensources::open(screen_, sources_);
  setEditMode(false);
}

void RecordEditingPattern::close() {
  screensources::close(screen_, std::vector<RecordSource*>(sources_.rbegin(), sources_.rend()));
}

void RecordEditingPattern::edit() {
  setEditMode(true);
  emit editModeEntered(false);
}

void RecordEditingPattern::addNew() {
  // Leaving the current record writes its pending typing; if that is refused the source stays
  // on the record, so the screen stays as it is. A table that never opened takes no new record
  // either. Either way the user is told why rather than the click ignored.
  if (!source_->addNew()) {
    messages::show(screen_, source_->errorText());
    return;
  }
  setEditMode(true);
  emit editModeEntered(true);
}

void RecordEditingPattern::done() {
  if (beforeDone_ && !beforeDone_()) return;
  setEditMode(false);
  emit browseModeEntered();
}

void RecordEditingPattern::setEditMode(bool on) {
  editMode_ = on;
  for (QLineEdit* box : boxes_) box->setReadOnly(!on);
  done_->setVisible(on);
  edit_->setVisible(!on);
  addNew_->setVisible(!on);
  close_->setVisible(!on);
}
