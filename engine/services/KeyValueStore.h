#pragma once

#include <functional>
#include <string>

namespace engine {

/// Values that outlive the program. Any thread may call. A write is lasting once it has returned,
/// so there is nothing to flush; a key that is unwritten or of the other type reads as `fallback`.
///
/// A store may be unable to take a write at once (another program holds it, or the disk is full).
/// Such a write waits, with those that follow it, and reads give the waiting values meanwhile;
/// they are written in the order asked when the store next takes them.
class KeyValueStore {
public:
    /// Makes its reads and writes on the store that it is given.
    using Change = std::function<void(KeyValueStore&)>;

    virtual ~KeyValueStore() = default;

    virtual int getInt(const std::string& key, int fallback) = 0;
    virtual std::string getString(const std::string& key, const std::string& fallback) = 0;
    virtual void setInt(const std::string& key, int value) = 0;
    virtual void setString(const std::string& key, const std::string& value) = 0;

    /// Runs `change` on the values as stored at this moment, with no other write between its
    /// reads and its writes, which last all together or not at all. A change that has to wait runs
    /// again when it is written, on the values as stored then: it must depend on nothing but what
    /// it reads, and must not reach this store by any other way.
    virtual void transact(const Change& change) = 0;

    /// Gives the writes that wait another try. The frame loop calls it every frame; it costs
    /// nothing while none waits.
    virtual void retryWaiting() {}
};

}  // namespace engine
