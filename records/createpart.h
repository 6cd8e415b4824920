// The part screen: browse, add and edit parts, and enter the process plan steps of a new part.
#pragma once

#include <QWidget>

class Createpart : public QWidget {
  Q_OBJECT

 public:
  explicit Createpart(QWidget* parent = nullptr);
};
