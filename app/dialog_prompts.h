#pragma once

#include "app/prompts.h"

// The prompts as the desktop shows them: message boxes wide enough for their titles
// with IDs kept whole, Qt's file dialogs starting in the last folder of their kind of
// file, and an input dialog for a line.
class DialogPrompts final : public Prompts {
public:
    void Inform(const Place& place, const QString& text) override;
    void Warn(const Place& place, const QString& text) override;
    void Error(const Place& place, const QString& text, const QString& detail) override;
    QMessageBox::StandardButton Ask(const Place& place, const Question& question) override;
    ChosenFile ChooseFileToOpen(const Place& place, const FileQuestion& question) override;
    ChosenFile ChooseFileToSave(const Place& place, const FileQuestion& question) override;
    std::optional<QString> AskText(const Place& place, const QString& label,
                                   const QString& suggestion) override;
};
