/*
 * Defines both link categories, showing only warnings and worse by default.
 */
#include "link/link_log.h"

Q_LOGGING_CATEGORY(lcLink, "veltrosa.link", QtWarningMsg)
Q_LOGGING_CATEGORY(lcLinkFrames, "veltrosa.link.frames", QtWarningMsg)
