#include "output_attributes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace videooutput {
namespace {

using stelo::engine::EncodableMap;
using stelo::engine::EncodableValue;

TEST(OutputAttributes, DoubleTextsReadBackIncludingTheNonFiniteOnes) {
    EXPECT_EQ(parseDouble("1.0"), 1.0);
    EXPECT_EQ(parseDouble("-0.125"), -0.125);
    EXPECT_EQ(parseDouble("1e-7"), 1e-7);
    EXPECT_EQ(parseDouble("1e+21"), 1e21);
    EXPECT_EQ(parseDouble("-0.16666666666666666"), -0.16666666666666666);
    EXPECT_TRUE(std::isnan(*parseDouble("NaN")));
    EXPECT_EQ(parseDouble("Infinity"), INFINITY);
    EXPECT_EQ(parseDouble("-Infinity"), -INFINITY);
    for (const char *bad : {"", "1.0x", " 1", "one", "0x10"}) {
        EXPECT_FALSE(parseDouble(bad)) << bad;
    }
}

TEST(OutputAttributes, HandlesAreDecimalTextsOfPositiveNumbersOnly) {
    EXPECT_EQ(parseHandle(EncodableMap{{"handle", "42"}}), 42);
    for (const EncodableValue &bad :
         {EncodableValue("0"), EncodableValue("-3"), EncodableValue("12a"), EncodableValue(""),
          EncodableValue(int64_t{42}), EncodableValue("99999999999999999999")}) {
        EXPECT_FALSE(parseHandle(EncodableMap{{"handle", bad}}));
    }
    EXPECT_FALSE(parseHandle(EncodableValue()));
}

TEST(OutputAttributes, UniformsFromTextsEmptyMapIsNeutralAndNonTextIsRefused) {
    const auto uniforms = parseUniforms(EncodableMap{{"scaleX", "1.3333333333333333"},
                                                     {"scaleY", "1.0"},
                                                     {"edgeX", "0.5"},
                                                     {"translateX", "-0.16666666666666666"},
                                                     {"translateY", "0.0"}});
    ASSERT_TRUE(uniforms);
    EXPECT_FLOAT_EQ(uniforms->scaleX, 4.0f / 3.0f);
    EXPECT_FLOAT_EQ(uniforms->edgeX, 0.5f);
    EXPECT_FLOAT_EQ(uniforms->translateX, -1.0f / 6.0f);
    const auto neutral = parseUniforms(EncodableMap{});
    ASSERT_TRUE(neutral);
    EXPECT_EQ(neutral->scaleX, 1.0f);
    EXPECT_EQ(neutral->translateY, 0.0f);
    EXPECT_FALSE(parseUniforms(EncodableMap{{"scaleX", 1.0}}));
    EXPECT_FALSE(parseUniforms(EncodableValue("scaleX")));
}

TEST(OutputAttributes, TransposeIsActiveOnlyWhileSupportedAndAskedFor) {
    const auto on = parseTranspose(EncodableMap{{"support_transpose", true},
                                                {"transpose_to_3d", true},
                                                {"parax_percent", "1.0"},
                                                {"zero_panel_percent", "1.0"}});
    ASSERT_TRUE(on);
    EXPECT_TRUE(on->active());
    EXPECT_DOUBLE_EQ(on->eyeShift(), 0.01);
    const auto off = parseTranspose(EncodableMap{{"support_transpose", false}});
    ASSERT_TRUE(off);
    EXPECT_FALSE(off->active());
    EXPECT_FALSE(parseTranspose(EncodableMap{{"support_transpose", "yes"}}));
    EXPECT_FALSE(parseTranspose(EncodableMap{{"parax_percent", "NaN"}}));
}

} // namespace
} // namespace videooutput
