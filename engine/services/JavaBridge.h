#pragma once

#include <optional>
#include <string>

namespace engine {

/// Calls into the Java side of the app.
class JavaBridge {
public:
    virtual ~JavaBridge() = default;

    /// Calls a static method of signature "()Z" and waits for its answer. Gives nothing if the
    /// class or the method does not exist.
    virtual std::optional<bool> callStaticBoolean(const std::string& className,
                                                  const std::string& method) = 0;
};

}  // namespace engine
