#pragma once

#include "app/main_form.h"
#include "tests/support/child.h"
#include "tests/support/fake_gateway.h"
#include "tests/support/recording_prompts.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// The main window on the in-memory port, its settings in a folder of the test's own.
class MainWindowTest : public ::testing::Test {
protected:
    MainWindowTest() {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
    }

    void Open(const QString& commandLinePort = {}) {
        form.reset();
        form = std::make_unique<TMainForm>(
            module, commandLinePort,
            [this] {
                auto owned = std::make_unique<FakeSerialPort>();
                port = owned.get();
                gateway = std::make_unique<FakeGateway>(*port);
                return owned;
            },
            &prompts);
        messagesFrom = &Child<TdlgRxChannels>(*form, "dlgRxChannels");
        frame = &Child<TFrame_Komunikace>(*form, "Frame_Komunikace1");
        frame->ListPorts = [] { return QStringList{"/dev/ttyS0", "/dev/ttyUSB0"}; };
        frame->RefreshPorts();
    }
    void Close() { form.reset(); }
    void TickAndAnswer() {
        form->Komunikator().TimerTick();
        gateway->Answer();
    }

    // The errors the window itself showed: text and detail.
    std::vector<std::pair<QString, QString>> Errors() const {
        std::vector<std::pair<QString, QString>> errors;
        for (const RecordingPrompts::Shown& shown : prompts.shown)
            if (shown.kind == RecordingPrompts::Kind::Error && shown.asker == form.get())
                errors.emplace_back(shown.text, shown.detail);
        return errors;
    }
    // The errors the page `messagesFrom` showed.
    std::vector<QString> Messages() const {
        const QStringList texts = prompts.Texts({RecordingPrompts::Kind::Error}, messagesFrom);
        return {texts.begin(), texts.end()};
    }

    QTemporaryDir settingsDir;
    TDataModule1 module;
    RecordingPrompts prompts;
    std::unique_ptr<TMainForm> form;
    FakeSerialPort* port = nullptr;
    std::unique_ptr<FakeGateway> gateway;
    TFrame_Komunikace* frame = nullptr;
    const QWidget* messagesFrom = nullptr;  // the Rx channels page unless a test says
};
