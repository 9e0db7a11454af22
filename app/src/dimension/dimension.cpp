/*
 * Turns the five build-time variant texts into enumerations once, keeps them in the process-wide
 * Dimension and logs them. Each enum value is the index of its name in the matching array. So pick
 * maps text to an enum by position and named maps it back by the same position, and each array
 * must stay in the enum's declaration order. initDimension or initDimensionFrom must run before
 * any getter is read, or the getter throws.
 */
#include "dimension/dimension.h"

#include "build_config.h"
#include "utils/log/fe_log.h"

#include <array>
#include <stdexcept>

namespace stelo {
namespace {

constexpr std::array regionNames{"cn", "fn"};
constexpr std::array brandNames{"quorra", "zendo"};
constexpr std::array productNames{"steloLite", "stelo"};
constexpr std::array serverEnvNames{"test", "beta", "production"};
constexpr std::array themeColorNames{"official", "brava", "koloss"};

// The first value whose name equals the text exactly, else the default.
template <typename Enum, std::size_t N>
Enum pick(const std::array<const char *, N> &names, const QString &text, Enum fallback) {
    // Matching is exact and case-sensitive: "beta" gives ServerEnv::beta (index 1), while "Beta"
    // or an empty text gives the fallback.
    for (std::size_t i = 0; i < N; ++i) {
        if (text == QLatin1String(names[i])) {
            return static_cast<Enum>(i);
        }
    }
    return fallback;
}

template <typename Enum> Enum required(const std::optional<Enum> &value) {
    if (!value) {
        // Throwing here makes a read before initialisation fail loudly instead of silently
        // reporting a variant.
        throw std::logic_error("Dimension read before initDimension");
    }
    return *value;
}

template <std::size_t N>
QString named(const char *type, const std::array<const char *, N> &names, std::size_t index) {
    // at() throws std::out_of_range for an index past the array, such as a value cast from an
    // integer the enum does not list.
    return QLatin1String(type) + QLatin1Char('.') + QLatin1String(names.at(index));
}

} // namespace

QString toText(Region value) {
    return named("Region", regionNames, static_cast<std::size_t>(value));
}
QString toText(Brand value) {
    return named("Brand", brandNames, static_cast<std::size_t>(value));
}
QString toText(Product value) {
    return named("Product", productNames, static_cast<std::size_t>(value));
}
QString toText(ServerEnv value) {
    return named("ServerEnv", serverEnvNames, static_cast<std::size_t>(value));
}
QString toText(ThemeColor value) {
    return named("ThemeColor", themeColorNames, static_cast<std::size_t>(value));
}

Dimension &Dimension::getInstance() {
    static Dimension instance;
    return instance;
}

void Dimension::initDimension() {
    initDimensionFrom({QString::fromLatin1(build::region), QString::fromLatin1(build::brand),
                       QString::fromLatin1(build::product), QString::fromLatin1(build::serverEnv),
                       QString::fromLatin1(build::themeColor)});
}

void Dimension::initDimensionFrom(const DimensionTexts &texts) {
    _region = pick(regionNames, texts.region, Region::cn);
    _brand = pick(brandNames, texts.brand, Brand::quorra);
    _product = pick(productNames, texts.product, Product::stelo);
    _serverEnv = pick(serverEnvNames, texts.serverEnv, ServerEnv::production);
    _themeColor = pick(themeColorNames, texts.themeColor, ThemeColor::official);
    // Logging comes only after all five fields are set, because print reads through the getters
    // and would throw on any field still empty.
    print();
}

void Dimension::print() const {
    log.d("Dimension",
          QStringList{toText(brand()), toText(product()), toText(region()), toText(serverEnv())}.join(
              QStringLiteral(", ")) +
              QStringLiteral(", themeColor: ") + toText(themeColor()));
}

Region Dimension::region() const {
    return required(_region);
}
Brand Dimension::brand() const {
    return required(_brand);
}
Product Dimension::product() const {
    return required(_product);
}
ServerEnv Dimension::serverEnv() const {
    return required(_serverEnv);
}
ThemeColor Dimension::themeColor() const {
    return required(_themeColor);
}

} // namespace stelo
