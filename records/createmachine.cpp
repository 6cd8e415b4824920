#include "records/createmachine.h"

createmachine::createmachine(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("createmachine"));
  setWindowTitle(QStringLiteral("Create Machine"));
}

