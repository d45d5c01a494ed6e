// The own deflate encoder and inflate decoder against zlib: every stream we write is a
// standard zlib stream (zlib inflates it, also with the small tile window), and every
// zlib stream decodes to the same bytes.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "util/checksum.h"
#include "util/deflate_encoder.h"
#include "util/inflate_decoder.h"

namespace nibora {
namespace {

std::vector<uint8_t> MakeData(int kind, size_t size, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> d(size);
    if (kind == 4) {
        // Skewed bytes and copies from skewed distances: the codes get long codewords
        // (past the first table level of the decoder) for literals and offsets.
        size_t i = 0;
        while (i < size) {
            const int shift = static_cast<int>(rng() % 13);
            const size_t dist = 1 + ((rng() & 0xFFF) >> shift) % 4096;
            if (i >= dist && rng() % 3 == 0) {
                for (size_t n = 3 + rng() % 6; n > 0 && i < size; --n, ++i) d[i] = d[i - dist];
            } else {
                uint8_t b = 0;
                while (b < 255 && rng() % 8 < 5) ++b;
                d[i++] = b;
            }
        }
        return d;
    }
    for (size_t i = 0; i < size; ++i) {
        switch (kind) {
            case 0: d[i] = 0; break;                                          // one run
            case 1: d[i] = static_cast<uint8_t>(rng()); break;                // incompressible
            case 2: d[i] = static_cast<uint8_t>("abcab"[rng() % 5]); break;   // short repeats
            default:                                                          // line-art rows
                d[i] = (i % 64 > 20 && i % 64 < 20 + (i / 64) % 9) ? static_cast<uint8_t>(255 - i % 7) : 0;
        }
    }
    return d;
}

std::vector<uint8_t> ZlibDecode(const std::vector<uint8_t>& stream, size_t expect, int windowBits) {
    z_stream z{};
    EXPECT_EQ(inflateInit2(&z, windowBits), Z_OK);
    std::vector<uint8_t> out(expect + 16);
    z.next_in = const_cast<Bytef*>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = inflate(&z, Z_FINISH);
    EXPECT_EQ(rc, Z_STREAM_END) << (z.msg ? z.msg : "");
    EXPECT_EQ(z.avail_in, 0u);
    out.resize(z.total_out);
    inflateEnd(&z);
    return out;
}

std::vector<uint8_t> ZlibEncode(const std::vector<uint8_t>& data, int level, int strategy) {
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, 15, 8, strategy), Z_OK);
    std::vector<uint8_t> out(deflateBound(&z, data.size()));
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

TEST(DeflateTest, OwnStreamsInflateWithZlibAndOwnDecoder) {
    const size_t sizes[] = {0, 1, 3, 4, 5, 100, 4096, 70000, 300000};
    for (int windowBits : {12, 15}) {
        for (int level : {0, 1, 4, 6, 9}) {
            DeflateEncoder enc(level, windowBits);
            for (int kind = 0; kind < 4; ++kind) {
                for (size_t size : sizes) {
                    SCOPED_TRACE(testing::Message() << "wb " << windowBits << " level " << level
                                                    << " kind " << kind << " size " << size);
                    const auto data = MakeData(kind, size, static_cast<uint32_t>(size + kind));
                    std::vector<uint8_t> stream;
                    ASSERT_TRUE(enc.Compress(data.data(), data.size(), stream));
                    EXPECT_EQ(ZlibDecode(stream, size, windowBits), data);
                    std::vector<uint8_t> back(size + 1);
                    const auto r = ZlibInflate(stream.data(), stream.size(), back.data(), back.size());
                    ASSERT_EQ(r.status, InflateStatus::Ok);
                    EXPECT_EQ(r.inputUsed, stream.size());
                    back.resize(r.produced);
                    EXPECT_EQ(back, data);
                }
            }
        }
    }
}

TEST(DeflateTest, CompressesAboutAsWellAsZlib) {
    const auto data = MakeData(3, 200000, 7);
    std::vector<uint8_t> own;
    DeflateEncoder enc(6, 15);
    ASSERT_TRUE(enc.Compress(data.data(), data.size(), own));
    const auto ref = ZlibEncode(data, 6, Z_DEFAULT_STRATEGY);
    EXPECT_LT(own.size(), ref.size() * 11 / 10);
}

TEST(DeflateTest, PiecesMakeOneStream) {
    const auto data = MakeData(3, 300000, 2);
    // History of the whole window, of part of it, and none: always a valid stream.
    for (size_t keepMax : {size_t{32768}, size_t{1000}, size_t{0}}) {
        for (size_t piece : {size_t{8192}, size_t{100000}}) {
            SCOPED_TRACE(testing::Message() << "history " << keepMax << " piece " << piece);
            DeflateEncoder enc(6, 15);
            std::vector<uint8_t> out(DeflateEncoder::Bound(data.size()));
            ASSERT_TRUE(enc.Begin(out.data(), out.size()));
            size_t history = 0;
            for (size_t at = 0; at < data.size(); at += piece) {
                const size_t n = std::min(piece, data.size() - at);
                ASSERT_TRUE(enc.Continue(data.data() + at - history, history, n, at + n == data.size()));
                history = std::min(keepMax, at + n);
            }
            const size_t size = enc.Finish();
            ASSERT_GT(size, 0u);
            out.resize(size);
            EXPECT_EQ(ZlibDecode(out, data.size(), 15), data);
        }
    }
}

TEST(DeflateTest, CapacityTooSmallGivesZero) {
    const auto data = MakeData(1, 5000, 3);
    DeflateEncoder enc(6, 12);
    std::vector<uint8_t> out(4096);
    EXPECT_EQ(enc.Compress(data.data(), data.size(), out.data(), out.size()), 0u);
    // The encoder stays usable after a failed call.
    const auto zeros = MakeData(0, 4096, 0);
    const size_t n = enc.Compress(zeros.data(), zeros.size(), out.data(), out.size());
    ASSERT_GT(n, 0u);
    out.resize(n);
    EXPECT_EQ(ZlibDecode(out, 4096, 12), zeros);
}

TEST(InflateTest, DecodesZlibStreamsOfEveryStrategy) {
    for (int kind = 0; kind < 5; ++kind) {
        const auto data = MakeData(kind, 100000, static_cast<uint32_t>(kind));
        for (int level : {0, 1, 6, 9}) {
            for (int strategy : {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED}) {
                SCOPED_TRACE(testing::Message() << "kind " << kind << " level " << level << " strategy " << strategy);
                const auto stream = ZlibEncode(data, level, strategy);
                std::vector<uint8_t> out(data.size());
                const auto r = ZlibInflate(stream.data(), stream.size(), out.data(), out.size());
                ASSERT_EQ(r.status, InflateStatus::Ok);
                EXPECT_EQ(r.produced, data.size());
                EXPECT_EQ(out, data);
            }
        }
    }
}

TEST(InflateTest, DamagedStreamsFailCleanly) {
    const auto data = MakeData(3, 20000, 5);
    const auto stream = ZlibEncode(data, 6, Z_DEFAULT_STRATEGY);
    std::vector<uint8_t> out(data.size());
    // Every cut is reported as short input, never as success.
    for (size_t cut = 0; cut < stream.size(); cut += 7) {
        const auto r = ZlibInflate(stream.data(), cut, out.data(), out.size());
        EXPECT_NE(r.status, InflateStatus::Ok) << cut;
    }
    // Output one byte too small.
    EXPECT_EQ(ZlibInflate(stream.data(), stream.size(), out.data(), out.size() - 1).status,
              InflateStatus::OutputFull);
    // Random damage: any result but a wrong success (the checksum catches changed bytes).
    std::mt19937 rng(1);
    for (int i = 0; i < 2000; ++i) {
        auto bad = stream;
        const int flips = 1 + static_cast<int>(rng() % 4);
        for (int f = 0; f < flips; ++f) bad[rng() % bad.size()] ^= static_cast<uint8_t>(1u << (rng() % 8));
        const auto r = ZlibInflate(bad.data(), bad.size(), out.data(), out.size());
        if (r.status == InflateStatus::Ok) {
            EXPECT_EQ(out, data);
        }
    }
    // A wrong checksum after complete data is refused (fuzz builds skip the check).
    if (kVerifyChecksums) {
        for (int b = 1; b <= 4; ++b) {
            auto bad = stream;
            bad[bad.size() - b] ^= 0x10;
            EXPECT_EQ(ZlibInflate(bad.data(), bad.size(), out.data(), out.size()).status, InflateStatus::BadData);
        }
    }
    // A window larger than the caller allows is refused like zlib does.
    EXPECT_EQ(ZlibInflate(stream.data(), stream.size(), out.data(), out.size(), 12).status,
              InflateStatus::BadData);
}

// Bits in the order a deflate stream holds them; codewords go in highest bit first.
struct BitWriter {
    std::vector<uint8_t> bytes;
    int used = 0;
    void Put(uint32_t value, int n) {
        for (int i = 0; i < n; ++i) {
            if (used % 8 == 0) bytes.push_back(0);
            bytes.back() |= static_cast<uint8_t>(((value >> i) & 1u) << (used % 8));
            ++used;
        }
    }
    void Code(uint32_t code, int len) {
        for (int i = len - 1; i >= 0; --i) Put((code >> i) & 1u, 1);
    }
};

// One dynamic block whose literal code has 'a' (1 bit), end of block and length 3 (2 bits
// each), and an offset code with no codeword or a single one of 1 bit: codes zlib accepts
// although they are incomplete. body writes the data after the tables.
std::vector<uint8_t> SparseCodeStream(bool oneOffset, void (*body)(BitWriter&)) {
    BitWriter w;
    w.Put(1, 1);                // last block
    w.Put(2, 2);                // dynamic codes
    w.Put(258 - 257, 5);        // literal/length lengths
    w.Put(0, 5);                // one offset length
    w.Put(18 - 4, 4);           // code-length lengths up to symbol 1 in the stored order
    // Code-length code: 18 one bit, 2 two bits, 0 and 1 three bits.
    const uint8_t order[18] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1};
    for (uint8_t sym : order) w.Put(sym == 18 ? 1 : sym == 2 ? 2 : (sym == 0 || sym == 1) ? 3 : 0, 3);
    auto zeros = [&](int n) {
        w.Code(0, 1);  // symbol 18
        w.Put(static_cast<uint32_t>(n - 11), 7);
    };
    zeros(97);                             // 0..96
    w.Code(7, 3);                          // 'a': 1
    zeros(138);                            // 98..235
    zeros(20);                             // 236..255
    w.Code(2, 2);                          // 256: 2
    w.Code(2, 2);                          // 257: 2
    w.Code(oneOffset ? 7 : 6, 3);          // offset 1: 1 bit or none
    body(w);
    std::vector<uint8_t> s = {0x78, 0x01};
    s.insert(s.end(), w.bytes.begin(), w.bytes.end());
    return s;
}

TEST(InflateTest, SparseCodesDecodeLikeZlib) {
    // Codewords: 'a' 0, end of block 10, length 3 11; the single offset codeword 0.
    struct Case {
        const char* name;
        bool oneOffset;
        void (*body)(BitWriter&);
        const char* expect;  // nullptr: bad data
    };
    const Case cases[] = {
        {"literals without offsets", false, [](BitWriter& w) { w.Code(0, 1), w.Code(0, 1), w.Code(2, 2); }, "aa"},
        {"match with the one offset", true,
         [](BitWriter& w) { w.Code(0, 1), w.Code(3, 2), w.Code(0, 1), w.Code(2, 2); }, "aaaa"},
        {"match without offsets", false, [](BitWriter& w) { w.Code(0, 1), w.Code(3, 2), w.Code(0, 1); }, nullptr},
        {"unused offset codeword", true, [](BitWriter& w) { w.Code(0, 1), w.Code(3, 2), w.Code(1, 1); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto stream = SparseCodeStream(c.oneOffset, c.body);
        const std::string expect = c.expect ? c.expect : "";
        const uint32_t adler = Adler32(1, reinterpret_cast<const uint8_t*>(expect.data()), expect.size());
        for (int b = 3; b >= 0; --b) stream.push_back(static_cast<uint8_t>(adler >> (8 * b)));
        std::vector<uint8_t> out(16);
        const auto r = ZlibInflate(stream.data(), stream.size(), out.data(), out.size());
        if (!c.expect) {
            EXPECT_EQ(r.status, InflateStatus::BadData);
            continue;
        }
        ASSERT_EQ(r.status, InflateStatus::Ok);
        EXPECT_EQ(std::string(out.begin(), out.begin() + static_cast<long>(r.produced)), expect);
        EXPECT_EQ(ZlibDecode(stream, expect.size(), 15), std::vector<uint8_t>(expect.begin(), expect.end()));
    }
}

TEST(ChecksumTest, Adler32MatchesZlib) {
    const auto data = MakeData(1, 100003, 9);
    for (size_t off : {0u, 1u, 15u, 5551u, 5552u, 5553u}) {
        for (size_t len : {0u, 1u, 16u, 17u, 5552u, 20000u, 90000u}) {
            const uint32_t ref = static_cast<uint32_t>(adler32(7, data.data() + off, static_cast<uInt>(len)));
            EXPECT_EQ(Adler32(7, data.data() + off, len), ref) << off << " " << len;
        }
    }
    std::vector<uint8_t> ff(1 << 20, 0xFF);
    EXPECT_EQ(Adler32(1, ff.data(), ff.size()), static_cast<uint32_t>(adler32(1, ff.data(), static_cast<uInt>(ff.size()))));
}

}  // namespace
}  // namespace nibora
