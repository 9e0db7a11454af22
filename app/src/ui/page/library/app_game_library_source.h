#pragma once

// The game library source over the application's singletons; the mod repository and the game
// start can be a test's own.

#include "ui/page/game_detail/game_detail_page_view_model.h"
#include "ui/page/library/game_library_source.h"

namespace stelo {

class AppGameLibrarySource : public GameLibrarySource {
    Q_OBJECT

public:
    AppGameLibrarySource();
    explicit AppGameLibrarySource(GameDetailServices services);

    GameVOList allSupportGames() const override;
    GameVOList notSupportGames() const override;
    bool autoLoading() const override;
    QCoro::Task<> waitForLocalApps() override;
    QCoro::Task<bool> loadingAll() override;
    QCoro::Task<ModResultEnum> loadModList() override;
    void checkAllOta() override;
    bool startingUp() const override;
    QCoro::Task<ModResultEnum> startUpModList() override;
    QCoro::Task<ModResultEnum> installMod(qint64 gameId, bool withConfig) override;
    QCoro::Task<ModResultEnum> reinstallMod(qint64 gameId) override;
    QCoro::Task<ModResultEnum> updateMod(qint64 gameId) override;
    QCoro::Task<bool> deleteMod(qint64 gameId) override;
    QCoro::Task<bool> reConfigGame(qint64 gameId, bool update) override;
    QCoro::Task<GameStart> startGame(GameVO game) override;

private:
    GameDetailServices m_services;
};

} // namespace stelo
