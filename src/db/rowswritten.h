#pragma once

#include <QString>
#include <functional>

// The rows of a session's code table changed under a command (an import, the prior year's carry-over, a tag
// list): whoever shows that table's rows shows the stored values at once. Every writer of the session's user
// columns and tags outside the main grid tells it here once its write is committed.
namespace db {

void sessionRowsWritten(const QString& table);

// The one listener: the main window while it is loaded. An empty function removes it.
void onSessionRowsWritten(std::function<void(const QString& table)> listener);

}  // namespace db
