#include "compression/CodingUnit.h"

#include <algorithm>
#include <array>
#include <vector>

const TUnitInfo CodingUnitInfo = {"CodingUnit", "1.07a", nullptr, nullptr};

namespace {

// The whole source from position 0, read in one piece.
std::vector<uint8_t> ReadAll(TStream& source) {
    source.SetPosition(0);
    int64_t size = source.Size();
    std::vector<uint8_t> bytes(static_cast<size_t>(std::max<int64_t>(size, 0)));
    int64_t got = bytes.empty() ? 0 : source.Read(bytes.data(), static_cast<int64_t>(bytes.size()));
    bytes.resize(static_cast<size_t>(std::max<int64_t>(got, 0)));
    return bytes;
}

std::unique_ptr<TMemoryStream> Result(std::vector<uint8_t> bytes) {
    return std::make_unique<TMemoryStream>(std::move(bytes));
}

constexpr size_t DeltaBlock = 4096;

}  // namespace

std::unique_ptr<TMemoryStream> Interleave(TStream& source, int32_t n) {
    std::vector<uint8_t> in = ReadAll(source);
    if (n < 1) n = 1;
    std::vector<uint8_t> out(in.size());
    size_t o = 0;
    const size_t step = static_cast<size_t>(n);
    for (size_t plane = 0; plane < step; ++plane)
        for (size_t i = plane; i < in.size(); i += step) out[o++] = in[i];
    return Result(std::move(out));
}

std::unique_ptr<TMemoryStream> Deinterleave(TStream& source, int32_t n) {
    std::vector<uint8_t> in = ReadAll(source);
    if (n < 1) n = 1;
    std::vector<uint8_t> out(in.size());
    size_t o = 0;
    const size_t step = static_cast<size_t>(n);
    for (size_t plane = 0; plane < step; ++plane)
        for (size_t i = plane; i < in.size(); i += step) out[i] = in[o++];
    return Result(std::move(out));
}

std::unique_ptr<TMemoryStream> DeltaEncode(TStream& source) {
    auto result = std::make_unique<TMemoryStream>();
    source.SetPosition(0);
    std::array<uint8_t, DeltaBlock> block;
    uint8_t previous = 0;
    for (;;) {
        int64_t got = source.Read(block.data(), static_cast<int64_t>(block.size()));
        if (got <= 0) break;
        for (int64_t i = 0; i < got; ++i) {
            uint8_t b = block[i];
            block[i] = static_cast<uint8_t>(b - previous);
            previous = b;
        }
        result->WriteBuffer(block.data(), got);
    }
    result->SetPosition(0);
    return result;
}

std::unique_ptr<TMemoryStream> DeltaDecode(TStream& source) {
    auto result = std::make_unique<TMemoryStream>();
    source.SetPosition(0);
    std::array<uint8_t, DeltaBlock> block;
    uint8_t previous = 0;
    for (;;) {
        int64_t got = source.Read(block.data(), static_cast<int64_t>(block.size()));
        if (got <= 0) break;
        for (int64_t i = 0; i < got; ++i) {
            previous = static_cast<uint8_t>(block[i] + previous);
            block[i] = previous;
        }
        result->WriteBuffer(block.data(), got);
    }
    result->SetPosition(0);
    return result;
}

std::unique_ptr<TMemoryStream> MTFEncode(TStream& source) {
    std::vector<uint8_t> data = ReadAll(source);
    std::array<uint8_t, 256> table;
    for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(i);
    for (uint8_t& b : data) {
        const uint8_t value = b;
        size_t j = 0;
        while (table[j] != value) ++j;
        std::copy_backward(table.begin(), table.begin() + j, table.begin() + j + 1);
        table[0] = value;
        b = static_cast<uint8_t>(j);
    }
    return Result(std::move(data));
}

std::unique_ptr<TMemoryStream> MTFDecode(TStream& source) {
    std::vector<uint8_t> data = ReadAll(source);
    std::array<uint8_t, 256> table;
    for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(i);
    for (uint8_t& b : data) {
        const size_t j = b;
        const uint8_t value = table[j];
        std::copy_backward(table.begin(), table.begin() + j, table.begin() + j + 1);
        table[0] = value;
        b = value;
    }
    return Result(std::move(data));
}
