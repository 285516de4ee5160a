#pragma once
// MD5 and SHA-256, fed in slices or given a whole text. Results are raw bytes; hex() spells them.

#include <memory>
#include <string>
#include <string_view>

namespace engine {

class Digest {
public:
    enum class Kind { MD5, SHA256 };
    explicit Digest(Kind kind);
    ~Digest();
    Digest(const Digest&) = delete;
    Digest& operator=(const Digest&) = delete;
    void update(std::string_view slice);  // feeds more bytes
    std::string finish();                 // the raw digest; the object starts anew afterwards

    static std::string md5(std::string_view bytes);     // raw 16 bytes
    static std::string sha256(std::string_view bytes);  // raw 32 bytes
    static std::string hex(std::string_view raw);       // lower-case hex

private:
    struct State;
    std::unique_ptr<State> _state;
    Kind _kind;
};

}  // namespace engine
