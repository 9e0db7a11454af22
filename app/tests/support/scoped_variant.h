#pragma once

// Switches the build variant for one test and puts the compiled-in variant back afterwards.

#include "dimension/dimension.h"

namespace stelo::test {

class ScopedVariant {
public:
    explicit ScopedVariant(const DimensionTexts &texts) { Dimension::getInstance().initDimensionFrom(texts); }
    ~ScopedVariant() { Dimension::getInstance().initDimension(); }
    ScopedVariant(const ScopedVariant &) = delete;
    ScopedVariant &operator=(const ScopedVariant &) = delete;
};

} // namespace stelo::test
