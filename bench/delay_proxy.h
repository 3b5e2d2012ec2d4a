// A UDP relay on loopback that holds every datagram for a fixed time each
// way, so a benchmark sees the round trips of a real network: what a user
// waits for there is the number of requests, not the program's CPU time.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <string>
#include <thread>
#include <vector>

struct DelayProxy {
    int client_fd = -1;    // the program talks to this one
    int upstream_fd = -1;  // connected to the agent
    int port = 0;
    std::chrono::milliseconds delay{0};
    std::atomic<bool> stop{false};
    std::thread worker;
};

namespace delay_proxy_detail {

struct Held {
    std::chrono::steady_clock::time_point due;
    bool upstream;  // towards the agent
    std::vector<char> bytes;
};

inline void run(DelayProxy *p)
{
    std::deque<Held> held;  // one delay both ways: already in due order
    sockaddr_in client = {};
    socklen_t client_len = 0;
    std::vector<char> buffer(65536);
    while (!p->stop) {
        const auto now = std::chrono::steady_clock::now();
        while (!held.empty() && held.front().due <= now) {
            Held &h = held.front();
            if (h.upstream)
                send(p->upstream_fd, h.bytes.data(), h.bytes.size(), 0);
            else if (client_len)
                sendto(p->client_fd, h.bytes.data(), h.bytes.size(), 0, (sockaddr *)&client, client_len);
            held.pop_front();
        }
        int wait_ms = 20;
        if (!held.empty()) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(held.front().due - now).count();
            wait_ms = left < 0 ? 0 : (int)left + 1 < wait_ms ? (int)left + 1 : wait_ms;
        }
        pollfd fds[2] = {{p->client_fd, POLLIN, 0}, {p->upstream_fd, POLLIN, 0}};
        if (poll(fds, 2, wait_ms) <= 0)
            continue;
        const auto due = std::chrono::steady_clock::now() + p->delay;
        if (fds[0].revents & POLLIN) {
            client_len = sizeof client;
            ssize_t n = recvfrom(p->client_fd, buffer.data(), buffer.size(), 0, (sockaddr *)&client, &client_len);
            if (n > 0)
                held.push_back({due, true, std::vector<char>(buffer.begin(), buffer.begin() + n)});
        }
        if (fds[1].revents & POLLIN) {
            ssize_t n = recv(p->upstream_fd, buffer.data(), buffer.size(), 0);
            if (n > 0)
                held.push_back({due, false, std::vector<char>(buffer.begin(), buffer.begin() + n)});
        }
    }
}

inline int loopback_socket(int port, bool connect_to)
{
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
        return -1;
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons((uint16_t)port);
    if ((connect_to ? connect(fd, (sockaddr *)&a, sizeof a) : bind(fd, (sockaddr *)&a, sizeof a)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace delay_proxy_detail

// Relays 127.0.0.1:p->port to 127.0.0.1:agent_port, each datagram held
// one_way; 0 or 1.
inline int delay_proxy_start(DelayProxy *p, int agent_port, std::chrono::milliseconds one_way)
{
    using namespace delay_proxy_detail;
    p->delay = one_way;
    p->client_fd = loopback_socket(0, false);
    p->upstream_fd = loopback_socket(agent_port, true);
    if (p->client_fd < 0 || p->upstream_fd < 0)
        return 1;
    sockaddr_in a = {};
    socklen_t len = sizeof a;
    getsockname(p->client_fd, (sockaddr *)&a, &len);
    p->port = ntohs(a.sin_port);
    p->stop = false;
    p->worker = std::thread(run, p);
    return 0;
}

inline void delay_proxy_stop(DelayProxy *p)
{
    p->stop = true;
    if (p->worker.joinable())
        p->worker.join();
    if (p->client_fd >= 0)
        close(p->client_fd);
    if (p->upstream_fd >= 0)
        close(p->upstream_fd);
    p->client_fd = p->upstream_fd = -1;
}
