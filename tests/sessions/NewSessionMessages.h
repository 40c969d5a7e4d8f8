#pragma once

#include <QString>

// The new-session window's words, as the clerk reads them.
inline const QString kCreated = QStringLiteral(
    "The new session has been created and is available in the drop down session box on the main browser.");
inline const QString kInUse =
    QStringLiteral("The New Session Name matches an existing name.\r\n\r\nPlease enter a new name.");
