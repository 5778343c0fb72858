/*
 * Builds the message shown when a firmware update is aborted, choosing the text by how far the
 * update had come. Only the stages that may have changed the gateway's memory append the caller's
 * `retry` instruction.
 */
#include "updater/aborted_update.h"

QString AbortedUpdateText(UpdateStage stage, const QString& retry) {
    const QString headline = QStringLiteral("Programming aborted.");
    switch (stage) {
        case UpdateStage::NotErased:
            // No retry text here: the gateway's firmware is unchanged, so there is nothing to
            // recover.
            return headline +
                   QStringLiteral(
                       "\nNothing was written yet: the gateway's firmware is as it was.");
        case UpdateStage::Transferring:
            return headline +
                   QStringLiteral(
                       "\nThe program memory was erased and the new firmware was "
                       "written only in part: the gateway's firmware is now incomplete "
                       "and will not start. Its boot loader stays ready and takes a new "
                       "update.\n") +
                   retry;
        case UpdateStage::Transferred:
            return headline +
                   QStringLiteral(
                       "\nThe whole image was written, but the gateway's answer after "
                       "its restart was not heard: whether it took the new firmware is "
                       "not known. If it did not, its firmware is incomplete and its "
                       "boot loader takes a new update.\n") +
                   retry;
    }
    // Reached only for a stage value outside the three named cases, which gets the bare headline.
    return headline;
}
