#include "engine/digest.h"

#include <openssl/evp.h>

namespace engine {

struct Digest::State {
    EVP_MD_CTX* ctx = nullptr;
};

namespace {
// Each algorithm is fetched once and kept for the program's life: starting a digest with the
// built-in objects fetches them anew every time, which costs more than digesting a short text.
const EVP_MD* md_of(Digest::Kind k) {
    static EVP_MD* const md5 = EVP_MD_fetch(nullptr, "MD5", nullptr);
    static EVP_MD* const sha256 = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    if (k == Digest::Kind::MD5) return md5 ? md5 : EVP_md5();
    return sha256 ? sha256 : EVP_sha256();
}
}  // namespace

Digest::Digest(Kind kind) : _state(std::make_unique<State>()), _kind(kind) {
    _state->ctx = EVP_MD_CTX_new();
    EVP_DigestInit_ex(_state->ctx, md_of(kind), nullptr);
}

Digest::~Digest() { EVP_MD_CTX_free(_state->ctx); }

void Digest::update(std::string_view slice) {
    EVP_DigestUpdate(_state->ctx, slice.data(), slice.size());
}

std::string Digest::finish() {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_DigestFinal_ex(_state->ctx, out, &n);
    EVP_DigestInit_ex(_state->ctx, md_of(_kind), nullptr);
    return std::string(reinterpret_cast<char*>(out), n);
}

std::string Digest::md5(std::string_view bytes) {
    Digest d(Kind::MD5);
    d.update(bytes);
    return d.finish();
}

std::string Digest::sha256(std::string_view bytes) {
    Digest d(Kind::SHA256);
    d.update(bytes);
    return d.finish();
}

std::string Digest::hex(std::string_view raw) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(raw.size() * 2);
    for (unsigned char c : raw) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

}  // namespace engine
