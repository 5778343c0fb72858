/*
 * Carries out the Prompts calls with Qt dialogs. TitleOf gives every box a title: the one the
 * place sets, otherwise the asker's window title, otherwise none. Tell shows a single-OK box for
 * the notices; Ask builds its buttons from the question's flags. ChooseFile configures a
 * QFileDialog for opening or saving, starts it in the question's folder or the last one used for
 * that kind of file, and remembers the chosen file's folder.
 */
#include "app/dialog_prompts.h"

#include "app/message_box.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QPushButton>

namespace {

QString TitleOf(const Prompts::Place& place) {
    // A title that is set wins, even over the asker's window title.
    if (place.title) return *place.title;
    return place.asker ? place.asker->window()->windowTitle() : QString();
}

void Tell(const Prompts::Place& place, QMessageBox::Icon icon, const QString& text,
          const QString& detail = {}) {
    QMessageBox box(icon, TitleOf(place), text, QMessageBox::Ok, place.asker);
    box.setDetailedText(detail);
    MessageBox::Fit(box);
    box.exec();
}

enum class Mode { Open, Save };

Prompts::ChosenFile ChooseFile(const Prompts::Place& place, const Prompts::FileQuestion& question,
                               Mode mode) {
    const QString folder =
        question.folder.isEmpty() ? RecentFolders::For(question.kind) : question.folder;
    QFileDialog dialog(place.asker, question.caption, folder);
    dialog.setNameFilters(question.filters);
    if (!question.fileName.isEmpty()) dialog.selectFile(question.fileName);
    dialog.setAcceptMode(mode == Mode::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(mode == Mode::Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(question.defaultSuffix);
    // Qt's own overwrite question is turned off unless the question asks for it.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !question.confirmOverwrite);
    if (dialog.exec() != QDialog::Accepted) return {};
    // value(0) yields an empty path rather than failing if no file comes back.
    const QString path = dialog.selectedFiles().value(0);
    RecentFolders::Remember(question.kind, path);
    // The index of the chosen filter in the question's list; -1 when it is not found there.
    return {path, static_cast<int>(question.filters.indexOf(dialog.selectedNameFilter()))};
}

}  // namespace

void DialogPrompts::Inform(const Place& place, const QString& text) {
    Tell(place, QMessageBox::Information, text);
}

void DialogPrompts::Warn(const Place& place, const QString& text) {
    Tell(place, QMessageBox::Warning, text);
}

void DialogPrompts::Error(const Place& place, const QString& text, const QString& detail) {
    Tell(place, QMessageBox::Critical, text, detail);
}

// Without a preset, the first button that accepts is the default, as in Qt's own
// question boxes.
QMessageBox::StandardButton DialogPrompts::Ask(const Place& place, const Question& question) {
    QMessageBox box(question.icon, TitleOf(place), question.text, QMessageBox::NoButton,
                    place.asker);
    // Standard buttons are single bits, so shifting one bit at a time visits every one from
    // FirstButton to LastButton in Qt's enum order, and buttons are added in that order.
    for (uint mask = QMessageBox::FirstButton; mask <= QMessageBox::LastButton; mask <<= 1) {
        const auto standard = static_cast<QMessageBox::StandardButton>(mask);
        if (!question.buttons.testFlag(standard)) continue;
        QPushButton* button = box.addButton(standard);
        // Once a default is set, later buttons are only added.
        if (box.defaultButton()) continue;
        // With Ok and Cancel and no preset, Ok is added first and has the accept role, so it
        // becomes the default; a preset instead picks its own button.
        if (question.preset == QMessageBox::NoButton
                ? box.buttonRole(button) == QMessageBox::AcceptRole
                : standard == question.preset)
            box.setDefaultButton(button);
    }
    MessageBox::Fit(box);
    // An exec result of -1 is reported as Cancel.
    if (box.exec() == -1) return QMessageBox::Cancel;
    return box.standardButton(box.clickedButton());
}

Prompts::ChosenFile DialogPrompts::ChooseFileToOpen(const Place& place,
                                                    const FileQuestion& question) {
    return ChooseFile(place, question, Mode::Open);
}

Prompts::ChosenFile DialogPrompts::ChooseFileToSave(const Place& place,
                                                    const FileQuestion& question) {
    return ChooseFile(place, question, Mode::Save);
}

std::optional<QString> DialogPrompts::AskText(const Place& place, const QString& label,
                                              const QString& suggestion) {
    bool ok = false;
    const QString text = QInputDialog::getText(place.asker, TitleOf(place), label,
                                               QLineEdit::Normal, suggestion, &ok);
    // A cancelled dialog gives no value, unlike an accepted empty line, which gives an empty
    // string.
    if (!ok) return std::nullopt;
    return text;
}
