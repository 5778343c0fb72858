#pragma once

#include "app/main_form.h"
#include "gateway/register_map.h"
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
                EmptyGateway();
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
    // Ticks the read cycle, the gateway answering each request, until the cycle has read
    // the block that starts at `start`.
    void AnswerUntilRead(quint16 start) {
        for (int tick = 0; tick < 100; ++tick) {  // more than the first full read and a round
            const qsizetype sent = port->written.size();
            form->Komunikator().TimerTick();
            if (port->written.size() == sent) continue;
            const FakeGateway::Request request = gateway->LastRequest();
            gateway->Answer();
            if (request.function == 3 && request.start == start) return;
        }
        ADD_FAILURE() << "the read cycle did not read register " << start;
    }
    // The gateway's service block holds `block` from now on, and the window has read it.
    void ReadServiceBlock(const std::vector<quint16>& block) {
        std::copy(block.begin(), block.end(),
                  gateway->registers.begin() + GatewayMap::ServiceStart);
        AnswerUntilRead(GatewayMap::ServiceStart);
    }

    // No device on any Rx channel, nothing in the change stacks: what the read cycle
    // takes changes no record.
    void EmptyGateway() {
        using namespace GatewayMap;
        for (int n = 0; n < ChannelCount; ++n) {
            for (int k = 0; k < 4; ++k)
                gateway->registers[RxIdStart + RxWordsPerChannel * n + RxIdWord::Id0 + k] = 0xFF;
            gateway->registers[RxDataStart + RxWordsPerChannel * n + RxDataWord::ErrorCode] =
                UnoccupiedChannelError;
        }
        gateway->registers[CurrentChangesStart + ChangeWord::RxChannel] = NoChange;
        gateway->registers[CurrentChangesStart + ChangeWord::TxChannel] = NoChange;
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
