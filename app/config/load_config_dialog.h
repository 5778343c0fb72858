#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include <functional>

class Prompts;

// The options of a whole-file save or load: which channel kinds, descriptions only
// (loads), and the report of what the file or the tool holds. One instance lives
// for the rest of the run, so the options keep their state.
class TdlgLoadConfig : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Load, Save };
    // How the dialog ended: confirmed, cancelled, "Change file...", or a file dropped on it.
    enum class Outcome { Confirmed, Cancelled, ChangeFile, Dropped };

    explicit TdlgLoadConfig(Prompts& prompts, QWidget* parent = nullptr);

    Outcome RunDialog(const QStringList& report, Mode mode, const QString& path);
    const QString& DroppedFile() const { return droppedFile; }

    bool RxChannels() const { return NxChB_RxChannels->isChecked(); }
    bool TxChannels() const { return NxChB_TxChannels->isChecked(); }
    bool DescriptionsOnly() const { return NxChb_Descriptionsonly->isChecked(); }

    // Runs the dialog modally; tests work its controls instead.
    std::function<void()> RunModal;

protected:
    void reject() override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void OptionsChanged();
    void SetLoadTexts();
    void Finish(Outcome outcome);

    QPlainTextEdit* Memo_Report;
    QGroupBox* GroupBox1;
    QCheckBox* NxChB_RxChannels;
    QCheckBox* NxChB_TxChannels;
    QCheckBox* NxChb_Descriptionsonly;
    QPushButton* iBtn_ChngeFile;
    QPushButton* iBtn_OK;
    QPushButton* iBtn_Cancel;

    Prompts& prompts;
    Mode mode = Mode::Load;
    Outcome outcome = Outcome::Cancelled;
    QString droppedFile;
};

// The first .xml file (in any letter case) among dropped URLs; empty when none.
QString DroppedXmlFile(const QList<QUrl>& urls);
