/*
 * Checks two pieces of control logic against plain numbers: the color a control takes for its
 * mouse state, and the marquee's test for text too wide for its room.
 */
#include "ui/theme/x_fonts.h"
#include "ui/widget/marquee_measure.h"
#include "ui/widget/mouse_state.h"

#include <gtest/gtest.h>

namespace stelo {
namespace {

TEST(MouseStateColorTest, HoverAndPressMoveEveryChannelTowardsWhite) {
    struct Case {
        MouseState::Value state;
        QRgb color;
        qreal step;
        QRgb expected;
    };
    // Each channel, alpha included, moves toward 255 by the step on hover and twice the step on
    // tap, fractions dropped: red 0x1A is 26, and 26 + 229 × 0.1 = 48.9 gives 0x30.
    const QList<Case> cases{
        {MouseState::normal, 0xFF1A7AFF, 0.1, 0xFF1A7AFF}, {MouseState::hover, 0xFF1A7AFF, 0.1, 0xFF3087FF},
        {MouseState::tap, 0xFF1A7AFF, 0.1, 0xFF4794FF},    {MouseState::normal, 0x00FFFFFF, 0.1, 0x00FFFFFF},
        {MouseState::hover, 0x00FFFFFF, 0.1, 0x19FFFFFF},  {MouseState::tap, 0x00FFFFFF, 0.1, 0x33FFFFFF},
        {MouseState::hover, 0xFF000000, 0.3, 0xFF4C4C4C},  {MouseState::tap, 0xFF000000, 0.3, 0xFF999999},
        {MouseState::tap, 0x80102030, 0.3, 0xCC9FA5AC},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(MouseStateColorExt::getColor(c.state, QColor::fromRgba(c.color), c.step).rgba(), c.expected)
            << std::hex << c.color << " state " << c.state << " step " << c.step;
    }
}

TEST(MarqueeMeasureTest, TextOverflowsOnlyWhenItNeedsMoreThanTheWidthLessTwelve) {
    const QFont font = XFonts::t(20, Qt::white).fontAt(1);
    const QString text = QStringLiteral("Enter 3D World");
    const qreal width = MarqueeMeasure::textWidth(text, font);
    // Guards that the font really measured the text, so the twelve-pixel margin below is tested on
    // a real width.
    ASSERT_GT(width, 50);
    // Text fits while the room is at least its width plus twelve; one pixel less overflows, and
    // empty text fits in exactly twelve.
    EXPECT_FALSE(MarqueeMeasure::overflows(width, width + 12));
    EXPECT_TRUE(MarqueeMeasure::overflows(width, width + 11));
    EXPECT_FALSE(MarqueeMeasure::overflows(MarqueeMeasure::textWidth(QString(), font), 12));
    EXPECT_GT(MarqueeMeasure::maxHeight(font), 20);
}

} // namespace
} // namespace stelo
