/*
 * Checks that ApiResult's five kinds each report exactly one of success and failure, that their
 * kind predicates and toString prefixes agree, and that caseTo keeps kind, code, message, payload
 * and HTTP details when re-typing a result. Results come from the static factories and are matched
 * against expected texts by index, so the two lists must stay in the same order.
 */
#include "manager/business/api_result.h"
#include "manager/business/beans/module_type_json.h"

#include <gtest/gtest.h>

namespace stelo {
namespace {

using Modules = QList<ModuleType>;

TEST(ApiResultTest, EveryKindAnswersExactlyOneOfSuccessAndFailure) {
    // Index order matters: the predicate checks below tie index 1 to server failure, 2 to business
    // failure and 3 to HTTP failure.
    const QList<ApiResult<Modules>> results{
        ApiResult<Modules>::success(Modules{ModuleType::stelo}),
        ApiResult<Modules>::serverFailure(5, QStringLiteral("busy")),
        ApiResult<Modules>::businessFailure(std::nullopt, QStringLiteral("nope"), std::nullopt),
        ApiResult<Modules>::httpFailure(
            HttpException(HttpExceptionType::receiveTimeout, QStringLiteral("slow"))),
        ApiResult<Modules>::unknownFailure(QStringLiteral("bad bean")),
    };
    // Each text is only a prefix. The HTTP line shows an empty error because that exception was
    // built without one, and startsWith leaves room for whatever toString appends after the
    // stack-trace label.
    const QList<QString> texts{
        QStringLiteral("Success [ModuleType.stelo]"),
        QStringLiteral("ServerFailure errorCode = 5, errorMessage = busy"),
        QStringLiteral("BusinessFailure errorCode = null, errorMessage = nope"),
        QStringLiteral("HttpFailure errorCode = null, errorMessage = slow, exceptionType "
                       "HttpExceptionType.receiveTimeout, "
                       "error , stackTrace "),
        QStringLiteral("UnknownFailure bad bean"),
    };
    for (int i = 0; i < results.size(); ++i) {
        const auto &result = results[i];
        EXPECT_NE(result.isSuccess(), result.isFailure()) << i;
        EXPECT_EQ(result.isServerFailure(), i == 1);
        EXPECT_EQ(result.isBusinessFailure(), i == 2);
        EXPECT_EQ(result.isHttpFailure(), i == 3);
        EXPECT_TRUE(result.toString().startsWith(texts[i])) << result.toString().toStdString();
    }
    // An unknown failure keeps its text as error rather than errorMessage, so errorMessage stays
    // empty.
    EXPECT_EQ(results[4].errorMessage(), std::nullopt);
}

TEST(ApiResultTest, CaseToKeepsKindAndFields) {
    const auto business =
        ApiResult<Modules>::businessFailure(7, QStringLiteral("m"), Modules{ModuleType::bios});
    // caseTo re-types a failure. Here the target type is the same, so every field must survive
    // unchanged, including the payload a business failure can carry.
    const ApiResult<Modules> copy = business.caseTo<Modules>();
    EXPECT_TRUE(copy.isBusinessFailure());
    EXPECT_EQ(copy.errorCode(), 7);
    EXPECT_EQ(copy.errorMessage(), QStringLiteral("m"));
    EXPECT_EQ(copy.data(), Modules{ModuleType::bios});

    const auto http = ApiResult<Modules>::httpFailure(
        HttpException(HttpExceptionType::badResponse, QStringLiteral("x"), QStringLiteral("under")));
    const auto httpCopy = http.caseTo<Modules>();
    EXPECT_EQ(httpCopy.exceptionType(), HttpExceptionType::badResponse);
    EXPECT_EQ(httpCopy.error(), QStringLiteral("under"));
    // The copy must carry the original's trace rather than one of its own.
    EXPECT_EQ(httpCopy.stackTrace(), http.stackTrace());
}

} // namespace
} // namespace stelo
