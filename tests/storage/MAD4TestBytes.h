#pragma once

// Byte builders for archive tests.

#include <cstdint>
#include <string>
#include <vector>

inline std::string LE32(int64_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    return std::string{char(u & 0xFF), char((u >> 8) & 0xFF), char((u >> 16) & 0xFF), char((u >> 24) & 0xFF)};
}

inline std::string Chunk(const std::string& fourCC, const std::string& body) {
    return fourCC + LE32(static_cast<int64_t>(body.size())) + body;
}

// A standalone archive: magic, header size, the chunks and the trailer.
inline std::string Archive(const std::vector<std::string>& chunks) {
    std::string inner;
    for (const auto& c : chunks) inner += c;
    int64_t length = 8 + static_cast<int64_t>(inner.size()) + 12;
    return "MAD4" + LE32(length - 8) + inner + "ENDS" + LE32(4) + LE32(length);
}

// A named-file body: length byte, name, data.
inline std::string Named(const std::string& name, const std::string& data) {
    return std::string(1, char(name.size())) + name + data;
}
