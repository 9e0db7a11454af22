#pragma once

// Routes backend calls through one repository per API operation. Every routed call is still
// sent to the backend (the repositories always fetch); each keeps its recent requests with
// their pending results in a 100-entry LRU store, which nothing reads back. The locale clears it
// all when the language changes.

#include "manager/business/api_result.h"
#include "manager/business/cache/lru_memory_cache.h"
#include "utils/async/run_detached.h"
#include "utils/log/fe_log.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QFuture>
#include <QPromise>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>

namespace stelo {

// One recorded request and its result, pending or not; completion changes nothing here.
template <typename R, typename T> struct CacheResponse {
    R request;
    QFuture<ApiResult<T>> result;
};

class CacheRepoBase {
public:
    virtual ~CacheRepoBase() = default;
    virtual std::size_t size() const = 0;
};

template <typename R, typename T> class CacheRepo : public CacheRepoBase {
public:
    using Api = std::function<QCoro::Task<ApiResult<T>>(R)>;
    using Store = LRUMemoryCache<QString, CacheResponse<R, T>>;

    CacheRepo(QString key, Api api)
        : m_key(std::move(key))
        , m_api(std::move(api))
        , m_store([](const CacheResponse<R, T> &entry) { return entry.request.toJson().toText(); }) {}

    std::size_t size() const override { return m_store.size(); }
    const Store &store() const { return m_store; }

    QCoro::Task<ApiResult<T>> getApiResponseData(R request) {
        log.d(m_key, "getApiResponseData, forceFromNet true");
        QFuture<ApiResult<T>> pending = _newRequest(std::move(request));
        co_return co_await pending;
    }

    // Starts the call, records it and hands back its pending result.
    QFuture<ApiResult<T>> _newRequest(R request) {
        auto promise = std::make_shared<QPromise<ApiResult<T>>>();
        promise->start();
        QFuture<ApiResult<T>> pending = promise->future();
        runDetached(complete(m_api, request, promise), m_key);
        m_store.add(CacheResponse<R, T>{std::move(request), pending});
        return pending;
    }

private:
    static QCoro::Task<> complete(Api api, R request, std::shared_ptr<QPromise<ApiResult<T>>> promise) {
        try {
            promise->addResult(co_await api(std::move(request)));
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    }

    QString m_key;
    Api m_api;
    Store m_store;
};

class CacheManager {
public:
    static CacheManager &getInstance();

    // Sends request through the repository of the operation named apiName and returns its
    // result unchanged in kind and fields.
    template <typename R, typename T>
    QCoro::Task<ApiResult<T>> getCacheResult(QString apiName, typename CacheRepo<R, T>::Api api, R request) {
        // Held for the whole call: clear() may drop the repository meanwhile.
        const std::shared_ptr<CacheRepo<R, T>> repo = repository<R, T>(apiName, std::move(api));
        const ApiResult<T> result = co_await repo->getApiResponseData(std::move(request));
        co_return result.template caseTo<T>();
    }

    // Drops every repository with its store. Also done whenever the application language
    // changes, so that data fetched in the old language is fetched again.
    void clear() { m_repositories.clear(); }

    // The repository of an operation, or null before its first call.
    const CacheRepoBase *find(const QString &apiName) const;

private:
    CacheManager();

    template <typename R, typename T>
    std::shared_ptr<CacheRepo<R, T>> repository(const QString &apiName, typename CacheRepo<R, T>::Api api) {
        auto found = m_repositories.find(apiName);
        if (found == m_repositories.end()) {
            found =
                m_repositories.emplace(apiName, std::make_shared<CacheRepo<R, T>>(apiName, std::move(api)))
                    .first;
        }
        auto repo = std::dynamic_pointer_cast<CacheRepo<R, T>>(found->second);
        if (!repo) {
            throw std::logic_error("one API name routed with two different request or result types");
        }
        return repo;
    }

    std::map<QString, std::shared_ptr<CacheRepoBase>> m_repositories;
};

} // namespace stelo
