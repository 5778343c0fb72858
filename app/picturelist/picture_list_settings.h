#pragma once

class QDialog;
class QLineEdit;

// The picture list's place on the screen and its filters, kept between runs in the
// settings store, group "PictureList".
class PictureListSettings {
public:
    PictureListSettings(QDialog& dialog, QLineEdit& eepFilter, QLineEdit& manufacturerFilter);

    // Each value takes effect as it is read; a missing one ends the reading there. True
    // when a stored place was applied.
    bool Read() const;
    // `placed`: shown in this run, or put where a former run left it.
    void Write(bool placed) const;

private:
    QDialog& dialog;
    QLineEdit& eepFilter;
    QLineEdit& manufacturerFilter;
};
