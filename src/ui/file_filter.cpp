/*
 * Turns tab-separated pairs of name and patterns into a Qt file dialog filter:
 * "Images\t*.bmp;*.png" becomes "Images (*.bmp *.png)".
 */
#include "file_filter.h"

#include <QStringList>

namespace nibora::ui {

QString QtFilter(const std::string& text) {
    const QStringList parts = QString::fromStdString(text).split(QLatin1Char('\t'), Qt::SkipEmptyParts);
    QStringList out;
    // Steps by pairs; a last name without patterns is dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        out << QStringLiteral("%1 (%2)").arg(parts[i], patterns);
    }
    return out.join(QStringLiteral(";;"));
}

}  // namespace nibora::ui
