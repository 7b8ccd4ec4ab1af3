#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace tests {

/// Sets an environment variable for its own lifetime, and then puts back what was there before,
/// the variable's absence included.
class ScopedVariable {
public:
    ScopedVariable(std::string name, const std::string& value) : m_name(std::move(name)) {
        if (const char* earlier = std::getenv(m_name.c_str())) m_earlier = earlier;
        setenv(m_name.c_str(), value.c_str(), 1);
    }
    ~ScopedVariable() {
        if (m_earlier) {
            setenv(m_name.c_str(), m_earlier->c_str(), 1);
        } else {
            unsetenv(m_name.c_str());
        }
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_earlier;
};

}  // namespace tests
