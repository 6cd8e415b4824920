#include "simulation/cellselect.h"

cellselect::cellselect(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("cellselect"));
  setWindowTitle(QStringLiteral("Cell / Part-Type Selection"));
}

