#pragma once

// A game library source for the page tests: lists and the automatic-check flag set by the test,
// every reload step recorded by name, a step that can be made to throw or held until the test
// releases it, and the game operations answering what the test put in.

#include "ui/page/library/game_library_source.h"

#include <QPointer>
#include <QStringList>
#include <QVariantList>

namespace stelo::test {

// Keeps a reload step waiting until the test releases it. The test owns it, so that the step can
// still be waiting when its library is gone.
class StepHold : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    void release() { emit released(); }

signals:
    void released();
};

class FakeGameLibrary : public GameLibrarySource {
    Q_OBJECT
    Q_PROPERTY(QStringList calls MEMBER calls)
    Q_PROPERTY(qint64 modNotPlacedGameId MEMBER modNotPlacedGameId)

public:
    using GameLibrarySource::GameLibrarySource;

    // Publishes new lists (each notifies).
    void setAllSupportGames(const GameVOList &games);
    void setNotSupportGames(const GameVOList &games);
    void setAutoLoading(bool autoLoading);
    // From QML: maps with name, gameId, modState, configState, type, platform, addTimeMillis,
    // coverImageUrl, iconPath, showTag, source, launchCmd and appId.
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
    QCoro::Task<GameStart> startGame(GameVO game) override;

    // The reload steps and operations called, in order ("waitForLocalApps", "installMod 3 true",
    // "startGame 3").
    QStringList calls;
    // The step of this name throws.
    QString throwingStep;
    // The step of this name waits for the hold; once released it ends without touching the library,
    // which may be gone by then (a held list load publishes nothing).
    QString heldStep;
    QPointer<StepHold> hold;
    // The start of this game launches it without its mod, as when its files could not be placed.
    qint64 modNotPlacedGameId = -1;
    ModResultEnum loadResult = ModResultEnum::success;
    // Lists published during loadModList, when set.
    std::optional<GameVOList> publishOnLoad;

private:
    // Records the step and throws when it is the throwing one.
    void record(const QString &name);
    // Records the step and gives its wait.
    QCoro::Task<> step(const QString &name);
    bool holds(const QString &name) const { return name == heldStep && hold; }

    GameVOList m_allSupport;
    GameVOList m_notSupport;
    bool m_autoLoading = false;
};

// A game for the tables.
GameVO makeGame(qint64 gameId, const QString &name, SteloState state = SteloState::steloNotInstall,
                GameType type = GameType::mod3D, GamePlatformType platform = GamePlatformType::steam,
                qint64 addTimeMillis = -1);

} // namespace stelo::test
