/*
 * Runs the simulated gateway in one loop: each pass advances the model, hands the RTU server each
 * request the paced wire yields, writes the wire's due bytes to the console line, serves Modbus
 * TCP clients, then waits in ppoll on the line, stdin and TCP sockets. Serve is shared by both
 * sides: it counts and traces a request, lets the model choose an exception, lets libmodbus build
 * the reply, and then lets the drawn fault drop, delay or spoil it. Operator lines from stdin go
 * to Command, which answers on out. Timeout bounds each wait by the earliest pending model, wire
 * or TCP event.
 */
#include "sim/simulator.h"

#include <modbus/modbus.h>

#include <poll.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <ctime>
#include <ostream>
#include <sstream>

namespace gw {

namespace {

using namespace std::chrono_literals;

// The model's register span and the image are both sized by this one count.
constexpr uint16_t RegisterCount = ImageSize;

}  // namespace

// Members are built in declaration order, so start and image exist before the model that borrows
// the image's registers and the start time; the faults' seed is derived from the same seed as the
// model's.
Simulator::Simulator(const SimulatorOptions& options)
    : start(Clock::now()),
      line(options.linkPath),
      image(RegisterCount),
      server(ModbusServer::Framing::Rtu, options.unitAddress, image),
      model(std::span<uint16_t>(image.Registers(), RegisterCount), options.scenario, options.seed,
            options.rebootTime, start),
      wire(options.lineSpeed),
      faults(options.seed * 2654435761u + 1) {
    // No trace file is opened without a path.
    if (!options.tracePath.empty()) trace.Open(options.tracePath, start);
    if (options.bootResult) model.ForceBootResult(*options.bootResult);
    model.SetEraseTime(options.eraseTime);
    // The TCP server is built over the same image as the RTU server, so a write on either side is
    // seen by reads on the other.
    if (options.tcpPort) {
        tcpServer =
            std::make_unique<ModbusServer>(ModbusServer::Framing::Tcp, options.unitAddress, image);
        tcpLine = std::make_unique<TcpLine>(*options.tcpPort);
    }
    // Faults are checked at start time; one that does not parse ends construction with
    // std::runtime_error.
    for (const std::string& fault : options.faults) {
        if (!faults.Configure(fault, start)) throw std::runtime_error("bad fault: " + fault);
    }
}

std::optional<std::string> Simulator::TcpPortName() const {
    if (!tcpLine) return std::nullopt;
    // The port is read back from the line, so a request for port 0 shows the port the system
    // picked.
    return "modbus+tcp://127.0.0.1:" + std::to_string(tcpLine->Port());
}

void Simulator::Run(const volatile bool& stop, std::ostream& out) {
    bool readStdin = true;
    std::vector<pollfd> fds;
    while (!stop && !quit) {
        Clock::time_point now = Clock::now();
        // The model is advanced before requests are taken, so each request is answered against the
        // state at this pass's time.
        NoteLineSettings(now);
        model.Advance(now);
        while (auto request = wire.TakeRequest(now)) {
            // A reply goes back onto the wire with the earliest time it may start, so the wire
            // paces its bytes.
            if (auto reply = Serve(server, *request, now)) wire.Queue(reply->bytes, reply->from);
        }
        const std::vector<uint8_t> due = wire.Due(now);
        line.Write(due.data(), due.size());
        ServeTcp(now);

        // The fd list is rebuilt every pass: index 0 is the line and index 1 stdin, which the
        // checks below rely on; once stdin has ended its slot holds -1, which poll ignores.
        fds = {{line.Fd(), POLLIN, 0}, {readStdin ? STDIN_FILENO : -1, POLLIN, 0}};
        if (tcpLine) tcpLine->AddPollFds(fds);
        const timespec timeout = Timeout(now);
        // EINTR does not end the loop, so a signal that set stop is seen at the next test of the
        // loop condition; any other poll error ends Run.
        if (ppoll(fds.data(), fds.size(), &timeout, nullptr) < 0 && errno != EINTR) break;
        // Time is read again because ppoll may have slept up to the whole timeout.
        now = Clock::now();
        if (tcpLine) tcpLine->Serve(fds);
        if (fds[0].revents & POLLIN) wire.FromConsole(line.ReadAvailable(), now);
        // POLLHUP is tested too, so the end of input is noticed and read returns 0 for it.
        if (fds[1].revents & (POLLIN | POLLHUP)) {
            char buffer[512];
            const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
            if (n <= 0) {
                // Without stdin the loop goes on serving; only a signal can stop it then.
                readStdin = false;  // no operator: serve on
                continue;
            }
            // A partial line waits in commandBuffer for its newline: "sta" then "tus\n" runs
            // status once.
            commandBuffer.append(buffer, static_cast<size_t>(n));
            for (size_t end; (end = commandBuffer.find('\n')) != std::string::npos;) {
                Command(commandBuffer.substr(0, end), out, now);
                commandBuffer.erase(0, end + 1);
            }
        }
    }
}

// Modbus TCP has no line to pace: a request is served as it arrives.
void Simulator::ServeTcp(Clock::time_point now) {
    // Each request is taken as both sent and arrived now; its reply is queued for the asking
    // client at reply->from, which is later than now only under a delay fault.
    if (!tcpLine) return;
    while (auto request = tcpLine->TakeRequest()) {
        const Request served{std::move(request->bytes), now, now};
        if (auto reply = Serve(*tcpServer, served, now)) {
            tcpLine->Queue(request->client, std::move(reply->bytes), reply->from);
        }
    }
    tcpLine->SendDue(now);
}

void Simulator::NoteLineSettings(Clock::time_point now) {
    const std::string settings = line.Settings();
    // An empty reading is not traced, and neither is one that matches the last traced settings.
    if (settings.empty() || settings == lineSettings) return;
    lineSettings = settings;
    trace.Line(now, ("line " + settings).c_str());
}

// Time until the next thing to do, to the microsecond so that paced bytes leave on
// time; at most 50 ms, so that a signal is seen soon.
timespec Simulator::Timeout(Clock::time_point now) const {
    // Example: model event 3 ms away and a wire byte due in 1.2 ms give a timeout of 0 s and
    // 1,200,000 ns; an event already past is clamped to zero so ppoll returns at once.
    Clock::time_point next = std::min(model.NextEvent(), now + 50ms);
    if (auto wireNext = wire.NextEvent()) next = std::min(next, *wireNext);
    if (tcpLine) {
        if (auto tcpNext = tcpLine->NextEvent()) next = std::min(next, *tcpNext);
    }
    const auto ns = std::max<long long>(
        0, std::chrono::duration_cast<std::chrono::nanoseconds>(next - now).count());
    return {static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
}

std::optional<Simulator::Reply> Simulator::Serve(ModbusServer& modbus, const Request& request,
                                                 Clock::time_point now) {
    ParsedRequest parsed;
    // A damaged frame counts as an error; it and any frame for another unit get no reply and are
    // not counted as received.
    const ModbusServer::Verdict verdict = modbus.Receive(request.bytes, parsed);
    if (verdict == ModbusServer::Verdict::Damaged) model.CountError();
    if (verdict != ModbusServer::Verdict::ForUs) return std::nullopt;
    ++requestsServed;
    model.CountReceived();
    // Only the first written value is traced; a read has none.
    trace.Request(request.sent, parsed.function, parsed.start, parsed.count,
                  parsed.values.empty() ? std::nullopt : std::optional<int>(parsed.values.front()));

    auto replyLine = [&](const std::string& result) {
        trace.Reply(now, parsed.function, parsed.start, parsed.count, result);
    };
    // A request that arrives while the model restarts or the line is silent is still counted and
    // traced, then left unanswered.
    if (model.Restarting() || faults.Silent(now)) {
        replyLine("dropped");
        return std::nullopt;
    }
    // The TCP side is told apart by the server object's address, and faults that spoil bytes
    // become None there.
    const bool tcp = &modbus == tcpServer.get();
    Faults::Kind fault = faults.Draw();
    if (tcp && (fault == Faults::Kind::Corrupt || fault == Faults::Kind::Truncate ||
                fault == Faults::Kind::Extra)) {
        fault = Faults::Kind::None;
    }
    // The offset of the function code in a reply, after this framing's header.
    const size_t functionAt = static_cast<size_t>(modbus.HeaderLength());
    std::vector<uint8_t> reply;
    int exception = 0;
    // A busy fault or an erase in progress answers every function as busy; reads and writes are
    // then checked by the model, and any other function goes to libmodbus unchecked.
    if (fault == Faults::Kind::Busy || model.Erasing(now)) {
        exception = MODBUS_EXCEPTION_SLAVE_OR_SERVER_BUSY;
    } else if (parsed.function == MODBUS_FC_READ_HOLDING_REGISTERS) {
        exception = model.CheckRead(parsed.start, parsed.count);
    } else if (parsed.function == MODBUS_FC_WRITE_SINGLE_REGISTER ||
               parsed.function == MODBUS_FC_WRITE_MULTIPLE_REGISTERS) {
        exception = model.CheckWrite(parsed.function, parsed.start, parsed.values);
    }
    if (exception != 0) {
        reply = modbus.ReplyException(exception);
    } else {
        const bool read = parsed.function == MODBUS_FC_READ_HOLDING_REGISTERS;
        // The model may refresh the registers before libmodbus copies them into the reply.
        if (read) model.BeforeRead(parsed.start, parsed.count, now);
        // A forgetful gateway acknowledges a write and keeps the old words.
        const bool forgotten = fault == Faults::Kind::Forget && !read;
        // For a forgotten write the words it is about to change, start to start+count, are copied
        // first and put back after libmodbus has applied the write.
        const std::vector<uint16_t> kept =
            forgotten ? std::vector<uint16_t>(image.Registers() + parsed.start,
                                              image.Registers() + parsed.start + parsed.count)
                      : std::vector<uint16_t>{};
        reply = modbus.Reply();
        // Modbus sets the high bit of the function code in an exception reply, so only a reply
        // without it counts as accepted.
        const bool accepted = reply.size() > functionAt && !(reply[functionAt] & 0x80);
        if (accepted && read) model.AfterRead(parsed.start, parsed.count);
        if (forgotten) {
            std::copy(kept.begin(), kept.end(), image.Registers() + parsed.start);
        } else if (accepted && !read) {
            model.AfterWrite(parsed.function, parsed.start, parsed.count, now);
        }
    }
    // A reply with no byte after the function code is not sent, as for a broadcast.
    if (reply.size() <= functionAt + 1) return std::nullopt;  // nothing for a broadcast

    // An exception reply traces its code, e.g. "exc2".
    std::string result =
        reply[functionAt] & 0x80 ? "exc" + std::to_string(reply[functionAt + 1]) : "ok";
    // The reply may leave no earlier than the request's arrival; a delay fault adds to that, and
    // std::max keeps the time from lying before now.
    Clock::time_point from = request.arrived;
    switch (fault) {
        // A dropped reply is discarded after the model has applied a write, so the write still
        // takes effect.
        case Faults::Kind::Drop: replyLine("dropped"); return std::nullopt;
        case Faults::Kind::Corrupt: result = "corrupted"; break;
        case Faults::Kind::Truncate: result = "truncated"; break;
        case Faults::Kind::Extra: result = "extra"; break;
        case Faults::Kind::Delay:
            result = "delayed";
            from += faults.Delay();
            break;
        case Faults::Kind::Forget:
            // Forget changes nothing for a read, which keeps its "ok" or exception result.
            if (parsed.function != MODBUS_FC_READ_HOLDING_REGISTERS) result = "forgotten";
            break;
        default: break;
    }
    faults.Spoil(fault, reply);
    model.CountSent();
    replyLine(result);
    // Spoiling and counting happen only for a reply that is actually returned.
    return Reply{std::move(reply), std::max(from, now)};
}

void Simulator::Command(const std::string& text, std::ostream& out, Clock::time_point now) {
    // The first word is the verb; rest is the remainder with leading whitespace skipped, possibly
    // empty.
    std::istringstream in(text);
    std::string verb;
    if (!(in >> verb)) return;
    std::string rest;
    std::getline(in >> std::ws, rest);
    auto done = [&](bool ok, const std::string& problem) {
        out << (ok ? "ok" : "error: " + problem) << std::endl;
    };
    auto channelArgument = [&]() -> int {
        const auto n = ParseNumber(rest);
        // A missing, non-numeric or out-of-range channel becomes -1, which is handed to the model
        // as is.
        return n && *n >= 0 && *n < Channels ? static_cast<int>(*n) : -1;
    };
    if (verb == "quit") {
        quit = true;
        done(true, {});
    } else if (verb == "status") {
        out << "link " << line.LinkPath() << (line.Plugged() ? "" : " (unplugged)") << '\n'
            << "line " << (line.Plugged() ? line.Settings() : "-") << '\n';
        // TcpPortName has a value whenever tcpLine exists.
        if (tcpLine) out << "tcp " << *TcpPortName() << ", " << tcpLine->Clients() << " clients\n";
        out << "requests served " << requestsServed << '\n'
            << model.Status(now) << faults.Describe() << std::endl;
    } else if (verb == "telegram") {
        done(model.Telegram(channelArgument(), now), "no device on that Rx channel");
    } else if (verb == "send") {
        done(model.Send(channelArgument(), now), "no telegram defined on that Tx channel");
    } else if (verb == "teach") {
        std::istringstream args(rest);
        std::string id, eep, manufacturer;
        args >> id >> eep >> manufacturer;
        TeachInDevice device;
        const auto parsedId = ParseId(id);
        const auto parsedEep = ParseEep(eep);
        // Without a manufacturer 9999 is used; any given one must lie in 0..65535.
        const auto parsedManufacturer =
            manufacturer.empty() ? std::optional<long>(9999) : ParseNumber(manufacturer);
        // "none" passes without a parsed EEP, and device.eep then holds what ParseEep returned for
        // it.
        const bool ok = parsedId && (eep == "none" || parsedEep) && parsedManufacturer &&
                        *parsedManufacturer >= 0 && *parsedManufacturer <= 65535;
        if (ok) {
            device.id = *parsedId;
            device.eep = parsedEep;
            device.manufacturer = static_cast<uint16_t>(*parsedManufacturer);
            model.TeachIn(device, now);
        }
        done(ok, "usage: teach ID EEP|none [MANUFACTURER]");
    } else if (verb == "unplug") {
        line.Unplug();
        // Bytes still on their way are discarded with the line.
        wire.Clear();
        trace.Line(now, "unplug");
        done(true, {});
    } else if (verb == "plug") {
        // A failed plug is reported as an error and the loop keeps running.
        try {
            line.Plug();
            trace.Line(now, "plug");
            done(true, {});
        } catch (const std::exception& e) {
            done(false, e.what());
        }
    } else if (verb == "fault") {
        // Faults set here are timed from now.
        done(faults.Configure(rest, now),
             "usage: fault drop|corrupt|truncate|extra|busy|forget SHARE, "
             "fault delay MS SHARE, fault silent MS, fault off");
    } else {
        done(false, "unknown command " + verb);
    }
}

}  // namespace gw
