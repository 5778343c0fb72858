#pragma once

#include <QString>

// How far an update had come when it was aborted: it decides what the gateway is
// left with.
enum class UpdateStage {
    NotErased,     // nothing was sent to the boot loader yet
    Transferring,  // the erase went out: the program memory holds part of the image at most
    Transferred,   // every block went out; the boot loader's verdict was not heard
};

// "Programming aborted." and, below it, what the stage leaves in the gateway and
// what to do: `retry` says how to start the update again where the user is.
QString AbortedUpdateText(UpdateStage stage, const QString& retry);
