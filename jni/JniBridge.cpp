/*
 * Answers engine calls to static Java methods. For each call an Environment gives the calling
 * thread its JNIEnv, through which the class and then the method are looked up by name. The class
 * reference and any exception are dropped before the Environment goes, as the thread may lose its
 * JNIEnv then.
 */
#include "jni/JniBridge.h"

namespace jni {
namespace {

/// The calling thread's way into the machine. A thread that Java did not start is attached for as
/// long as this lives.
class Environment {
public:
    explicit Environment(JavaVM& machine) : m_machine(machine) {
        void** slot = reinterpret_cast<void**>(&m_environment);
        // Only a thread found detached is attached here, and only that one is detached again:
        // detaching a thread that Java runs would break it. On any other error the environment
        // stays null.
        if (machine.GetEnv(slot, JNI_VERSION_1_6) == JNI_EDETACHED) {
            m_attached = machine.AttachCurrentThread(slot, nullptr) == JNI_OK;
        }
    }
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;
    ~Environment() {
        if (m_attached) m_machine.DetachCurrentThread();
    }

    JNIEnv* get() const { return m_environment; }

private:
    JavaVM& m_machine;
    JNIEnv* m_environment = nullptr;
    bool m_attached = false;
};

}  // namespace

JniBridge& JniBridge::instance() {
    static JniBridge bridge;
    return bridge;
}

std::optional<bool> JniBridge::callStaticBoolean(const std::string& className,
                                                 const std::string& method) {
    if (m_machine == nullptr) return std::nullopt;
    const Environment environment(*m_machine);
    JNIEnv* java = environment.get();
    if (java == nullptr) return std::nullopt;

    std::optional<bool> answer;
    if (jclass type = java->FindClass(className.c_str())) {
        if (jmethodID id = java->GetStaticMethodID(type, method.c_str(), "()Z")) {
            const jboolean result = java->CallStaticBooleanMethod(type, id);
            answer = java->ExceptionCheck() == JNI_FALSE && result != JNI_FALSE;
        }
        java->DeleteLocalRef(type);
    }
    // Needed on every path, since a failed lookup leaves an exception pending just as a throwing
    // method does.
    java->ExceptionClear();
    return answer;
}

}  // namespace jni
