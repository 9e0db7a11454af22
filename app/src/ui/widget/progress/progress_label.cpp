/*
 * Formats a progress fraction as a whole percentage for progress buttons.
 */
#include "ui/widget/progress/progress_label.h"

#include <cmath>

namespace stelo {

ProgressLabel::ProgressLabel(QObject *parent)
    : QObject(parent) {}

QString ProgressLabel::percent(double progress) {
    // The progress is not clamped: 1.5 gives "150%".
    return QString::number(std::lround(progress * 100)) + QLatin1Char('%');
}

} // namespace stelo
