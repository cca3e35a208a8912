#include "platform/jet/KeyDerivation.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace qv::jet {

namespace {

// A plain SHA-1 whose state can be copied, so that HMAC's padded key blocks are hashed once.
struct Sha1 {
    std::uint32_t h[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};
    unsigned char block[64] = {};
    std::size_t used = 0;
    std::uint64_t total = 0;

    static std::uint32_t rol(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

    void compress(const unsigned char* p) {
        std::uint32_t w[80];
        for (int i = 0; i < 16; ++i)
            w[i] = (std::uint32_t(p[4 * i]) << 24) | (std::uint32_t(p[4 * i + 1]) << 16) |
                   (std::uint32_t(p[4 * i + 2]) << 8) | std::uint32_t(p[4 * i + 3]);
        for (int i = 16; i < 80; ++i)
            w[i] = rol(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
        std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
        auto step = [&](std::uint32_t f, std::uint32_t k, std::uint32_t wi) {
            const std::uint32_t t = rol(a, 5) + f + e + k + wi;
            e = d;
            d = c;
            c = rol(b, 30);
            b = a;
            a = t;
        };
        for (int i = 0; i < 20; ++i)
            step((b & c) | (~b & d), 0x5A827999u, w[i]);
        for (int i = 20; i < 40; ++i)
            step(b ^ c ^ d, 0x6ED9EBA1u, w[i]);
        for (int i = 40; i < 60; ++i)
            step((b & c) | (b & d) | (c & d), 0x8F1BBCDCu, w[i]);
        for (int i = 60; i < 80; ++i)
            step(b ^ c ^ d, 0xCA62C1D6u, w[i]);
        h[0] += a;
        h[1] += b;
        h[2] += c;
        h[3] += d;
        h[4] += e;
    }

    void update(const unsigned char* data, std::size_t len) {
        total += len;
        while (len > 0) {
            const std::size_t take = std::min<std::size_t>(64 - used, len);
            std::memcpy(block + used, data, take);
            used += take;
            data += take;
            len -= take;
            if (used == 64) {
                compress(block);
                used = 0;
            }
        }
    }

    void final(unsigned char out[20]) {
        const std::uint64_t bits = total * 8;
        const unsigned char pad = 0x80;
        update(&pad, 1);
        const unsigned char zero = 0;
        while (used != 56)
            update(&zero, 1);
        unsigned char len[8];
        for (int i = 0; i < 8; ++i)
            len[i] = static_cast<unsigned char>(bits >> (56 - 8 * i));
        update(len, 8);
        for (int i = 0; i < 5; ++i) {
            out[4 * i] = static_cast<unsigned char>(h[i] >> 24);
            out[4 * i + 1] = static_cast<unsigned char>(h[i] >> 16);
            out[4 * i + 2] = static_cast<unsigned char>(h[i] >> 8);
            out[4 * i + 3] = static_cast<unsigned char>(h[i]);
        }
    }
};

} // namespace

QByteArray pbkdf2HmacSha1(const QByteArray& password, const QByteArray& salt, int iterations,
                          int length) {
    unsigned char key[64] = {};
    if (password.size() > 64) {
        Sha1 s;
        s.update(reinterpret_cast<const unsigned char*>(password.constData()),
                 std::size_t(password.size()));
        s.final(key);
    } else {
        std::memcpy(key, password.constData(), std::size_t(password.size()));
    }
    unsigned char ipad[64], opad[64];
    for (int i = 0; i < 64; ++i) {
        ipad[i] = key[i] ^ 0x36;
        opad[i] = key[i] ^ 0x5c;
    }
    Sha1 inner, outer;
    inner.update(ipad, 64);
    outer.update(opad, 64);
    auto hmac = [&](const unsigned char* msg, std::size_t len, unsigned char out[20]) {
        Sha1 a = inner;
        a.update(msg, len);
        unsigned char digest[20];
        a.final(digest);
        Sha1 b = outer;
        b.update(digest, 20);
        b.final(out);
    };

    // The rounds hash 20-byte messages only: their padded block is built once and each round
    // costs two compressions on copies of the padded-key states.
    auto round = [&](const unsigned char in[20], unsigned char out[20]) {
        unsigned char block[64] = {};
        std::memcpy(block, in, 20);
        block[20] = 0x80;
        const std::uint64_t bits = (64 + 20) * 8;
        block[62] = static_cast<unsigned char>(bits >> 8);
        block[63] = static_cast<unsigned char>(bits);
        Sha1 a = inner;
        a.compress(block);
        for (int i = 0; i < 5; ++i) {
            block[4 * i] = static_cast<unsigned char>(a.h[i] >> 24);
            block[4 * i + 1] = static_cast<unsigned char>(a.h[i] >> 16);
            block[4 * i + 2] = static_cast<unsigned char>(a.h[i] >> 8);
            block[4 * i + 3] = static_cast<unsigned char>(a.h[i]);
        }
        Sha1 b = outer;
        b.compress(block);
        for (int i = 0; i < 5; ++i) {
            out[4 * i] = static_cast<unsigned char>(b.h[i] >> 24);
            out[4 * i + 1] = static_cast<unsigned char>(b.h[i] >> 16);
            out[4 * i + 2] = static_cast<unsigned char>(b.h[i] >> 8);
            out[4 * i + 3] = static_cast<unsigned char>(b.h[i]);
        }
    };

    QByteArray result;
    for (std::uint32_t blockIndex = 1; result.size() < length; ++blockIndex) {
        QByteArray first = salt;
        first.append(char(blockIndex >> 24))
            .append(char(blockIndex >> 16))
            .append(char(blockIndex >> 8))
            .append(char(blockIndex));
        unsigned char u[20], t[20];
        hmac(reinterpret_cast<const unsigned char*>(first.constData()), std::size_t(first.size()),
             u);
        std::memcpy(t, u, 20);
        for (int r = 1; r < iterations; ++r) {
            round(u, u);
            for (int k = 0; k < 20; ++k)
                t[k] ^= u[k];
        }
        result.append(reinterpret_cast<const char*>(t), 20);
    }
    result.truncate(length);
    return result;
}

} // namespace qv::jet
