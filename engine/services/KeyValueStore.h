#pragma once

#include <string>

namespace engine {

/// Values that outlive the program. Any thread may call. A write is lasting once it has returned,
/// so there is nothing to flush; a key that is unwritten or of the other type reads as `fallback`.
class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;

    virtual int getInt(const std::string& key, int fallback) = 0;
    virtual std::string getString(const std::string& key, const std::string& fallback) = 0;
    virtual void setInt(const std::string& key, int value) = 0;
    virtual void setString(const std::string& key, const std::string& value) = 0;
};

}  // namespace engine
