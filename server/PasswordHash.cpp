/*
 * Turns a password into a self-describing text record and checks a password against such a record.
 * hashPassword draws a random salt, runs pbkdf2 and writes the iteration count, salt and digest as
 * text; verifyPassword parses them back and runs pbkdf2 with the same values. Below both, pbkdf2
 * calls Hmac::mac once per iteration, and mac works on copies of two prepared Sha256 objects. A
 * Sha256 collects input through add and ends with finish, after which it needs reset before
 * another message.
 */
#include "server/PasswordHash.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include <QRandomGenerator>

namespace orbex::server {

namespace {

// Applies to new records only: verifyPassword takes the count from the stored text, so changing
// this leaves earlier records verifiable. It must stay within eight digits, the longest count
// verifyPassword accepts.
constexpr int kIterations = 20000;
constexpr int kSaltBytes = 16;

// SHA-256 (FIPS 180-4), small and self-contained: PBKDF2 below reuses the HMAC key's
// padded states, so each iteration costs two compressions.
class Sha256
{
public:
    using Digest = std::array<std::uint8_t, 32>;

    Sha256() { reset(); }
    void reset()
    {
        m_state = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                   0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
        m_length = 0;
        m_used = 0;
    }
    // Fills m_block and compresses it whenever it reaches 64 bytes, so between calls m_used is 0
    // to 63. With 60 bytes waiting, a 10-byte input is taken as 4, which completes a block, and
    // then 6.
    void add(const std::uint8_t* data, std::size_t size)
    {
        m_length += size;
        while (size > 0) {
            const std::size_t take = std::min<std::size_t>(64 - m_used, size);
            std::memcpy(m_block.data() + m_used, data, take);
            m_used += take;
            data += take;
            size -= take;
            if (m_used == 64) {
                compress();
                m_used = 0;
            }
        }
    }
    Digest finish()
    {
        // Taken before the padding, because add counts padding bytes too and the trailer must hold
        // the length of the message alone.
        const std::uint64_t bits = m_length * 8;
        const std::uint8_t one = 0x80, zero = 0;
        add(&one, 1);
        // Leaves 8 bytes free for the length. A 55-byte message plus 0x80 is already at 56 and
        // needs no zeros; a 56-byte one is at 57, so zeros finish that block and run on to 56 in
        // the next.
        while (m_used != 56)
            add(&zero, 1);
        std::uint8_t length[8];
        for (int k = 0; k < 8; ++k)
            length[k] = static_cast<std::uint8_t>(bits >> (56 - 8 * k));
        // These 8 bytes fill the block exactly, so add runs the last compression and m_state is
        // final before it is read below.
        add(length, 8);
        Digest out;
        for (int k = 0; k < 8; ++k)
            for (int b = 0; b < 4; ++b)
                out[static_cast<std::size_t>(4 * k + b)] = static_cast<std::uint8_t>(
                    m_state[static_cast<std::size_t>(k)] >> (24 - 8 * b));
        return out;
    }

private:
    // n must be 1 to 31: with 0 the left shift would be by 32, which is undefined for a 32-bit
    // value.
    static std::uint32_t rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }
    void compress()
    {
        static const std::uint32_t k[64] = {
            0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4,
            0xab1c5ed5, 0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe,
            0x9bdc06a7, 0xc19bf174, 0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f,
            0x4a7484aa, 0x5cb0a9dc, 0x76f988da, 0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7,
            0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967, 0x27b70a85, 0x2e1b2138, 0x4d2c6dfc,
            0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85, 0xa2bfe8a1, 0xa81a664b,
            0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070, 0x19a4c116,
            0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
            0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7,
            0xc67178f2};
        std::uint32_t w[64];
        // Shifts read the words big-endian whatever the host's byte order.
        for (int t = 0; t < 16; ++t)
            w[t] = static_cast<std::uint32_t>(m_block[static_cast<std::size_t>(4 * t)]) << 24
                   | static_cast<std::uint32_t>(m_block[static_cast<std::size_t>(4 * t + 1)]) << 16
                   | static_cast<std::uint32_t>(m_block[static_cast<std::size_t>(4 * t + 2)]) << 8
                   | static_cast<std::uint32_t>(m_block[static_cast<std::size_t>(4 * t + 3)]);
        for (int t = 16; t < 64; ++t) {
            const std::uint32_t s0 = rotr(w[t - 15], 7) ^ rotr(w[t - 15], 18) ^ (w[t - 15] >> 3);
            const std::uint32_t s1 = rotr(w[t - 2], 17) ^ rotr(w[t - 2], 19) ^ (w[t - 2] >> 10);
            w[t] = w[t - 16] + s0 + w[t - 7] + s1;
        }
        std::uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
        std::uint32_t e = m_state[4], f = m_state[5], g = m_state[6], h = m_state[7];
        // The sums rely on unsigned arithmetic wrapping modulo 2 to the 32nd. The order of the
        // assignments at the end matters: each letter is passed on before it is overwritten.
        for (int t = 0; t < 64; ++t) {
            const std::uint32_t s1 = rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25);
            const std::uint32_t ch = (e & f) ^ (~e & g);
            const std::uint32_t t1 = h + s1 + ch + k[t] + w[t];
            const std::uint32_t s0 = rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22);
            const std::uint32_t maj = (a & b) ^ (a & c) ^ (b & c);
            const std::uint32_t t2 = s0 + maj;
            h = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + t2;
        }
        // Adding to the old state instead of replacing it is what chains one block to the next.
        m_state[0] += a;
        m_state[1] += b;
        m_state[2] += c;
        m_state[3] += d;
        m_state[4] += e;
        m_state[5] += f;
        m_state[6] += g;
        m_state[7] += h;
    }

    std::array<std::uint32_t, 8> m_state{};
    std::array<std::uint8_t, 64> m_block{};
    std::uint64_t m_length = 0;
    std::size_t m_used = 0;
};

// HMAC-SHA256 with the key's inner and outer states computed once.
class Hmac
{
public:
    // A key over 64 bytes is replaced by its 32-byte digest; a shorter one keeps its bytes and the
    // zeros of block fill the rest. Each pad is exactly one block, so both objects leave here
    // already compressed, with m_used at 0.
    explicit Hmac(const std::string& key)
    {
        std::array<std::uint8_t, 64> block{};
        if (key.size() > 64) {
            Sha256 h;
            h.add(reinterpret_cast<const std::uint8_t*>(key.data()), key.size());
            const Sha256::Digest d = h.finish();
            std::memcpy(block.data(), d.data(), d.size());
        } else {
            std::memcpy(block.data(), key.data(), key.size());
        }
        std::array<std::uint8_t, 64> pad;
        for (std::size_t i = 0; i < 64; ++i)
            pad[i] = block[i] ^ 0x36;
        m_inner.add(pad.data(), pad.size());
        for (std::size_t i = 0; i < 64; ++i)
            pad[i] = block[i] ^ 0x5c;
        m_outer.add(pad.data(), pad.size());
    }
    Sha256::Digest mac(const std::uint8_t* data, std::size_t size) const
    {
        // finish uses up its object, so the work is done on copies and one Hmac can serve all the
        // calls from pbkdf2.
        Sha256 inner = m_inner;
        inner.add(data, size);
        const Sha256::Digest innerDigest = inner.finish();
        Sha256 outer = m_outer;
        outer.add(innerDigest.data(), innerDigest.size());
        return outer.finish();
    }

private:
    Sha256 m_inner, m_outer;
};

// Each round takes the previous digest as its message, and the digests are XORed together into the
// result. A count of 1 returns the first MAC unchanged.
Sha256::Digest pbkdf2(const std::string& password, const std::vector<std::uint8_t>& salt,
                      int iterations)
{
    const Hmac hmac(password);
    std::vector<std::uint8_t> first = salt;
    first.insert(first.end(), {0, 0, 0, 1}); // one block of output
    Sha256::Digest u = hmac.mac(first.data(), first.size());
    Sha256::Digest result = u;
    for (int i = 1; i < iterations; ++i) {
        u = hmac.mac(u.data(), u.size());
        for (std::size_t b = 0; b < result.size(); ++b)
            result[b] ^= u[b];
    }
    return result;
}

std::string toHex(const std::uint8_t* data, std::size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < size; ++i) {
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}

// Takes both letter cases, though toHex writes lower case. On a non-hex character out may already
// hold the bytes decoded so far. Empty text succeeds with an empty out, so callers must check for
// that themselves.
bool fromHex(const std::string& text, std::vector<std::uint8_t>& out)
{
    auto value = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    if (text.size() % 2)
        return false;
    out.clear();
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int hi = value(text[i]), lo = value(text[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        out.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    }
    return true;
}

// Keeps empty parts, so there is one part more than there are separators: "a$$b" gives "a", "" and
// "b", and empty text gives one empty part.
std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == separator)
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

} // namespace

std::string hashPassword(const std::string& password)
{
    std::vector<std::uint8_t> salt(kSaltBytes);
    for (std::uint8_t& b : salt)
        b = static_cast<std::uint8_t>(QRandomGenerator::system()->bounded(256));
    const Sha256::Digest hash = pbkdf2(password, salt, kIterations);
    return "pbkdf2-sha256$" + std::to_string(kIterations) + "$" + toHex(salt.data(), salt.size())
           + "$" + toHex(hash.data(), hash.size());
}

bool verifyPassword(const std::string& password, const std::string& stored)
{
    const std::vector<std::string> parts = split(stored, '$');
    // The order matters: the part count is checked before indexing, and stoi below would throw on
    // an empty part. Eight digits reach 99999999 at most, which fits an int.
    if (parts.size() != 4 || parts[0] != "pbkdf2-sha256" || parts[1].empty() || parts[1].size() > 8
        || parts[1].find_first_not_of("0123456789") != std::string::npos)
        return false;
    const int iterations = std::stoi(parts[1]);
    std::vector<std::uint8_t> salt, expected;
    // The size check keeps the comparison loop below inside expected, since it indexes all 32
    // bytes of the digest.
    if (iterations < 1 || !fromHex(parts[2], salt) || salt.empty() || !fromHex(parts[3], expected)
        || expected.size() != 32)
        return false;
    const Sha256::Digest actual = pbkdf2(password, salt, iterations);
    // Compares without stopping at the first difference.
    std::uint8_t diff = 0;
    // diff gathers every differing bit, so it stays 0 only if all 32 bytes match.
    for (std::size_t i = 0; i < actual.size(); ++i)
        diff |= static_cast<std::uint8_t>(actual[i] ^ expected[i]);
    return diff == 0;
}

} // namespace orbex::server
