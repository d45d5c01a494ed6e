#pragma once
// File dialog filters: the language table's "Name\t*.a;*.b\t..." pairs in Qt's
// "Name (*.a *.b);;..." form.
#include <QString>
#include <string>

namespace nibora::ui {

QString QtFilter(const std::string& text);

}  // namespace nibora::ui
