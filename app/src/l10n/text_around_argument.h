#pragma once

// A one-argument template cut where its argument goes, for a view that puts something of its own
// there (a link to a document): the argument's place differs between languages, so a view that
// only appended it would break the sentence wherever the argument is not at the end.

#include <QString>

#include <functional>

namespace stelo {

struct TextAroundArgument {
    QString before;
    QString after;
};

// The text `fill` makes of the template, cut where the argument lands; a text that does not take
// its argument is all `before`.
TextAroundArgument splitAtArgument(const std::function<QString(const QString &argument)> &fill);

} // namespace stelo
