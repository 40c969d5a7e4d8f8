#include "db/rowswritten.h"

namespace db {

namespace {

std::function<void(const QString&)>& listener()
{
    static std::function<void(const QString&)> l;
    return l;
}

}  // namespace

void sessionRowsWritten(const QString& table)
{
    // A copy: the listener may replace itself while it runs.
    if (const auto l = listener())
        l(table);
}

void onSessionRowsWritten(std::function<void(const QString& table)> l)
{
    listener() = std::move(l);
}

}  // namespace db
