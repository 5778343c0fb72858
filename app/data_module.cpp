/*
 * Creates the console's actions, each with an object name, shortcut and a hint split at its first
 * "|": the part before becomes the tooltip, the part after the status tip. QuerySaveChanges asks
 * whether to save modified session records before they are replaced, and clears the modified flag
 * only when the caller may go on.
 */
#include "app/data_module.h"

#include "app/prompts.h"
#include "gateway/gateway_session.h"

TDataModule1::TDataModule1(QObject* parent) : QObject(parent) {
    // With no "|" in the hint, the tooltip and the status tip both get the whole text.
    Act_Connect = MakeAction(QStringLiteral("Act_Connect"), tr("Connect"), Qt::Key_F3,
                             QStringLiteral("Connect to the gateway (F3)"));
    Act_Disconnect = MakeAction(QStringLiteral("Act_Disconnect"), tr("Disconnect"), Qt::Key_F4,
                                QStringLiteral("Disconnect from the gateway (F4)"));
    Act_UpgradeFW =
        MakeAction(QStringLiteral("Act_UpgradeFW"), QStringLiteral("Updade FW"), Qt::Key_F5,
                   QStringLiteral("Update gateway firmware from file (F5)"));
    SaveLog =
        MakeAction(QStringLiteral("SaveLog"), tr("Save Log..."), QKeySequence(Qt::CTRL | Qt::Key_L),
                   QStringLiteral("Saves log data as CSV or XML file (Ctrl+L)"));
    // Here the tooltip is "Load XML" and the status tip is the rest, from "Loads gateway
    // configuration" to the drag-and-drop note.
    LoadXML =
        MakeAction(QStringLiteral("LoadXML"), tr("Load XML..."), QKeySequence(Qt::CTRL | Qt::Key_O),
                   QStringLiteral("Load XML|Loads gateway configuration from XML file (Ctrl+O) "
                                  "(Drag and drop a file onto the application window.)"));
    SaveXML =
        MakeAction(QStringLiteral("SaveXML"), tr("Save XML..."), QKeySequence(Qt::CTRL | Qt::Key_S),
                   QStringLiteral("Save XML..|Saves gateway configuration to XML file (Ctrl+S)"));
}

QAction* TDataModule1::MakeAction(const QString& name, const QString& caption,
                                  const QKeySequence& shortcut, const QString& hint) {
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    action->setShortcut(shortcut);
    action->setToolTip(ShortHint(hint));
    action->setStatusTip(LongHint(hint));
    return action;
}

QString TDataModule1::LongHint(const QString& hint) {
    // Only the first "|" splits; any later ones stay in the long part.
    const qsizetype bar = hint.indexOf(u'|');
    return bar < 0 ? hint : hint.mid(bar + 1);
}

QString TDataModule1::ShortHint(const QString& hint) {
    const qsizetype bar = hint.indexOf(u'|');
    return bar < 0 ? hint : hint.left(bar);
}

bool TDataModule1::QuerySaveChanges(Prompts& prompts, QWidget* parent, GatewaySession& session) {
    // Without a configuration file to save to, the question could only be refused.
    if (!session.Modified() || !SaveConfiguration) return true;
    Prompts::Question question;
    question.text = tr("Save changes to XML file?");
    question.buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    bool passes = false;
    switch (prompts.Ask({parent, QString()}, question)) {
        // Yes passes only when the save itself reports true; a cancelled save dialog keeps the
        // question's caller from going on.
        case QMessageBox::Yes: passes = SaveConfiguration && SaveConfiguration(); break;
        case QMessageBox::No: passes = true; break;
        // Cancel, or any other answer Ask returns, stops the caller.
        default: passes = false; break;
    }
    // After No the flag is cleared too, so the discarded changes are not asked about again.
    if (passes) session.SetModified(false);
    return passes;
}
