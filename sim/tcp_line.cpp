/*
 * Serves Modbus TCP clients on a loopback port without blocking: the listener and every client
 * socket are nonblocking and wait in the caller's poll through AddPollFds, after which Serve reads
 * from ready clients and accepts new ones. Bytes read are buffered per client and cut into whole
 * MBAP frames, queued in arrival order for TakeRequest; a client that closes or sends an invalid
 * header is dropped. Replies wait in outgoing with a due time until SendDue sends them to the
 * client with the matching id, and NextEvent gives the earliest due time for the caller's timeout.
 */
#include "sim/tcp_line.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace gw {

namespace {

constexpr size_t HeaderLength = 7;  // transaction, protocol, length, unit
// The length field counts the unit byte and the PDU; a Modbus PDU is at most 253 bytes, so 254
// bounds it.
constexpr size_t MaxFollowing = 254;

[[noreturn]] void CannotListen(uint16_t port) {
    throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port) + ": " +
                             std::strerror(errno));
}

// Big-endian, as MBAP fields are.
uint16_t Word(const std::vector<uint8_t>& bytes, size_t at) {
    return static_cast<uint16_t>(bytes[at] << 8 | bytes[at + 1]);
}

}  // namespace

TcpLine::TcpLine(uint16_t wanted) {
    listener = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listener < 0) CannotListen(wanted);
    const int yes = 1;
    // Lets a restarted simulator bind the same port again at once.
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(wanted);
    socklen_t length = sizeof address;
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(listener, static_cast<int>(MaxClients)) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // errno is saved across close so the message names the error of the failing call.
        const int error = errno;
        close(listener);
        errno = error;
        CannotListen(wanted);
    }
    port = ntohs(address.sin_port);
}

TcpLine::~TcpLine() {
    for (const Client& client : clients)
        close(client.fd);
    close(listener);
}

void TcpLine::AddPollFds(std::vector<pollfd>& fds) const {
    fds.push_back({listener, POLLIN, 0});
    for (const Client& client : clients)
        fds.push_back({client.fd, POLLIN, 0});
}

void TcpLine::Serve(const std::vector<pollfd>& fds) {
    // Walking backwards keeps Drop's erase from shifting clients not yet visited.
    for (size_t i = clients.size(); i-- > 0;) {
        const auto ready = std::find_if(fds.begin(), fds.end(), [&](const pollfd& p) {
            return p.fd == clients[i].fd && (p.revents & (POLLIN | POLLHUP | POLLERR));
        });
        // Clients are matched by fd, so one accepted after the poll is skipped; a hangup or error
        // leads to a read that returns 0 or fails, and the client is dropped.
        if (ready != fds.end() && !ReadFrom(clients[i])) Drop(i);
    }
    const bool pendingAccept = std::any_of(fds.begin(), fds.end(), [&](const pollfd& p) {
        return p.fd == listener && (p.revents & POLLIN);
    });
    if (pendingAccept) Accept();
}

// Beyond MaxClients a connection is closed at once: the gateway's sockets are few.
void TcpLine::Accept() {
    // Accepts until accept4 fails, which for a nonblocking listener means no connection is left
    // waiting.
    for (int fd; (fd = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0;) {
        if (clients.size() >= MaxClients) {
            close(fd);
            continue;
        }
        const int yes = 1;
        // Disables Nagle's delay so a short reply is sent at once.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        // Ids start at 1 and are not reused, so a reply for a departed client cannot reach a newer
        // one.
        clients.push_back({++lastClient, fd, {}});
    }
}

bool TcpLine::ReadFrom(Client& client) {
    uint8_t buffer[4096];
    for (;;) {
        // Reads until the socket is empty; only then are requests cut, and a read of 0 means the
        // peer closed.
        const ssize_t n = read(client.fd, buffer, sizeof buffer);
        if (n > 0) {
            client.pending.insert(client.pending.end(), buffer, buffer + n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return CutRequests(client);
        return false;  // closed, or reset
    }
}

bool TcpLine::CutRequests(Client& client) {
    std::vector<uint8_t>& bytes = client.pending;
    while (bytes.size() >= HeaderLength) {
        // The whole frame is the 7-byte header minus the unit byte, which the length already
        // counts, plus the length: a length of 6 gives 12 bytes.
        const size_t following = Word(bytes, 4);
        // A nonzero protocol id or an impossible length leaves no frame boundary, so the client is
        // dropped.
        if (Word(bytes, 2) != 0 || following < 2 || following > MaxFollowing) return false;
        const size_t whole = HeaderLength - 1 + following;
        // A partial frame stays in pending for the next read.
        if (bytes.size() < whole) break;
        requests.push_back({client.id, {bytes.begin(), bytes.begin() + whole}});
        bytes.erase(bytes.begin(), bytes.begin() + whole);
    }
    return true;
}

void TcpLine::Drop(size_t index) {
    close(clients[index].fd);
    clients.erase(clients.begin() + static_cast<std::ptrdiff_t>(index));
}

std::optional<TcpRequest> TcpLine::TakeRequest() {
    if (requests.empty()) return std::nullopt;
    TcpRequest request = std::move(requests.front());
    requests.pop_front();
    return request;
}

void TcpLine::Queue(uint32_t client, std::vector<uint8_t> reply, Clock::time_point due) {
    outgoing.push_back({client, std::move(reply), due});
}

void TcpLine::SendDue(Clock::time_point now) {
    for (auto it = outgoing.begin(); it != outgoing.end();) {
        if (it->due > now) {
            ++it;
            continue;
        }
        const auto client = std::find_if(clients.begin(), clients.end(),
                                         [&](const Client& c) { return c.id == it->client; });
        // A reply is a few bytes into an idle socket: it fits the send buffer whole.
        if (client != clients.end())
            send(client->fd, it->bytes.data(), it->bytes.size(), MSG_NOSIGNAL);
        // A reply whose client has gone is discarded; replies still due later keep their order.
        it = outgoing.erase(it);
    }
}

std::optional<Clock::time_point> TcpLine::NextEvent() const {
    if (outgoing.empty()) return std::nullopt;
    // A linear scan, as outgoing is not kept sorted.
    return std::min_element(outgoing.begin(), outgoing.end(),
                            [](const auto& a, const auto& b) { return a.due < b.due; })
        ->due;
}

}  // namespace gw
