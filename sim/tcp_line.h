#pragma once

// The simulated gateway's Modbus TCP side: clients accepted on a loopback port, their
// bytes cut into requests by the MBAP header, and replies sent when due. A client that
// sends what is no Modbus TCP is disconnected, as there is no frame boundary left to find.

#include "sim/change_stacks.h"

#include <poll.h>

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace gw {

struct TcpRequest {
    uint32_t client = 0;
    std::vector<uint8_t> bytes;  // the whole frame, header included
};

class TcpLine {
public:
    static constexpr size_t MaxClients = 8;

    // Listens on 127.0.0.1:port, or a port the system picks for 0. Raises
    // std::runtime_error when it cannot.
    explicit TcpLine(uint16_t port);
    ~TcpLine();
    TcpLine(const TcpLine&) = delete;
    TcpLine& operator=(const TcpLine&) = delete;

    uint16_t Port() const { return port; }
    size_t Clients() const { return clients.size(); }

    // What to wait on: the listener and every client.
    void AddPollFds(std::vector<pollfd>& fds) const;
    // Accepts and reads as the poll found them ready.
    void Serve(const std::vector<pollfd>& fds);
    std::optional<TcpRequest> TakeRequest();

    // A reply to send to its client once due; dropped if the client has gone.
    void Queue(uint32_t client, std::vector<uint8_t> reply, Clock::time_point due);
    void SendDue(Clock::time_point now);
    std::optional<Clock::time_point> NextEvent() const;

private:
    struct Client {
        uint32_t id = 0;
        int fd = -1;
        std::vector<uint8_t> pending;  // bytes not yet a whole request
    };
    struct Outgoing {
        uint32_t client = 0;
        std::vector<uint8_t> bytes;
        Clock::time_point due;
    };
    void Accept();
    // False when the client has gone or spoke no Modbus TCP.
    bool ReadFrom(Client& client);
    bool CutRequests(Client& client);
    void Drop(size_t index);

    int listener = -1;
    uint16_t port = 0;
    uint32_t lastClient = 0;
    std::vector<Client> clients;
    std::deque<TcpRequest> requests;
    std::vector<Outgoing> outgoing;
};

}  // namespace gw
