#include "records/createcell.h"

Createcell::Createcell(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("Createcell"));
  setWindowTitle(QStringLiteral("Form3"));
}

