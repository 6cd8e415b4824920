// The Cell / Part-Type Selection screen: pick a cell, see its legal parts, choose the part types of a run.
#pragma once

#include <QWidget>
#include <functional>

class cellselect : public QWidget {
  Q_OBJECT

 public:
  explicit cellselect(QWidget* parent = nullptr);

  // How the screen shows the Run Simulation screen once it has written the run table.
  void setRunSimulationOpener(std::function<void()> open) { openRunSimulation_ = std::move(open); }

 private:
  std::function<void()> openRunSimulation_;
};
