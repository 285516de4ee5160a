#pragma once
// An owning run of bytes that is not cleared when it is made or grown: for output that is
// written whole afterwards (unpacking), where clearing it first would cost a pass over memory
// as large as the output. Bytes beyond what was written are never read.

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class ByteBuffer {
public:
    ByteBuffer() = default;
    explicit ByteBuffer(std::string_view bytes) : ByteBuffer(for_overwrite(bytes.size())) {
        if (!bytes.empty()) std::memcpy(_data.get(), bytes.data(), bytes.size());
    }
    // `size` bytes of undefined value, to be overwritten.
    static ByteBuffer for_overwrite(size_t size) {
        ByteBuffer b;
        if (size > 0) b._data = std::make_unique_for_overwrite<char[]>(size);
        b._size = size;
        b._capacity = size;
        return b;
    }
    ByteBuffer(ByteBuffer&& other) noexcept
        : _data(std::move(other._data)), _size(other._size), _capacity(other._capacity) {
        other._size = other._capacity = 0;
    }
    ByteBuffer& operator=(ByteBuffer&& other) noexcept {
        _data = std::move(other._data);
        _size = other._size;
        _capacity = other._capacity;
        other._size = other._capacity = 0;
        return *this;
    }
    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;

    // Makes it `size` bytes long, keeping the bytes it holds up to that size; bytes added are
    // of undefined value. Growing beyond the room it has moves it to a new block.
    void resize(size_t size) {
        if (size > _capacity) {
            auto grown = std::make_unique_for_overwrite<char[]>(size);
            if (_size > 0) std::memcpy(grown.get(), _data.get(), _size);
            _data = std::move(grown);
            _capacity = size;
        }
        _size = size;
    }

    char* data() { return _data.get(); }
    const char* data() const { return _data.get(); }
    size_t size() const { return _size; }
    bool empty() const { return _size == 0; }
    const char* begin() const { return _data.get(); }
    const char* end() const { return _data.get() + _size; }
    std::string_view view() const { return {_data.get(), _size}; }
    operator std::string_view() const { return view(); }
    std::string str() const { return std::string(view()); }

    friend bool operator==(const ByteBuffer& a, std::string_view b) { return a.view() == b; }

private:
    std::unique_ptr<char[]> _data;
    size_t _size = 0;
    size_t _capacity = 0;
};

}  // namespace engine
