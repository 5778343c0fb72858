#pragma once

#include "app/main_form.h"
#include "tests/support/child.h"
#include "tests/support/fake_gateway.h"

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
        form = std::make_unique<TMainForm>(module, commandLinePort, [this] {
            auto owned = std::make_unique<FakeSerialPort>();
            port = owned.get();
            gateway = std::make_unique<FakeGateway>(*port);
            return owned;
        });
        form->ShowError = [this](const QString& text, const QString& detail) {
            errors.push_back({text, detail});
        };
        Child<TdlgRxChannels>(*form, "dlgRxChannels").ShowMessage = [this](const QString& message) {
            messages.push_back(message);
        };
        frame = &Child<TFrame_Komunikace>(*form, "Frame_Komunikace1");
        frame->ListPorts = [] { return QStringList{"/dev/ttyS0", "/dev/ttyUSB0"}; };
        frame->RefreshPorts();
    }
    void Close() { form.reset(); }
    void TickAndAnswer() {
        form->Komunikator().TimerTick();
        gateway->Answer();
    }

    QTemporaryDir settingsDir;
    TDataModule1 module;
    std::unique_ptr<TMainForm> form;
    FakeSerialPort* port = nullptr;
    std::unique_ptr<FakeGateway> gateway;
    TFrame_Komunikace* frame = nullptr;
    std::vector<std::pair<QString, QString>> errors;
    std::vector<QString> messages;  // the Rx channels view's
};
