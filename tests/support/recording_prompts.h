#pragma once

#include "app/prompts.h"

#include <QStringList>

#include <deque>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

// Stands in for the console's boxes and dialogs: keeps every prompt in the order shown,
// with the widget that showed it, and answers from the script below.
class RecordingPrompts final : public Prompts {
public:
    enum class Kind { Inform, Warn, Error, Ask, OpenFile, SaveFile, Text };
    struct Shown {
        Kind kind;
        const QWidget* asker;
        QMessageBox::Icon icon;
        QString text;    // the message, the question, a file dialog's caption or the label
        QString detail;  // an error's
    };
    std::vector<Shown> shown;

    // Questions take these answers in turn; with none left, their Yes or OK when `agree`,
    // otherwise their No or Cancel.
    std::deque<QMessageBox::StandardButton> answers;
    bool agree = true;
    // File dialogs choose these paths in turn, with the filter at position `filter`; with
    // none left they are cancelled.
    QStringList files;
    int filter = 0;
    // Lines typed in turn; with none left the dialog is cancelled.
    QStringList lines;

    // The texts of these kinds of prompt in the order shown, by `asker` or by anyone.
    QStringList Texts(std::initializer_list<Kind> kinds, const QWidget* asker = nullptr) const;
    // Every error's text, followed by its detail where it has one.
    QStringList Errors() const;
    // The boxes that waited for OK, with their icons.
    std::vector<std::pair<QMessageBox::Icon, QString>> Told() const;

    void Inform(const Place& place, const QString& text) override;
    void Warn(const Place& place, const QString& text) override;
    void Error(const Place& place, const QString& text, const QString& detail) override;
    QMessageBox::StandardButton Ask(const Place& place, const Question& question) override;
    ChosenFile ChooseFileToOpen(const Place& place, const FileQuestion& question) override;
    ChosenFile ChooseFileToSave(const Place& place, const FileQuestion& question) override;
    std::optional<QString> AskText(const Place& place, const QString& label,
                                   const QString& suggestion) override;

private:
    ChosenFile NextFile();
};
