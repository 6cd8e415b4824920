#include "records/createpart.h"

Createpart::Createpart(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("Createpart"));
  setWindowTitle(QStringLiteral("Form2"));
}

