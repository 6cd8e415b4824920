// The Run Simulation screen: writes the simulator's input files from the run table and starts the simulator.
#pragma once

#include <QWidget>

class Createtextfiles : public QWidget {
  Q_OBJECT

 public:
  explicit Createtextfiles(QWidget* parent = nullptr);
};
