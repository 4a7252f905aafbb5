/*
 * Implements the reversible byte filters: plane interleaving, delta coding and move-to-front. Each
 * filter reads its whole source through TSourceBytes and returns a new memory stream of the same
 * length. TSourceBytes borrows a memory stream's bytes and copies those of any other stream.
 * ReadAll makes a private copy for the filters that rewrite bytes in place. DeltaSum does the
 * running sum for both DeltaDecode and DeltaDecodeInPlace, sixteen bytes at a time where SSE2 is
 * available.
 */
#include "compression/CodingUnit.h"

#include <algorithm>
#include <array>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

const TUnitInfo CodingUnitInfo = {"CodingUnit", "1.07a", nullptr, nullptr};

namespace {

// The whole source from position 0: a memory stream's own bytes, any other
// stream's read in one piece.
class TSourceBytes {
public:
    explicit TSourceBytes(TStream& source) {
        source.SetPosition(0);
        // A memory stream is borrowed, not copied: Data points into its memory, so that stream
        // must stay alive and unchanged while the filter runs.
        if (auto* memory = dynamic_cast<TMemoryStream*>(&source)) {
            Data = memory->Memory();
            Size = static_cast<size_t>(memory->Size());
            return;
        }
        Copy.resize(static_cast<size_t>(std::max<int64_t>(source.Size(), 0)));
        // The read may deliver fewer bytes than Size reports; the next line trims the copy to what
        // arrived, and a negative count counts as nothing.
        const int64_t got = Copy.empty() ? 0 : source.Read(Copy.data(), static_cast<int64_t>(Copy.size()));
        Copy.resize(static_cast<size_t>(std::max<int64_t>(got, 0)));
        Data = Copy.data();
        Size = Copy.size();
    }
    const uint8_t* Data = nullptr;
    size_t Size = 0;

private:
    TByteVector Copy;
};

// The whole source from position 0 as a buffer of its own.
TByteVector ReadAll(TStream& source) {
    TSourceBytes in(source);
    return CopyBytes(in.Data, in.Size);
}

std::unique_ptr<TMemoryStream> Result(TByteVector bytes) {
    return std::make_unique<TMemoryStream>(std::move(bytes));
}

// Running sum of the bytes (mod 256) after the byte carried in; returns the
// last sum.
uint8_t DeltaSum(uint8_t* data, size_t size, uint8_t previous) {
    // Example with previous 0: the bytes 1, 2, 3 become 1, 3, 6 and 6 is returned; sums wrap, so
    // 200 then 100 gives 200, 44.
    size_t i = 0;
#if defined(__SSE2__)
    // Sixteen bytes at a time: a prefix sum inside the block in four
    // shifted adds, then the carry of the blocks before it.
    __m128i carry = _mm_set1_epi8(static_cast<char>(previous));
    for (; i + 16 <= size; i += 16) {
        __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        x = _mm_add_epi8(x, _mm_slli_si128(x, 1));
        x = _mm_add_epi8(x, _mm_slli_si128(x, 2));
        x = _mm_add_epi8(x, _mm_slli_si128(x, 4));
        x = _mm_add_epi8(x, _mm_slli_si128(x, 8));
        x = _mm_add_epi8(x, carry);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(data + i), x);
        // Byte 15 into every byte.
        carry = _mm_shuffle_epi32(_mm_shufflehi_epi16(_mm_unpackhi_epi8(x, x), 0xFF), 0xFF);
    }
    // The scalar tail takes the last stored sum as its carry; when no block ran, previous keeps
    // the value carried in.
    if (i > 0) previous = data[i - 1];
#endif
    for (; i < size; ++i) {
        previous = static_cast<uint8_t>(data[i] + previous);
        data[i] = previous;
    }
    return previous;
}

}  // namespace

std::unique_ptr<TMemoryStream> Interleave(TStream& source, int32_t n) {
    TSourceBytes in(source);
    if (n < 1) n = 1;
    TByteVector out(in.Size);
    size_t o = 0;
    // Example with n 2: a b c d e becomes a c e b d. Deinterleave walks the planes in the same
    // order but scatters back to index i, so the same n restores the input.
    const size_t step = static_cast<size_t>(n);
    for (size_t plane = 0; plane < step; ++plane)
        for (size_t i = plane; i < in.Size; i += step) out[o++] = in.Data[i];
    return Result(std::move(out));
}

std::unique_ptr<TMemoryStream> Deinterleave(TStream& source, int32_t n) {
    TSourceBytes in(source);
    if (n < 1) n = 1;
    TByteVector out(in.Size);
    size_t o = 0;
    const size_t step = static_cast<size_t>(n);
    for (size_t plane = 0; plane < step; ++plane)
        for (size_t i = plane; i < in.Size; i += step) out[i] = in.Data[o++];
    return Result(std::move(out));
}

std::unique_ptr<TMemoryStream> DeltaEncode(TStream& source) {
    TSourceBytes in(source);
    TByteVector out(in.Size);
    if (in.Size > 0) out[0] = in.Data[0];
    // Differences wrap modulo 256, e.g. 5 followed by 3 gives 254.
    for (size_t i = 1; i < in.Size; ++i) out[i] = static_cast<uint8_t>(in.Data[i] - in.Data[i - 1]);
    return Result(std::move(out));
}

std::unique_ptr<TMemoryStream> DeltaDecode(TStream& source) {
    TByteVector data = ReadAll(source);
    DeltaSum(data.data(), data.size(), 0);
    return Result(std::move(data));
}

void DeltaDecodeInPlace(TMemoryStream& stream) {
    DeltaSum(stream.Memory(), static_cast<size_t>(stream.Size()), 0);
    stream.SetPosition(0);
}

std::unique_ptr<TMemoryStream> MTFEncode(TStream& source) {
    TByteVector data = ReadAll(source);
    std::array<uint8_t, 256> table;
    for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(i);
    for (uint8_t& b : data) {
        const uint8_t value = b;
        // The table is always a permutation of all 256 values, so this search always finds the
        // byte.
        size_t j = 0;
        while (table[j] != value) ++j;
        // Shifts entries 0..j-1 one place back before the byte goes to the front. Example: a first
        // byte 5 codes as 5, and an immediate second 5 codes as 0.
        std::copy_backward(table.begin(), table.begin() + j, table.begin() + j + 1);
        table[0] = value;
        b = static_cast<uint8_t>(j);
    }
    return Result(std::move(data));
}

std::unique_ptr<TMemoryStream> MTFDecode(TStream& source) {
    TByteVector data = ReadAll(source);
    std::array<uint8_t, 256> table;
    for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(i);
    for (uint8_t& b : data) {
        // The index byte selects the value, and the same table update as the encoder keeps both
        // tables in step.
        const size_t j = b;
        const uint8_t value = table[j];
        std::copy_backward(table.begin(), table.begin() + j, table.begin() + j + 1);
        table[0] = value;
        b = value;
    }
    return Result(std::move(data));
}
