#pragma once
// Hex helpers, polling of local sockets and the known answers shared by the wire tests. The
// known answers were computed by a separate implementation, so they catch mistakes that this code
// and its test peer share.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/json.h"
#include "engine/tcp_client.h"

inline std::vector<uint8_t> hex_bytes(std::string_view hex) {
    std::vector<uint8_t> out;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        if (hex[i] == ' ') {
            i--;
            continue;
        }
        out.push_back(uint8_t(nibble(hex[i]) << 4 | nibble(hex[i + 1])));
    }
    return out;
}

inline std::string to_hex(const std::vector<uint8_t>& bytes) {
    static const char* DIGITS = "0123456789abcdef";
    std::string s;
    for (uint8_t b : bytes) {
        s.push_back(DIGITS[b >> 4]);
        s.push_back(DIGITS[b & 15]);
    }
    return s;
}

inline const engine::Json& known_answers() {
    static const engine::Json json = [] {
        std::string problem;
        auto j = engine::Json::load_file(
            std::string(GAME_SOURCE_DIR) + "/tests/net/known_answers.json", &problem);
        return j ? *j : engine::Json();
    }();
    return json;
}

inline std::vector<uint32_t> known_xtea_key(const engine::Json& words) {
    std::vector<uint32_t> key;
    for (const engine::Json& w : words.elements()) {
        key.push_back(uint32_t(std::stoul(w.as_string(), nullptr, 16)));
    }
    return key;
}

// Polls until the condition holds; gives up after a few thousand rounds (no time is asserted).
inline bool pump(const std::function<void()>& step, const std::function<bool()>& done) {
    for (int i = 0; i < 5000; i++) {
        step();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
}

// Fills the queue of a local listener made with a backlog of 0, so that it leaves further
// connection attempts unanswered for as long as the returned clients live.
inline std::vector<std::unique_ptr<engine::TcpClient>> fill_accept_queue(int port) {
    std::vector<std::unique_ptr<engine::TcpClient>> fillers;
    for (int i = 0; i < 3; i++) {
        fillers.push_back(std::make_unique<engine::TcpClient>());
        fillers.back()->connect("127.0.0.1", port);
    }
    for (int i = 0; i < 50; i++) {
        for (auto& f : fillers) f->poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return fillers;
}
