#pragma once

#include <QByteArray>

// The manual refers to its pictures as "pictures/NAME.png", so that it reads with
// them from the source folder. Written out for a browser or the help window it
// carries them inside, as data URLs: one file, nothing left beside it.
QByteArray WithPicturesInside(const QByteArray& html);
