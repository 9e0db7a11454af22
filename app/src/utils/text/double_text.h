#pragma once

// The text form of a double on the wire: the shortest decimal that reads back as the same double,
// plain between 1e-6 and 1e21 in magnitude with at least one digit after the point ("1.0",
// "-0.125"), in exponent form outside ("1e-7", "1e+21"); "NaN", "Infinity", "-Infinity".

#include <QString>

namespace stelo {

QString doubleText(double value);

} // namespace stelo
