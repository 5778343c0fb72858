#pragma once

#include "app/recent_folders.h"

#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

class QWidget;

// Everything the console tells the user and asks of them: message boxes, questions,
// file dialogs and a line to type. The main window makes the real one and hands it to
// each page and dialog; tests hand a stand-in that keeps what was shown and answers
// from a script.
class Prompts {
public:
    // Where a prompt appears: over the asker's window, under that window's title at the
    // time it is shown, unless it has a title of its own.
    struct Place {
        Place(QWidget* widget) : asker(widget) {}  // the usual place: a widget converts to it
        Place(QWidget* widget, QString ownTitle) : asker(widget), title(std::move(ownTitle)) {}
        QWidget* asker;
        std::optional<QString> title;
    };

    // A question and the buttons that answer it.
    struct Question {
        QString text;
        QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
        // The button Enter presses; without one the first accepting button, if any.
        QMessageBox::StandardButton preset = QMessageBox::NoButton;
        QMessageBox::Icon icon = QMessageBox::Question;
    };

    // A file dialog: its caption and filters ("CSV files (*.csv)"), and the kind of file
    // whose last folder it starts in and which remembers the folder of the file chosen.
    struct FileQuestion {
        QString caption;
        QStringList filters;
        RecentFolders::Kind kind = RecentFolders::Kind::Configuration;
        QString folder;                // where it starts instead, when given
        QString fileName;              // the name it offers
        QString defaultSuffix;         // added to a name typed without one
        bool confirmOverwrite = true;  // whether saving over an existing file is asked about
    };
    // The file chosen, empty when the dialog was cancelled, and the position of the
    // filter chosen with it.
    struct ChosenFile {
        QString path;
        int filter = 0;
    };

    virtual ~Prompts() = default;

    // A box that waits for OK: news, a warning, an error with, where there is one, the
    // system's reason as its detail.
    virtual void Inform(const Place& place, const QString& text) = 0;
    virtual void Warn(const Place& place, const QString& text) = 0;
    virtual void Error(const Place& place, const QString& text, const QString& detail = {}) = 0;

    // The button pressed; Cancel when the box was closed without one.
    virtual QMessageBox::StandardButton Ask(const Place& place, const Question& question) = 0;
    // True when the question was answered Yes or OK.
    bool Confirm(const Place& place, const Question& question) {
        const QMessageBox::StandardButton answer = Ask(place, question);
        return answer == QMessageBox::Yes || answer == QMessageBox::Ok;
    }

    virtual ChosenFile ChooseFileToOpen(const Place& place, const FileQuestion& question) = 0;
    virtual ChosenFile ChooseFileToSave(const Place& place, const FileQuestion& question) = 0;

    // A line typed after the label, with `suggestion` filled in; none when cancelled.
    virtual std::optional<QString> AskText(const Place& place, const QString& label,
                                           const QString& suggestion) = 0;
};
