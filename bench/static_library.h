#pragma once

// The library's lists for the benchmarks of the library page; its reload and mod steps do
// nothing, so only the page's own work is measured.

#include "ui/page/library/game_library_source.h"

namespace stelo::bench {

class StaticLibrary : public GameLibrarySource {
public:
    GameVOList games;

    GameVOList allSupportGames() const override { return games; }
    GameVOList notSupportGames() const override { return {}; }
    bool autoLoading() const override { return false; }
    QCoro::Task<> waitForLocalApps() override { co_return; }
    QCoro::Task<bool> loadingAll() override { co_return false; }
    QCoro::Task<ModResultEnum> loadModList() override { co_return ModResultEnum::success; }
    void checkAllOta() override {}
    QCoro::Task<ModResultEnum> installMod(qint64, bool) override { co_return ModResultEnum::success; }
    QCoro::Task<ModResultEnum> reinstallMod(qint64) override { co_return ModResultEnum::success; }
    QCoro::Task<ModResultEnum> updateMod(qint64) override { co_return ModResultEnum::success; }
    QCoro::Task<bool> deleteMod(qint64) override { co_return true; }
    QCoro::Task<bool> reConfigGame(qint64, bool) override { co_return true; }
    QCoro::Task<GameStart> startGame(GameVO) override { co_return GameStart{}; }
};

} // namespace stelo::bench
