#pragma once

// A game library source for the page tests: lists and the automatic-check flag set by the test,
// every reload step recorded by name, a step that can be made to throw, and the game operations
// answering what the test put in.

#include "ui/page/library/game_library_source.h"

#include <QStringList>
#include <QVariantList>

namespace stelo::test {

class FakeGameLibrary : public GameLibrarySource {
    Q_OBJECT
    Q_PROPERTY(QStringList calls MEMBER calls)

public:
    using GameLibrarySource::GameLibrarySource;

    // Publishes new lists (each notifies).
    void setAllSupportGames(const GameVOList &games);
    void setNotSupportGames(const GameVOList &games);
    void setAutoLoading(bool autoLoading);
    // From QML: maps with name, gameId, modState, type, platform, addTimeMillis, coverImageUrl,
    // iconPath, showTag, source and launchCmd.
    Q_INVOKABLE void setGames(const QVariantList &games);
    // This many generated Steam games with the show tag, in all four first states.
    Q_INVOKABLE void setGeneratedGames(int count, int showTag);

    GameVOList allSupportGames() const override { return m_allSupport; }
    GameVOList notSupportGames() const override { return m_notSupport; }
    bool autoLoading() const override { return m_autoLoading; }
    QCoro::Task<> waitForLocalApps() override;
    QCoro::Task<bool> loadingAll() override;
    QCoro::Task<ModResultEnum> loadModList() override;
    void checkAllOta() override;
    QCoro::Task<ModResultEnum> installMod(qint64 gameId, bool withConfig) override;
    QCoro::Task<ModResultEnum> reinstallMod(qint64 gameId) override;
    QCoro::Task<ModResultEnum> updateMod(qint64 gameId) override;
    QCoro::Task<bool> deleteMod(qint64 gameId) override;
    QCoro::Task<bool> reConfigGame(qint64 gameId, bool update) override;
    QCoro::Task<bool> startGame(GameVO game) override;

    // The reload steps and operations called, in order ("waitForLocalApps", "installMod 3 true",
    // "startGame 3").
    QStringList calls;
    // The step of this name throws.
    QString throwingStep;
    ModResultEnum loadResult = ModResultEnum::success;
    // Lists published during loadModList, when set.
    std::optional<GameVOList> publishOnLoad;

private:
    void step(const QString &name);

    GameVOList m_allSupport;
    GameVOList m_notSupport;
    bool m_autoLoading = false;
};

// A game for the tables.
GameVO makeGame(qint64 gameId, const QString &name, SteloState state = SteloState::steloNotInstall,
                GameType type = GameType::mod3D, GamePlatformType platform = GamePlatformType::steam,
                qint64 addTimeMillis = -1);

} // namespace stelo::test
