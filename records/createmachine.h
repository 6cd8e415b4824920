// The machine screen: browse, add and edit machines.
#pragma once

#include <QWidget>

class createmachine : public QWidget {
  Q_OBJECT

 public:
  explicit createmachine(QWidget* parent = nullptr);
};
