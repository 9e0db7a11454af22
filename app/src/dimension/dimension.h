#pragma once

// The build variant: five enumerations fixed once at start-up from the build-time texts.

#include <QString>

#include <optional>

namespace stelo {

enum class Region { cn, fn };
enum class Brand { quorra, zendo };
enum class Product { steloLite, stelo };
enum class ServerEnv { test, beta, production };
enum class ThemeColor { official, brava, koloss };

// "Brand.quorra" and the like.
QString toText(Region value);
QString toText(Brand value);
QString toText(Product value);
QString toText(ServerEnv value);
QString toText(ThemeColor value);

// The build-time texts a variant is chosen from.
struct DimensionTexts {
    QString region;
    QString brand;
    QString product;
    QString serverEnv;
    QString themeColor;
};

class Dimension {
public:
    static Dimension &getInstance();

    // Fixes the variant from the compiled-in texts and logs it.
    void initDimension();
    // Fixes the variant from the given texts; the build and the tests go through here.
    void initDimensionFrom(const DimensionTexts &texts);
    void print() const;

    Region region() const;
    Brand brand() const;
    Product product() const;
    ServerEnv serverEnv() const;
    ThemeColor themeColor() const;

    bool isFull() const { return product() == Product::stelo; }

private:
    Dimension() = default;

    std::optional<Brand> _brand;
    std::optional<Product> _product;
    std::optional<ServerEnv> _serverEnv;
    std::optional<Region> _region;
    std::optional<ThemeColor> _themeColor;
};

} // namespace stelo
