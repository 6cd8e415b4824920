// The cell screen: browse, add and edit cells, and assign machines to them.
#pragma once

#include <QWidget>

class Createcell : public QWidget {
  Q_OBJECT

 public:
  explicit Createcell(QWidget* parent = nullptr);
};
