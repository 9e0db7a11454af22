#include "utils/text/double_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string>

namespace stelo {

QString doubleText(double value) {
    if (std::isnan(value)) {
        return QStringLiteral("NaN");
    }
    if (std::isinf(value)) {
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    }
    std::array<char, 400> buffer{};
    const double magnitude = std::fabs(value);
    if (magnitude == 0 || (magnitude >= 1e-6 && magnitude < 1e21)) {
        const auto end =
            std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed).ptr;
        std::string text(buffer.data(), end);
        if (text.find('.') == std::string::npos) {
            text += ".0";
        }
        return QString::fromStdString(text);
    }
    // "1.5e-07" becomes "1.5e-7", "1e+21" stays.
    const auto end =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::scientific).ptr;
    const std::string text(buffer.data(), end);
    const size_t e = text.find('e');
    const std::string mantissa = text.substr(0, e);
    const char sign = text[e + 1];
    std::string digits = text.substr(e + 2);
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
    return QString::fromStdString(mantissa + 'e' + sign + digits);
}

} // namespace stelo
