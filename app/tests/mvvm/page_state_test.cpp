/*
 * Checks how the shown state of a page follows its view model. effectiveState holds normal back as
 * loading until the animation state is complete. changeState signals only on a real change.
 * SingleViewModelState builds and logs only after place() and only when the shown state changes.
 */
#include "support/temp_log_folder.h"
#include "ui/mvvm/base_view_model.h"
#include "ui/mvvm/single_view_model_state.h"

#include <gtest/gtest.h>

namespace stelo {
namespace {

// Counts onDispose calls, so the test can see that disposal runs only once.
class CountingViewModel : public BaseViewModel {
public:
    int disposals = 0;

protected:
    void onDispose() override { ++disposals; }
};

TEST(PageStateTest, NormalIsHeldBackUntilThePageIsPlaced) {
    using P = PageState;
    struct Case {
        P::Value pageState;
        bool complete;
        P::Value shown;
    };
    // Each case gives the page state, whether the animation is complete, and the expected shown
    // state. Only normal depends on completion: normal while incomplete shows loading.
    const QList<Case> cases{
        {P::notInit, false, P::notInit}, {P::notInit, true, P::notInit}, {P::loading, false, P::loading},
        {P::loading, true, P::loading},  {P::error, false, P::error},    {P::error, true, P::error},
        {P::empty, false, P::empty},     {P::empty, true, P::empty},     {P::unused, true, P::unused},
        {P::normal, false, P::loading},  {P::normal, true, P::normal},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SingleViewModelState::effectiveState(c.pageState, c.complete), c.shown)
            << PageState::name(c.pageState).toStdString() << " " << c.complete;
    }
}

TEST(PageStateTest, ChangeStateNotifiesOnlyOnAChange) {
    BaseViewModel viewModel;
    EXPECT_EQ(viewModel.pageState(), PageState::notInit);
    viewModel.changeState(PageState::loading);
    EXPECT_EQ(viewModel.pageState(), PageState::loading);
    int notifications = 0;
    QObject::connect(&viewModel, &BaseViewModel::pageStateChanged, [&] { ++notifications; });
    // Setting the state it already holds emits nothing, so the count stays zero.
    viewModel.changeState(PageState::loading);
    EXPECT_EQ(notifications, 0);
    viewModel.changeState(PageState::normal);
    EXPECT_EQ(notifications, 1);
}

TEST(PageStateTest, ThePageRebuildsOnlyWhenTheShownStateChanges) {
    test::TempLogFolder logs;
    CountingViewModel viewModel;
    viewModel.changeState(PageState::normal);
    QStringList shown;
    {
        SingleViewModelState state;
        state.setPageName("_TestPageState");
        QObject::connect(&state, &SingleViewModelState::shownStateChanged,
                         [&] { shown << PageState::name(state.shownState()); });
        // The view model is already normal, yet nothing is shown until place() completes the
        // animation state.
        state.setViewModel(&viewModel);
        // Nothing is built before the page is placed.
        EXPECT_TRUE(shown.isEmpty());
        EXPECT_FALSE(state.animState()->complete());
        state.place();
        EXPECT_TRUE(state.animState()->complete());
        viewModel.changeState(PageState::loading);
        // The repeated loading adds no entry, so shown holds loading once.
        viewModel.changeState(PageState::loading);
        viewModel.changeState(PageState::empty);
        viewModel.changeState(PageState::error);
        // A second place() while error is shown adds no rebuild.
        state.place();
    }
    EXPECT_EQ(shown, QStringList({"normal", "loading", "empty", "error"}));
    // Leaving the block disposed the view model once, and the explicit dispose() below does not
    // count again.
    EXPECT_EQ(viewModel.disposals, 1);
    viewModel.dispose();
    EXPECT_EQ(viewModel.disposals, 1);
    const QString lines = logs.todayLines("main").join("\n");
    EXPECT_TRUE(lines.contains("[DEBUG/_TestPageState][main]: build pageState normal"));
    EXPECT_TRUE(lines.contains("[DEBUG/AnimState][main]: complete true"));
    // One build line for each of the four shown states.
    EXPECT_EQ(lines.count("build pageState"), 4);
}

} // namespace
} // namespace stelo
