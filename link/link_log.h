#pragma once

#include <QLoggingCategory>

// Link events (open, close, timeouts) and the hex dump of every frame.
Q_DECLARE_LOGGING_CATEGORY(lcLink)
Q_DECLARE_LOGGING_CATEGORY(lcLinkFrames)
