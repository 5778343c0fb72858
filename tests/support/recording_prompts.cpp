/*
 * Records each prompt as a Shown entry, appended before any answer is given, so `shown` keeps the
 * order of the calls. Questions, file dialogs and text prompts take their replies from the
 * scripted queues in turn. When a queue is empty they fall back to `agree`, cancel, or no text.
 * Texts, Errors and Told only filter the recording afterwards.
 */
#include "tests/support/recording_prompts.h"

#include <algorithm>

QStringList RecordingPrompts::Texts(std::initializer_list<Kind> kinds, const QWidget* asker) const {
    QStringList texts;
    for (const Shown& prompt : shown) {
        const bool ofKind = std::find(kinds.begin(), kinds.end(), prompt.kind) != kinds.end();
        // A null `asker` matches prompts from any widget.
        if (ofKind && (!asker || prompt.asker == asker)) texts << prompt.text;
    }
    return texts;
}

QStringList RecordingPrompts::Errors() const {
    QStringList errors;
    for (const Shown& prompt : shown)
        if (prompt.kind == Kind::Error)
            errors << (prompt.detail.isEmpty() ? prompt.text : prompt.text + u' ' + prompt.detail);
    return errors;
}

std::vector<std::pair<QMessageBox::Icon, QString>> RecordingPrompts::Told() const {
    std::vector<std::pair<QMessageBox::Icon, QString>> told;
    for (const Shown& prompt : shown)
        if (prompt.kind == Kind::Inform || prompt.kind == Kind::Warn || prompt.kind == Kind::Error)
            told.emplace_back(prompt.icon, prompt.text);
    return told;
}

void RecordingPrompts::Inform(const Place& place, const QString& text) {
    shown.push_back({Kind::Inform, place.asker, QMessageBox::Information, text, {}});
}

void RecordingPrompts::Warn(const Place& place, const QString& text) {
    shown.push_back({Kind::Warn, place.asker, QMessageBox::Warning, text, {}});
}

void RecordingPrompts::Error(const Place& place, const QString& text, const QString& detail) {
    shown.push_back({Kind::Error, place.asker, QMessageBox::Critical, text, detail});
}

QMessageBox::StandardButton RecordingPrompts::Ask(const Place& place, const Question& question) {
    shown.push_back({Kind::Ask, place.asker, question.icon, question.text, {}});
    // A scripted answer is returned as it is, without checking it against the buttons the question
    // offers.
    if (!answers.empty()) {
        const QMessageBox::StandardButton answer = answers.front();
        answers.pop_front();
        return answer;
    }
    // Picks `one` when the question offers it, otherwise `other`. With Ok|Cancel and `agree` true
    // this gives Ok; with Yes|No and `agree` false it gives No.
    const auto first = [&](QMessageBox::StandardButton one, QMessageBox::StandardButton other) {
        return question.buttons.testFlag(one) ? one : other;
    };
    return agree ? first(QMessageBox::Yes, QMessageBox::Ok)
                 : first(QMessageBox::No, QMessageBox::Cancel);
}

Prompts::ChosenFile RecordingPrompts::NextFile() {
    // A default ChosenFile is what stands for a cancelled dialog.
    if (files.isEmpty()) return {};
    // Every chosen file reports the same filter position, `filter`.
    return {files.takeFirst(), filter};
}

Prompts::ChosenFile RecordingPrompts::ChooseFileToOpen(const Place& place,
                                                       const FileQuestion& question) {
    shown.push_back({Kind::OpenFile, place.asker, QMessageBox::NoIcon, question.caption, {}});
    return NextFile();
}

Prompts::ChosenFile RecordingPrompts::ChooseFileToSave(const Place& place,
                                                       const FileQuestion& question) {
    shown.push_back({Kind::SaveFile, place.asker, QMessageBox::NoIcon, question.caption, {}});
    return NextFile();
}

std::optional<QString> RecordingPrompts::AskText(const Place& place, const QString& label,
                                                 const QString&) {
    shown.push_back({Kind::Text, place.asker, QMessageBox::NoIcon, label, {}});
    if (lines.isEmpty()) return std::nullopt;
    return lines.takeFirst();
}
