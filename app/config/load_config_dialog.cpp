/*
 * Builds and runs the options dialog for whole-file saves and loads. RunDialog resets the outcome
 * and any dropped path, shows the report, sets the save or load wording, runs the dialog modally,
 * then puts the load wording back. The outcome is set only through Finish: by OK, by "Change
 * file...", by a Cancel the user confirms in reject, or by an .xml file dropped while loading.
 * OptionsChanged ties OK and "Descriptions only" to at least one channel kind being checked.
 */
#include "app/config/load_config_dialog.h"

#include "app/dropped_files.h"
#include "app/focus_keeping.h"
#include "app/prompts.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QMimeData>
#include <QVBoxLayout>

// The suffix is compared without regard to case, so "Setup.XML" matches as well as "setup.xml".
QString DroppedXmlFile(const QList<QUrl>& urls) {
    return FirstDroppedFile(urls, QStringLiteral("xml"));
}

TdlgLoadConfig::TdlgLoadConfig(Prompts& shownPrompts, QWidget* parent)
    : QDialog(parent), prompts(shownPrompts) {
    setObjectName(QStringLiteral("dlgLoadConfig"));
    Memo_Report = new QPlainTextEdit(this);
    Memo_Report->setObjectName(QStringLiteral("Memo_Report"));
    Memo_Report->setAccessibleName(tr("Report"));
    Memo_Report->setReadOnly(true);
    Memo_Report->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo_Report->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The report lines its values up with tabs: two after a name of up to eight
    // characters ("Channel:", "Version:"), one after a longer one ("Description:").
    // Stops nine characters apart put every value in column 18; at eight, those
    // after two tabs would stand further right than the rest.
    Memo_Report->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    Memo_Report->setTabStopDistance(Memo_Report->fontMetrics().horizontalAdvance(QLatin1Char(' ')) *
                                    9);
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    NxChB_RxChannels = new QCheckBox(tr("Rx channels"), GroupBox1);
    NxChB_RxChannels->setObjectName(QStringLiteral("NxChB_RxChannels"));
    NxChB_RxChannels->setChecked(true);
    NxChB_TxChannels = new QCheckBox(tr("Tx channels"), GroupBox1);
    NxChB_TxChannels->setObjectName(QStringLiteral("NxChB_TxChannels"));
    NxChB_TxChannels->setChecked(true);
    NxChb_Descriptionsonly = new QCheckBox(tr("Descriptions only"), GroupBox1);
    NxChb_Descriptionsonly->setObjectName(QStringLiteral("NxChb_Descriptionsonly"));
    // Every toggle re-runs OptionsChanged, so OK and "Descriptions only" follow the kind boxes as
    // the user clicks.
    for (QCheckBox* box : {NxChB_RxChannels, NxChB_TxChannels, NxChb_Descriptionsonly})
        connect(box, &QCheckBox::toggled, this, &TdlgLoadConfig::OptionsChanged);
    iBtn_ChngeFile = new QPushButton(tr("Change file..."), this);
    iBtn_ChngeFile->setObjectName(QStringLiteral("iBtn_ChngeFile"));
    iBtn_OK = new QPushButton(tr("OK"), this);
    iBtn_OK->setObjectName(QStringLiteral("iBtn_OK"));
    iBtn_OK->setDefault(true);
    iBtn_Cancel = new QPushButton(tr("Cancel"), this);
    iBtn_Cancel->setObjectName(QStringLiteral("iBtn_Cancel"));
    // OK goes through Finish so the outcome is Confirmed before the dialog closes; Cancel goes to
    // the reject override, which asks first.
    connect(iBtn_OK, &QPushButton::clicked, this, [this] { Finish(Outcome::Confirmed); });
    connect(iBtn_Cancel, &QPushButton::clicked, this, &TdlgLoadConfig::reject);
    // "Change file..." closes the dialog as rejected, so callers must read the returned Outcome,
    // not the dialog's result code.
    connect(iBtn_ChngeFile, &QPushButton::clicked, this, [this] { Finish(Outcome::ChangeFile); });

    auto* options = new QVBoxLayout(GroupBox1);
    options->addWidget(NxChB_RxChannels);
    options->addWidget(NxChB_TxChannels);
    options->addWidget(NxChb_Descriptionsonly);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(iBtn_ChngeFile);
    buttons->addStretch();
    buttons->addWidget(iBtn_OK);
    buttons->addWidget(iBtn_Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Memo_Report, 1);
    layout->addWidget(GroupBox1);
    layout->addLayout(buttons);
    resize(560, 520);
    setMinimumSize(size());  // never smaller than at first
    // The dialog starts out with the load wording, which RunDialog changes only for a save.
    SetLoadTexts();
}

TdlgLoadConfig::Outcome TdlgLoadConfig::RunDialog(const QStringList& report, Mode runMode,
                                                  const QString& path) {
    mode = runMode;
    // Reset on every run so an ending that never reaches Finish reads as Cancelled, and no path
    // from an earlier drop is returned.
    outcome = Outcome::Cancelled;
    droppedFile.clear();
    Memo_Report->setPlainText(report.join(u'\n'));
    if (mode == Mode::Save) {
        setWindowTitle(tr("Save to file: %1").arg(path));
        GroupBox1->setTitle(QStringLiteral(" Select items to be saved "));
        NxChb_Descriptionsonly->hide();
        // Drops are refused while saving; dragEnterEvent checks the mode as well.
        setAcceptDrops(false);
    } else {
        setWindowTitle(tr("Load from file: %1").arg(path));
        setAcceptDrops(true);
    }
    // The checkboxes keep their state from the previous run, so OK and "Descriptions only" are
    // brought in line with it before showing.
    OptionsChanged();
    // The RunModal hook takes over when set; otherwise exec blocks until Finish closes the dialog.
    if (RunModal) {
        RunModal();
    } else {
        exec();
    }
    // A save hid "Descriptions only" and retitled the group box; restoring them here lets the next
    // load find the dialog as constructed.
    SetLoadTexts();
    return outcome;
}

void TdlgLoadConfig::SetLoadTexts() {
    GroupBox1->setTitle(QStringLiteral(" Select items to be loaded "));
    NxChb_Descriptionsonly->show();
}

// OK needs a kind; so do descriptions, which are cleared with the last kind.
void TdlgLoadConfig::OptionsChanged() {
    const bool kind = RxChannels() || TxChannels();
    SetEnabledKeepingFocus(iBtn_OK, kind, NxChB_RxChannels);
    NxChb_Descriptionsonly->setEnabled(kind);
    if (!kind) NxChb_Descriptionsonly->setChecked(false);
}

void TdlgLoadConfig::Finish(Outcome result) {
    outcome = result;
    if (result == Outcome::Confirmed) {
        accept();
    } else {
        // done is called directly because reject is overridden to ask a question and would ask
        // again.
        done(QDialog::Rejected);
    }
}

// Cancel and the window's close control ask first.
void TdlgLoadConfig::reject() {
    Prompts::Question question;
    question.text = tr("Cancel this file I/O operation?");
    // If the user declines, the dialog stays open and the outcome is unchanged.
    if (!prompts.Confirm(this, question)) return;
    Finish(Outcome::Cancelled);
}

void TdlgLoadConfig::dragEnterEvent(QDragEnterEvent* event) {
    // Drags are accepted only while loading and only when an .xml file is among them; otherwise no
    // drop arrives.
    if (mode == Mode::Load && !DroppedXmlFile(event->mimeData()->urls()).isEmpty())
        event->acceptProposedAction();
}

void TdlgLoadConfig::dropEvent(QDropEvent* event) {
    // The path is kept so the caller can read it through DroppedFile after RunDialog returns
    // Dropped.
    droppedFile = DroppedXmlFile(event->mimeData()->urls());
    if (droppedFile.isEmpty()) return;
    event->acceptProposedAction();
    Finish(Outcome::Dropped);
}
