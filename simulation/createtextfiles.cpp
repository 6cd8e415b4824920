#include "simulation/createtextfiles.h"

Createtextfiles::Createtextfiles(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("Createtextfiles"));
  setWindowTitle(QStringLiteral("Run Simulation"));
}

