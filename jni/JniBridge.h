#pragma once

#include <jni.h>

#include <atomic>

#include "engine/services/JavaBridge.h"

namespace jni {

/// The real Java side. The host that runs the engine passes this as its Java service.
class JniBridge final : public engine::JavaBridge {
public:
    static JniBridge& instance();

    /// Until this is called, no class can be found.
    void connect(JavaVM* machine) { m_machine = machine; }

    /// A method that throws counts as having answered false. No exception is left pending.
    std::optional<bool> callStaticBoolean(const std::string& className,
                                          const std::string& method) override;

private:
    JniBridge() = default;

    std::atomic<JavaVM*> m_machine = nullptr;
};

}  // namespace jni
