// The filter's uniforms and the double texts they travel as.

#include "manager/win3d/windows_3d_media_shader.h"
#include "manager/win3d/windows_video_shader_repo.h"
#include "utils/text/double_text.h"

#include "support/await.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace stelo {
namespace {

// Builds a media record with only size, format and splice set; every other field keeps its
// default, and a 2D video leaves the splice empty.
Windows3DMedia video(qint64 width, qint64 height, std::optional<bool> is3D,
                     std::optional<Win3dMediaSplice> splice = std::nullopt) {
    Windows3DMedia media;
    media.videoWidth = width;
    media.videoHeight = height;
    media.is3D = is3D;
    media.spliceType = splice;
    return media;
}

// Splits a uniform map into its values and checks that the map iterates in this fixed order rather
// than alphabetically. The tests can then compare values by position: index 1 is scaleY and index
// 4 is translateY.
QStringList texts(const UniformMap &uniforms) {
    QStringList names;
    QStringList values;
    for (const auto &[name, value] : uniforms) {
        names << name;
        values << value;
    }
    EXPECT_EQ(names, (QStringList{"scaleX", "scaleY", "edgeX", "translateX", "translateY"}));
    return values;
}

// The cases mark the edges of the text form. Whole numbers keep a ".0", and negative zero keeps
// its sign. 1e-6 is still written out while 1e-7 switches to exponent form, and 1e21 takes
// exponent form with an explicit plus. 123456789012345678 prints as the shortest digits that read
// back to the same double.
TEST(DoubleText, ShortestRoundTripWithTheWireForms) {
    const struct {
        double value;
        const char *text;
    } cases[] = {
        {1.0, "1.0"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {-0.125, "-0.125"},
        {1e-6, "0.000001"},
        {1e-7, "1e-7"},
        {1.5e-7, "1.5e-7"},
        {1e21, "1e+21"},
        {123456789012345678.0, "123456789012345680.0"},
        {1.3333333333333333, "1.3333333333333333"},
        {-0.16666666666666666, "-0.16666666666666666"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {std::numeric_limits<double>::infinity(), "Infinity"},
        {-std::numeric_limits<double>::infinity(), "-Infinity"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(doubleText(c.value), QString::fromLatin1(c.text)) << c.text;
    }
}

TEST(Windows3DMediaShader, WorkedValues) {
    // A 4:3 video in a 16:9 view. The expected scaleX 1.3333333333333333 is (1920/1080) /
    // (1440/1080), and translateX -0.16666666666666666 equals (1 - scaleX) / 2.
    EXPECT_EQ(texts(Windows3DMediaShader(video(1440, 1080, false)).calc2dUniform(1920, 1080)),
              (QStringList{"1.3333333333333333", "1.0", "1.0", "-0.16666666666666666", "0.0"}));
    // A full side-by-side frame 3840 wide gives edgeX 0.5 in 2D and 1.0 in 3D, with scale 1 and no
    // shift either way.
    const Windows3DMedia sideBySide = video(3840, 1080, true, Win3dMediaSplice::full);
    EXPECT_EQ(texts(Windows3DMediaShader(sideBySide).calc2dUniform(1920, 1080)),
              (QStringList{"1.0", "1.0", "0.5", "0.0", "0.0"}));
    EXPECT_EQ(texts(Windows3DMediaShader(sideBySide).calc3dUniform(1920, 1080)),
              (QStringList{"1.0", "1.0", "1.0", "0.0", "0.0"}));
    // A 1200-high view stretches the 3D picture: scaleY 1.1111111111111112 is 1200/1080, and
    // translateY equals (1 - scaleY) / 2.
    const QStringList tall = texts(Windows3DMediaShader(sideBySide).calc3dUniform(1920, 1200));
    EXPECT_EQ(tall[1], "1.1111111111111112");
    EXPECT_EQ(tall[4], "-0.055555555555555546");
}

TEST(Windows3DMediaShader, HalfSideBySideIn2DShowsTheLeftEyeOverTheFullWidth) {
    const QStringList half = texts(
        Windows3DMediaShader(video(1920, 1080, true, Win3dMediaSplice::half)).calc2dUniform(1920, 1080));
    // A half-splice frame 1920 wide is expected to give the same uniforms as a full-splice frame
    // 3840 wide.
    EXPECT_EQ(half, (QStringList{"1.0", "1.0", "0.5", "0.0", "0.0"}));
}

TEST(Windows3DMediaShader, ZeroViewWidthGivesNonFiniteTextsAndNoSizeGivesNothing) {
    // A zero view width is expected to give NaN and infinities rather than an error, and
    // doubleText carries them by name; edgeX stays 1.0.
    const QStringList zero = texts(Windows3DMediaShader(video(1920, 1080, false)).calc2dUniform(0, 1080));
    EXPECT_EQ(zero, (QStringList{"NaN", "Infinity", "1.0", "NaN", "-Infinity"}));
    const QStringList zero3d =
        texts(Windows3DMediaShader(video(3840, 1080, true, Win3dMediaSplice::full)).calc3dUniform(0, 1080));
    EXPECT_EQ(zero3d, (QStringList{"NaN", "Infinity", "1.0", "NaN", "-Infinity"}));
    // A default record has no size, and both calculations then return an empty map.
    Windows3DMedia unknown;
    EXPECT_TRUE(Windows3DMediaShader(unknown).calc2dUniform(1920, 1080).isEmpty());
    EXPECT_TRUE(Windows3DMediaShader(unknown).calc3dUniform(1920, 1080).isEmpty());
}

TEST(WindowsVideoShaderRepo, ReadsTheCommonShaderFromTheAssets) {
    // init must finish before fragment() is asked. The fragment is expected to name all five
    // uniforms the calculations produce.
    test::await(WindowsVideoShaderRepo::getInstance().init());
    const std::optional<QString> shader = Windows3DMediaShader(Windows3DMedia()).fragment();
    ASSERT_TRUE(shader);
    for (const char *uniform : {"scaleX", "scaleY", "edgeX", "translateX", "translateY"}) {
        EXPECT_TRUE(shader->contains(QLatin1String(uniform))) << uniform;
    }
}

} // namespace
} // namespace stelo
